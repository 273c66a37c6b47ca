/*
 * Checks a document that pugixml has already parsed against rules of XML that the parse leaves
 * unchecked, returning a sentence naming the first problem, or an empty string when there is none.
 * The top-level nodes come first: one root element, at most one DOCTYPE and only before the root,
 * a declaration only as the first node, and no text outside the root; the DOCTYPE's internal
 * subset supplies the general entity names that may be referenced. A tree walker then checks names
 * and values for UTF-8 and allowed characters, rejects "]]>" in text, "--" in comments and
 * repeated attributes, and resolves references, writing the resolved values back into the
 * document. The walk stops at the first problem.
 */
#include "xml_well_formed.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "foundation/format.h"
#include "foundation/text.h"

namespace foundation {

namespace {

// XML's Char production.
bool isXmlCharacter(char32_t c) {
  // The gaps leave out the other control characters, the surrogates and U+FFFE and U+FFFF.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// At least four hex digits: 0x1 gives "U+0001" and 0x1F600 gives "U+1F600".
std::string codePoint(char32_t c) { return format("U+%04X", static_cast<unsigned>(c)); }

// What is wrong with the characters of a piece of the document, empty when nothing is.
std::string characterProblem(std::string_view text, const std::string& where) {
  // UTF-8 is validated first, so the cursor only ever decodes whole sequences.
  if (!isValidUtf8(text)) return "bytes that are not UTF-8 in " + where;
  Utf8Cursor cursor{text};
  char32_t c = 0;
  std::size_t length = 0;
  while (cursor.next(c, length)) {
    if (!isXmlCharacter(c)) return codePoint(c) + ", a character XML does not allow, in " + where;
  }
  return {};
}

// Hex digits are accepted in either case; a decimal reference takes only 0 to 9.
bool isDigitIn(char c, bool hexadecimal) {
  return (c >= '0' && c <= '9') || (hexadecimal && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

using Names = std::set<std::string, std::less<>>;

bool startsAt(std::string_view text, std::size_t at, std::string_view part) {
  return text.substr(at).starts_with(part);
}

// The general entities that the DOCTYPE's internal subset declares. Literals, comments and processing
// instructions are passed over whole, whatever markup they hold.
Names declaredEntities(std::string_view doctype) {
  Names names;
  bool inSubset = false;
  // passOver moves i past the closing mark, or to the end when there is none, so an unclosed
  // literal or comment swallows the rest of the DOCTYPE.
  for (std::size_t i = 0; i < doctype.size();) {
    const auto passOver = [&](std::string_view end, std::size_t from) {
      const std::size_t close = doctype.find(end, from);
      i = close == std::string_view::npos ? doctype.size() : close + end.size();
    };
    if (inSubset && startsAt(doctype, i, "<!--")) {
      passOver("-->", i + 4);
    } else if (inSubset && startsAt(doctype, i, "<?")) {
      passOver("?>", i + 2);
    } else if (doctype[i] == '"' || doctype[i] == '\'') {
      // Literals are skipped outside the subset as well, so a "[" inside a public or system
      // identifier does not open the subset.
      passOver(doctype.substr(i, 1), i + 1);
    } else if (!inSubset && doctype[i] == '[') {
      inSubset = true;
      ++i;
    } else if (inSubset && startsAt(doctype, i, "<!ENTITY")) {
      constexpr std::string_view kBlanks = " \t\r\n";
      // The name runs from the first non-blank after "<!ENTITY" to the next blank: "<!ENTITY copy
      // 'c'>" yields "copy", while in "<!ENTITY % p 'c'>" the name is "%" and nothing is added;
      // the quoted value is then passed over as a literal.
      const std::size_t name = std::min(doctype.find_first_not_of(kBlanks, i + 8), doctype.size());
      i = std::min(doctype.find_first_of(kBlanks, name), doctype.size());
      // "%" declares a parameter entity.
      if (name < i && doctype[name] != '%') names.emplace(doctype.substr(name, i - name));
    } else {
      ++i;
    }
  }
  return names;
}

// Text or an attribute's value with its references resolved: XML's five entities and character references of
// characters XML allows. A reference to an entity the DOCTYPE declares stays as written, never read; anything
// else after "&", and "<" in an attribute's value, is a problem.
std::string resolvedReferences(std::string_view raw, bool attribute, const Names& declared, const std::string& where,
                               std::string& problem) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (attribute && raw[i] == '<') {
      problem = "\"<\" in " + where;
      return {};
    }
    if (raw[i] != '&') {
      out.push_back(raw[i]);
      continue;
    }
    // The reference must end at ";" with something before it: "&amp;" gives "amp", while "&a b;"
    // stops at the blank and "&;" is empty, and both are problems.
    const std::size_t end = raw.find_first_of(" \t\r\n&<>\"';", i + 1);
    if (end == std::string_view::npos || raw[end] != ';' || end == i + 1) {
      problem = "an \"&\" that begins no reference in " + where;
      return {};
    }
    const std::string_view name = raw.substr(i + 1, end - i - 1);
    i = end;
    if (name[0] == '#') {
      // Only a lowercase "x" marks hex, so "&#X41;" keeps "X41" as its digits, fails the digit
      // test and is a problem; "&#;" and "&#x;" fail because they have no digits.
      const bool hexadecimal = name.size() > 1 && name[1] == 'x';
      const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
      char32_t value = 0;
      bool digitsOnly = !digits.empty();
      for (const char d : digits) {
        if (!isDigitIn(d, hexadecimal)) digitsOnly = false;
        if (!digitsOnly) break;
        const char32_t digit = d <= '9' ? static_cast<char32_t>(d - '0') : static_cast<char32_t>((d | 0x20) - 'a' + 10);
        // Clamping keeps a long run of digits from overflowing char32_t and wrapping to an allowed
        // value: "&#x110000000;" stays at 0x110000, which isXmlCharacter rejects.
        value = std::min<char32_t>(value * (hexadecimal ? 16 : 10) + digit, 0x110000);  // past the last character
      }
      if (!digitsOnly || !isXmlCharacter(value)) {
        problem = "the character reference &" + std::string(name) + "; in " + where + ", to no character XML allows";
        return {};
      }
      appendUtf8(out, value);
      continue;
    }
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    const auto* known = std::find_if(std::begin(kEntities), std::end(kEntities),
                                     [&](const auto& entity) { return entity.first == name; });
    if (known != std::end(kEntities)) {
      out.push_back(known->second);
    } else if (declared.contains(name)) {
      // A declared entity's replacement text is never expanded, so its reference is kept as
      // written.
      out.append("&").append(name).append(";");
    } else {
      problem = "the entity &" + std::string(name) + "; in " + where + ", which is not declared";
      return {};
    }
  }
  return out;
}

}  // namespace

std::string xmlWellFormednessProblem(pugi::xml_document& document, const pugi::xml_parse_result& parsed,
                                     std::string_view text) {
  // Where the bytes are characters one by one, pugixml ends the document at the first NUL.
  if ((parsed.encoding == pugi::encoding_utf8 || parsed.encoding == pugi::encoding_latin1) &&
      text.find('\0') != std::string_view::npos) {
    return "U+0000, a character XML does not allow";
  }
  // place counts the top-level nodes already seen, so a declaration passes only when it is the
  // very first node.
  int roots = 0, doctypes = 0, place = 0;
  Names declared;
  for (const pugi::xml_node node : document.children()) {
    switch (node.type()) {
      case pugi::node_element: ++roots; break;
      case pugi::node_pcdata:
      case pugi::node_cdata: return "text outside the root element";
      case pugi::node_declaration:
        if (place != 0) return "an XML declaration after the start";
        break;
      case pugi::node_doctype:
        // A DOCTYPE after the root, or a second one, fails; otherwise its entity names are what
        // later references are checked against.
        if (roots != 0 || ++doctypes > 1) return "a DOCTYPE that is not the one before the root element";
        declared = declaredEntities(node.value());
        break;
      default: break;
    }
    ++place;
  }
  // Counted only once every top-level node has been seen, so zero and several roots get different
  // messages.
  if (roots != 1) return roots == 0 ? "no root element" : "more than one root element";
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(const Names& declared) : declared(declared) {}
    const Names& declared;
    std::string problem;
    bool check(std::string_view text, const std::string& where) {
      problem = characterProblem(text, where);
      return problem.empty();
    }
    bool resolve(std::string_view raw, bool attribute, const std::string& where, std::string& resolved) {
      if (!check(raw, where)) return false;
      resolved = resolvedReferences(raw, attribute, declared, where, problem);
      return problem.empty();
    }
    // set_value returns false when pugixml cannot store the new value, which is reported as a lack
    // of memory.
    bool stored(bool done) {
      if (!done) problem = "no memory for its text";
      return done;
    }
    bool for_each(pugi::xml_node& node) override {
      // The parent's name is used only in messages; for top-level nodes it is the document node's
      // name.
      const std::string parent = node.parent().name();
      switch (node.type()) {
        case pugi::node_element: return element(node);
        case pugi::node_pcdata: {
          const std::string where = "the text of " + parent;
          // "]]>" may close only a CDATA section, so in plain text it is a problem before any
          // reference is resolved.
          if (std::string_view(node.value()).find("]]>") != std::string_view::npos) {
            problem = "\"]]>\" in " + where;
            return false;
          }
          std::string resolved;
          return resolve(node.value(), false, where, resolved) && stored(node.set_value(resolved.c_str()));
        }
        case pugi::node_cdata: return check(node.value(), "a CDATA section in " + parent);
        case pugi::node_comment: {
          const std::string_view comment = node.value();
          // A comment may not hold "--" or end with "-", as "a-" would make "--->"; both get the
          // same message.
          if (comment.find("--") != std::string_view::npos || comment.ends_with('-')) {
            problem = "\"--\" inside a comment";
            return false;
          }
          return check(comment, "a comment");
        }
        case pugi::node_pi:
          // Both the target and the body of a processing instruction must be allowed characters.
          return check(node.name(), "a processing instruction") && check(node.value(), "a processing instruction");
        case pugi::node_doctype: return check(node.value(), "the DOCTYPE");
        case pugi::node_declaration:
          for (const pugi::xml_attribute attribute : node.attributes()) {
            if (!check(attribute.value(), "the XML declaration")) return false;
          }
          return true;
        default: return true;
      }
    }
    // Each attribute is checked for repetition before its characters, so a repeated attribute is
    // reported as given twice even when its value is also bad; the set holds views of names owned
    // by the document, which set_value leaves unchanged.
    bool element(pugi::xml_node& node) {
      const std::string name = node.name();
      if (!check(name, "the name of an element")) return false;
      std::set<std::string_view> names;
      for (pugi::xml_attribute attribute : node.attributes()) {
        if (!names.insert(attribute.name()).second) {
          problem = std::string("the attribute ") + attribute.name() + " is given twice on " + name;
          return false;
        }
        const std::string where = std::string("the attribute ") + attribute.name() + " of " + name;
        std::string resolved;
        if (!check(attribute.name(), where) || !resolve(attribute.value(), true, where, resolved) ||
            !stored(attribute.set_value(resolved.c_str()))) {
          return false;
        }
      }
      return true;
    }
  } walker(declared);
  document.traverse(walker);
  return walker.problem;
}

}  // namespace foundation
