#pragma once
// What a text's codes mean: the %% codes of single-line texts (degree, plus-minus, diameter, character by number;
// underline, overline and strike-through toggles) and the formatting codes of multiline texts: paragraph and column
// breaks, height, width factor, colour, obliquing, tracking, underline, overline, strike-through and stacked text.
// Fonts and paragraph settings but alignment are read past; a code the host does not know shows as written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/extents/mtext_layout.h"

namespace cad::render {

// A stretch of a single-line text's shown characters that its %%u, %%o or %%k toggles rule.
struct TextRule {
  enum class Kind { underline, overline, strikeThrough };
  Kind kind;
  std::size_t begin, end;
  friend bool operator==(const TextRule&, const TextRule&) = default;
};

// A single-line text as it shows: its %% codes read, a tab as blanks to the next stop, other control characters
// (a line feed, a carriage return) left out. With `rules`, the stretches its toggles rule are added to them (a
// toggle left on rules to the end).
std::wstring withSpecialCharacters(std::wstring_view text, std::vector<TextRule>* rules = nullptr);

struct TextRun {
  enum class Stack { none, bar, diagonal, tolerance };  // a\S…/…; (a bar), …#…; (a slash), …^…; (no line)
  std::wstring text{};                                  // a stacked run: its upper part
  double height = 0;  // drawing units
  double widthFactor = 1;
  std::optional<int> aci{};            // a colour code; none: the entity's colour
  std::optional<std::uint32_t> rgb{};  // 0xRRGGBB
  double oblique = 0;                  // degrees, the glyphs leaning right
  double tracking = 1;                 // the characters' advances are multiplied by this
  bool underline = false, overline = false, strikeThrough = false;
  Stack stack = Stack::none;
  std::wstring below{};  // a stacked run's lower part
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs up to a paragraph break; empty runs are dropped, an empty paragraph is kept.
struct TextParagraph {
  std::vector<TextRun> runs;
  bool newColumn = false;  // it follows a column break
  std::optional<ParagraphAlignment> alignment{};  // none: as the attachment point's side
  friend bool operator==(const TextParagraph&, const TextParagraph&) = default;
};

// `oblique` is the text style's, in degrees.
std::vector<TextParagraph> mtextParagraphs(std::wstring_view contents, double height, double widthFactor,
                                           double oblique = 0);

}  // namespace cad::render
