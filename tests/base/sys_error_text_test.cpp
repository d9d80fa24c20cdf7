// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/PosixNames.h"
#include "base/SysErrorText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include "base/windows/WinApi.h"
#endif

#include <cerrno>
#include <clocale>

namespace veldrin {
namespace {

// Each text is checked under both locales to show that the German text does not depend on the
// locale. The locale is set back to "C" afterwards.
TEST(SysErrorText, GermanWhateverTheLocale) {
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        EXPECT_EQ(SysErrorText(ENOENT), "Datei oder Verzeichnis nicht gefunden.") << locale;
        EXPECT_EQ(SysErrorText(EACCES), "Zugriff verweigert.") << locale;
        EXPECT_EQ(SysErrorText(ENOSPC), "Auf dem Datenträger ist kein Speicherplatz mehr frei.") << locale;
        EXPECT_EQ(SysErrorText(EROFS), "Das Dateisystem ist schreibgeschützt.") << locale;
    }
    std::setlocale(LC_ALL, "C");
}

// rfind with start 0 tests whether the text begins with "Systemfehler". Every listed value must
// have its own text instead of the numbered fallback.
TEST(SysErrorText, EveryValueAFileOperationMeetsHasItsOwnText) {
    for (int value : {ENOENT, EACCES, EPERM, ENOSPC, EROFS, EEXIST, ENOTDIR, EISDIR, ENAMETOOLONG, ELOOP, EMFILE,
                      ENFILE, EIO, EDQUOT, EBUSY, ETXTBSY, EXDEV, ENOMEM, EFBIG, EINVAL, ENOTEMPTY, ESTALE})
        EXPECT_EQ(SysErrorText(value).rfind("Systemfehler", 0), std::string::npos) << value;
    // An unknown value falls back to "Systemfehler" followed by its number.
    EXPECT_EQ(SysErrorText(123456), "Systemfehler 123456.");
}

#ifdef _WIN32
// Windows codes are mapped through ErrnoOf, and mapped codes must give the same texts as their
// errno values.
TEST(SysErrorText, WindowsCodesTakeTheirErrnoTextOrTheSystemsOwn) {
    EXPECT_EQ(SysErrorText(ErrnoOf(ERROR_PATH_NOT_FOUND)), "Datei oder Verzeichnis nicht gefunden.");
    EXPECT_EQ(SysErrorText(ErrnoOf(ERROR_ACCESS_DENIED)), "Zugriff verweigert.");
    EXPECT_EQ(SysErrorText(ErrnoOf(ERROR_SHARING_VIOLATION)), "Gerät oder Ressource ist belegt.");
    EXPECT_EQ(SysErrorText(ErrnoOf(ERROR_DISK_FULL)), "Auf dem Datenträger ist kein Speicherplatz mehr frei.");
    // A code without an errno value keeps its number, with the system's sentence before it.
    const std::string text = SysErrorText(ErrnoOf(ERROR_INVALID_FUNCTION));
    EXPECT_THAT(text, ::testing::EndsWith(" (Systemfehler 1)."));
    // The size check requires a sentence before the numbered suffix.
    EXPECT_GT(text.size(), std::string(" (Systemfehler 1).").size());
}
#endif

} // namespace
} // namespace veldrin
