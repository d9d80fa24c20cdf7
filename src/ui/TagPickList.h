// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Selection lists of sitemap tags (priority, changefreq). Their lists begin with an empty choice; an empty
// value selects no item instead, so that the list shows its placeholder ("(leer)") where the value is empty.
#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace veldrin {

QComboBox* NewTagPickList(const std::vector<std::string>& tags, const QString& placeholder, QWidget* parent);
// Selects the item with exactly this text; an empty text, or one the list lacks, selects none.
void SelectTag(QComboBox* combo, const std::string& text);

} // namespace veldrin
