// Multiline texts as real files carry them, plotted: every word of a text whose codes end without a ';' is on
// the page in order, columns of each storage form stand side by side in their frames, tabs are gaps, lines
// follow at the pitch their spacing gives, and underlines, stacked fractions and background masks are drawn where
// they belong, as are the rules of single-line texts' toggles; extents end where the lines do. The drawing is
// data/mtext.dxf (data/generate_mtext.py writes it); the page's words come from pdftotext -raw -bbox (in the order
// they are drawn, a stack's parts apart), its ink from a raster.
#include <algorithm>
#include <cstring>

#include "cad/dxf/dxf_reader.h"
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

// Single-line texts 5 high, their baselines at 110: %%u, %%o and %%k rule what stands between two toggles (or
// after one left on) a fifth of the height below the baseline, 6 mm above it and through its middle; an attribute
// (at 180) and a constant attribute definition (at 180, 90) as a text.
TEST_F(MultilineTexts, SingleLineTogglesRuleTheirWords) {
  EXPECT_EQ(textWithin(15, 85, 300, 120), "under plain over struck const attrib");
  const Raster strip = rasterPart("plot.pdf", 254, 15, 85, 250, 35, kSheetHeight);
  const auto share = [&](const Word& w, double y) {
    const Raster::Counts row = strip.count(w.x0 + 0.3, y - 0.08, w.x1 - w.x0 - 0.6, 0.16);
    return row.pixels == 0 ? 0.0 : static_cast<double>(row.ink) / row.pixels;
  };
  struct Rule {
    const char* word;
    double baseline, y;  // the rule's height above the baseline
    bool ruled;
  };
  const Rule rules[] = {
      {"under", 110, -1, true},    {"plain", 110, -1, false},  {"over", 110, 6, true},    {"struck", 110, 6, false},
      {"struck", 110, 2.25, true}, {"over", 110, 2.25, false}, {"attrib", 110, -1, true}, {"const", 90, 6, true},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(std::string(r.word) + " at " + std::to_string(r.y));
    const Word& w = word(r.word, r.baseline + 1);
    EXPECT_NEAR(w.baseline(), r.baseline, 0.2);
    if (r.ruled) EXPECT_GT(share(w, r.baseline + r.y), 0.9);
    else EXPECT_LT(share(w, r.baseline + r.y), 0.6);
  }
}

// Three lines 5 high from a top at 80: the default pitch (5/3 of the height), twice it, and a middle line twice
// as high that pushes the pitch apart at least and not exactly. The extents end at the last baseline drawn.
TEST_F(MultilineTexts, LineSpacingSetsThePitchAndTheExtentsFollow) {
  struct Case {
    const char* words[3];
    double baselines[3];
  };
  const Case cases[] = {
      {{"sa1", "sa2", "sa3"}, {75, 66.667, 58.333}},
      {{"sb1", "sb2", "sb3"}, {75, 58.333, 41.667}},
      {{"sc1", "SC2", "sc3"}, {75, 58.333, 50}},
      {{"sd1", "SD2", "sd3"}, {75, 66.667, 58.333}},
  };
  auto* layout = dynamic_cast<cad::Layout*>(db_->objectAt(db_->layoutId(L"Layout1")));
  ASSERT_NE(layout, nullptr);
  auto* sheet = dynamic_cast<cad::BlockTableRecord*>(db_->objectAt(layout->getBlockTableRecordId()));
  ASSERT_NE(sheet, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(word(c.words[k]).baseline(), c.baselines[k], 0.2) << c.words[k];
    const cad::MText* text = nullptr;
    for (cad::ObjectId id : sheet->entityIds) {
      const auto* t = cad::MText::cast(db_->objectAt(id));
      if (t != nullptr && t->contents.starts_with(std::wstring(c.words[0], c.words[0] + 3))) text = t;
    }
    ASSERT_NE(text, nullptr);
    cad::Extents3d box;
    ASSERT_EQ(text->getGeomExtents(box), cad::eOk);
    EXPECT_NEAR(box.maxPoint.y, 80, 1e-6);
    EXPECT_NEAR(box.minPoint.y, c.baselines[2], 0.01);
  }
}

// The columned texts' extents reach over all their columns and down to their tallest column's last line: the
// static ones three columns wide however many they fill, the dynamic one as many as it flows into.
TEST_F(MultilineTexts, ColumnedTextsExtentsCoverEveryColumn) {
  auto* layout = dynamic_cast<cad::Layout*>(db_->objectAt(db_->layoutId(L"Layout1")));
  ASSERT_NE(layout, nullptr);
  auto* sheet = dynamic_cast<cad::BlockTableRecord*>(db_->objectAt(layout->getBlockTableRecordId()));
  ASSERT_NE(sheet, nullptr);
  int seen = 0;
  for (cad::ObjectId id : sheet->entityIds) {
    const auto* text = cad::MText::cast(db_->objectAt(id));
    if (text == nullptr || text->columns.type == cad::MText::ColumnType::none) continue;
    ++seen;
    const double left = text->location.x;
    SCOPED_TRACE(left);
    cad::Extents3d box;
    ASSERT_EQ(text->getGeomExtents(box), cad::eOk);
    EXPECT_NEAR(box.minPoint.x, left, 1e-6);
    EXPECT_NEAR(box.maxPoint.x, left + 130, 1e-6);
    EXPECT_NEAR(box.maxPoint.y, 190, 1e-6);
    // The lowest baseline drawn within the text's columns.
    double lowest = 190;
    for (const Word& w : words_) {
      if (w.x0 > left - 0.5 && w.x1 < left + 130.5 && w.baseline() > 150 && w.baseline() < 190) {
        lowest = std::min(lowest, w.baseline());
      }
    }
    EXPECT_NEAR(box.minPoint.y, lowest, 0.2);
  }
  EXPECT_EQ(seen, 3);
}
