// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a multi-line text field as the project keeps them, and back.
#include <string>
#include <vector>

class QPlainTextEdit;

namespace veldrin {

// The field's lines; a line break after the last line ends that line and begins no other.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo);
void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines);

} // namespace veldrin
