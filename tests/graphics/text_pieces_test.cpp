// A long line is laid out in pieces placed side by side: the pieces must draw what the whole line draws, in
// every script and direction, and never split what shows as one character.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/cairo_context.h"
#include "graphics/text_pieces.h"

namespace graphics {
namespace {

std::string joined(const TextPieces& pieces) {
  std::string out;
  for (std::string_view piece : pieces.pieces) out.append(piece);
  return out;
}

std::string repeated(const std::string& words, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += words;
  return out;
}

TEST(TextPieces, CutOnlyBetweenClustersAndBoundedWhereTheTextAllows) {
  struct Case {
    const char* name;
    std::string text;
    std::string indivisible;  // no cut falls inside any occurrence of it
  };
  const Case cases[] = {
      {"family emoji", repeated("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 40),
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
      {"skin tone", repeated("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 60), "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
      {"flags", repeated("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 60), "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"},
      {"combining marks", repeated("xe\xCC\x81\xCC\xA3 ", 60), "e\xCC\x81\xCC\xA3 "},
      {"devanagari", repeated("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 ", 20),
       "\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextPieces pieces = textPieces(c.text, 64);
    EXPECT_EQ(joined(pieces), c.text);
    EXPECT_GT(pieces.pieces.size(), 2u);
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < pieces.pieces.size(); ++i) {
      EXPECT_LE(pieces.pieces[i].size(), 64u);
      at += pieces.pieces[i].size();
      // A cut inside an occurrence: some occurrence starts before the cut and ends after it.
      for (std::size_t found = c.text.find(c.indivisible); found != std::string::npos;
           found = c.text.find(c.indivisible, found + 1)) {
        EXPECT_FALSE(found < at && at < found + c.indivisible.size()) << "cut at byte " << at;
      }
    }
  }

  // Short lines, explicit embeddings and ill-formed text are not cut.
  EXPECT_EQ(textPieces("short", 64).pieces.size(), 1u);
  EXPECT_EQ(textPieces(repeated("abc \xE2\x80\xAB\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\xAC ", 40), 64).pieces.size(),
            1u);
  EXPECT_EQ(textPieces(repeated("abc \xFF ", 40), 64).pieces.size(), 1u);
  // A line of words is cut after a blank.
  const std::string words = repeated("alpha beta ", 30);
  for (std::string_view piece : textPieces(words, 64).pieces) {
    EXPECT_EQ(piece.back(), ' ');
  }
}

// The line drawn whole and drawn in pieces, each piece at the advance of those before it in the line's direction.
struct Drawn {
  std::unique_ptr<CairoContext> whole, pieced;
  std::size_t pieces = 0;
};

Drawn drawBothWays(const std::string& line, std::size_t bytes) {
  const Font font = Font::system(10);
  const TextAttributes attributes{font, Color::srgb(0, 0, 0), {}};
  const double width = std::ceil(fontMeasurer().width(line, font)) + 20;
  Drawn drawn;
  drawn.whole = CairoContext::bitmap(width, 20, 2);
  drawn.pieced = CairoContext::bitmap(width, 20, 2);
  drawn.whole->setFlipped(true);
  drawn.pieced->setFlipped(true);
  drawn.whole->drawString(line, Point{10, 2}, attributes);
  const TextPieces pieces = textPieces(line, bytes);
  drawn.pieces = pieces.pieces.size();
  double total = 0;
  for (std::string_view piece : pieces.pieces) total += fontMeasurer().width(piece, font);
  double x = pieces.rightToLeft ? total : 0;
  for (std::string_view piece : pieces.pieces) {
    const double w = fontMeasurer().width(piece, font);
    if (pieces.rightToLeft) x -= w;
    drawn.pieced->drawString(std::string(piece), Point{10 + x, 2}, attributes);
    if (!pieces.rightToLeft) x += w;
  }
  return drawn;
}

TEST(TextPieces, PiecesPlacedSideBySideDrawWhatTheWholeLineDraws) {
  const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD8\xA8";     // two words
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\x93\xD7\x9C\xD7\xAA";             // two words
  const std::string cjk = "\xE9\x97\xA8\xE7\xAA\x97\xE5\xA2\x99\xE4\xBD\x93";
  const std::string emoji = "\xF0\x9F\x98\x80\xF0\x9F\x9A\xAA";
  const struct {
    const char* name;
    std::string line;
  } lines[] = {
      {"latin between arabic and hebrew", repeated("wall " + arabic + " door 12 " + hebrew + ", beam " + cjk + " ", 8)},
      {"right to left with latin inside", repeated(arabic + " wall door " + hebrew + " 42 " + emoji + " ", 10)},
      {"emoji without blanks", repeated(emoji, 60)},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.name);
    const Drawn drawn = drawBothWays(l.line, 48);
    EXPECT_GT(drawn.pieces, 3u);
    int inked = 0, differ = 0;
    for (int y = 0; y < drawn.whole->pixelHeight(); ++y) {
      for (int x = 0; x < drawn.whole->pixelWidth(); ++x) {
        const double a = drawn.whole->pixel(x, y).alpha(), b = drawn.pieced->pixel(x, y).alpha();
        if (a > 0.5) ++inked;
        // Pieces start at sums of advances, which may round apart from the whole's by a fraction of a pixel.
        if (std::fabs(a - b) > 0.35) ++differ;
      }
    }
    EXPECT_GT(inked, 500);
    EXPECT_LT(differ, inked / 200 + 1) << "of " << inked << " inked pixels";
  }
}

}  // namespace
}  // namespace graphics
