// Kinds that drawings from other programs hold, plotted where the ink lands
// (tests/cad_render/data/generate_other_programs.py writes the drawings, each on layout "Sheet" plotted at 1:1):
// tables through their blocks, images and OLE objects as their frames, kinds left out named on the command line,
// block references cut to their clip boundaries, old-style polylines as wide as their default widths, and each
// block's draw order.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/dxf/dxf_reader.h"
#include "cadhost_run.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "render_fixture.h"

namespace {

using rendertest::dataFile;
using rendertest::Raster;
using rendertest::RenderTest;
using rendertest::sheetAtFullSize;

class OtherPrograms : public RenderTest {
 protected:
  static std::string readData(const std::string& name) {
    const foundation::ReadResult read = foundation::readFile(dataFile("") + name, std::size_t{1} << 24);
    EXPECT_TRUE(read) << name;
    return read ? read.data : std::string();
  }
  static std::string transcript() { return foundation::utf8FromWideLossy(cad::commandLine().transcript()); }
  static bool full(const Raster::Counts& c) { return c.pixels > 0 && c.ink >= c.pixels * 9 / 10; }
  static bool none(const Raster::Counts& c) { return c.pixels > 0 && c.ink == 0; }
};

TEST_F(OtherPrograms, TablesDrawTheirGridAndTextsImagesAndOleObjectsTheirFrames) {
  const Raster r = plotDataSheet("tables-images.dxf");
  ASSERT_FALSE(r.empty());
  // T1 at (20, 280): its rows' lines 10 mm apart, its columns' 30 mm apart, a text in each cell.
  for (double y : {280.0, 270.0, 260.0, 250.0}) EXPECT_GT(r.count(25, y - 0.6, 20, 1.2).ink, 0) << "row line " << y;
  for (double x : {20.0, 50.0, 80.0}) EXPECT_GT(r.count(x - 0.6, 252, 1.2, 26).ink, 0) << "column line " << x;
  const Raster::Counts text = r.count(22.5, 271.5, 9, 6);  // "A1"
  EXPECT_GT(text.ink, 10);
  EXPECT_LT(text.ink, text.pixels * 3 / 4);
  EXPECT_TRUE(none(r.count(38, 262, 10, 6)));  // right of "B1", clear of the lines
  EXPECT_EQ(r.count(18, 248, 64, 34).coloured, 0);  // the table's colour, not its cells' (62 of its own part)
  // T2, given by its block record alone and turned a quarter: its rows run up the sheet at x 190 … 160.
  for (double x : {190.0, 180.0, 170.0, 160.0}) EXPECT_GT(r.count(x - 0.6, 205, 1.2, 20).ink, 0) << "row line " << x;
  EXPECT_TRUE(none(r.count(165, 262, 20, 20)));  // where it would reach unturned
  // The image's frame of 40 × 30 mm at (200, 240), nothing inside; the clipped one's frame is its left half.
  EXPECT_GT(r.count(199.4, 245, 1.2, 20).ink, 0);
  EXPECT_GT(r.count(239.4, 245, 1.2, 20).ink, 0);
  EXPECT_GT(r.count(205, 269.4, 30, 1.2).ink, 0);
  EXPECT_TRUE(none(r.count(202, 242, 36, 26)));
  EXPECT_GT(r.count(279.4, 245, 1.2, 20).ink, 0);
  EXPECT_TRUE(none(r.count(282, 242, 20, 26)));
  // The OLE object's frame from (320, 280) to (380, 250).
  EXPECT_GT(r.count(319.4, 255, 1.2, 20).ink, 0);
  EXPECT_GT(r.count(379.4, 255, 1.2, 20).ink, 0);
  EXPECT_TRUE(none(r.count(322, 252, 56, 26)));
  // What the stand-in host cannot draw is named, once.
  const std::string said = transcript();
  EXPECT_NE(said.find("Plot: 3 ACAD_PROXY_ENTITY left out."), std::string::npos) << said;
  EXPECT_EQ(said.find("left out", said.find("left out") + 1), std::string::npos) << said;
}

TEST_F(OtherPrograms, ClippedReferencesShowOnlyWhatTheirClipsLetThrough) {
  const Raster r = plotDataSheet("xclip.dxf");
  ASSERT_FALSE(r.empty());
  // Each reference's square is 40 mm from its insertion point; (x, y) below is that point.
  struct Case {
    const char* name;
    double x, y;
    std::vector<std::array<double, 4>> shown, cut;  // rectangles from the insertion point: x, y, w, h
  };
  const std::vector<Case> cases = {
      {"rectangle", 20, 230, {{12, 12, 16, 16}}, {{1, 1, 7, 7}, {32, 32, 7, 7}, {12, 32, 16, 6}}},
      {"polygon", 80, 230, {{2, 2, 12, 12}}, {{26, 26, 12, 12}}},
      {"inverted", 140, 230, {{1, 1, 7, 7}, {32, 32, 7, 7}}, {{12, 12, 16, 16}}},
      {"nested", 200, 230, {{22, 22, 16, 16}}, {{2, 22, 16, 16}, {22, 2, 16, 16}, {2, 2, 16, 16}}},
      {"switched off", 260, 230, {{1, 1, 38, 38}}, {}},
      // Turned a quarter: the block's square lies left of its insertion point.
      {"turned", 360, 230, {{-28, 12, 16, 16}}, {{-39, 1, 7, 7}, {-8, 32, 7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [x, y, w, h] : c.shown) EXPECT_TRUE(full(r.count(c.x + x, c.y + y, w, h))) << x << ", " << y;
    for (const auto& [x, y, w, h] : c.cut) EXPECT_TRUE(none(r.count(c.x + x, c.y + y, w, h))) << x << ", " << y;
  }
}

TEST_F(OtherPrograms, AClippedReferenceReachesAsFarAsItsClip) {
  const cad::DxfReadResult read = cad::readDxfFile(dataFile("xclip.dxf"));
  ASSERT_TRUE(read.database) << read.error;
  auto* layout = dynamic_cast<cad::Layout*>(read.database->objectAt(read.database->layoutId(L"Sheet")));
  ASSERT_NE(layout, nullptr);
  auto* sheet = dynamic_cast<cad::BlockTableRecord*>(read.database->objectAt(layout->getBlockTableRecordId()));
  ASSERT_NE(sheet, nullptr);
  int seen = 0;
  for (cad::ObjectId id : sheet->entityIds) {
    auto* reference = cad::BlockReference::cast(read.database->objectAt(id));
    if (reference == nullptr) continue;
    cad::Extents3d e;
    ASSERT_EQ(reference->getGeomExtents(e), cad::eOk);
    const double x = reference->position().x;
    SCOPED_TRACE(x);
    if (x == 20) {  // clipped to its square 10 … 30
      ++seen;
      EXPECT_NEAR(e.minPoint.x, 30, 1e-9);
      EXPECT_NEAR(e.minPoint.y, 240, 1e-9);
      EXPECT_NEAR(e.maxPoint.x, 50, 1e-9);
      EXPECT_NEAR(e.maxPoint.y, 260, 1e-9);
    } else if (x == 140 || x == 260) {  // inverted, or switched off: the whole block
      ++seen;
      EXPECT_NEAR(e.maxPoint.x - e.minPoint.x, 40, 1e-9);
      EXPECT_NEAR(e.maxPoint.y - e.minPoint.y, 40, 1e-9);
    } else if (x == 200) {  // nested: the outer clip, the top half
      ++seen;
      EXPECT_NEAR(e.minPoint.y, 250, 1e-9);
      EXPECT_NEAR(e.maxPoint.y, 270, 1e-9);
    }
  }
  EXPECT_EQ(seen, 4);
}

// A clip boundary the file damaged, or switched off, leaves the whole block drawn; the drawing opens all the same.
TEST_F(OtherPrograms, AClipThatCannotBePlacedLeavesTheWholeBlock) {
  const std::string drawing = readData("xclip.dxf");
  // Reference A's filter, handle 4B: its boundary, its switch and its first matrix.
  const std::size_t start = drawing.find("SPATIAL_FILTER\n  5\n4B\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = drawing.find("\n  0\n", start);
  const std::string filter = drawing.substr(start, end - start);
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string record = filter;
    const std::size_t at = record.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) record.replace(at, from.size(), to);
    return drawing.substr(0, start) + record + drawing.substr(end);
  };
  std::string unmatrixed = filter;
  for (std::size_t at; (at = unmatrixed.find("\n 40\n")) != std::string::npos;) {
    unmatrixed.erase(at, unmatrixed.find('\n', at + 5) - at);
  }
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"switched off", edited(" 71\n1\n", " 71\n0\n")},
      {"one point", edited(" 70\n2\n 10\n30\n 20\n240\n", " 70\n1\n")},
      {"no matrices", drawing.substr(0, start) + unmatrixed + drawing.substr(end)},
      {"overflowing matrix", edited(" 40\n1\n", " 40\n1e308\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cad::DxfReadResult read = cad::readDxfText(c.text);
    ASSERT_TRUE(read.database) << read.error;
    const cad::BlockReference* a = nullptr;
    auto* layout = dynamic_cast<cad::Layout*>(read.database->objectAt(read.database->layoutId(L"Sheet")));
    ASSERT_NE(layout, nullptr);
    for (cad::ObjectId id :
         dynamic_cast<cad::BlockTableRecord*>(read.database->objectAt(layout->getBlockTableRecordId()))->entityIds) {
      auto* reference = cad::BlockReference::cast(read.database->objectAt(id));
      if (reference != nullptr && reference->position().x == 20) a = reference;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->clip, nullptr);
    cad::Extents3d e;
    ASSERT_EQ(a->getGeomExtents(e), cad::eOk);
    EXPECT_NEAR(e.maxPoint.x - e.minPoint.x, 40, 1e-9);
  }
}

// A table whose block the file lacks shows nothing, and the drawing opens saying so.
TEST_F(OtherPrograms, ATableWithoutItsBlockOpensWithAWarning) {
  std::string drawing = readData("tables-images.dxf");
  const std::size_t table = drawing.find("ACAD_TABLE\n  5\n64\n");
  ASSERT_NE(table, std::string::npos);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"  2\n*T1\n", "  2\n*T99\n"},
                                 std::pair<std::string, std::string>{"343\n34\n", "343\nFFFFF\n"}}) {
    const std::size_t at = drawing.find(from, table);
    ASSERT_NE(at, std::string::npos) << from;
    drawing.replace(at, from.size(), to);
  }
  const cad::DxfReadResult read = cad::readDxfText(drawing);
  ASSERT_TRUE(read.database) << read.error;
  bool told = false;
  for (const std::string& warning : read.warnings)
    told = told || warning.find("a table has no block") != std::string::npos;
  EXPECT_TRUE(told);
}

