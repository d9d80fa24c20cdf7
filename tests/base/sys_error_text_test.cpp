// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SysErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

namespace veldrin {
namespace {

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

TEST(SysErrorText, EveryValueAFileOperationMeetsHasItsOwnText) {
    for (int value : {ENOENT, EACCES, EPERM, ENOSPC, EROFS, EEXIST, ENOTDIR, EISDIR, ENAMETOOLONG, ELOOP, EMFILE,
                      ENFILE, EIO, EDQUOT, EBUSY, ETXTBSY, EXDEV, ENOMEM, EFBIG, EINVAL, ENOTEMPTY, ESTALE})
        EXPECT_EQ(SysErrorText(value).rfind("Systemfehler", 0), std::string::npos) << value;
    EXPECT_EQ(SysErrorText(123456), "Systemfehler 123456.");
}

} // namespace
} // namespace veldrin
