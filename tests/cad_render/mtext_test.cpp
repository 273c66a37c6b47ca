// Multiline texts as real files carry them, plotted: every word of a text whose codes end without a ';' is on
// the page in order, columns of each storage form stand side by side in their frames, tabs are gaps, and
// underlines, stacked fractions and background masks are drawn where they belong. The drawing is
// data/mtext.dxf (data/generate_mtext.py writes it); the page's words come from pdftotext -raw -bbox (in the order they
// are drawn, a stack's parts apart), its ink from a raster.
#include <algorithm>
#include <cstring>

#include "cad/dxf_reader.h"
#include "cadhost_run.h"
#include "foundation/files.h"
#include "render_fixture.h"

namespace {

using rendertest::Raster;
using rendertest::RenderTest;
using rendertest::sheetAtFullSize;

constexpr double kSheetHeight = 297;  // mm: A3 across, plotted 1:1 from the layout's origin

// A word on the page, in millimetres from the sheet's lower-left corner: its box runs from the font's descent
// below the baseline to its ascent above (the bundled font's 0.288 and 1.16 of its size; capitals 0.733).
struct Word {
  std::string text;
  double x0, y0, x1, y1;
  double middleX() const { return (x0 + x1) / 2; }
  double baseline() const { return y0 + (y1 - y0) * 0.288 / 1.448; }
  double capitalsTop() const { return baseline() + (y1 - y0) * 0.733 / 1.448; }
};

class MultilineTexts : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    cad::DxfReadResult read = cad::readDxfFile(std::string(QUODL_RENDER_DATA_DIR) + "/mtext.dxf");
    ASSERT_TRUE(read.database) << read.error;
    db_ = std::move(read.database);
    ASSERT_TRUE(plot(L"Layout1", sheetAtFullSize()));
    words_ = pageWords();
    ASSERT_FALSE(words_.empty());
  }

  std::vector<Word> pageWords() const {
    const CadhostRun run =
        runProgram("/usr/bin/pdftotext", {"-raw", "-bbox", path("plot.pdf"), path("words.html")}, "", RunOptions{});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const foundation::ReadResult html = foundation::readFile(path("words.html"), 1 << 24);
    EXPECT_TRUE(html);
    // Lines of the form <word xMin="…" yMin="…" xMax="…" yMax="…">text</word>, in points from the top left.
    std::vector<Word> words;
    const std::string& page = html.data;
    const auto number = [&](std::size_t from, const char* name) {
      const std::size_t at = page.find(std::string(name) + "=\"", from);
      return at == std::string::npos ? 0.0 : std::stod(page.substr(at + std::strlen(name) + 2, 24));
    };
    const double mm = 25.4 / 72;
    for (std::size_t at = page.find("<word "); at != std::string::npos; at = page.find("<word ", at + 1)) {
      const std::size_t start = page.find('>', at) + 1, end = page.find("</word>", start);
      if (start == 0 || end == std::string::npos) break;
      words.push_back({page.substr(start, end - start), number(at, "xMin") * mm, kSheetHeight - number(at, "yMax") * mm,
                       number(at, "xMax") * mm, kSheetHeight - number(at, "yMin") * mm});
    }
    return words;
  }

  // The first word drawn that is `text`, of those whose baselines are below `under`.
  const Word& word(const std::string& text, double under = kSheetHeight) const {
    static const Word none{"", 0, 0, 0, 0};
    const auto found = std::find_if(words_.begin(), words_.end(),
                                    [&](const Word& w) { return w.text == text && w.baseline() < under; });
    EXPECT_NE(found, words_.end()) << "no word " << text << " on the page";
    return found == words_.end() ? none : *found;
  }

  // The page's words within a box (from their baselines to their capitals' tops), joined by blanks in the order
  // they are drawn in.
  std::string textWithin(double x0, double y0, double x1, double y1) const {
    std::string out;
    for (const Word& w : words_) {
      if (w.x0 < x0 || w.x1 > x1 || w.baseline() < y0 || w.capitalsTop() > y1) continue;
      out += (out.empty() ? "" : " ") + w.text;
    }
    return out;
  }

  std::vector<Word> words_;
};

TEST_F(MultilineTexts, KeepEveryWordWhateverCodesStandBetweenThem) {
  // A colour code without its ';' ends with its number: the words after it stay, in order, on one line.
  EXPECT_EQ(textWithin(15, 276, 200, 290), "one two three four five six.");
  const Word& one = word("one");
  for (const char* text : {"two", "three", "four", "five", "six."}) {
    EXPECT_NEAR(word(text).baseline(), one.baseline(), 0.2) << text;
  }

  // Every code, each between two words: all the words show, in order, and no code shows. (Tracked letters stand
  // apart: the words are looked for with the blanks taken out.)
  std::string coded = textWithin(15, 250, 415, 276);
  std::erase(coded, ' ');
  std::size_t at = 0;
  for (const char* text : {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliett",
                           "kilo", "lima", "mike", "november", "oscar", "\\papa", "{quebec}"}) {
    const std::size_t found = coded.find(text, at);
    EXPECT_NE(found, std::string::npos) << text << " in order in: " << coded;
    if (found != std::string::npos) at = found;
  }
  for (const char* code : {"\\H", "\\C", "\\f", "\\S", "\\L", "Arial", "xi2", ";"}) {
    EXPECT_EQ(coded.find(code), std::string::npos) << code << " shows in: " << coded;
  }
}

