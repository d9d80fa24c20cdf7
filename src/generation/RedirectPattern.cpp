// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RedirectPattern.h"

#include "base/Text.h"
#include "generation/CurlHandles.h"

#include <fmt/format.h>

#include <map>
#include <optional>

namespace veldrin {
namespace {

// Scheme and host are lower-cased so case alone never counts as a redirect pattern.
struct TUrlParts {
    std::string Scheme, Host, Port, Path;   // Port: also the scheme's default; Path with the query
    std::string Origin;                     // scheme://host[:port], the port only when it is not the default
};

// Empty text when curl reports no such part or an error, so a URL without query or port gives "".
std::string PartOf(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return "";
    std::string text = value;
    curl_free(value);
    return text;
}

// Nullopt when the handle cannot be made or the text does not parse; CURLU_NON_SUPPORT_SCHEME lets
// URLs with schemes curl does not handle parse too.
std::optional<TUrlParts> PartsOf(const std::string& AURL) {
    TCurlUrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, AURL.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    TUrlParts parts;
    parts.Scheme = LowerAscii(PartOf(url.get(), CURLUPART_SCHEME));
    parts.Host = LowerAscii(PartOf(url.get(), CURLUPART_HOST));
    parts.Port = PartOf(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.Path = PartOf(url.get(), CURLUPART_PATH);
    // The query is part of the compared path, so a redirect that changes only the query matches no
    // pattern.
    if (const std::string query = PartOf(url.get(), CURLUPART_QUERY); !query.empty()) parts.Path += "?" + query;
    const std::string port = PartOf(url.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
    parts.Origin = parts.Scheme + "://" + parts.Host + (port.empty() ? "" : ":" + port);
    return parts;
}

// The hint for one redirect, when it follows one of the patterns; the same text for the same pattern.
std::string HintOf(const TRedirectedUrl& ARedirect) {
    const std::optional<TUrlParts> from = PartsOf(ARedirect.first), to = PartsOf(ARedirect.second);
    if (!from || !to) return "";
    if (from->Host != to->Host) {
        if (from->Path != to->Path) return "";
        return fmt::format("Die meisten URL leiten auf einen anderen Host weiter ({}): Tragen Sie die Adresse der "
                           "Seite mit diesem Host ein.",
                           to->Origin);
    }
    // Checked before the port test below, because http and https default to different ports.
    if (from->Scheme == "http" && to->Scheme == "https")
        return from->Path == to->Path ? "Die meisten URL leiten auf https weiter: Tragen Sie die Adresse der Seite "
                                        "mit https:// ein."
                                      : "";
    // From here on scheme, host and port agree, so only the path can differ.
    if (from->Scheme != to->Scheme || from->Port != to->Port) return "";
    // 5 is the length of ".html": "/a/b.html" redirected to "/a/b" matches.
    if (from->Path.ends_with(".html") && to->Path == from->Path.substr(0, from->Path.size() - 5))
        return "Die meisten URL leiten auf die Adresse ohne .html weiter: Schalten Sie „URLs ohne .html“ ein.";
    if (to->Path == from->Path + "/")
        return "Die meisten URL leiten auf die Adresse mit abschließendem / weiter: Schalten Sie „URLs ohne "
               ".html“ aus, oder legen Sie jede Seite als index.html in einen eigenen Ordner.";
    return "";
}

} // namespace

std::string RedirectPatternHint(size_t ACheckedCount, const std::vector<TRedirectedUrl>& ARedirects) {
    std::map<std::string, size_t> counts;
    for (const TRedirectedUrl& redirect : ARedirects)
        if (std::string hint = HintOf(redirect); !hint.empty()) ++counts[std::move(hint)];
    for (const auto& [hint, count] : counts)
        if (count * 2 > ACheckedCount) return hint;
    return "";
}

} // namespace veldrin