// The open budget counts what a table's block draws, as a dimension's: an array of a block holding a table of a
// long text is refused at 400 cells, naming the block, and opens at 380.
TEST_F(OtherPrograms, TheOpenBudgetCountsATablesBlock) {
  const auto drawing = [](int rows) {
    return "0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n2\n*T1\n70\n1\n10\n0\n20\n0\n0\nTEXT\n10\n0\n20\n0\n40\n2.5\n1\n" +
           std::string(20000, 'W') +
           "\n0\nENDBLK\n"
           "0\nBLOCK\n2\nTAB\n70\n0\n10\n0\n20\n0\n0\nACAD_TABLE\n100\nAcDbBlockReference\n2\n*T1\n10\n0\n20\n0\n"
           "100\nAcDbTable\n11\n1\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nTAB\n10\n0\n20\n0\n70\n20\n71\n" +
           std::to_string(rows) + "\n44\n100\n45\n10\n0\nENDSEC\n0\nEOF\n";
  };
  const cad::DxfReadResult refused = cad::readDxfText(drawing(20));
  EXPECT_FALSE(refused.database);
  EXPECT_NE(refused.error.find("block \"TAB\" the most"), std::string::npos) << refused.error;
  const cad::DxfReadResult opened = cad::readDxfText(drawing(19));
  EXPECT_TRUE(opened.database) << opened.error;
}

