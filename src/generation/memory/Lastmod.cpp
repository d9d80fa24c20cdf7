// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/Lastmod.h"

namespace veldrin {

// Without a non-empty remembered date and a fingerprint to compare it against, nothing shows
// whether the content is the remembered one, so the file date stands.
std::string ChooseLastmod(const std::string& AFileDate, const std::optional<std::string>& AGitDate,
                          const std::optional<TRememberedDate>& ARemembered, std::optional<std::uint64_t> AFingerprint,
                          const std::string& ARunDate) {
    if (AGitDate) return *AGitDate;
    if (!ARemembered || ARemembered->Lastmod.empty() || !AFingerprint) return AFileDate;
    if (*AFingerprint == ARemembered->Fingerprint) return std::string(ARemembered->Lastmod);
    // "yyyy-mm-dd" strings sort in date order: file 2023-01-05 against remembered 2024-03-01 gives
    // ARunDate.
    return std::string_view(AFileDate) < ARemembered->Lastmod ? ARunDate : AFileDate;
}

} // namespace veldrin
