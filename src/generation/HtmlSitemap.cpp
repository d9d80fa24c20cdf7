#include "generation/HtmlSitemap.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/UserInterface.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

std::string FileNameOnly(const std::string& AFileName) { return fs::path(AFileName).filename().string(); }

std::string EncodeList(const TLineList& ALines, THtmlEncoding AEncoding) {
    const std::string& text = ALines.Text();
    switch (AEncoding) {
    case THtmlEncoding::Utf8: return SanitizeUtf8(text);
    case THtmlEncoding::Cp1252: return Utf8ToCp1252(text);
    case THtmlEncoding::Ascii: return Utf8ToAsciiReferences(text);
    }
    return text;
}

bool HasLine(const std::vector<std::string>& lines, std::string_view wanted) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return SameTextIgnoreCase(line, wanted); });
}

} // namespace

std::string ReadTemplate(const std::string& AFileName) { return ReadFileBytes(AFileName, kMaxTemplateFileBytes); }

THtmlEncoding DecideHtmlEncoding(std::string_view templateBytes) {
    if (!HasNonAscii(templateBytes)) return THtmlEncoding::Ascii;
    return IsWellFormedUtf8(templateBytes) ? THtmlEncoding::Utf8 : THtmlEncoding::Cp1252;
}

THtmlEncoding ReadHtmlEncoding(const std::string& AFileName) { return DecideHtmlEncoding(ReadTemplate(AFileName)); }

std::string MarkersMissingText() {
    return fmt::format("<a href=\"{}\">sitemap-Kommentare</a> in sitemap.html nicht gefunden\r\n"
                       "HTML-Sitemap kann nicht erstellt werden.",
                       ExampleSitemapURL);
}

bool WriteHtmlPageList(TUserInterface& ui, const std::string& AHTMLFileName, const TLineList& ALines,
                       THtmlEncoding AEncoding) {
    std::string bytes = ReadTemplate(AHTMLFileName);
    const std::string_view begin = SitemapBeginMarker, end = SitemapEndMarker;
    size_t beginPos = bytes.find(begin);
    size_t endPos = bytes.find(end);
    // An end marker before the begin marker would repeat the text between them: treated as missing.
    if (beginPos == std::string::npos || endPos == std::string::npos || endPos < beginPos + begin.size()) {
        TaskMessageDlgTitled(ui, FileNameOnly(AHTMLFileName), MarkersMissingText(), TMsgDlgType::mtWarning, mbOK, mbOK);
        return false;
    }
    std::string content;
    content.reserve(bytes.size() + ALines.Text().size() + ALines.Text().size() / 8 + 4);
    content.append(bytes, 0, beginPos + begin.size());
    content += "\r\n";
    content += EncodeList(ALines, AEncoding);
    content += "\r\n";
    content.append(bytes, endPos, std::string::npos);
    WriteFileAtomic(AHTMLFileName, content);
    return true;
}

bool TSitemapProject::ValidateHtmlTemplate(const std::string& AFileName, bool AShowMsg) {
    TUserInterface& ui = UserInterface();
    std::error_code ec;
    // A symbolic link counts by its target: a dangling one is a missing template, whose example page the write
    // then refuses (it never creates a link's target).
    if (AShowMsg && !fs::exists(AFileName, ec)) {
        std::string text = fmt::format("Vorlagedatei \"{}\" für die <a href=\"{}\">HTML-Sitemap</a> nicht gefunden.",
                                       AFileName, ExampleSitemapURL) +
                           " Es wird eine Beispielvorlage verwendet.";
        if (TaskMessageDlgPlain(ui, text, TMsgDlgType::mtInformation, mbOK | mbCancel, mbOK) != mrOk)
            throw Error(kUserAbortText);
        CreateExampleHtmlSitemap(AFileName);
        return true;
    }
    std::vector<std::string> lines = SplitLines(DecodeText(ReadTemplate(AFileName)));
    // Only whole lines count: the user is told to give each marker a line of its own.
    if (HasLine(lines, SitemapBeginMarker) && HasLine(lines, SitemapEndMarker)) return true;
    std::string text = MarkersMissingText();
    if (!ui.TaskDialogAvailable()) text += fmt::format("\r\n(s. u. {})", ExampleSitemapURL);
    if (TaskMessageDlgTitled(ui, FileNameOnly(AFileName), text, TMsgDlgType::mtWarning, mbOK | mbCancel, mbOK) ==
        mrCancel)
        throw Error(kUserAbortText);
    return false;
}

} // namespace veldrin
