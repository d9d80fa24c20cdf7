// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

namespace veldrin {
namespace {

TEST(UserErrorText, LibraryExceptionsBecomeGermanSentences) {
    // One EACCES code in the generic category serves both file-system cases below. Each of them
    // must end with the same German reason, "Zugriff verweigert.".
    const std::error_code denied(EACCES, std::generic_category());
    EXPECT_EQ(UserErrorText(Error("Eigener Text")), "Eigener Text");
    EXPECT_EQ(UserErrorText(std::bad_alloc()), "Nicht genügend Arbeitsspeicher. Der Vorgang wurde abgebrochen.");
    // Allocation failures other than bad_alloc share one sentence, kOutOfMemoryText. Both an
    // impossible array size and a length_error such as a string growing past its limit are
    // expected to produce it.
    EXPECT_EQ(UserErrorText(std::bad_array_new_length()), kOutOfMemoryText);
    EXPECT_EQ(UserErrorText(std::length_error("basic_string::_M_create")), kOutOfMemoryText);
    // When the exception carries a path, the sentence names that path in quotes. The reason from
    // the error code is added after it.
    EXPECT_EQ(UserErrorText(std::filesystem::filesystem_error("status", "/srv/web", denied)),
              "Zugriff auf \"/srv/web\" nicht möglich. Zugriff verweigert.");
    // Without a path there is nothing to quote, so the sentence opens with a general file-system
    // phrase before the same reason.
    EXPECT_EQ(UserErrorText(std::filesystem::filesystem_error("status", denied)), "Dateisystemfehler. Zugriff verweigert.");
    EXPECT_EQ(UserErrorText(std::system_error(ENOSPC, std::system_category(), "write")),
              "Systemfehler. Auf dem Datenträger ist kein Speicherplatz mehr frei.");
}

} // namespace
} // namespace veldrin
