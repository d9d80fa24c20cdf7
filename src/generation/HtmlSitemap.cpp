// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/HtmlSitemap.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/UserInterface.h"
#include "generation/ExampleSitemap.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

std::string FileNameOnly(const std::string& AFileName) { return PathText(PathOf(AFileName).filename()); }

std::string EncodeList(const TLineList& ALines, THtmlEncoding AEncoding) {
    const std::string& text = ALines.Text();
    switch (AEncoding) {
    case THtmlEncoding::Utf8: return SanitizeUtf8(text);
    case THtmlEncoding::Cp1252: return Utf8ToCp1252(text);
    case THtmlEncoding::Ascii: return Utf8ToAsciiReferences(text);
    }
    return text;
}

// Whether a whole line of the text (lines end at CR LF, LF or CR) is AWanted, ASCII text whose letter case
// does not count; looked for in place, so a large template is not copied line by line.
bool HasLine(std::string_view text, std::string_view wanted) {
    for (size_t start = 0; start < text.size();) {
        const size_t stop = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = text.substr(start, stop - start);
        // Case folding takes at least one byte for every character of up to four: longer lines cannot match.
        if (line.size() <= 4 * wanted.size() && SameTextIgnoreCase(line, wanted)) return true;
        start = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    }
    return false;
}

bool HasMarkerLines(std::string_view text) {
    return HasLine(text, SitemapBeginMarker) && HasLine(text, SitemapEndMarker);
}

} // namespace

std::string ReadTemplate(const std::string& AFileName, size_t AReserveExtra) {
    return ReadFileBytes(AFileName, kMaxTemplateFileBytes, AReserveExtra);
}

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
    const std::string list = "\r\n" + EncodeList(ALines, AEncoding) + "\r\n";
    // Read with room for the list, which then replaces the old one in place: a large template is held once.
    std::string bytes = ReadTemplate(AHTMLFileName, list.size());
    const std::string_view begin = SitemapBeginMarker, end = SitemapEndMarker;
    size_t beginPos = bytes.find(begin);
    size_t endPos = bytes.find(end);
    // An end marker before the begin marker would repeat the text between them: treated as missing.
    if (beginPos == std::string::npos || endPos == std::string::npos || endPos < beginPos + begin.size()) {
        TaskMessageDlgTitled(ui, FileNameOnly(AHTMLFileName), MarkersMissingText(), TMsgDlgType::mtWarning, mbOK, mbOK);
        return false;
    }
    const size_t listPos = beginPos + begin.size();
    bytes.replace(listPos, endPos - listPos, list);
    WriteFileAtomic(AHTMLFileName, bytes);
    return true;
}

bool ValidateHtmlTemplate(TSitemapProject& AProject, const std::string& AFileName, bool AShowMsg) {
    TUserInterface& ui = AProject.UserInterface();
    std::error_code ec;
    // A symbolic link counts by its target: a dangling one is a missing template, whose example page the write
    // then refuses (it never creates a link's target).
    if (AShowMsg && !fs::exists(PathOf(AFileName), ec)) {
        std::string text = fmt::format("Vorlagedatei \"{}\" für die <a href=\"{}\">HTML-Sitemap</a> nicht gefunden.",
                                       AFileName, ExampleSitemapURL) +
                           " Es wird eine Beispielvorlage verwendet.";
        if (TaskMessageDlgPlain(ui, text, TMsgDlgType::mtInformation, mbOK | mbCancel, mbOK) != mrOk)
            throw Error(kUserAbortText);
        CreateExampleHtmlSitemap(AProject, AFileName);
        return true;
    }
    const std::string bytes = ReadTemplate(AFileName);
    std::string_view content = bytes;
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    // Only whole lines count: the user is told to give each marker a line of its own. Well-formed UTF-8 is
    // its own decoded text, so it is looked at as it was read, without a copy.
    if (IsWellFormedUtf8(content) ? HasMarkerLines(content) : HasMarkerLines(DecodeText(bytes))) return true;
    std::string text = MarkersMissingText();
    if (!ui.TaskDialogAvailable()) text += fmt::format("\r\n(s. u. {})", ExampleSitemapURL);
    if (TaskMessageDlgTitled(ui, FileNameOnly(AFileName), text, TMsgDlgType::mtWarning, mbOK | mbCancel, mbOK) ==
        mrCancel)
        throw Error(kUserAbortText);
    return false;
}

} // namespace veldrin
