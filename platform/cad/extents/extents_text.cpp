// Text boxes by the advances of the font every text plots with (the stand-in host's one font): what a plot lays
// out, in text heights, without the pairs the font kerns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/extents/extents_outline.h"
#include "cad/extents/mtext_layout.h"
#include "cad/extents/text_frame.h"
#include "cad/extents/text_style.h"

namespace cad {
namespace {

bool isWide(wchar_t c) {
  const auto v = static_cast<std::uint32_t>(c);
  return (v >= 0x1100 && v <= 0x115F) || (v >= 0x2E80 && v <= 0xA4CF) || (v >= 0xAC00 && v <= 0xD7A3) ||
         (v >= 0xF900 && v <= 0xFAFF) || (v >= 0xFE30 && v <= 0xFE4F) || (v >= 0xFF00 && v <= 0xFF60) ||
         (v >= 0xFFE0 && v <= 0xFFE6) || (v >= 0x20000 && v <= 0x3FFFD);
}

// The font's advances of the printable ASCII characters, from the blank to the tilde, in text heights (a text's
// height is the height of its capitals).
constexpr double kAsciiAdvances[] = {
    0.3056, 0.4407, 0.6467, 0.7571, 0.7571, 1.2565, 0.9277, 0.3793, 0.4611, 0.4611, 0.6371, 0.7571, 0.3793, 0.4734,
    0.3793, 0.5348, 0.7571, 0.7571, 0.7571, 0.7571, 0.7571, 0.7571, 0.7571, 0.7571, 0.7571, 0.7571, 0.3793, 0.3793,
    0.7571, 0.7571, 0.7571, 0.6467, 1.2906, 0.8295, 0.8964, 0.8704, 0.9386, 0.8035, 0.7530, 0.9399, 0.9932, 0.3997,
    0.7298, 0.8813, 0.7407, 1.1078, 0.9864, 1.0123, 0.8636, 1.0123, 0.8662, 0.8131, 0.8172, 0.9836, 0.7844, 1.1979,
    0.7818, 0.7244, 0.8227, 0.4611, 0.5348, 0.4611, 0.7571, 0.7626, 0.8267, 0.7681, 0.8431, 0.6957, 0.8459, 0.7558,
    0.4434, 0.7694, 0.8281, 0.3752, 0.3752, 0.7530, 0.3874, 1.2633, 0.8321, 0.8267, 0.8459, 0.8459, 0.5293, 0.6384,
    0.5143, 0.8281, 0.7108, 1.0941, 0.6795, 0.7108, 0.6480, 0.4611, 0.3684, 0.4611, 0.7571,
};
static_assert(std::size(kAsciiAdvances) == 0x7F - 0x20);
// Other narrow characters (accented Latin, Greek, Cyrillic, …) by a typical letter's.
constexpr double kOtherAdvance = 0.86;

// `wide`: a wide character's advance, the bundled font's or a big font's.
double advanceOf(wchar_t c, double wide) {
  if (c >= 0x20 && c < 0x7F) return kAsciiAdvances[c - 0x20];
  if (c == L'\t') return kAsciiAdvances[0];  // drawn as a blank
  if (c < 0x20) return 0;
  return isWide(c) ? wide : kOtherAdvance;
}

// Width of a run of text in units of the text height.
double runWidth(const std::wstring& text, double wide) {
  double width = 0;
  for (wchar_t c : text) width += advanceOf(c, wide);
  return width;
}

// A wide character's advance in texts of this style (none: the bundled font's).
double wideAdvance(const TextStyleTableRecord* style) {
  return style != nullptr && namesBigFont(*style) ? kBigFontAdvance : kWidestCharacter;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// What a single-line text shows: %%c, %%d, %%p and %%nnn are one character each; %%u, %%o, %%k only toggle.
std::wstring plainText(const std::wstring& contents) {
  std::wstring out;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (contents[i] == L'%' && i + 2 < contents.size() && contents[i + 1] == L'%') {
      const wchar_t code = contents[i + 2];
      if (isDigit(code)) {
        std::size_t j = i + 2;
        while (j < contents.size() && j < i + 5 && isDigit(contents[j])) ++j;
        out.push_back(L'?');
        i = j - 1;
        continue;
      }
      switch (code) {
        case L'u': case L'U': case L'o': case L'O': case L'k': case L'K':
          i += 2;
          continue;
        case L'c': case L'C': case L'd': case L'D': case L'p': case L'P': case L'%':
          out.push_back(L'?');
          i += 2;
          continue;
        default:
          break;
      }
    }
    out.push_back(contents[i]);
  }
  return out;
}

struct PlainLine {
  std::wstring text;
  std::vector<double> heights;  // each character's
  bool newColumn = false;       // it follows a column break
  std::optional<ParagraphAlignment> alignment;  // its paragraph's, which those after it keep
  void add(wchar_t c, double height) {
    text.push_back(c);
    heights.push_back(height);
  }
};

// The value of a height code (\H2x; \H5; or without its ';') at `i`, `i` left on its last character; none, and
// `i` left, when no number stands there.
// A run's height stays within this factor of the text's own, as the plot keeps it.
constexpr double kMostHeightFactor = 1000;

std::optional<double> heightAt(const std::wstring& contents, std::size_t& i, double height, double base) {
  std::size_t j = i + 1;
  while (j < contents.size() && (isDigit(contents[j]) || contents[j] == L'.' || contents[j] == L'-')) ++j;
  if (j == i + 1) return std::nullopt;
  const double value = std::wcstod(contents.substr(i + 1, j - i - 1).c_str(), nullptr);
  const bool relative = j < contents.size() && (contents[j] == L'x' || contents[j] == L'X');
  if (relative) ++j;
  if (j < contents.size() && contents[j] == L';') ++j;
  i = j - 1;
  if (!(value > 0) || !std::isfinite(value)) return height;
  const double next = relative ? height * value : value;
  return std::isfinite(next) && next > 0 ? std::clamp(next, base / kMostHeightFactor, base * kMostHeightFactor)
                                         : height;
}

// The lines a multiline text `height` high shows, its formatting codes taken out but for its heights.
std::vector<PlainLine> mtextLines(const std::wstring& contents, double height) {
  std::vector<PlainLine> lines(1);
  const double base = height;
  std::vector<double> groups;  // the heights braces opened on
  const std::size_t n = contents.size();
  for (std::size_t i = 0; i < n; ++i) {
    const wchar_t c = contents[i];
    if (c == L'{') {
      groups.push_back(height);
      continue;
    }
    if (c == L'}') {
      if (!groups.empty()) height = groups.back(), groups.pop_back();
      continue;
    }
    if (c != L'\\' || i + 1 >= n) {
      lines.back().add(c, height);
      continue;
    }
    const wchar_t code = contents[++i];
    switch (code) {
      case L'P': case L'X':
      case L'N': lines.push_back({{}, {}, code == L'N', lines.back().alignment}); break;
      case L'~': lines.back().add(L' ', height); break;
      case L'\\': case L'{':
      case L'}': lines.back().add(code, height); break;
      case L'S': {
        // Stacked text: as wide as its longer part.
        std::size_t end = contents.find(L';', i);
        if (end == std::wstring::npos) end = n;
        const std::wstring stack = contents.substr(i + 1, end - i - 1);
        const std::size_t split = stack.find_first_of(L"^/#");
        const std::wstring top = stack.substr(0, split);
        const std::wstring bottom = split == std::wstring::npos ? std::wstring() : stack.substr(split + 1);
        for (wchar_t part : runWidth(top, kWidestCharacter) >= runWidth(bottom, kWidestCharacter) ? top : bottom) {
          lines.back().add(part, height);
        }
        i = end;
        break;
      }
      case L'H':
        if (const std::optional<double> value = heightAt(contents, i, height, base)) {
          height = *value;
          break;
        }
        [[fallthrough]];
      case L'f':
      case L'F':
      case L'W':
      case L'Q':
      case L'T':
      case L'A':
      case L'C':
      case L'c':
      case L'p': {
        const std::size_t end = contents.find(L';', i);
        if (code == L'p') {
          const std::size_t valueEnd = std::min(end, n);
          const auto alignment = paragraphAlignment(std::wstring_view(contents).substr(i + 1, valueEnd - i - 1));
          if (alignment) lines.back().alignment = alignment;
        }
        i = end == std::wstring::npos ? n : end;
        break;
      }
      default:
        break;  // toggles such as \L \l \O \o \K \k show nothing
    }
  }
  return lines;
}

// The box from (x0, y0) to (x1, y1) in the text's frame, its glyphs leaning by `slant` from the baseline at
// `baseline`.
void emitBox(const TextFrame& f, double x0, double x1, double y0, double y1, double slant, OutlineSink& sink,
             double baseline = 0) {
  for (double y : {y0, y1}) {
    for (double x : {x0, x1}) sink.point(f.at(x + slant * (y - baseline), y));
  }
}

// How far the bundled font's ink reaches, in text heights (its capitals' height), beyond the capitals' box of a
// single-line text: the descenders and the ascenders of its letters. Its ideographs are taken as their box.
constexpr double kDescender = kTextDescender, kAscender = 1.15;
// The font's descent, in text heights: a bottom-aligned text's baseline stands this far above its point.
constexpr double kFontDescent = 0.288 / 0.733;

struct InkReach {
  double below = 0, above = 1;  // text heights from the baseline
};

InkReach inkReach(std::wstring_view shown) {
  static constexpr std::wstring_view kDescending = L"gjpqy,;()[]{}|@$Q_";
  static constexpr std::wstring_view kAscending = L"bdfhklt()[]{}|/\\";
  InkReach reach;
  for (wchar_t c : shown) {
    if (kDescending.find(c) != std::wstring_view::npos) reach.below = kDescender;
    if (kAscending.find(c) != std::wstring_view::npos) reach.above = kAscender;
  }
  return reach;
}

// Pieces a line wraps at, with their widths in drawing units: a word with the blanks after it, or one wide
// character, as the plot wraps them.
struct WrapPiece {
  double width = 0, inked = 0;  // with and without the blanks at its end
  double height = 0;            // its tallest character's
};

// `wideWidth`: a wide character's advance; `widthFactor` widens every character.
std::vector<WrapPiece> wrapPieces(const PlainLine& line, double wideWidth, double widthFactor) {
  std::vector<WrapPiece> pieces;
  bool inBlanks = false, open = false;
  for (std::size_t k = 0; k < line.text.size(); ++k) {
    const wchar_t c = line.text[k];
    const bool blank = c == L' ' || c == L'\t';
    const bool wide = isWide(c);
    if (open && ((!blank && inBlanks) || wide)) open = false;
    if (!open) pieces.emplace_back(), open = true;
    WrapPiece& piece = pieces.back();
    piece.width += advanceOf(c, wideWidth) * line.heights[k] * widthFactor;
    piece.height = std::max(piece.height, line.heights[k]);
    if (!blank) piece.inked = piece.width;
    inBlanks = blank || wide;
  }
  return pieces;
}

}  // namespace

void outlineOfText(const Text& text, OutlineSink& sink) { outlineOfText(text, text.objectStore(), sink); }

void outlineOfText(const Text& text, const ObjectStore* store, OutlineSink& sink) {
  const std::wstring plain = plainText(text.contents);
  if (plain.empty()) return;
  const TextStyleTableRecord* style = reachingStyle(store, text.styleName);
  const double h = text.height;
  const double w = runWidth(plain, wideAdvance(style)) * h * text.widthFactor;
  const int hMode = text.horizontalMode, vMode = text.verticalMode;
  // Its own slant, else its style's, as the plot leans it.
  const double slant = textSlant(text, style != nullptr ? style->obliqueAngle : 0);
  const InkReach reach = inkReach(plain);
  double length = 0;
  const TextFrame frame = singleLineFrame(text, length);
  if (length > 0) {
    // Aligned and fit texts run from the insertion point to the alignment point.
    const double height = (hMode == 3 && w > 0) ? h * length / w : h;
    emitBox(frame, 0, length, -reach.below * height, reach.above * height, slant, sink);
    return;
  }
  double x0 = 0;
  if (hMode == 1 || hMode == 4) x0 = -w / 2;
  else if (hMode == 2) x0 = -w;
  double y0 = 0;
  if (hMode == 4 || vMode == 2) y0 = -h / 2;
  else if (vMode == 3) y0 = -h;
  else if (vMode == 1) y0 = kFontDescent * h;  // bottom: the descenders stand on the point
  emitBox(frame, x0, x0 + w, y0 - reach.below * h, y0 + reach.above * h, slant, sink, y0);
}

void outlineOfMText(const MText& text, OutlineSink& sink) {
  const double h = text.textHeight;
  if (!(h > 0) || !std::isfinite(h)) return;
  const std::vector<PlainLine> lines = mtextLines(text.contents, h);
  // A reference width wraps words, never a word inside: a width narrower than a word leaves it on a line of its
  // own, as wide as the word.
  const double wrap = mtextColumnWidth(text);
  const TextStyleTableRecord* style = reachingStyle(text.objectStore(), text.styleName);
  const double wide = wideAdvance(style);
  const double widthFactor = style != nullptr && style->xScale > 0 && std::isfinite(style->xScale) ? style->xScale : 1;
  double widest = 0;
  bool any = false;
  // Each line as high as its tallest character, as the plot lays them out; an empty line the text's height.
  std::vector<MTextLineBox> boxes;
  std::vector<std::pair<double, std::optional<ParagraphAlignment>>> widths;  // each line's inked width
  for (const PlainLine& line : lines) {
    any = any || !line.text.empty();
    double x = 0, inked = 0;
    boxes.push_back({0, line.newColumn});
    for (const WrapPiece& piece : wrapPieces(line, wide, widthFactor)) {
      if (wrap > 0 && x > 0 && x + piece.inked > wrap * 1.0001) {
        widest = std::max(widest, inked);
        widths.emplace_back(inked, line.alignment);
        boxes.push_back({0, false});
        x = 0;
      }
      inked = x + piece.inked;
      x += piece.width;
      boxes.back().height = std::max(boxes.back().height, piece.height);
    }
    widest = std::max(widest, inked);
    widths.emplace_back(inked, line.alignment);
  }
  if (!any) return;
  for (MTextLineBox& box : boxes) {
    if (box.height == 0) box.height = h;
  }
  // Columns reach over their whole frame, as high as their tallest runs; lines without them as far as each runs.
  const MTextColumnLayout layout = layOutMTextLines(text, boxes, h);
  const int attachment = text.attachment >= 1 && text.attachment <= 9 ? text.attachment : 1;
  const int across = (attachment - 1) % 3, row = (attachment - 1) / 3;
  double x0 = 0, x1 = 0;
  if (layout.columned && layout.columnWidth > 0) {
    x0 = across == 0 ? 0 : across == 1 ? -layout.frameWidth / 2 : -layout.frameWidth;
    x1 = x0 + layout.frameWidth;
  } else {
    x0 = HUGE_VAL, x1 = -HUGE_VAL;
    for (std::size_t k = 0; k < widths.size(); ++k) {
      const double start = mtextLineStart(layout, attachment, 0, widths[k].first, widest, widths[k].second);
      x0 = std::min(x0, start);
      x1 = std::max(x1, start + widths[k].first);
    }
  }
  const double top = row == 0 ? 0 : row == 1 ? layout.frameHeight / 2 : layout.frameHeight;
  // From the frame's top to the last baseline, as the host measures a multiline text; its style's slant leans the
  // glyphs past that box's side.
  double tallestLine = 0;
  for (const MTextLineBox& box : boxes) tallestLine = std::max(tallestLine, box.height);
  const double slant = style != nullptr && std::isfinite(style->obliqueAngle) ? std::tan(style->obliqueAngle) : 0;
  const double lean = slant * tallestLine;
  emitBox(textFrame(text.location, text.rotation, text.normal), x0 + std::min(0.0, lean), x1 + std::max(0.0, lean),
          top - layout.tallest, top, 0, sink);
}

}  // namespace cad
