// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ProjectXml.h"

#include "base/Error.h"
#include "base/Text.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

bool IsBlankText(const pugi::xml_node& node) {
    // CDATA and all other node kinds are never treated as blank, so MeaningfulChildren keeps them.
    if (node.type() != pugi::node_pcdata) return false;
    for (const char* p = node.value(); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

bool IsTextNode(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Code points XML 1.0 allows in text: tab, line feed, carriage return and everything from the space on,
// except the two non-characters at the end of the basic plane (surrogates never survive SanitizeUtf8).
bool IsXmlChar(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF);
}

char32_t DecodeAt(std::string_view utf8, size_t offset, size_t length) {
    // The caller passes the length from CodePointLength on text that SanitizeUtf8 has already
    // cleaned. The masks drop the lead bits, so the bytes 0xC3 0xA4 give (0x03 << 6) | 0x24 =
    // 0xE4.
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[offset + i])); };
    switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    // Any length other than 1, 2 or 3 is decoded as a four-byte sequence.
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

const char* XmlStatusText(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_ok: return "kein Fehler";
    case pugi::status_file_not_found: return "Datei nicht gefunden";
    case pugi::status_io_error: return "Fehler beim Lesen";
    case pugi::status_out_of_memory: return "nicht genügend Arbeitsspeicher";
    case pugi::status_internal_error: return "interner Fehler des XML-Lesers";
    case pugi::status_unrecognized_tag: return "ungültiges oder unvollständiges Tag";
    case pugi::status_bad_pi: return "fehlerhafte XML-Deklaration oder Verarbeitungsanweisung";
    case pugi::status_bad_comment: return "fehlerhafter Kommentar";
    case pugi::status_bad_cdata: return "fehlerhafter CDATA-Abschnitt";
    case pugi::status_bad_doctype: return "fehlerhafte Dokumenttyp-Deklaration";
    case pugi::status_bad_pcdata: return "fehlerhafter Text";
    case pugi::status_bad_start_element: return "fehlerhaftes Start-Tag";
    case pugi::status_bad_attribute: return "fehlerhaftes Attribut";
    case pugi::status_bad_end_element: return "fehlerhaftes End-Tag";
    case pugi::status_end_element_mismatch: return "End-Tag passt nicht zum Start-Tag";
    case pugi::status_append_invalid_root: return "ungültiges Wurzelelement";
    case pugi::status_no_document_element: return "kein Wurzelelement gefunden";
    }
    // Reached for a status value that none of the listed cases covers.
    return "unbekannter Fehler";
}

// UTF-16 and UTF-32 files hold zero bytes of their own; the parser converts them.
bool IsWideEncoding(std::string_view bytes) {
    // A zero in the first two bytes never occurs in ASCII-compatible text, so such files are
    // handed to the parser unchanged.
    return bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0' || bytes.substr(0, 2) == "\xFF\xFE" ||
                                 bytes.substr(0, 2) == "\xFE\xFF");
}

// The length of a character reference to U+0000 ("&#0;", "&#x00;", ...) at `offset`, else 0.
size_t NulReferenceLength(std::string_view bytes, size_t offset) {
    if (bytes.substr(offset, 2) != "&#") return 0;
    size_t i = offset + 2;
    if (i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X')) ++i;
    size_t digits = i;
    while (i < bytes.size() && bytes[i] == '0') ++i;
    // At least one '0' and a closing ';' are required. "&#x00;" gives 6, while "&#0" without ';'
    // and "&#x;" give 0 and are copied as they are.
    return i > digits && i < bytes.size() && bytes[i] == ';' ? i + 1 - offset : 0;
}

} // namespace

std::string PrepareXmlBytes(std::string_view bytes) {
    // The zero scan below would corrupt multi-byte units, so wide files are returned as a plain
    // copy.
    if (IsWideEncoding(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\0') {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (size_t n = NulReferenceLength(bytes, i)) {
            // The replacement is itself a character reference, so it turns into U+FFFD only when
            // the parser reads it, like the reference it replaces.
            out += "&#xFFFD;";
            i += n;
        } else {
            out += bytes[i++];
        }
    }
    return out;
}

std::string RepairXmlText(std::string_view text) {
    // Sanitizing first makes every CodePointLength step land on a whole, decodable code point.
    std::string valid = SanitizeUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size();) {
        size_t n = CodePointLength(valid, i);
        // Each forbidden code point, whatever its byte length, becomes one three-byte replacement.
        if (IsXmlChar(DecodeAt(valid, i, n)))
            out.append(valid, i, n);
        else
            out += "\xEF\xBF\xBD";
        i += n;
    }
    return out;
}

std::string XmlParseErrorText(const pugi::xml_parse_result& result) { return XmlStatusText(result.status); }

std::string DomNodeName(const pugi::xml_node& node) {
    switch (node.type()) {
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_document: return "#document";
    default: return node.name();
    }
}

pugi::xml_node FirstChildElement(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::string_view(child.name()) == name) return child;
    return {};
}

std::vector<pugi::xml_node> MeaningfulChildren(const pugi::xml_node& parent) {
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (!IsBlankText(child)) children.push_back(child);
    return children;
}

std::string ElementText(const pugi::xml_node& element) {
    pugi::xml_node first = element.first_child();
    // A null element has no first child, so a missing element reads as empty, just like <a/>.
    if (!first) return {};
    // Anything beyond one text or CDATA child raises an Error: <a>x<!--c--></a> and <a><b/></a>
    // both throw.
    if (IsTextNode(first) && !first.next_sibling()) return RepairXmlText(first.value());
    throw Error(fmt::format("Element \"{}\" enthält keinen einzelnen Textknoten", element.name()));
}

std::string ChildText(const pugi::xml_node& parent, const char* name) {
    // A missing child gives a null node here, which ElementText turns into an empty string.
    return ElementText(FirstChildElement(parent, name));
}

pugi::xml_node AppendTextElement(pugi::xml_node& parent, const char* name, const std::string& value) {
    pugi::xml_node element = parent.append_child(name);
    // No text node is added for an empty value, so it saves as <name/>, which ElementText reads
    // back as empty.
    if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(RepairXmlText(value).c_str());
    return element;
}

} // namespace veldrin
