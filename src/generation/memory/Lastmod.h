// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date a listed file gets when no date was set by hand for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrin {

// What the memory says of a file's date: the date it gave, and the content it gave it to.
struct TRememberedDate {
    std::string_view Lastmod;
    std::uint64_t Fingerprint = 0;
};

// In this order: the date of the last commit that changed the file (AGitDate, when it is committed and unmodified),
// the remembered date while the content is the one remembered, the file date. A file whose content changed gets its
// file date, or ARunDate when the file date is older than the remembered one (a copy that kept an old date).
// Dates are "yyyy-mm-dd"; AFingerprint is empty when the content was not fingerprinted.
std::string ChooseLastmod(const std::string& AFileDate, const std::optional<std::string>& AGitDate,
                          const std::optional<TRememberedDate>& ARemembered, std::optional<std::uint64_t> AFingerprint,
                          const std::string& ARunDate);

} // namespace veldrin