TEST_F(MultilineTexts, CaretTabsAreGaps) {
  EXPECT_EQ(textWithin(15, 235, 415, 250).find('^'), std::string::npos);
  // A multiline text's tab reaches the next stop, four text heights (20 mm) from the text's start.
  EXPECT_LT(word("id").x1, 28);
  EXPECT_NEAR(word("value").x0, 20 + 20, 1);
  // A single-line text's tab is blanks.
  EXPECT_GT(word("data").x0 - word("key").x1, 1);
}

TEST_F(MultilineTexts, UnderlinesAndStackedFractions) {
  // The underline runs under the underlined word, a fifth of the height below the baseline (225), and stops
  // before the next word.
  const Word& under = word("under");
  const Word& bare = word("bare");
  const Raster strip = rasterPart("plot.pdf", 254, 15, 222, 60, 4, kSheetHeight);
  const Raster::Counts below = strip.count(under.x0 + 0.5, 223.9, under.x1 - under.x0 - 1, 0.2);
  EXPECT_GT(below.ink, below.pixels * 9 / 10) << "underline";
  EXPECT_EQ(strip.count(under.x0, 224.4, under.x1 - under.x0, 0.4).ink, 0) << "between the line and the word";
  EXPECT_EQ(strip.count(bare.x0, 223, bare.x1 - bare.x0, 1.5).ink, 0) << "under the next word";

  // "1" stands over "2", centred on it, both smaller than the text around them.
  const Word& top = word("1", 235);
  const Word& bottom = word("2", 235);
  const Word& x = word("x", 235);
  EXPECT_GT(top.baseline(), bottom.capitalsTop());
  EXPECT_NEAR(top.middleX(), bottom.middleX(), 0.5);
  EXPECT_GT(top.x0, x.x1);
  EXPECT_LT(top.x1, word("y", 235).x0);
  EXPECT_NEAR((top.y1 - top.y0) / (x.y1 - x.y0), 0.7, 0.1);
  EXPECT_NEAR((top.baseline() + bottom.capitalsTop()) / 2, x.baseline() + 2.5, 0.5);  // about the line's middle
  EXPECT_NEAR(x.baseline(), 225, 0.2);
}

TEST_F(MultilineTexts, BackgroundMasksHideWhatLiesUnderThem) {
  // The lines at 223.5 run under both texts (baselines at 225); each text's box, half a height around it, hides
  // the line within it.
  const Raster strip = rasterPart("plot.pdf", 254, 195, 222.5, 220, 2, kSheetHeight);
  const Word& masked = word("MASKED");
  EXPECT_GT(strip.count(201, 223, 20, 1).ink, 0) << "the line before the mask";
  EXPECT_EQ(strip.count(masked.x0, 223, masked.x1 - masked.x0, 1).ink, 0) << "the line under the mask";
  const Word& cyan = word("CYAN");
  EXPECT_GT(strip.count(311, 223, 20, 1).ink, 0) << "the line before the cyan mask";
  const Raster::Counts box = strip.count(cyan.x0, 223, cyan.x1 - cyan.x0, 1);
  EXPECT_GT(box.coloured, box.pixels * 9 / 10);
  EXPECT_EQ(box.red, 0);
}

// Columns of 40 × 40 mm, 5 apart, their tops at 190, in the R2018 groups of the entity, the embedded object
// and the extended data; the embedded one's columns 40, 20 and 40 high with the text flowing between them.
TEST_F(MultilineTexts, ColumnsStandSideBySideInTheirFrames) {
  struct Form {
    const char* name;
    double left;
    std::vector<double> heights;
    std::vector<std::string> columns;
  };
  const Form forms[] = {
      {"entity", 10, {40, 40, 40}, {"entity1 first", "entity2 second", "entity3 third"}},
      {"embedded", 145, {40, 20, 40}, {"flow1 flow2 flow3 flow4 flow5", "flow6 flow7", "flow8 flow9"}},
      {"extended data", 280, {40, 40, 40}, {"xdata1 first", "xdata2 second", "xdata3 third"}},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    for (std::size_t k = 0; k < form.columns.size(); ++k) {
      const double x0 = form.left + k * 45.0;
      EXPECT_EQ(textWithin(x0 - 0.5, 190 - form.heights[k] - 0.5, x0 + 40.5, 190.5), form.columns[k]) << "column " << k;
    }
    // Nothing of the text reaches the heading below the frames.
    EXPECT_EQ(textWithin(form.left - 1, 120, form.left + 131, 149.5), "HEADING");
  }
}

}  // namespace
