// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LinkLabel.h"

#include <QFocusEvent>

namespace veldrin {

void TLinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // The label's own step through its links; without a link it passes the focus on.
    if (event->reason() == Qt::TabFocusReason)
        focusNextPrevChild(true);
    else if (event->reason() == Qt::BacktabFocusReason)
        focusNextPrevChild(false);
}

bool TLinkLabel::focusNextPrevChild(bool next) {
    const int from = selectionStart();
    const bool moved = QLabel::focusNextPrevChild(next);
    // Stepping back from a link at the very start, the label finds that same link again: the focus moves on.
    if (moved && !(hasFocus() && from >= 0 && selectionStart() == from)) return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace veldrin
