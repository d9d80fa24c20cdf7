// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/ExampleSitemap.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"
#include "generation/UrlEncoding.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <filesystem>
#include <vector>

namespace veldrin {
namespace {

// The site address as shown in the page text: a plain-http scheme and one trailing slash dropped.
std::string DomainText(const std::string& ADomainURL) {
    std::string text = ADomainURL;
    size_t pos = text.find("http://");
    if (pos != std::string::npos) text.erase(pos, 7);
    // Only one trailing slash is dropped ("a//" becomes "a/"); the empty check keeps back() off an
    // empty string.
    if (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// A marker as readable text inside the page.
std::string ShownMarker(const char* AMarker) { return ReplaceAll(ReplaceAll(AMarker, "<", "&lt;"), ">", "&gt;"); }

} // namespace

// The page first shows a small template as escaped source text, then ends with a raw begin and end
// marker pair, each on a line of its own, so the written file itself works as a template whose
// list goes between them.
std::string ExampleHtmlSitemapText(const std::string& ADomainURL, const std::string& AFileName) {
    // User input goes into HTML text and attributes: escaped, so a "<" in a path stays a character.
    const std::string domainURL = XmlEscape(ADomainURL);
    // Shortened first and escaped after, so the escape applies once to the final shown text.
    const std::string domainText = XmlEscape(DomainText(ADomainURL));
    const std::string fileName = XmlEscape(AFileName);
    const std::string home = ProductHomePage;
    // The markers appear twice: here with their angle brackets turned into entities for the sample
    // code, and further down raw, as the working pair.
    const std::string begin = ShownMarker(SitemapBeginMarker), end = ShownMarker(SitemapEndMarker);

    // In the fmt::format calls, {0} reuses one argument for both the href and the link text.
    const std::vector<std::string> lines = {
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" dir=\"ltr\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\">",
        "",
        "<head>",
        "  <title>Sitemap Beispieldatei</title>",
        "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
        "  <meta http-equiv=\"content-language\" content=\"de\" />",
        "  <meta name=\"keywords\" content=\"sitemap,Inhaltsverzeichnis\" />",
        fmt::format("  <meta name=\"description\" content=\"Beispiel Sitemap von {}. Erzeugt mit dem Tool von {}\" />",
                    domainURL, home),
        "  <meta name=\"robots\" content=\"index,follow\" />",
        "  <meta name=\"language\" content=\"de\" />",
        "</head>",
        "",
        "<body>",
        "<h1>Beispiel für eine HTML-Sitemap</h1>",
        fmt::format("<p>Informationen zum Veldrin finden Sie unter <a href=\"{0}\">{0}</a>.</p>", home),
        "<h2>Eigene Vorlage für die Sitemap anlegen</h2>",
        fmt::format("<p>Erstellen Sie mit Ihrem HTML-Editor bitte die Datei \"{}\" als Vorlage. "
                    "Gestalten Sie die Seite im Design der Website.</p>",
                    fileName),
        "<p>Fügen Sie die Kommentarzeilen " + begin + " und " + end + " hinzu.",
        "   Der Veldrin speichert das Inhaltsverzeichnis zwischen diesen Kommentarzeilen. Wenn hier bereits Text "
        "vorhanden ist (z.B. ein altes Inhaltsverzeichnis), dann wird dieser gelöscht.<br />",
        "   Achten Sie bitte darauf, dass die Kommentare jeweils in einer eigenen Zeile stehen und keine weiteren "
        "Zeichen (auch keine Leer- und Tabulatorzeichen) in der Zeile enthalten sind.",
        "</p>",
        "<h3>Beispielcode für eine einfache sitemap.html</h3>",
        "<p><font face=\"Courier New,Arial\">",
        "&lt;html&gt;<br />",
        "&lt;head&gt;<br />",
        "&lt;title&gt;Sitemap Beispieldatei&lt;/title&gt;<br />",
        "&lt;meta name=\"keywords\" content=\"sitemap,Inhaltsverzeichnis\"&gt;<br />",
        fmt::format("&lt;meta name=\"description\" content=\"Beispiel Sitemap von {}&gt;<br />", domainURL),
        "&lt;meta name=\"robots\" content=\"index,follow\"&gt;<br />",
        "&lt;meta name=\"language\" content=\"de\"&gt;<br />",
        "&lt;/head&gt;<br />",
        "&lt;body&gt;<br />",
        "&lt;h1&gt;Inhaltsverzeichnis&lt;/h1&gt;<br />",
        fmt::format("&lt;p&gt;Übersicht der Seiten von {}&lt;/p&gt;<br />", domainText),
        "&lt;h2&gt;Stammverzeichnis&lt;/h2&gt;<br />",
        begin + "<br />",
        end + "<br />",
        "&lt;p&gt;Text unterhalb des Inhaltsverzeichnisses&lt;/p&gt;<br />",
        "&lt;/body&gt;<br />",
        "&lt;/html&gt;<br />",
        "</font></p>",
        "<hr />",
        "<h1>Inhaltsverzeichnis</h1>",
        fmt::format("<p>Übersicht der Seiten von {}</p>", domainText),
        "<h2><br />Stammverzeichnis</h2>",
        "",
        SitemapBeginMarker,
        "",
        SitemapEndMarker,
        "",
        fmt::format("<p><br />Informationen zum Veldrin finden Sie unter <a href=\"{0}\">{0}</a>.</p>", home),
        "",
        "</body>",
        "",
        "</html>",
    };
    // Joined with CR LF; the header states it ends every line, the last one included.
    return JoinLinesCrlf(lines);
}

// Both refusals throw the same "already exists" message, so a false from CreateFileExclusive reads
// the same as a file found by the check; the page text uses the project's DomainURL and the file
// name exactly as given.
void CreateExampleHtmlSitemap(const TSitemapProject& AProject, const std::string& AFileName) {
    const std::string exists = fmt::format("\"{}\" ist bereits vorhanden.", AFileName);
    // With the error_code overload, exists() does not throw; when the check itself fails it
    // returns false, and the exclusive create then decides.
    std::error_code ec;
    // A dangling symbolic link counts as missing here; the write below refuses it, as it never creates a link's
    // target.
    if (std::filesystem::exists(PathOf(AFileName), ec)) throw Error(exists);
    // Created exclusively, so a file that appears meanwhile is never overwritten.
    if (!CreateFileExclusive(AFileName, ExampleHtmlSitemapText(AProject.DomainURL(), AFileName))) throw Error(exists);
}

} // namespace veldrin
