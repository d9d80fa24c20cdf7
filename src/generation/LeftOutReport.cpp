// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/LeftOutReport.h"

#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <fmt/format.h>

#include <array>

namespace veldrin {
namespace {

// One slot per reason, counted up to HreflangInvalid as the last reason; kReasonWords and the
// counts in CountLine are indexed by the reason's value.
constexpr size_t kReasonCount = static_cast<size_t>(TLeftOutReason::HreflangInvalid) + 1;
// The reasons before this one go into LeftOutSummary, this one and those after it into
// HreflangSummary, so each reason is reported on exactly one of the two lines.
constexpr size_t kFirstHreflang = static_cast<size_t>(TLeftOutReason::HreflangOneWay);

// The German words for one reason: One when its count is 1, Many for any other count.
struct TReasonWords {
    const char* One;
    const char* Many;
};

// In the order of TLeftOutReason.
constexpr std::array<TReasonWords, kReasonCount> kReasonWords{{
    {"leere Datei", "leere Dateien"},
    {"Feed", "Feeds"},
    {"noindex-Seite", "noindex-Seiten"},
    {"Weiterleitungsseite", "Weiterleitungsseiten"},
    {"mit anderer kanonischer URL", "mit anderer kanonischer URL"},
    {"durch robots.txt gesperrt", "durch robots.txt gesperrt"},
    {"doppelte URL", "doppelte URL"},
    {"Verknüpfung nach außen", "Verknüpfungen nach außen"},
    {"nicht vorhanden", "nicht vorhanden"},
    {"vom Server weitergeleitet", "vom Server weitergeleitet"},
    {"nicht geprüft (trotzdem aufgenommen)", "nicht geprüft (trotzdem aufgenommen)"},
    {"Verweis ohne Rückverweis", "Verweise ohne Rückverweis"},
    {"Verweis auf eine nicht aufgenommene URL", "Verweise auf nicht aufgenommene URLs"},
    {"Widerspruch", "Widersprüche"},
    {"ungültiger Sprachcode", "ungültige Sprachcodes"},
}};

// "PREFIX 2 leere Dateien, 1 Feed" over the reasons [AFirst, ALast); empty when none of them occurs.
std::string CountLine(const std::vector<TLeftOutFile>& AFiles, std::string_view APrefix, size_t AFirst,
                      size_t ALast) {
    // Every file is counted, whatever its reason, but only the range [AFirst, ALast) is printed,
    // so the same counting serves both summary lines.
    std::array<size_t, kReasonCount> counts{};
    for (const TLeftOutFile& file : AFiles) ++counts[static_cast<size_t>(file.Reason)];
    std::string line;
    for (size_t reason = AFirst; reason < ALast; ++reason) {
        if (counts[reason] == 0) continue;
        const TReasonWords& words = kReasonWords[reason];
        // The first printed reason carries the prefix and each later one ", ": two empty files and
        // one feed give "Nicht aufgenommen: 2 leere Dateien, 1 Feed".
        line += fmt::format("{}{} {}", line.empty() ? APrefix : ", ", GermanCount(counts[reason]),
                            counts[reason] == 1 ? words.One : words.Many);
    }
    return line;
}

// The file's path relative to the site folder when it starts with that folder plus '/'; a path
// outside it, or an empty folder, leaves the path whole.
std::string BelowFolder(const std::string& AFile, const std::string& ALocalPath) {
    const std::string root = WithTrailingSlash(ALocalPath);
    if (!root.empty() && AFile.compare(0, root.size(), root) == 0) return AFile.substr(root.size());
    return AFile;
}

} // namespace

// The text is made valid UTF-8 before the check, so quoting looks at the bytes actually written;
// a"b becomes "a""b", while plain text stays unquoted.
std::string CsvField(std::string_view AText) {
    std::string text = SanitizeUtf8(AText);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted(1, '"');
    quoted += ReplaceAll(std::move(text), "\"", "\"\"");
    return quoted += '"';
}

// The reason column holds ReasonKey's key, not the German words of the summary lines.
std::string LeftOutCsv(const std::vector<TLeftOutFile>& AFiles, const std::string& ALocalPath) {
    std::string csv = "file,url,reason,detail\r\n";
    for (const TLeftOutFile& file : AFiles)
        csv += CsvField(BelowFolder(file.File, ALocalPath)) + "," + CsvField(file.Url) + "," +
               std::string(ReasonKey(file.Reason)) + "," + CsvField(file.Detail) + "\r\n";
    return csv;
}

std::string GermanCount(size_t ACount) {
    std::string digits = std::to_string(ACount);
    // Points are inserted from the right every three digits; inserting to the left keeps the
    // positions still to be visited valid: 1000000 becomes 1000.000, then 1.000.000.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
    return digits;
}

std::string LeftOutSummary(const std::vector<TLeftOutFile>& AFiles) {
    return CountLine(AFiles, "Nicht aufgenommen: ", 0, kFirstHreflang);
}

std::string HreflangSummary(const std::vector<TLeftOutFile>& AFiles) {
    return CountLine(AFiles, "Sprachversionen (hreflang): ", kFirstHreflang, kReasonCount);
}

// Only these four reasons fail the gate; the others, the hreflang reasons among them, do not, and
// an empty list passes.
bool FailsStrictGate(const std::vector<TLeftOutFile>& AFiles) {
    for (const TLeftOutFile& file : AFiles)
        switch (file.Reason) {
        case TLeftOutReason::Missing:
        case TLeftOutReason::Redirect:
        case TLeftOutReason::Canonical:
        case TLeftOutReason::RedirectPage: return true;
        default: break;
        }
    return false;
}

std::string OfferLeftOutReport(TUserInterface& ui, const std::vector<TLeftOutFile>& AFiles,
                               const std::string& ALocalPath) {
    const std::string path = DataFolder() + LeftOutReportFileName;
    // The list is written before the question, so it is on disk whether or not the user chooses to
    // open it.
    WritePrivateFileAtomic(path, LeftOutCsv(AFiles, ALocalPath));
    std::string summary = LeftOutSummary(AFiles);
    // The two lines are joined by CR LF only when both hold text, so no empty line appears when
    // only one of them does.
    if (const std::string versions = HreflangSummary(AFiles); !versions.empty())
        summary += (summary.empty() ? "" : "\r\n") + versions;
    const std::string question =
        fmt::format("{}\r\nDie Liste der nicht aufgenommenen Dateien steht in \"{}\".\r\nJetzt öffnen?", summary,
                    path);
    // Yes is the default button.
    if (TaskMessageDlgPlain(ui, question, TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes) == mrYes)
        ui.ExecuteFile("open", path, "", SW_SHOW, true);
    return path;
}

} // namespace veldrin
