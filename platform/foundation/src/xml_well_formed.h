#pragma once
// What pugixml lets through that is not well-formed XML, which one reader could read otherwise than another: the
// options a document is parsed with, and the checks after the parse, which also resolve the references in what
// is kept.

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace foundation {

// Every kind of node is kept so that its characters can be checked, text outside the root element too
// (parse_fragment) so that it can be refused, and references are resolved here (not parse_escapes): pugixml
// keeps an unknown entity as text and takes any character reference. The DOCTYPE is kept as text, never read.
inline constexpr unsigned kXmlParseOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype |
                                              pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                              pugi::parse_fragment;

// What is wrong with a document parsed from `text` with those options, empty when nothing is; when nothing is,
// its text and attribute values have their references resolved.
std::string xmlWellFormednessProblem(pugi::xml_document& document, const pugi::xml_parse_result& parsed,
                                     std::string_view text);

}  // namespace foundation
