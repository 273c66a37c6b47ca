/*
 * Reads and writes plot-style tables, stored as a text form of a description and numbered styles,
 * deflated and wrapped in a small header. encodePlotStyleTable renders a table as text through
 * tableText, and packPlotStyleTable compresses it behind the header. decodePlotStyleTable checks
 * the header, inflates the stream within the size the header claims and compares both checksums.
 * It then parses the text into a tree of blocks and values and builds the table, refusing with a
 * reason at the first fault. Tables also answer which style applies to a colour index or a name,
 * and penFor turns a style into the pen an object plots with.
 */
#include "cad/plot/plot_style_table.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>

#include "cad/db/tables.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace cad {

namespace {

// Layout: kMagic, a three-letter kind code, kHeaderEnd, then kBinaryFields bytes holding three
// little-endian 32-bit fields (text checksum, text size, stream size), then the deflated stream.
// packPlotStyleTable and decodePlotStyleTable both follow this layout.
constexpr std::string_view kMagic = "PLOTSTYLETABLE_1.0,";
constexpr std::string_view kHeaderEnd = ",compress\r\n";
constexpr std::size_t kBinaryFields = 12;
// Far beyond any real table (a full colour-dependent one is some 30 KB of text): a stream that inflates beyond it is refused there.
constexpr std::uint32_t kMaxTextBytes = 1u << 20;

// Adler-32 of the bytes: a starts at 1 and sums the bytes, b sums the running a, both modulo
// 65521, and b goes in the high half. For the single byte 97, a = 98 and b = 98, giving
// 0x00620062.
std::uint32_t adler32(std::string_view data) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

// Appends v as four bytes, least significant first; getU32 reads them back in the same order.
void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads the first four bytes of in as a little-endian value, so the caller must supply at least
// four bytes.
std::uint32_t getU32(std::string_view in) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[i]);
  return v;
}

// Any kind other than kNamed is written as colour-dependent.
std::string_view kindCode(PlotStyleKind kind) { return kind == PlotStyleKind::kNamed ? "STB" : "CTB"; }

// Collects inflated bytes and stops a stream that would inflate beyond what the header promised.
class BoundedSink : public Pipeline {
 public:
  // limit is the most bytes out may ever hold. Because out starts empty in inflated, the limit
  // counts only this stream's output.
  BoundedSink(std::string& out, std::size_t limit) : Pipeline("plot style text", nullptr), out_(out), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    // The check is written as a subtraction so it cannot overflow: out_ never exceeds limit_, so
    // limit_ - out_.size() never wraps. The throw unwinds through the inflater and is caught in
    // inflated.
    if (len > limit_ - out_.size()) throw std::length_error("the stream holds more than the header says");
    out_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}

 private:
  std::string& out_;
  std::size_t limit_;
};

// Compresses the text through qpdf's Flate pipeline into a string. finish flushes the last
// compressed block; without it the stream would be incomplete.
std::string deflated(std::string_view text) {
  std::string out;
  Pl_String sink("plot style stream", nullptr, out);
  Pl_Flate deflate("plot style deflate", &sink, Pl_Flate::a_deflate);
  deflate.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  deflate.finish();
  return out;
}

