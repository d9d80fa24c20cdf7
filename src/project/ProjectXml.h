// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few DOM operations the project file needs, over pugixml, with the reader's error texts.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// Parse options: comments and processing instructions stay visible to the reader; whitespace
// between elements is dropped, while an element whose only content is whitespace keeps it.
inline constexpr unsigned kProjectXmlParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata_single;

// The text with every invalid UTF-8 byte and every character XML 1.0 forbids (control characters other
// than tab, line feed and carriage return; U+FFFE, U+FFFF) replaced by U+FFFD, so it can always be saved.
std::string RepairXmlText(std::string_view text);
// The file's bytes with what would end the parser's text early, a zero byte or a reference to U+0000,
// replaced by U+FFFD (files in UTF-16 or UTF-32 are left to the parser).
std::string PrepareXmlBytes(std::string_view bytes);
// The parser's error in German words.
std::string XmlParseErrorText(const pugi::xml_parse_result& result);

// The node name as a DOM reports it: the element's name, "#text", "#cdata-section", "#comment",
// or a processing instruction's target.
std::string DomNodeName(const pugi::xml_node& node);
// The first child element with exactly this name; a null node when there is none or `parent` is null.
pugi::xml_node FirstChildElement(const pugi::xml_node& parent, const char* name);
// The children that carry meaning, in document order: whitespace-only text between elements is left out.
std::vector<pugi::xml_node> MeaningfulChildren(const pugi::xml_node& parent);
// The element's text, unchanged apart from RepairXmlText; empty for a null node or an empty element.
// Raises Error "Element \"<name>\" enthält keinen einzelnen Textknoten" when it holds anything else.
std::string ElementText(const pugi::xml_node& element);
// Text of the first child element `name` of `parent`; empty when either is missing.
std::string ChildText(const pugi::xml_node& parent, const char* name);
// Appends <name>value</name> (the value passed through RepairXmlText); an empty value gives an empty element.
pugi::xml_node AppendTextElement(pugi::xml_node& parent, const char* name, const std::string& value);

} // namespace veldrin
