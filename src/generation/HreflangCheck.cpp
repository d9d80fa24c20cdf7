// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/HreflangCheck.h"

#include "base/Text.h"

namespace veldrin {
namespace {

// Empty text passes, but every caller checks the part's length first, so an empty part never gets
// here.
bool AllOf(std::string_view AText, bool (*APred)(char)) {
    for (char c : AText)
        if (!APred(c)) return false;
    return true;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only called on an all-letter part that LowerAscii has already lowered, so moving the first byte
// by the lower-to-upper distance turns "hant" into "Hant".
std::string UpperFirst(std::string AText) {
    if (!AText.empty()) AText[0] = static_cast<char>(AText[0] - 'a' + 'A');
    return AText;
}

// The part before the first dash, or the whole code when it has none: "en-GB" gives "en", "de"
// gives "de", and "x-default" gives "x".
std::string_view PrimaryLanguage(std::string_view ACode) { return ACode.substr(0, ACode.find('-')); }

} // namespace

// Splits at every dash into parts: "zh-hant-tw" gives "zh", "hant", "tw" and then "zh-Hant-TW",
// and "es-419" gives "es-419". A leading, doubled or trailing dash leaves an empty part that fits
// no slot, so "de-" gives nothing.
std::optional<std::string> HreflangCode(std::string_view AText) {
    // Any letter case matches, and the result is always the lower-case spelling.
    if (SameAsciiIgnoreCase(AText, "x-default")) return "x-default";
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t dash = AText.find('-', start);
        parts.push_back(AText.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    // The language part comes first and must be there; more than three parts cannot be language,
    // script and region. Empty text is one empty part and fails the length test.
    if (parts.size() > 3 || parts[0].size() < 2 || parts[0].size() > 3 || !AllOf(parts[0], IsLetter)) return {};
    std::string code = LowerAscii(parts[0]);
    size_t next = 1;
    // A script is looked for before a region, and each slot is taken at most once, so a script
    // after a region is left over.
    if (next < parts.size() && parts[next].size() == 4 && AllOf(parts[next], IsLetter))
        (code += '-') += UpperFirst(LowerAscii(parts[next++]));
    if (next < parts.size() && ((parts[next].size() == 2 && AllOf(parts[next], IsLetter)) ||
                                (parts[next].size() == 3 && AllOf(parts[next], IsDigit))))
        (code += '-') += UpperAscii(parts[next++]);
    // Anything not taken by a slot, such as "de-AT-1996" or "de-DE-Latn", rejects the whole code.
    if (next != parts.size()) return {};
    return code;
}

// Gives each key a dense id from 0 in first-seen order. FUrlKeys keeps a pointer to the map's own
// key, which keeps its address when the map rehashes. FListedAs grows in step, so every id indexes
// it and starts out unlisted.
uint32_t THreflangCheck::UrlId(const std::string& AKey) {
    const auto [it, isNew] = FUrlIds.try_emplace(AKey, static_cast<uint32_t>(FUrlKeys.size()));
    if (isNew) {
        FUrlKeys.push_back(&it->first);
        FListedAs.emplace_back();
    }
    return it->second;
}

// Interns the normalized code, so "DE-at" and "de-AT" share one id.
uint32_t THreflangCheck::LangId(const std::string& ACode) {
    const auto [it, isNew] = FLangIds.try_emplace(ACode, static_cast<uint32_t>(FLangs.size()));
    if (isNew) FLangs.push_back(ACode);
    return it->second;
}

// The page's number is its index in FPages, which findings and Written use. A malformed code keeps
// no language id; its text is stored as written, for the report.
void THreflangCheck::AddPage(const std::string& AKey,
                             const std::vector<std::pair<std::string, std::string>>& AAlternates) {
    TPage page;
    page.Url = UrlId(AKey);
    page.Alternates.reserve(AAlternates.size());
    for (const auto& [hreflang, key] : AAlternates) {
        TAlternate alternate;
        alternate.Url = UrlId(key);
        if (const std::optional<std::string> code = HreflangCode(hreflang)) {
            alternate.Lang = LangId(*code);
        } else {
            alternate.Invalid = static_cast<uint32_t>(FInvalidCodes.size());
            FInvalidCodes.push_back(hreflang);
        }
        page.Alternates.push_back(alternate);
    }
    FPages.push_back(std::move(page));
}

// A key that no page is or names has no id and is dropped, which keeps memory to the URLs the
// check needs. The first listing of a key wins. An empty AListedUrl changes nothing, since empty
// means unlisted.
void THreflangCheck::MarkListed(const std::string& AKey, const std::string& AListedUrl) {
    const auto it = FUrlIds.find(AKey);
    if (it != FUrlIds.end() && !Listed(it->second)) FListedAs[it->second] = AListedUrl;
}

const std::string& THreflangCheck::UrlText(uint32_t AUrl) const {
    return Listed(AUrl) ? FListedAs[AUrl] : *FUrlKeys[AUrl];
}

// ASame: the very version was written before (named twice), which is no conflict and needs no second line.
bool THreflangCheck::Conflicts(const TPage& APage, const TAlternate& AAlternate, bool& ASame) const {
    // Looks only at written versions before this one in the same page; the address test stops at
    // AAlternate, so APage must be the page that holds it. For the same code: the same URL sets
    // ASame with no conflict, and another URL conflicts. For the same URL: a conflict arises only
    // when the primary languages differ and neither is "x". So en-GB and en-US on one URL pass,
    // x-default and de on one URL pass, and de and fr on one URL conflict.
    const std::string_view language = PrimaryLanguage(FLangs[AAlternate.Lang]);
    for (const TAlternate& earlier : APage.Alternates) {
        if (&earlier == &AAlternate) break;
        if (!earlier.Written) continue;
        if (earlier.Lang == AAlternate.Lang) {
            ASame = earlier.Url == AAlternate.Url;
            return !ASame;
        }
        if (earlier.Url == AAlternate.Url && language != "x" && PrimaryLanguage(FLangs[earlier.Lang]) != "x" &&
            PrimaryLanguage(FLangs[earlier.Lang]) != language)
            return true;
    }
    return false;
}

// A URL that was only named and never added as a page has no page, so it never names back. Any
// valid version pointing back counts, whatever its language and whether or not it was written.
bool THreflangCheck::NamesBack(uint32_t AOther, uint32_t APageUrl) const {
    if (FPageOf[AOther] == kNone) return false;
    for (const TAlternate& alternate : FPages[FPageOf[AOther]].Alternates)
        if (alternate.Url == APageUrl && alternate.Lang != kNone) return true;
    return false;
}

void THreflangCheck::Report(size_t APage, THreflangProblem AProblem, const TAlternate& AAlternate) {
    // An invalid version has no language id, so its code comes from FInvalidCodes as written.
    const std::string& code = AAlternate.Lang == kNone ? FInvalidCodes[AAlternate.Invalid] : FLangs[AAlternate.Lang];
    FFindings.push_back({APage, AProblem, code, UrlText(AAlternate.Url)});
}

// Findings are rebuilt on each call. FPageOf covers every URL id, including those only named.
void THreflangCheck::Decide() {
    FFindings.clear();
    FPageOf.assign(FUrlKeys.size(), kNone);
    // Walking backwards lets an earlier page overwrite a later one, so the first page with a URL
    // is the one looked up.
    for (size_t p = FPages.size(); p-- > 0;) FPageOf[FPages[p].Url] = static_cast<uint32_t>(p);  // the first counts
    for (size_t p = 0; p < FPages.size(); ++p) {
        TPage& page = FPages[p];
        // Versions are judged in head order, and Written is set as the walk goes, so Conflicts
        // sees exactly the earlier versions already accepted. The order of tests decides the one
        // reason reported: invalid, then unlisted, then conflict. A repeat (same) is dropped
        // silently.
        for (TAlternate& alternate : page.Alternates) {
            bool same = false;
            if (alternate.Lang == kNone) {
                Report(p, THreflangProblem::Invalid, alternate);
            } else if (!Listed(alternate.Url)) {
                Report(p, THreflangProblem::Unlisted, alternate);
            } else if (Conflicts(page, alternate, same)) {
                Report(p, THreflangProblem::Conflict, alternate);
            } else if (!same) {
                // Set before the one-way test: a version that is not named back is still written,
                // and only reported.
                alternate.Written = true;
                // A page naming itself needs no answer from another page.
                if (alternate.Url != page.Url && !NamesBack(alternate.Url, page.Url))
                    Report(p, THreflangProblem::OneWay, alternate);
            }
        }
    }
}

// Call after Decide. Every written version passed the Listed test, so its FListedAs text is never
// empty.
std::vector<TWrittenAlternate> THreflangCheck::Written(size_t APage) const {
    std::vector<TWrittenAlternate> written;
    for (const TAlternate& alternate : FPages[APage].Alternates)
        if (alternate.Written) written.push_back({FLangs[alternate.Lang], FListedAs[alternate.Url]});
    return written;
}

} // namespace veldrin
