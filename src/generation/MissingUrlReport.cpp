// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/MissingUrlReport.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <fmt/format.h>

namespace veldrin {

namespace {
constexpr const char* kMissingUrlWarning = "Ungültige URL(s), die Liste wird jetzt geöffnet";
constexpr const char* kUncheckedUrlWarning = "Nicht geprüfte URL(s), die Liste wird jetzt geöffnet";
constexpr const char* kUncheckedTitle = "nicht geprüft: Server nicht erreichbar";
constexpr const char* kRedirectedWarning = "Weitergeleitete URL(s), die Liste wird jetzt geöffnet";

// The header is taken by value so the line of 50 dashes can be appended to it; a blank line
// separates this section from an earlier one.
void AddSection(std::vector<std::string>& lines, std::vector<std::string> header, const std::vector<std::string>& urls) {
    if (!lines.empty()) lines.emplace_back();
    header.emplace_back(50, '-');
    lines.insert(lines.end(), header.begin(), header.end());
    lines.insert(lines.end(), urls.begin(), urls.end());
}

} // namespace

std::vector<std::string> RedirectLines(const std::vector<TRedirectedUrl>& ARedirected) {
    std::vector<std::string> lines;
    lines.reserve(ARedirected.size());
    // One line per redirected URL, pairing it with the target the server sent.
    for (const auto& [url, target] : ARedirected) lines.push_back(fmt::format("leitet weiter: {} → {}", url, target));
    return lines;
}

std::string MissingUrlLog(const std::vector<std::string>& AMissing, const std::vector<std::string>& AUnchecked,
                          const std::vector<TRedirectedUrl>& ARedirected) {
    std::vector<std::string> lines;
    // The missing section is also written when all three lists are empty, so the log always holds
    // at least its four header lines.
    if (!AMissing.empty() || (AUnchecked.empty() && ARedirected.empty()))
        AddSection(lines,
                   {"Nicht vorhandene URL", "Diese Dateien wurden nicht in die sitemaps aufgenommen.",
                    "Sie können die Dateien auf den Server laden und den Vorgang wiederholen."},
                   AMissing);
    // Redirected URLs come before unchecked ones, in the same order as in MissingUrlWarning's
    // added lines.
    if (!ARedirected.empty())
        AddSection(lines,
                   {"Weitergeleitete URL",
                    "Diese Dateien wurden nicht in die sitemaps aufgenommen: der Server leitet ihre URL weiter.",
                    "Sie können die Adresse der Seite im Projekt oder die Weiterleitung auf dem Server berichtigen "
                    "und den Vorgang wiederholen."},
                   RedirectLines(ARedirected));
    if (!AUnchecked.empty())
        AddSection(lines,
                   {kUncheckedTitle, "Diese Dateien wurden nicht geprüft und bleiben in den sitemaps.",
                    "Sie können den Vorgang wiederholen, wenn der Server wieder erreichbar ist."},
                   AUnchecked);
    return JoinLinesCrlf(lines);
}

std::string MissingUrlWarning(size_t AMissing, size_t AUnchecked, size_t ARedirected) {
    // Missing URLs, or no URLs at all, pick the missing headline; otherwise redirects win over
    // unchecked: 0 missing, 3 unchecked, 2 redirected give the redirect headline, then a redirect
    // line for 2 and an unchecked line for 3.
    std::string text = AMissing > 0 || AUnchecked + ARedirected == 0 ? kMissingUrlWarning
                       : ARedirected > 0                            ? kRedirectedWarning
                                                                    : kUncheckedUrlWarning;
    if (ARedirected > 0)
        text += fmt::format("\r\nweitergeleitet: {} URL nicht in die Sitemaps aufgenommen.", ARedirected);
    if (AUnchecked > 0) text += fmt::format("\r\n{}: {} URL bleiben in den Sitemaps.", kUncheckedTitle, AUnchecked);
    return text;
}

std::string ReportMissingUrls(TUserInterface& ui, const std::vector<std::string>& AMissing,
                              const std::vector<std::string>& AUnchecked,
                              const std::vector<TRedirectedUrl>& ARedirected) {
    // The log is built before the warning, and the warning is shown before the file is written, so
    // a write failure raises Error only after the user has been warned.
    const std::string log = MissingUrlLog(AMissing, AUnchecked, ARedirected);
    ui.ShowMessage(MissingUrlWarning(AMissing.size(), AUnchecked.size(), ARedirected.size()), TMsgDlgType::mtWarning);
    // error.log goes into the data folder, replacing an older one.
    const std::string path = DataFolder() + ErrorLogFileName;
    WritePrivateFileAtomic(path, log);
    // With its error report on, the desktop call shows its own failure; the run goes on to its closing message.
    ui.ExecuteFile("open", path, "", SW_SHOW, true);
    return path;
}

} // namespace veldrin
