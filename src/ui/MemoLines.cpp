// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MemoLines.h"

#include "ui/FormHelpers.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>

namespace veldrin {

// An empty document gives no lines. Otherwise one trailing empty entry is dropped, so "a\nb\n"
// gives {"a", "b"}, while "a\n\n" gives {"a", ""}.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    if (memo->document()->isEmpty()) return {};
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) lines.push_back(S(line));
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// Lines are joined with no line break after the last one, and an empty vector empties the field.
void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << Q(line);
    memo->setPlainText(list.join(QLatin1Char('\n')));
}

} // namespace veldrin
