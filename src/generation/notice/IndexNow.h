// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells search engines which URLs of the site were added, changed or removed (the IndexNow protocol): a key
// file at the site's root proves that the notice comes from the site's owner.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

inline constexpr const char* kIndexNowEndpoint = "https://api.indexnow.org/indexnow";
// The most URLs one notice may carry.
inline constexpr std::size_t kIndexNowMaxBatch = 10000;

// A new key: 32 lower-case hex digits from the system's random source. Raises Error when there is none.
std::string MakeIndexNowKey();
// 8 to 128 characters of a-z, A-Z, 0-9 and '-'.
bool IsIndexNowKey(std::string_view AKey);

// Writes "<AKey>.txt" holding exactly the key into ALocalFolder (ending with '/'), only when it is missing or
// holds something else. Raises Error for a key that IsIndexNowKey refuses and for what KeepFile refuses.
// Returns whether it wrote.
bool WriteIndexNowKeyFile(const std::string& ALocalFolder, const std::string& AKey);

struct TIndexNowResult {
    bool Ok = true;        // every notice was taken (200 or 202)
    std::string Message;   // German, one line per notice ("\r\n" between them); empty when nothing was sent
};

// Posts AUrls to AEndpoint in notices of at most ABatchSize (1 to kIndexNowMaxBatch) URLs each, for the site whose
// local folder is published at ASiteUrl (where the key file lies). No URLs: nothing is sent. After a notice that
// was not taken the rest are not sent: they would fare no better. Never raises for a failure of the server or the
// network: a notice that fails is reported in Message.
TIndexNowResult NotifyIndexNow(const std::string& AEndpoint, const std::string& ASiteUrl, const std::string& AKey,
                               const std::vector<std::string>& AUrls, std::size_t ABatchSize = kIndexNowMaxBatch);

} // namespace veldrin
