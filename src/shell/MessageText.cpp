// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MessageText.h"

#include "base/Text.h"

namespace veldrin {
namespace {

// Escaping comes first so that the inserted <br> tags stay markup. CR LF is replaced before a
// single CR or LF, so one CR LF gives one <br>, not two.
QString EscapedWithBreaks(std::string_view text) {
    return QString::fromStdString(std::string(text)).toHtmlEscaped()
        .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
        .replace(QLatin1Char('\r'), QStringLiteral("<br>"))
        .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The link target inside `<a href=...>`: quoted with " or ', or unquoted up to a blank.
std::string HrefValue(std::string_view attributes) {
    // `attributes` is what follows "<a href" up to the '>', for example ="x" in <a href="x">.
    // Without an '=' there is no target.
    size_t i = attributes.find('=');
    if (i == std::string_view::npos) return {};
    ++i;
    while (i < attributes.size() && attributes[i] == ' ') ++i;
    if (i >= attributes.size()) return {};
    char quote = attributes[i];
    if (quote == '"' || quote == '\'') {
        size_t end = attributes.find(quote, i + 1);
        // An unclosed quote takes the rest of the attributes, so ="x gives x.
        return std::string(attributes.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
    }
    size_t end = attributes.find(' ', i);
    return std::string(attributes.substr(i, end == std::string_view::npos ? end : end - i));
}

} // namespace

QString MessageTextToHtml(const std::string& text) {
    // Tags are found case-blind in the lowered copy but cut out of `text`, so both must have the
    // same length byte for byte.
    const std::string lower = LowerAscii(text);
    QString html;
    size_t pos = 0;
    for (;;) {
        size_t start = lower.find("<a href", pos);
        // When no '>' follows the opening tag, the rest, tag included, is shown as escaped text.
        size_t end = start == std::string::npos ? start : text.find('>', start);
        if (end == std::string::npos) {
            html += EscapedWithBreaks(std::string_view(text).substr(pos));
            return html;
        }
        size_t close = lower.find("</a>", end + 1);
        std::string_view linkText = std::string_view(text).substr(
            end + 1, close == std::string::npos ? std::string::npos : close - end - 1);
        // Skips the 7 characters of "<a href". For Siehe <a href="x">hier</a> the attributes are
        // ="x", the target is x and the link text is hier.
        std::string href = HrefValue(std::string_view(text).substr(start + 7, end - start - 7));
        html += EscapedWithBreaks(std::string_view(text).substr(pos, start - pos));
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(QString::fromStdString(href).toHtmlEscaped(), EscapedWithBreaks(linkText));
        // Without a "</a>" the link text already ran to the end of the text, so nothing is left to
        // add.
        if (close == std::string::npos) return html;
        pos = close + 4;
    }
}

QString MessageTextToPlain(const std::string& text) {
    return QString::fromStdString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace veldrin
