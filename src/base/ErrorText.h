// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The German text of any exception that reaches the user: library exceptions carry English or no
// words of their own, so they are put into German sentences here.
#include <exception>
#include <string>

namespace veldrin {

inline constexpr const char* kOutOfMemoryText = "Nicht genügend Arbeitsspeicher. Der Vorgang wurde abgebrochen.";

// Error: its own text. Memory exhausted (std::bad_alloc, std::length_error): kOutOfMemoryText.
// File-system and system errors: a German sentence with the German system error text.
// Anything else: "Interner Fehler: <what>".
std::string UserErrorText(const std::exception& e);

// Inside a catch block: rethrows an Error as it is and any other standard exception as an Error with
// UserErrorText; exceptions of other types unchanged.
[[noreturn]] void RethrowInGerman();

// The body of a program's main(): runs ARun and reports on stderr, in German, whatever escapes it
// (exit code 1 then). Out of memory is reported without allocating.
int RunReportingErrors(int (*ARun)(int, char**), int argc, char** argv);

} // namespace veldrin
