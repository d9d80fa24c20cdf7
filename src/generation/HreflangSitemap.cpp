// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/HreflangSitemap.h"

#include "generation/CanonicalUrl.h"
#include "generation/UrlEncoding.h"

namespace veldrin {
namespace {

// Only loc lines in exactly this form, four spaces after a line break, are read back as listed
// URLs.
constexpr std::string_view kLocStart = "    <loc>";
constexpr std::string_view kLocEnd = "</loc>";
constexpr std::string_view kUrlsetStart = "<urlset ";

// The text of an element value that XmlEscape wrote.
std::string XmlUnescape(std::string_view AText) {
    // Undoes only these five entities. Any other '&' is copied as it stands, so "a&amp;b" gives
    // "a&b" and "a&x" stays "a&x".
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string text;
    for (size_t i = 0; i < AText.size(); ++i) {
        bool replaced = false;
        if (AText[i] == '&')
            for (const auto& [entity, c] : kEntities)
                if (AText.substr(i, entity.size()) == entity) {
                    text += c;
                    // One short of the entity's length, because the loop's ++i moves past its last
                    // character.
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
        if (!replaced) text += AText[i];
    }
    return text;
}

TLeftOutReason ReasonOf(THreflangProblem AProblem) {
    switch (AProblem) {
    case THreflangProblem::OneWay: return TLeftOutReason::HreflangOneWay;
    case THreflangProblem::Unlisted: return TLeftOutReason::HreflangUnlisted;
    case THreflangProblem::Conflict: return TLeftOutReason::HreflangConflict;
    case THreflangProblem::Invalid: return TLeftOutReason::HreflangInvalid;
    }
    // Reached only for a value outside the enum's four cases.
    return TLeftOutReason::HreflangInvalid;
}

} // namespace

THreflangSitemap::THreflangSitemap(std::function<bool(std::string_view AFileName)> AIsIndexName)
    : FIsIndexName(std::move(AIsIndexName)) {}

// AHref is resolved against ABase; an empty AHref gives the key of ABase itself.
std::string THreflangSitemap::KeyOf(const std::string& ABase, std::string_view AHref) const {
    return SamePageUrl(ABase, AHref, FIsIndexName);
}

void THreflangSitemap::NoteListed(size_t AKept, const std::string& AUrl, const std::vector<THreflangLink>& AAlternates,
                                  std::optional<size_t> AEntryEnd) {
    // An entry in another sitemap cannot be found in AXml's loc lines, so its key and URL are kept
    // here for MarkListedIn.
    if (!AEntryEnd) FElsewhere.emplace_back(KeyOf(AUrl, ""), AUrl);
    // Pages without versions go to neither FCheck nor FPages, which keeps FPages indexed by
    // FCheck's page numbers.
    if (AAlternates.empty()) return;
    std::vector<std::pair<std::string, std::string>> alternates;
    alternates.reserve(AAlternates.size());
    for (const THreflangLink& link : AAlternates) alternates.emplace_back(link.Hreflang, KeyOf(AUrl, link.Href));
    FCheck.AddPage(KeyOf(AUrl, ""), alternates);
    FPages.push_back({AKept, AEntryEnd});
}

void THreflangSitemap::MarkListedIn(const TLineList& AXml) {
    const std::string& text = AXml.Text();
    const std::string needle = std::string(1, '\n').append(kLocStart);
    // Each search restarts one byte after the last hit. If no </loc> follows, the text has no
    // complete entry left and the scan ends.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        const size_t start = at + needle.size();
        const size_t end = text.find(kLocEnd, start);
        if (end == std::string::npos) break;
        // The loc text was escaped when written, so it is unescaped before its key is computed, or
        // "&amp;" would give a different key.
        const std::string url = XmlUnescape(std::string_view(text).substr(start, end - start));
        FCheck.MarkListed(KeyOf(url, ""), url);
    }
    // Marked after the main text's URLs. Since the first listing of a key wins, a URL listed in
    // both places keeps its main-sitemap form.
    for (const auto& [key, url] : FElsewhere) FCheck.MarkListed(key, url);
}

std::vector<std::pair<size_t, std::string>> THreflangSitemap::Inserts(const TLineList& AXml) const {
    std::vector<std::pair<size_t, std::string>> inserts;
    for (size_t p = 0; p < FPages.size(); ++p) {
        // Pages listed in another sitemap count for the check, but get no lines.
        if (!FPages[p].EntryEnd) continue;
        std::string lines;
        for (const TWrittenAlternate& alternate : FCheck.Written(p))
            lines += "    <xhtml:link rel=\"alternate\" hreflang=\"" + alternate.Hreflang + "\" href=\"" +
                     XmlEscape(alternate.Url) + "\"/>\r\n";
        if (!lines.empty()) inserts.emplace_back(*FPages[p].EntryEnd, std::move(lines));
    }
    if (inserts.empty()) return inserts;
    // The namespace once, on the urlset tag, only where a version is written: other sitemaps stay as they were.
    const size_t urlset = AXml.Text().find(kUrlsetStart);
    const size_t close = AXml.Text().find('>', urlset);
    inserts.insert(inserts.begin(), {close, std::string(" xmlns:xhtml=\"") + kXhtmlNamespace + "\""});
    return inserts;
}

std::vector<TLeftOutFile> THreflangSitemap::Rows(const std::function<std::string(size_t AKept)>& AFileOf) const {
    std::vector<TLeftOutFile> rows;
    for (const THreflangFinding& finding : FCheck.Findings())
        rows.push_back({AFileOf(FPages[finding.Page].Kept), FCheck.PageUrl(finding.Page), ReasonOf(finding.Problem),
                        finding.Hreflang + " " + finding.Url});
    return rows;
}

std::vector<TLeftOutFile> THreflangSitemap::Finish(TLineList& AXml,
                                                   const std::function<std::string(size_t AKept)>& AFileOf) {
    // Without any page naming versions, AXml is left untouched and the other-sitemap URLs are
    // never needed.
    if (FCheck.PageCount() == 0) return {};
    // The order is required. Decide needs every listed URL to tell the Unlisted case, Inserts
    // needs Decide's Written flags, and Inserts reads AXml before Insert changes it, so the
    // EntryEnd offsets still fit.
    MarkListedIn(AXml);
    FCheck.Decide();
    AXml.Insert(Inserts(AXml));
    return Rows(AFileOf);
}

} // namespace veldrin
