// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TagPickList.h"

#include "ui/FormHelpers.h"

#include <QComboBox>

namespace veldrin {

QComboBox* NewTagPickList(const std::vector<std::string>& tags, const QString& placeholder, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    for (const std::string& tag : tags) combo->addItem(Q(tag));
    combo->setPlaceholderText(placeholder);
    combo->setCurrentIndex(-1);
    // Picking the empty choice empties the value: the list then shows its placeholder, not a blank.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        if (index >= 0 && combo->itemText(index).isEmpty()) combo->setCurrentIndex(-1);
    });
    return combo;
}

void SelectTag(QComboBox* combo, const std::string& text) {
    combo->setCurrentIndex(text.empty() ? -1 : combo->findText(Q(text), Qt::MatchExactly));
}

} // namespace veldrin
