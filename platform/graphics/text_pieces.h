#pragma once
// A long line of text laid out in bounded pieces: laying a line out costs Pango more than its length (its
// paragraph analysis, its runs of scripts and fonts), and a line laid out whole cannot be interrupted. The line
// is cut only where its pieces, each laid out alone and placed side by side, show what the whole line shows: at
// the start of a character's cluster (never inside an emoji sequence, a flag, a base and its marks), preferably
// after a blank, and only where the strong characters on both sides run in the line's own direction, so that
// the bidirectional order of the whole is the pieces' order.

#include <cstddef>
#include <string_view>
#include <vector>

namespace graphics {

struct TextPieces {
  std::vector<std::string_view> pieces;  // in the line's logical order; together the whole line
  bool rightToLeft = false;  // the line runs right to left: its first piece is placed rightmost
};

// The pieces of a line of UTF-8 text, each at most about `bytes` long where the text allows a cut. A line that
// needs no cut, or whose direction is set by explicit embedding controls, is one piece.
TextPieces textPieces(std::string_view line, std::size_t bytes);

}  // namespace graphics
