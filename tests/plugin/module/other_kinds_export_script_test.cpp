// Kinds other programs write, exported by the full panel in cadhost as a person does it: one A3 frame in model
// space holding a table, a block reference cut by its clip boundary, an old-style polyline with default widths
// and walls a draw-order table puts above a wipeout. The PDF shows each where the frame has it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "cadhost_run.h"
#include "dxf_groups.h"
#include "foundation/files.h"
#include "panel_script_fixture.h"

namespace {

using dxftest::Groups;

// A filled rectangle.
void solid(Groups& g, double x0, double y0, double x1, double y1, const std::string& handle = "") {
  g(0, "SOLID");
  if (!handle.empty()) g(5, handle);
  g(8, "0")(10, std::to_string(x0))(20, std::to_string(y0))(11, std::to_string(x1))(21, std::to_string(y0));
  g(12, std::to_string(x0))(22, std::to_string(y1))(13, std::to_string(x1))(23, std::to_string(y1));
}

// The frame (420 × 297 on layer TK) and, inside it: block PAD (a filled 100 mm square) at (50, 50) clipped to
// its left half; a table at (250, 250) whose block fills 100 × 80 mm below it; a POLYLINE from (200, 40) to
// (380, 40) 10 mm wide by its defaults; walls filling 200..300 × 100..150 with a wipeout over 230..270 × 90..160
// after them, and a draw-order table that draws the walls last.
std::string drawing() {
  Groups g;
  // Model space's block record, for the draw-order table to name.
  g(0, "SECTION")(2, "TABLES")(0, "TABLE")(2, "BLOCK_RECORD");
  g(0, "BLOCK_RECORD")(5, "1F")(100, "AcDbSymbolTableRecord")(100, "AcDbBlockTableRecord")(2, "*Model_Space");
  g(0, "ENDTAB")(0, "ENDSEC");
  g(0, "SECTION")(2, "BLOCKS");
  g(0, "BLOCK")(2, "PAD")(70, "0")(10, "0")(20, "0");
  solid(g, 0, 0, 100, 100);
  g(0, "ENDBLK");
  g(0, "BLOCK")(2, "*T1")(70, "1")(10, "0")(20, "0");
  solid(g, 0, -80, 100, 0);
  g(0, "ENDBLK")(0, "ENDSEC");
  g(0, "SECTION")(2, "ENTITIES");
  g(0, "LWPOLYLINE")(8, "TK")(90, "4")(70, "1");
  g(10, "0")(20, "0")(10, "420")(20, "0")(10, "420")(20, "297")(10, "0")(20, "297");
  g(0, "INSERT")(5, "A0")(8, "0")(102, "{ACAD_XDICTIONARY")(360, "A1")(102, "}")(2, "PAD")(10, "50")(20, "50");
  g(0, "ACAD_TABLE")(8, "0")(100, "AcDbBlockReference")(2, "*T1")(10, "250")(20, "250");
  g(100, "AcDbTable")(11, "1")(21, "0");
  g(0, "POLYLINE")(8, "0")(66, "1")(10, "0")(20, "0")(70, "0")(40, "10")(41, "10");
  g(0, "VERTEX")(8, "0")(10, "200")(20, "40")(0, "VERTEX")(8, "0")(10, "380")(20, "40")(0, "SEQEND");
  solid(g, 200, 100, 300, 150, "B0");
  g(0, "WIPEOUT")(5, "B1")(8, "0")(10, "230")(20, "90")(11, "1")(21, "0")(12, "0")(22, "1");
  g(13, "40")(23, "70")(71, "1")(91, "2")(14, "-0.5")(24, "-0.5")(14, "39.5")(24, "69.5");
  g(0, "ENDSEC");
  g(0, "SECTION")(2, "OBJECTS");
  g(0, "DICTIONARY")(5, "A1")(3, "ACAD_FILTER")(360, "A2");
  g(0, "DICTIONARY")(5, "A2")(3, "SPATIAL")(360, "A3");
  g(0, "SPATIAL_FILTER")(5, "A3")(100, "AcDbFilter")(100, "AcDbSpatialFilter")(70, "2");
  g(10, "50")(20, "50")(10, "100")(20, "150")(71, "1")(72, "0")(73, "0");
  for (const char* v : {"1", "0", "0", "-50", "0", "1", "0", "-50", "0", "0", "1", "0"}) g(40, v);
  for (const char* v : {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"}) g(40, v);
  // The walls (B0) take a sort handle after the wipeout's.
  g(0, "SORTENTSTABLE")(5, "C0")(100, "AcDbSortentsTable")(330, "1F")(331, "B0")(5, "FF0");
  g(0, "ENDSEC")(0, "EOF");
  return g.text();
}

// Page 1 as pdftoppm shows it in grey at a pixel a millimetre; rows from the top.
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  // Of the millimetres x0..x1 × y0..y1 from the page's lower-left corner, the share that is dark.
  double ink(int x0, int y0, int x1, int y1) const {
    int dark = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const int row = height - 1 - y;
        if (x < 0 || x >= width || row < 0 || row >= height) continue;
        ++all;
        dark += static_cast<unsigned char>(pixels[static_cast<std::size_t>(row) * width + x]) < 200 ? 1 : 0;
      }
    }
    return all == 0 ? -1 : static_cast<double>(dark) / all;
  }
};

