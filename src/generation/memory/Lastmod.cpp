#include "generation/memory/Lastmod.h"

#include "generation/memory/RememberedFile.h"

namespace veldrin {

std::string ChooseLastmod(const std::string& AFileDate, const std::optional<std::string>& AGitDate,
                          const TRememberedFile* ARemembered, std::optional<std::uint64_t> AFingerprint,
                          const std::string& ARunDate) {
    if (AGitDate) return *AGitDate;
    if (!ARemembered || ARemembered->Lastmod.empty() || !AFingerprint) return AFileDate;
    if (*AFingerprint == ARemembered->Fingerprint) return ARemembered->Lastmod;
    return AFileDate < ARemembered->Lastmod ? ARunDate : AFileDate;
}

} // namespace veldrin
