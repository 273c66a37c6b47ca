/*
 * Turns XML text, or a file read within a byte limit, into a tree of XmlElement handles, or into
 * an XmlResult whose error names the source and what is damaged. parseXml loads the bytes with
 * pugixml and then runs the extra well-formedness check, which can rewrite text and attribute
 * values in the tree; the root is wrapped only once both pass. Each XmlElement keeps a shared
 * pointer to its document along with its node, so the tree lives as long as any element taken from
 * it. readXmlFile passes a read failure's code and error through unchanged.
 */
#include "foundation/xml.h"

#include <pugixml.hpp>

#include "foundation/files.h"
#include "foundation/paths.h"
#include "xml_well_formed.h"

namespace foundation {

// A null node gives the empty element, on which every accessor here returns an empty string,
// nullopt or an empty list.
struct XmlAccess {
  static XmlElement element(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node node) {
    if (!node) return {};
    return XmlElement(std::move(document), node.internal_object());
  }
};

namespace {

XmlResult damaged(std::string_view what, const std::string& detail) {
  XmlResult result;
  result.ok = false;
  result.error = std::string(what) + " is damaged (" + detail + ")";
  return result;
}

}  // namespace

std::string XmlElement::name() const { return node_ ? pugi::xml_node(node_).name() : std::string(); }

// The first attribute with that name wins; the well-formedness check has already rejected an
// element that repeats one.
std::optional<std::string> XmlElement::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (const pugi::xml_attribute attribute : pugi::xml_node(node_).attributes()) {
    if (name == attribute.name()) return std::string(attribute.value());
  }
  return std::nullopt;
}

// Only element children count: text, comments and processing instructions are skipped even when
// their name matches.
XmlElement XmlElement::child(std::string_view name) const {
  if (!node_) return {};
  for (const pugi::xml_node node : pugi::xml_node(node_).children()) {
    if (node.type() == pugi::node_element && name == node.name()) return XmlAccess::element(document_, node);
  }
  return {};
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
  std::vector<XmlElement> found;
  if (!node_) return found;
  for (const pugi::xml_node node : pugi::xml_node(node_).children()) {
    if (node.type() == pugi::node_element && name == node.name()) found.push_back(XmlAccess::element(document_, node));
  }
  return found;
}

std::vector<XmlElement> XmlElement::elements() const {
  std::vector<XmlElement> found;
  if (!node_) return found;
  for (const pugi::xml_node node : pugi::xml_node(node_).children()) {
    if (node.type() == pugi::node_element) found.push_back(XmlAccess::element(document_, node));
  }
  return found;
}

// pugixml's child_value gives the value of the first text or CDATA child only, not the text of
// nested elements.
std::string XmlElement::text() const { return node_ ? pugi::xml_node(node_).child_value() : std::string(); }

XmlResult parseXml(std::string_view text, std::string_view what) {
  auto document = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result parsed =
      document->load_buffer(text.data(), text.size(), kXmlParseOptions, pugi::encoding_auto);
  if (!parsed) {
    return damaged(what, std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset));
  }
  // The check runs before the root is taken because it resolves references in the tree in place;
  // any problem discards the whole document.
  if (const std::string problem = xmlWellFormednessProblem(*document, parsed, text); !problem.empty()) {
    return damaged(what, problem);
  }
  XmlResult result;
  const pugi::xml_node root = document->document_element();
  result.rootElement = XmlAccess::element(std::move(document), root);
  return result;
}

XmlResult readXmlFile(const std::string& path, std::size_t maxBytes) {
  const ReadResult read = readFile(path, maxBytes);
  if (!read) {
    XmlResult result;
    result.ok = false;
    result.code = read.code;
    result.error = read.error;
    return result;
  }
  return parseXml(read.data, lastPathComponent(path));
}

}  // namespace foundation
