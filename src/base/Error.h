// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <stdexcept>
#include <string>

namespace veldrin {

// Every error of the program carries the German text that the user is shown.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The text of a cancelled run or a declined question.
inline constexpr const char* kUserAbortText = "Abbruch durch Benutzer";

} // namespace veldrin