TEST_F(OtherPrograms, OldStylePolylinesAreAsWideAsTheirDefaultWidths) {
  const Raster r = plotDataSheet("polyline-widths.dxf");
  ASSERT_FALSE(r.empty());
  // 6 mm wide along y = 250, and no wider.
  EXPECT_TRUE(full(r.count(30, 247.6, 80, 4.8)));
  EXPECT_TRUE(none(r.count(30, 253.8, 80, 2)));
  EXPECT_TRUE(none(r.count(30, 244.2, 80, 2)));
  // From 2 mm to 10 mm along y = 200: some 9 mm wide near its end, under 3 mm near its start.
  EXPECT_TRUE(full(r.count(110, 196, 4, 8)));
  EXPECT_TRUE(none(r.count(26, 202, 4, 3)));
  EXPECT_GT(r.count(26, 199.6, 4, 0.8).ink, 0);
  // The defaults where a vertex gives no width; the middle vertex's own 1 mm after it.
  EXPECT_TRUE(full(r.count(30, 147.6, 30, 4.8)));
  EXPECT_TRUE(none(r.count(80, 151.4, 30, 2)));
  EXPECT_GT(r.count(80, 149.6, 30, 0.8).ink, 0);
}

TEST_F(OtherPrograms, DrawOrderTablesPutWallsAboveTheWipeout) {
  const Raster r = plotDataSheet("draw-order.dxf");
  ASSERT_FALSE(r.empty());
  // On the sheet and in block WALLS, the walls are drawn above the wipeout over their middle, which still
  // blanks the paper beyond them.
  for (double x : {20.0, 100.0}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(full(r.count(x + 12, 202, 16, 36)));
    EXPECT_GT(r.count(x + 12, 202, 16, 36).blue, 0);
  }
  // Without an entry in the table, the wipeout stays above its walls.
  EXPECT_TRUE(none(r.count(212, 202, 16, 36)));
  EXPECT_TRUE(full(r.count(201, 202, 7, 36)));
}

