// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/RunNotices.h"

#include "base/ErrorText.h"
#include "generation/memory/RunMemory.h"
#include "generation/notice/IndexNow.h"
#include "generation/notice/RobotsTxtSitemapLine.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

// The run memory keeps a generated IndexNow key under this name and reads it back under the same
// name on later runs, so a different name would make the next run create and keep a new key.
constexpr const char* kIndexNowKeyValue = "indexnow-key";

// Returns empty when robots.txt already held the line and nothing was written, so SendRunNotices
// adds no line for it. A failure becomes a message rather than an exception.
std::string RobotsTxtNotice(const TSitemapProject& AProject, const std::string& ASitemapUrl) {
    try {
        if (!KeepSitemapLineInRobotsTxt(AProject.LocalPath(), ASitemapUrl)) return "";
        return fmt::format("robots.txt: die Zeile \"Sitemap: {}\" wurde eingetragen.", ASitemapUrl);
    } catch (const std::exception& e) {
        return "robots.txt wurde nicht angepasst: " + UserErrorText(e);
    }
}

// The project's key, else the one the memory keeps for the site, else a new one that the memory keeps.
std::string IndexNowKeyOf(const TSitemapProject& AProject, TRunMemory* AMemory) {
    // A project key is used even without a memory. With neither a project key nor a memory the
    // empty key comes back, and IndexNowNotice reports that as missing memory.
    if (!AProject.IndexNowKey().empty() || !AMemory) return AProject.IndexNowKey();
    std::string key = AMemory->Value(kIndexNowKeyValue);
    // An empty remembered value counts as no key: a new one is made and stored, so later runs send
    // the same key.
    if (key.empty()) {
        key = MakeIndexNowKey();
        AMemory->SetValue(kIndexNowKeyValue, key);
    }
    return key;
}

std::string IndexNowNotice(const TSitemapProject& AProject, const TUrlChanges& AChanges, TRunMemory* AMemory) {
    try {
        const std::string key = IndexNowKeyOf(AProject, AMemory);
        if (key.empty()) return "IndexNow: nicht gemeldet, denn ohne Änderungsgedächtnis gibt es weder Schlüssel noch "
                                "Änderungen.";
        // This check comes before the key file is written, so an invalid key never puts a file
        // into the local folder.
        if (!IsIndexNowKey(key))
            return fmt::format("IndexNow: nicht gemeldet, \"{}\" ist kein gültiger Schlüssel (8 bis 128 Zeichen "
                               "a-z, A-Z, 0-9 und -).", key);
        // The key file is written on every run, including the first run with change memory. It is
        // then ready to upload before any URL is reported.
        WriteIndexNowKeyFile(AProject.LocalPath(), key);
        // Known is false when there is nothing to compare against yet. Nothing is sent then, and
        // the message names the key file to upload.
        if (!AChanges.Known)
            return fmt::format("IndexNow: noch nichts gemeldet (erster Durchlauf mit Änderungsgedächtnis). Laden Sie "
                               "die Schlüsseldatei {}.txt mit der Seite hoch.", key);
        if (AChanges.List.empty()) return "IndexNow: keine geänderten URL zu melden.";
        std::vector<std::string> urls;
        urls.reserve(AChanges.List.size());
        for (const TUrlChange& change : AChanges.List) urls.push_back(change.Url);
        const std::string& endpoint = AProject.IndexNowEndpoint();
        // An empty project endpoint falls back to kIndexNowEndpoint.
        const TIndexNowResult result =
            NotifyIndexNow(endpoint.empty() ? kIndexNowEndpoint : endpoint, AProject.DomainURL(), key, urls);
        return result.Message;
    } catch (const std::exception& e) {
        return "IndexNow: nicht gemeldet: " + UserErrorText(e);
    }
}

} // namespace

// The robots.txt notice adds a line only when the file was written or the write failed. The
// IndexNow notice always adds one line when enabled. Robots.txt comes first.
std::vector<std::string> SendRunNotices(const TSitemapProject& AProject, const std::string& ASitemapUrl,
                                        const TUrlChanges& AChanges, TRunMemory* AMemory) {
    std::vector<std::string> lines;
    if (AProject.RobotsTxtSitemapLine())
        if (std::string line = RobotsTxtNotice(AProject, ASitemapUrl); !line.empty()) lines.push_back(std::move(line));
    if (AProject.IndexNow()) lines.push_back(IndexNowNotice(AProject, AChanges, AMemory));
    return lines;
}

} // namespace veldrin
