// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ErrorText.h"

#include "base/Error.h"
#include "base/SysErrorText.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace veldrin {
namespace {

// Only the generic and system categories hold errno values that SysErrorText can read; a code of
// any other category is shown by its number alone.
std::string CodeText(const std::error_code& code) {
    if (code.category() == std::generic_category() || code.category() == std::system_category())
        return SysErrorText(code.value());
    return fmt::format("Systemfehler {}.", code.value());
}

} // namespace

std::string UserErrorText(const std::exception& e) {
    // The order of the checks matters: an Error already carries German text, and
    // std::filesystem::filesystem_error derives from std::system_error, so it must be tested first
    // or its path would be lost.
    if (dynamic_cast<const Error*>(&e)) return e.what();
    // A length beyond what a string or vector can hold comes from the same hostile sizes.
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e)) return kOutOfMemoryText;
    if (const auto* fsError = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        // A file-system error without a path gets a sentence that names no file.
        if (fsError->path1().empty()) return fmt::format("Dateisystemfehler. {}", CodeText(fsError->code()));
        return fmt::format("Zugriff auf \"{}\" nicht möglich. {}", fsError->path1().string(), CodeText(fsError->code()));
    }
    if (const auto* sysError = dynamic_cast<const std::system_error*>(&e))
        return fmt::format("Systemfehler. {}", CodeText(sysError->code()));
    // Any other exception keeps its own, possibly English, text behind a German prefix.
    return fmt::format("Interner Fehler: {}", e.what());
}

// Must be called inside a catch block, as the bare throw rethrows the exception being handled;
// exceptions not derived from std::exception pass through both handlers unchanged.
void RethrowInGerman() {
    try {
        throw;
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(UserErrorText(e));
    }
}

int RunReportingErrors(int (*ARun)(int, char**), int argc, char** argv) {
    try {
        return ARun(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs(kOutOfMemoryText, stderr);
        std::fputs("\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", UserErrorText(e).c_str());
    }
    // Reached only after a caught exception; one not derived from std::exception leaves this
    // function.
    return 1;
}

} // namespace veldrin
