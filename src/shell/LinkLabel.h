// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label with links that is a single Tab stop: arriving by Tab or Shift+Tab selects its first or last
// link at once. A plain QLabel first takes the focus without showing it, only the next Tab reaches the
// link, and Shift+Tab never leaves a link that starts the label's text.
#include <QLabel>

namespace veldrin {

class TLinkLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

} // namespace veldrin
