// SPDX-License-Identifier: GPL-3.0-or-later
// The page list goes into any template without a crash; when it is written, every byte up to the end
// of the begin marker and from the end marker on is kept.
#include "FuzzTempDir.h"
#include "base/Constants.h"
#include "base/Error.h"
#include "base/UserInterface.h"
#include "generation/HtmlSitemap.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = veldrin::fuzz::TTempDir();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = dir.Write("sitemap.html", bytes);
    const std::vector<std::string> lines = {"<p>",
                                            "<a href=\"%C3%BCber.html\">Über uns – Łódź</a> (01.02.2024)<br />",
                                            "<a href=\"./\">Start</a><br />", "</p>"};
    veldrin::TSilentUserInterface ui;
    bool written = false;
    try {
        written = veldrin::WriteHtmlPageList(ui, file, lines, veldrin::DecideHtmlEncoding(bytes));
    } catch (const veldrin::Error&) {
        return 0;
    }
    const std::string result = dir.Read("sitemap.html");
    if (!written) {
        if (result != bytes) std::abort();  // missing markers leave the file as it was
        return 0;
    }
    const std::string_view begin = veldrin::SitemapBeginMarker, end = veldrin::SitemapEndMarker;
    const size_t head = bytes.find(begin) + begin.size();
    const std::string_view tail = bytes.substr(bytes.find(end));
    if (result.size() < head + tail.size() || result.compare(0, head, bytes.substr(0, head)) != 0 ||
        result.compare(result.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    return 0;
}