Grey greyPage(const std::string& pdf, const std::string& prefix) {
  Grey grey;
  const CadhostRun run =
      runProgram("/usr/bin/pdftoppm", {"-gray", "-r", "25.4", "-f", "1", "-l", "1", "-singlefile", pdf, prefix}, "",
                 RunOptions{});
  if (run.exitStatus != 0) return grey;
  const foundation::ReadResult read = foundation::readFile(prefix + ".pgm", std::size_t{1} << 24);
  if (!read) return grey;
  std::istringstream in(read.data);
  std::string magic;
  int maximum = 0;
  in >> magic >> grey.width >> grey.height >> maximum;
  in.get();
  grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
  in.read(grey.pixels.data(), static_cast<std::streamsize>(grey.pixels.size()));
  if (magic != "P5" || !in) return {};
  return grey;
}

class OtherKindsExportScript : public PanelScriptTest {
 protected:
  void SetUp() override { setUpEnglishPanel(); }
};

TEST_F(OtherKindsExportScript, TheFullPanelExportsTablesClipsWidthsAndDrawOrderAsTheyAreDrawn) {
  const std::string dxf = home_ / "kinds.dxf";
  ASSERT_TRUE(foundation::writeFileAtomically(dxf, drawing()));
  const std::string target = home_ / "out/kinds.pdf";
  const CadhostRun r = run("QUODL\n@read batchPrintPanel table\n" + exportMergedTo(target) + "QUIT\n", {dxf});
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  ASSERT_TRUE(foundation::isRegularFile(target)) << r.output;

  const Grey page = greyPage(target, home_ / "page");
  // One A3 sheet, a pixel a millimetre (or one more, rounded up).
  ASSERT_NEAR(page.width, 420, 1) << r.output;
  ASSERT_NEAR(page.height, 297, 1);
  // The clipped square: its left half, nothing of its right.
  EXPECT_GT(page.ink(55, 55, 95, 145), 0.9);
  EXPECT_EQ(page.ink(105, 55, 145, 145), 0);
  // The table's block, below and right of its insertion point.
  EXPECT_GT(page.ink(255, 175, 345, 245), 0.9);
  // The polyline's band, 10 mm wide and no wider.
  EXPECT_GT(page.ink(210, 37, 370, 43), 0.9);
  EXPECT_EQ(page.ink(210, 48, 370, 52), 0);
  // The walls over the wipeout, which still blanks the paper beyond them.
  EXPECT_GT(page.ink(205, 105, 295, 145), 0.9);
  EXPECT_EQ(page.ink(235, 92, 265, 98), 0);
}

// The frame, and a custom entity saved as a proxy whose graphics fill 50..150 × 50..130 mm: the host draws
// proxy graphics, and so does the panel's export.
std::string proxyDrawing() {
  const auto int32 = [](std::string& s, std::int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  const auto real = [](std::string& s, double v) { s.append(reinterpret_cast<const char*>(&v), 8); };
  std::string fill, polygon, stream;
  int32(fill, 12), int32(fill, 20), int32(fill, 1);  // the fill on
  int32(polygon, 8 + 4 + 4 * 24), int32(polygon, 7), int32(polygon, 4);
  for (const auto& [x, y] : {std::pair{50.0, 50.0}, {150.0, 50.0}, {150.0, 130.0}, {50.0, 130.0}}) {
    real(polygon, x), real(polygon, y), real(polygon, 0);
  }
  int32(stream, static_cast<std::int32_t>(8 + fill.size() + polygon.size())), int32(stream, 2);
  stream += fill + polygon;
  std::string hex;
  for (unsigned char c : stream) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
  Groups g;
  g(0, "SECTION")(2, "ENTITIES");
  g(0, "LWPOLYLINE")(8, "TK")(90, "4")(70, "1");
  g(10, "0")(20, "0")(10, "420")(20, "0")(10, "420")(20, "297")(10, "0")(20, "297");
  g(0, "ACAD_PROXY_ENTITY")(8, "0")(100, "AcDbProxyEntity")(90, "498")(91, "500");
  g(92, std::to_string(stream.size()))(310, hex)(93, "0")(94, "0");
  g(0, "ENDSEC")(0, "EOF");
  return g.text();
}

TEST_F(OtherKindsExportScript, TheFullPanelExportsProxyGraphics) {
  const std::string dxf = home_ / "proxy.dxf";
  ASSERT_TRUE(foundation::writeFileAtomically(dxf, proxyDrawing()));
  const std::string target = home_ / "out/proxy.pdf";
  const CadhostRun r = run("QUODL\n@read batchPrintPanel table\n" + exportMergedTo(target) + "QUIT\n", {dxf});
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  ASSERT_TRUE(foundation::isRegularFile(target)) << r.output;
  const Grey page = greyPage(target, home_ / "page");
  ASSERT_NEAR(page.width, 420, 1) << r.output;
  EXPECT_GT(page.ink(55, 55, 145, 125), 0.9);
  EXPECT_EQ(page.ink(160, 55, 200, 125), 0);
}

}  // namespace