// The stream inflated; nullopt when it is damaged or truncated (the inflater's warnings count as damage).
std::optional<std::string> inflated(std::string_view stream, std::size_t limit) {
  std::string out;
  try {
    // The sink lives inside the try, so a throw from its write reaches the catch below.
    BoundedSink sink(out, limit);
    Pl_Flate inflate("plot style inflate", &sink, Pl_Flate::a_inflate);
    bool warned = false;
    inflate.setWarnCallback([&warned](char const*, int) { warned = true; });
    inflate.write(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
    inflate.finish();
    if (warned) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return out;
}

// ---- text ----

std::string quoted(std::wstring_view text) {
  // Wraps the UTF-8 form of text in double quotes. Quote and backslash are escaped with a
  // backslash, and newline and carriage return become \n and \r, so the value stays on one line
  // for parseTree; unquoted reverses this. For He said "hi" the result is "He said \"hi\"".
  std::string out = "\"";
  for (char c : foundation::utf8FromWideLossy(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Produces the shortest decimal form that reads back to the same double, so a lineweight survives
// a round trip; 32 characters is room for any double.
std::string number(double v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// nullopt means the object's own colour and is written as object. Otherwise the colour is #RRGGBB
// in upper-case hex: red 255, green 128, blue 0 gives #FF8000. The 8-byte buffer holds those seven
// characters and the terminator.
std::string colorText(const std::optional<PenColor>& c) {
  if (!c) return "object";
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c->red, c->green, c->blue);
  return buffer;
}

// Builds the text form: a quoted description line, then a plot_style block with one block per
// style. Styles are numbered from 1 in a colour-dependent table and from 0 in a named one, and
// each block holds name, description, color, lineweight and screen.
std::string tableText(const PlotStyleTable& table) {
  std::string text = "description=" + quoted(table.description) + "\n";
  text += "plot_style{\n";
  const int first = table.kind == PlotStyleKind::kColorDependent ? 1 : 0;
  for (std::size_t i = 0; i < table.styles.size(); ++i) {
    const PlotStyle& s = table.styles[i];
    text += ' ';
    text += std::to_string(first + static_cast<int>(i));
    text += "{\n";
    text += "  name=" + quoted(s.name) + "\n";
    text += "  description=" + quoted(s.description) + "\n";
    text += "  color=" + colorText(s.color) + "\n";
    text += "  lineweight=" + (s.lineweight ? number(*s.lineweight) : std::string("object")) + "\n";
    text += "  screen=" + std::to_string(s.screen) + "\n";
    text += " }\n";
  }
  text += "}\n";
  return text;
}

// One line of the text: either a key with a value, or a named block whose children are the lines
// inside it. line is the 1-based line number used in error messages.
struct Node {
  std::string key;
  std::optional<std::string> value;  // a "key=value" line; a block has children instead
  std::vector<Node> children;
  int line = 0;
};

// Parse failures carry the line they refer to; decodePlotStyleTable turns them into a refusal
// reason.
class TextError : public std::runtime_error {
 public:
  TextError(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

// Strips spaces, tabs and carriage returns at both ends, so text with \r\n line ends parses the
// same as text with \n.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits the text into lines and builds a tree. A line ending in { opens a block named by what
// comes before the brace, and a line of } closes the innermost block. Any other non-blank line
// must be key=value with something before the =. Blank lines still count towards line numbers.
Node parseTree(std::string_view text) {
  Node root;
  // open is the path of blocks from the root to the innermost block still open. Only the innermost
  // block ever has children appended, so a parent's children vector never reallocates while a
  // pointer into it sits on this stack.
  std::vector<Node*> open{&root};
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(start, end - start));
    // start moves past the newline. When the text has no final newline, end is text.size(), so
    // start becomes text.size() + 1 and the loop ends.
    start = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    if (line == "}") {
      // Only the root is open here, so there is nothing to close.
      if (open.size() == 1) throw TextError(lineNumber, "a block ends that never began");
      open.pop_back();
      continue;
    }
    Node node;
    node.line = lineNumber;
    // A block line such as " 3{" gives the key 3. A key=value line that happens to end in { is
    // also taken as a block.
    if (line.back() == '{') {
      node.key = std::string(trimmed(line.substr(0, line.size() - 1)));
      if (node.key.empty()) throw TextError(lineNumber, "a block without a name");
      open.back()->children.push_back(std::move(node));
      open.push_back(&open.back()->children.back());
      continue;
    }
    const std::size_t eq = line.find('=');
    // The line is split at the first =, so any later = signs stay in the value.
    if (eq == std::string_view::npos || eq == 0) throw TextError(lineNumber, "neither a value nor a block");
    node.key = std::string(trimmed(line.substr(0, eq)));
    node.value = std::string(trimmed(line.substr(eq + 1)));
    open.back()->children.push_back(std::move(node));
  }
  // A block other than the root still open at the end of the text is an error, reported at the
  // last line.
  if (open.size() != 1) throw TextError(lineNumber, "a block does not end");
  return root;
}

// Reverses quoted. The value must begin and end with a quote, inner quotes must be escaped, and
// only \", \\, \n and \r are accepted as escapes. The result must be valid UTF-8 before it is
// widened.
std::wstring unquoted(const Node& node) {
  const std::string& v = *node.value;
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') throw TextError(node.line, node.key + " is not quoted");
  std::string out;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    char c = v[i];
    if (c == '"') throw TextError(node.line, node.key + " has a stray quote");
    if (c == '\\') {
      // The escaped character must lie before the closing quote. For the four-character value "a\"
      // the backslash is at index 2, and 2 + 2 >= 4, so the closing quote cannot be taken as
      // escaped.
      if (i + 2 >= v.size()) throw TextError(node.line, node.key + " ends in an escape");
      c = v[++i];
      if (c == 'n') {
        c = '\n';
      } else if (c == 'r') {
        c = '\r';
      } else if (c != '"' && c != '\\') {
        throw TextError(node.line, node.key + " has an unknown escape");
      }
    }
    out += c;
  }
  std::optional<std::wstring> wide = foundation::wideFromUtf8(out);
  if (!wide) throw TextError(node.line, node.key + " is not UTF-8");
  return *wide;
}

// object gives nullopt, meaning the object's colour; otherwise the value must be exactly # and six
// hex digits. from_chars parses from after the #, and the size and ptr checks together require all
// six characters to be digits: #FF8000 gives 0xFF8000, so red 255, green 128, blue 0.
std::optional<PenColor> colorValue(const Node& node) {
  const std::string& v = *node.value;
  if (v == "object") return std::nullopt;
  unsigned rgb = 0;
  const auto [ptr, ec] = std::from_chars(v.data() + 1, v.data() + v.size(), rgb, 16);
  if (v.size() != 7 || v[0] != '#' || ec != std::errc() || ptr != v.data() + v.size()) {
    throw TextError(node.line, "color is neither \"object\" nor #RRGGBB");
  }
  return PenColor{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                  static_cast<std::uint8_t>(rgb & 0xFF)};
}

// object gives nullopt. Otherwise the value must be a finite number from 0 to kMaxLineweight with
// nothing after it. from_chars takes no leading plus sign, and parseTree has already trimmed the
// spaces.
std::optional<double> lineweightValue(const Node& node) {
  const std::string& v = *node.value;
  if (v == "object") return std::nullopt;
  double mm = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), mm);
  if (ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(mm) || mm < 0 ||
      mm > PlotStyleTable::kMaxLineweight) {
    throw TextError(node.line, "lineweight is neither \"object\" nor a width from 0 to 2.11 mm");
  }
  return mm;
}

// Accepts a decimal integer from low to high inclusive with no trailing characters; text that is
// out of range or overflows int is refused.
int integerValue(const Node& node, int low, int high) {
  const std::string& v = *node.value;
  int n = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || ptr != v.data() + v.size() || n < low || n > high) {
    throw TextError(node.line,
                    node.key + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return n;
}

// Builds one style from its block. Every child must be a key=value line, each key may appear once,
// and unknown keys are refused. name, color and lineweight must be present and the name must be
// non-empty. description and screen may be left out, in which case they keep PlotStyle's defaults.
PlotStyle styleFrom(const Node& block) {
  PlotStyle style;
  std::set<std::string> seen;
  for (const Node& field : block.children) {
    if (!field.value) throw TextError(field.line, "a style holds no blocks");
    if (!seen.insert(field.key).second) throw TextError(field.line, field.key + " is given twice");
    if (field.key == "name") {
      style.name = unquoted(field);
    } else if (field.key == "description") {
      style.description = unquoted(field);
    } else if (field.key == "color") {
      style.color = colorValue(field);
    } else if (field.key == "lineweight") {
      style.lineweight = lineweightValue(field);
    } else if (field.key == "screen") {
      style.screen = integerValue(field, 0, 100);
    } else {
      throw TextError(field.line, "unknown style field " + field.key);
    }
  }
  for (const char* required : {"name", "color", "lineweight"}) {
    if (seen.count(required) == 0) throw TextError(block.line, std::string("a style without ") + required);
  }
  if (style.name.empty()) throw TextError(block.line, "a style without a name");
  return style;
}

// The top level may hold one description value and must hold exactly one plot_style block, in
// either order; anything else is refused. Styles must be blocks numbered consecutively from 1
// (colour-dependent) or 0 (named), as tableText writes them, so the order of the numbers is the
// order of the styles.
PlotStyleTable tableFrom(const Node& root, PlotStyleKind kind) {
  PlotStyleTable table;
  table.kind = kind;
  const Node* styles = nullptr;
  bool described = false;
  for (const Node& node : root.children) {
    if (node.key == "description" && node.value && !described) {
      table.description = unquoted(node);
      described = true;
    } else if (node.key == "plot_style" && !node.value && styles == nullptr) {
      styles = &node;
    } else {
      throw TextError(node.line, "unexpected " + node.key);
    }
  }
  if (styles == nullptr) throw TextError(1, "no plot_style block");
  const int first = kind == PlotStyleKind::kColorDependent ? 1 : 0;
  std::set<std::wstring> names;
  for (const Node& block : styles->children) {
    if (block.value) throw TextError(block.line, "plot_style holds only numbered styles");
    const int expected = first + static_cast<int>(table.styles.size());
    if (block.key != std::to_string(expected)) {
      throw TextError(block.line, "style " + block.key + " where " + std::to_string(expected) + " belongs");
    }
    table.styles.push_back(styleFrom(block));
    // Two styles whose names give the same foldedName are refused.
    if (!names.insert(foldedName(table.styles.back().name)).second) {
      throw TextError(block.line, "two styles share a name");
    }
  }
  // A colour-dependent table needs exactly kColorCount styles, one per colour index; a named table
  // needs at least one.
  if (kind == PlotStyleKind::kColorDependent && table.styles.size() != PlotStyleTable::kColorCount) {
    throw TextError(styles->line, "a colour-dependent table needs 255 styles");
  }
  if (kind == PlotStyleKind::kNamed && table.styles.empty()) throw TextError(styles->line, "no styles");
  return table;
}

// Builds a failed read: no table, plus the reason.
PlotStyleTableRead refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

// Default colour-dependent table: one style per colour index, named Color_1 onwards. Each style
// uses the object's colour and lineweight at screen 100.
PlotStyleTable PlotStyleTable::colorDependent(std::wstring description) {
  PlotStyleTable table;
  table.kind = PlotStyleKind::kColorDependent;
  table.description = std::move(description);
  for (int i = 1; i <= kColorCount; ++i) table.styles.push_back({L"Color_" + std::to_wstring(i), L"", {}, {}, 100});
  return table;
}

// Default named table: a single style, Normal, which plots objects unchanged.
PlotStyleTable PlotStyleTable::named(std::wstring description) {
  PlotStyleTable table;
  table.kind = PlotStyleKind::kNamed;
  table.description = std::move(description);
  table.styles.push_back({L"Normal", L"", {}, {}, 100});
  return table;
}

// Colour indices are 1-based, so index 1 is styles[0]. Named tables, and indices outside 1 to the
// style count, give nullptr.
const PlotStyle* PlotStyleTable::styleForColor(int colorIndex) const {
  if (kind != PlotStyleKind::kColorDependent || colorIndex < 1 || colorIndex > static_cast<int>(styles.size())) {
    return nullptr;
  }
  return &styles[colorIndex - 1];
}

// Returns the first style whose name matches under namesEqual, or nullptr for a colour-dependent
// table or when nothing matches.
const PlotStyle* PlotStyleTable::styleNamed(std::wstring_view name) const {
  if (kind != PlotStyleKind::kNamed) return nullptr;
  for (const PlotStyle& s : styles) {
    if (namesEqual(s.name, name)) return &s;
  }
  return nullptr;
}

// With no style the object's pen is returned unchanged. Otherwise the style's colour and
// lineweight replace the object's where they are set, and screen then scales each channel's
// distance from white.
Pen penFor(const PlotStyle* style, PenColor objectColor, double objectLineweight) {
  if (style == nullptr) return {objectColor, objectLineweight};
  PenColor c = style->color.value_or(objectColor);
  // Screening thins the ink towards the paper's white.
  const auto screened = [screen = style->screen](std::uint8_t v) {
    // Screen 100 keeps the channel and 0 makes it white. A channel of 0 at screen 50 gives 255 -
    // 127.5 = 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(255 - (255 - v) * screen / 100.0));
  };
  c = {screened(c.red), screened(c.green), screened(c.blue)};
  return {c, style->lineweight.value_or(objectLineweight)};
}

// Returns the suffix, with its dot, that files of this kind carry; readPlotStyleTable compares
// file names against it.
std::string plotStyleSuffix(PlotStyleKind kind) { return kind == PlotStyleKind::kNamed ? ".stb" : ".ctb"; }

std::string encodePlotStyleTable(const PlotStyleTable& table) {
  return packPlotStyleTable(table.kind, tableText(table));
}

// The header holds the Adler-32 and length of the uncompressed text, plus the length of the
// compressed stream, so a reader can check each one before and after inflating.
std::string packPlotStyleTable(PlotStyleKind kind, std::string_view text) {
  const std::string stream = deflated(text);
  std::string out;
  out += kMagic;
  out += kindCode(kind);
  out += kHeaderEnd;
  putU32(out, adler32(text));
  putU32(out, static_cast<std::uint32_t>(text.size()));
  putU32(out, static_cast<std::uint32_t>(stream.size()));
  return out + stream;
}

// Every check returns a refusal with a reason rather than throwing. Only text errors from
// parseTree or tableFrom are caught here.
PlotStyleTableRead decodePlotStyleTable(std::string_view bytes) {
  // The fixed-width part is the magic, the three-letter kind code and the header end; the twelve
  // binary bytes follow it.
  const std::size_t headerSize = kMagic.size() + 3 + kHeaderEnd.size();
  if (bytes.size() < headerSize + kBinaryFields || bytes.substr(0, kMagic.size()) != kMagic ||
      bytes.substr(kMagic.size() + 3, kHeaderEnd.size()) != kHeaderEnd) {
    return refused("not a plot-style table");
  }
  const std::string_view code = bytes.substr(kMagic.size(), 3);
  if (code != "CTB" && code != "STB") return refused("not a plot-style table");
  const PlotStyleKind kind = code == "STB" ? PlotStyleKind::kNamed : PlotStyleKind::kColorDependent;
  const std::string_view fields = bytes.substr(headerSize, kBinaryFields);
  const std::uint32_t checksum = getU32(fields);
  const std::uint32_t textSize = getU32(fields.substr(4));
  const std::uint32_t streamSize = getU32(fields.substr(8));
  const std::string_view stream = bytes.substr(headerSize + kBinaryFields);
  // The stream must fill the rest of the bytes exactly. Six bytes is the least a zlib stream can
  // be: two header bytes plus the four-byte checksum read below.
  if (stream.size() != streamSize || stream.size() < 6)
    return refused("the table is truncated or has bytes after its end");
  // textSize bounds the inflater's output. A claim above kMaxTextBytes is refused before
  // inflating, and a stream that inflates beyond textSize is stopped by BoundedSink.
  if (textSize > kMaxTextBytes) return refused("the table claims an impossible size");
  const std::optional<std::string> text = inflated(stream, textSize);
  if (!text) return refused("the table's compressed text is damaged");
  // The stream ends in its own checksum of the text (big-endian), which the inflater does not insist on.
  const std::uint32_t sum = adler32(*text);
  const std::string_view trailer = stream.substr(stream.size() - 4);
  const std::uint32_t streamSum = (std::uint32_t{static_cast<unsigned char>(trailer[0])} << 24) |
                                  (std::uint32_t{static_cast<unsigned char>(trailer[1])} << 16) |
                                  (std::uint32_t{static_cast<unsigned char>(trailer[2])} << 8) |
                                  std::uint32_t{static_cast<unsigned char>(trailer[3])};
  // The text must have exactly the claimed size, and its Adler-32 must equal both the header's
  // field and the stream's trailer.
  if (text->size() != textSize || sum != checksum || sum != streamSum) {
    return refused("the table's checksum does not match");
  }
  if (!foundation::isValidUtf8(*text)) return refused("the table's text is not UTF-8");
  try {
    return {tableFrom(parseTree(*text), kind), ""};
  } catch (const TextError& e) {
    return refused(std::string("the table's text is damaged: ") + e.what());
  }
}

PlotStyleTableRead readPlotStyleTable(const std::string& path) {
  const foundation::ReadResult file = foundation::readFile(path, kMaxTextBytes);
  if (!file) return refused(file.error);
  PlotStyleTableRead read = decodePlotStyleTable(file.data);
  if (!read.table) {
    read.error = "\"" + path + "\": " + read.error;
    return read;
  }
  std::string suffix = foundation::pathExtension(path);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if ("." + suffix != plotStyleSuffix(read.table->kind)) {
    return refused("\"" + path + "\": the name's suffix does not match the kind of table inside");
  }
  return read;
}

// Encodes the table and hands the bytes to writeFileAtomically, whose result reports any write
// failure.
foundation::FileResult writePlotStyleTable(const PlotStyleTable& table, const std::string& path) {
  return foundation::writeFileAtomically(path, encodePlotStyleTable(table));
}

}  // namespace cad
