#pragma once
// Where the lines of a multiline text stand: down its columns (a column break, or a line that would run past the
// column's height, starts the next one) at the pitch its line spacing gives. Plots and extents lay lines out here
// alike, each from the heights of lines it has wrapped its own way.

#include <optional>
#include <string_view>
#include <vector>

#include "cad/db/entities.h"

namespace cad {

// How far below its baseline the bundled font's ink reaches, in text heights: its descenders.
inline constexpr double kTextDescender = 0.36;

struct MTextLineBox {
  double height = 0;       // its tallest run's, drawing units
  bool newColumn = false;  // it follows a column break
};

struct MTextLinePlace {
  int column = 0;
  double baseline = 0;  // below the top of its column
};

struct MTextColumnLayout {
  std::vector<MTextLinePlace> lines;
  bool columned = false;
  int count = 1;           // columns the frame holds
  double columnWidth = 0;  // 0: no frame width (lines as wide as they run)
  double gutter = 0;       // between columns
  double frameWidth = 0;   // every column and the gutters between them; the reference width without columns
  double frameHeight = 0;  // the tallest column as laid out, or as high as it is given, whichever is more
  double tallest = 0;      // the tallest column as laid out
  double columnLeft(int column) const { return column * (columnWidth + gutter); }
};

// The width a multiline text's lines wrap at: its columns', else its reference width; 0 when it has neither.
double mtextColumnWidth(const MText& text);

// The distance from one baseline to the next above it, for a line `lineHeight` high in a text of `textHeight`.
double mtextLinePitch(const MText& text, double lineHeight, double textHeight);

MTextColumnLayout layOutMTextLines(const MText& text, const std::vector<MTextLineBox>& lines, double textHeight);

// How a paragraph's lines stand across their box, as its \pq… code says; a justified or distributed one stands
// as a left one.
enum class ParagraphAlignment { left, centre, right };
// The alignment a paragraph code's value sets ("xqc" of \pxqc;, "xi2,l3,qr"); none where it sets none.
std::optional<ParagraphAlignment> paragraphAlignment(std::wstring_view value);

// Where a line `lineWidth` wide starts, from the text's location along its baseline: in its column, or without
// columns in the frame's width (the widest line's, `widest`, without one), placed as its paragraph's alignment
// says, else as the attachment point's side.
double mtextLineStart(const MTextColumnLayout& layout, int attachment, int column, double lineWidth, double widest,
                      std::optional<ParagraphAlignment> alignment);

}  // namespace cad