// cadhost's own PLOT, as a person runs it: a drawing whose model space holds only a table plots it (before, it
// said "Nothing to plot."), and a layout's left-out kinds are named.
TEST_F(OtherPrograms, PlotDrawsATableAloneAndNamesWhatItLeavesOut) {
  ScratchHome home;
  const CadhostRun run =
      runProgram(CADHOST_PROGRAM, {"--no-autoload", dataFile("tables-images.dxf")},
                 "PLOT\n" + path("model.pdf") + "\nCTAB\nSheet\nPLOT\n" + path("sheet.pdf") + "\nQUIT\n", home);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.output.find("Nothing to plot."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Plot written to " + path("model.pdf")), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Plot: 3 ACAD_PROXY_ENTITY left out."), std::string::npos) << run.output;
  // The model's table fills the A3 sheet it is fitted to: ink across its middle, none at its corners' margin.
  const Raster model = raster("model.pdf", 30);
  ASSERT_FALSE(model.empty());
  EXPECT_GT(model.count(100, 100, 220, 100).ink, 100);
  const Raster sheet = raster("sheet.pdf", 50);
  ASSERT_FALSE(sheet.empty());
  EXPECT_GT(sheet.count(25, 269.4, 20, 1.2).ink, 0);  // T1's second row line

  // A model space of nothing the stand-in host can draw says what it holds.
  const std::string proxies = path("proxies.dxf");
  ASSERT_TRUE(foundation::writeFileAtomically(
      proxies,
      "0\nSECTION\n2\nENTITIES\n0\nACAD_PROXY_ENTITY\n8\n0\n0\n3DSOLID\n8\n0\n0\nACAD_PROXY_ENTITY\n"
      "8\n0\n0\nENDSEC\n0\nEOF\n"));
  const CadhostRun nothing =
      runProgram(CADHOST_PROGRAM, {"--no-autoload", proxies}, "PLOT\n" + path("nothing.pdf") + "\nQUIT\n", home);
  ASSERT_EQ(nothing.exitStatus, 0) << nothing.output;
  EXPECT_NE(nothing.output.find("Nothing to plot (2 ACAD_PROXY_ENTITY, 1 3DSOLID left out)."), std::string::npos)
      << nothing.output;
}

}  // namespace
