#include "project/ProjectXml.h"

#include "base/Error.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

bool IsBlankText(const pugi::xml_node& node) {
    if (node.type() != pugi::node_pcdata) return false;
    for (const char* p = node.value(); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

bool IsTextNode(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

} // namespace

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
    if (!first) return {};
    if (IsTextNode(first) && !first.next_sibling()) return first.value();
    throw Error(fmt::format("Element \"{}\" enthält keinen einzelnen Textknoten", element.name()));
}

std::string ChildText(const pugi::xml_node& parent, const char* name) {
    return ElementText(FirstChildElement(parent, name));
}

pugi::xml_node AppendTextElement(pugi::xml_node& parent, const char* name, const std::string& value) {
    pugi::xml_node element = parent.append_child(name);
    if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.c_str());
    return element;
}

} // namespace veldrin
