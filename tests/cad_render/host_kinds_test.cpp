// Kinds the CAD host itself writes, plotted where the ink lands (tests/cad_render/data/generate_host_kinds.py
// writes the drawings, each on layout "Sheet" plotted at 1:1): mesh polylines, arc length and jogged radius
// dimensions, spline leaders, ellipses given by their minor axis, and what draws nothing named on the command line.
#include <string>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/dxf/dxf_reader.h"
#include "cadhost_run.h"
#include "foundation/text.h"
#include "render_fixture.h"

namespace {

using rendertest::dataFile;
using rendertest::Raster;
using rendertest::RenderTest;
using rendertest::sheetAtFullSize;

class HostKinds : public RenderTest {
 protected:
  static std::string transcript() { return foundation::utf8FromWideLossy(cad::commandLine().transcript()); }
  static bool none(const Raster::Counts& c) { return c.pixels > 0 && c.ink == 0; }
  static bool inked(const Raster::Counts& c) { return c.ink > 0; }
  // How many of the open's warnings say `text`.
  int warned(const std::string& text) const {
    int count = 0;
    for (const std::string& w : warnings_) count += w.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
};

TEST_F(HostKinds, MeshPolylinesDrawTheirVisibleEdgesAndNets) {
  const Raster r = plotDataSheet("meshes.dxf");
  ASSERT_FALSE(r.empty());
  // The polyface square, on the sheet and through a block: its four sides, not the hidden diagonal.
  for (double y : {200.0, 100.0}) {
    SCOPED_TRACE(y);
    for (double x : {20.0, 60.0}) EXPECT_TRUE(inked(r.count(x - 0.6, y + 5, 1.2, 30))) << x;
    for (double side : {y, y + 40}) EXPECT_TRUE(inked(r.count(25, side - 0.6, 30, 1.2))) << side;
    EXPECT_TRUE(none(r.count(34, y + 14, 12, 12)));
  }
  // The 3 × 3 net: lines every 20 mm both ways, nothing inside its cells.
  for (double k : {0.0, 20.0, 40.0}) {
    EXPECT_TRUE(inked(r.count(100 + k - 0.6, 203, 1.2, 14))) << k;
    EXPECT_TRUE(inked(r.count(103, 200 + k - 0.6, 14, 1.2))) << k;
  }
  EXPECT_TRUE(none(r.count(104, 204, 12, 12)));
  // Closed in N, the triangle's long side is drawn; open, it is not.
  EXPECT_TRUE(inked(r.count(178, 218, 4, 4)));
  EXPECT_TRUE(none(r.count(238, 218, 4, 4)));
  EXPECT_TRUE(inked(r.count(255, 218, 10, 4)));  // the open one's upright side at x 260
  // Smoothed, the surface follows the pulled vertex only part of the way: its base row is drawn, and nothing
  // where the net's lines would run up to (310, 280).
  EXPECT_TRUE(inked(r.count(302, 199.4, 26, 1.2)));
  EXPECT_TRUE(none(r.count(300, 245, 20, 40)));
  EXPECT_EQ(transcript().find("left out"), std::string::npos) << transcript();
}

TEST_F(HostKinds, ArcAndJoggedRadiusDimensionsDrawTheirBlocksAndOneWithoutIsNamed) {
  const Raster r = plotDataSheet("arc-dimensions.dxf");
  ASSERT_FALSE(r.empty());
  EXPECT_TRUE(inked(r.count(25, 249.4, 30, 1.2)));   // the arc dimension's picture
  EXPECT_TRUE(inked(r.count(125, 199.4, 30, 1.2)));  // the jogged radius's
  const std::string said = transcript();
  EXPECT_NE(said.find("Plot: 1 DIMENSION (no picture block) left out."), std::string::npos) << said;
}

TEST_F(HostKinds, ASplineLeaderCurvesThroughItsVertices) {
  const Raster r = plotDataSheet("spline-leader.dxf");
  ASSERT_FALSE(r.empty());
  // Through its middle vertex (60, 260), and bowed out above the straight path's (40, 230) on the way.
  EXPECT_TRUE(inked(r.count(58, 257, 4, 4)));
  EXPECT_TRUE(none(r.count(39, 228, 2, 4)));
  EXPECT_TRUE(inked(r.count(39, 232, 2, 26)));
  // Its arrowhead at the first vertex.
  EXPECT_TRUE(inked(r.count(19, 199, 3, 3)));
}

TEST_F(HostKinds, AnEllipseOfRatioAboveOneIsReadWithItsAxesSwapped) {
  const Raster r = plotDataSheet("ellipses.dxf");
  ASSERT_FALSE(r.empty());
  // The upper half of an ellipse 35 high, its ends on the line at y 200; not a circle of radius 10.
  EXPECT_TRUE(inked(r.count(98, 233, 4, 4)));
  EXPECT_TRUE(none(r.count(97, 207, 6, 6)));
  for (double x : {90.0, 110.0}) EXPECT_TRUE(inked(r.count(x - 1, 201, 2, 4))) << x;
  EXPECT_EQ(warned("read with its axes swapped"), 1);
  // The one of ratio 0 is damage, named at open and on the page.
  EXPECT_EQ(warned("ELLIPSE's axis ratio is not a number above 0"), 1);
  EXPECT_TRUE(none(r.count(285, 185, 30, 30)));
  const std::string said = transcript();
  EXPECT_NE(said.find("Plot: 1 ELLIPSE (damaged) left out."), std::string::npos) << said;
}

TEST_F(HostKinds, WhatDrawsNothingIsNamedOnThePage) {
  const Raster r = plotDataSheet("nothing-drawn.dxf");
  ASSERT_FALSE(r.empty());
  EXPECT_TRUE(inked(r.count(25, 199.4, 30, 1.2)));
  const std::string said = transcript();
  EXPECT_NE(said.find("Plot: 1 INSERT (empty block), 2 CIRCLE (radius 0 or less) left out."), std::string::npos)
      << said;
}

// In a plane tilted about the x axis at elevation 50, the polyline's own (x, y) lands at world (x, 0.8 y - 30):
// its half circle from (100, 170) down to (120, 154) and up to (140, 170), then straight to (100, 186). Its
// thickness of 5 along the normal shows its top 3 lower on the sheet, joined to it at each vertex.
TEST_F(HostKinds, AnOldStylePolylineInATiltedPlaneLandsWhereItsPlanePutsIt) {
  const Raster r = plotDataSheet("tilted-polyline.dxf");
  ASSERT_FALSE(r.empty());
  for (double y : {154.0, 151.0}) EXPECT_TRUE(inked(r.count(118, y - 0.6, 4, 1.2))) << y;  // base and top
  EXPECT_TRUE(inked(r.count(119, 177, 2, 2)));
  EXPECT_TRUE(inked(r.count(119, 174, 2, 2)));
  EXPECT_TRUE(inked(r.count(139.4, 167.5, 1.2, 2)));  // the join at (140, 170)
  EXPECT_TRUE(none(r.count(101, 187.5, 38, 10)));     // nothing where the arc lay at no elevation
  Raster::Box box;
  ASSERT_TRUE(r.inkBox(box));
  EXPECT_NEAR(box.x0, 100, 1.5);
  EXPECT_NEAR(box.x1, 140, 1.5);
  EXPECT_NEAR(box.y0, 151, 1.5);
  EXPECT_NEAR(box.y1, 186, 1.5);
}

// Rows 10 high (the style's text is 5), from y 205 down to 185; the first row's compartments from x 50: the
// position symbol's square to 60, then the diameter, value and condition, then the two datums.
TEST_F(HostKinds, AFeatureControlFrameIsBoxedWithItsSymbolsValuesAndDatums) {
  const Raster r = plotDataSheet("tolerance.dxf");
  ASSERT_FALSE(r.empty());
  for (double y : {205.0, 195.0, 185.0}) EXPECT_TRUE(inked(r.count(51, y - 0.6, 8, 1.2))) << y;
  for (double x : {50.0, 60.0}) EXPECT_TRUE(inked(r.count(x - 0.6, 186, 1.2, 18))) << x;
  EXPECT_TRUE(inked(r.count(52, 197, 6, 6)));           // the position symbol
  EXPECT_TRUE(inked(r.count(51.5, 189.4, 7, 1.2)));     // straightness, a line across its square
  EXPECT_TRUE(none(r.count(52, 186.5, 6, 2)));          // and nothing else there
  EXPECT_TRUE(none(r.count(40, 206.5, 100, 10)));       // nothing above the frame
  EXPECT_TRUE(none(r.count(40, 172, 100, 12)));         // nor below it
  Raster::Box box;
  ASSERT_TRUE(r.inkBox(box));
  EXPECT_NEAR(box.x0, 50, 1);
  EXPECT_GT(box.x1, 90);  // the datums' compartments run on to the right
  EXPECT_LT(box.x1, 130);
  EXPECT_EQ(transcript().find("left out"), std::string::npos) << transcript();
}

TEST_F(HostKinds, ProxyGraphicsDrawWhatTheyHoldAndAnUnreadableProxyIsNamed) {
  const Raster r = plotDataSheet("proxies.dxf");
  ASSERT_FALSE(r.empty());
  EXPECT_TRUE(inked(r.count(25, 199.4, 30, 1.2)));                     // the line
  EXPECT_GT(r.count(82, 202, 16, 16).ink, r.count(82, 202, 16, 16).pixels * 9 / 10);  // the filled square
  EXPECT_TRUE(inked(r.count(149.4, 205, 1.2, 10)));                    // the circle's right side
  EXPECT_TRUE(none(r.count(134, 204, 12, 12)));                        // and nothing inside it
  EXPECT_TRUE(inked(r.count(178, 219, 4, 2)));                         // the half circle's top
  EXPECT_TRUE(none(r.count(172, 196, 16, 10)));                        // not its lower half
  EXPECT_TRUE(inked(r.count(221, 200.5, 18, 4)));                      // "PROXY"
  EXPECT_TRUE(inked(r.count(25, 149.4, 30, 1.2)));                     // the custom entity's line
  const std::string said = transcript();
  EXPECT_NE(said.find("Plot: 1 ACAD_PROXY_ENTITY left out."), std::string::npos) << said;
}

// cadhost's own PLOT, as a person runs it.
TEST_F(HostKinds, PlotFitsAFlatDrawingAndPlotsWithoutAMissingPlotStyleTable) {
  ScratchHome home;
  // Model space of one horizontal line 100 long: fitted across the A3 sheet, along its middle.
  const CadhostRun flat =
      runProgram(CADHOST_PROGRAM, {"--no-autoload", dataFile("flat.dxf")}, "PLOT\n" + path("flat.pdf") + "\nQUIT\n", home);
  ASSERT_EQ(flat.exitStatus, 0) << flat.output;
  EXPECT_EQ(flat.output.find("Nothing to plot"), std::string::npos) << flat.output;
  const Raster line = raster("flat.pdf", 30);
  ASSERT_FALSE(line.empty());
  Raster::Box box;
  ASSERT_TRUE(line.inkBox(box));
  EXPECT_GT(box.x1 - box.x0, 380);
  EXPECT_NEAR((box.y0 + box.y1) / 2, 297.0 / 2, 3);

  // A page setup whose table no plot-style folder holds plots in the objects' own colours, and says so once.
  const CadhostRun missing = runProgram(CADHOST_PROGRAM, {"--no-autoload", dataFile("missing-style.dxf")},
                                        "CTAB\nSheet\nPLOT\n" + path("sheet.pdf") + "\nQUIT\n", home);
  ASSERT_EQ(missing.exitStatus, 0) << missing.output;
  const std::string warning = "Plot: the plot-style table \"Florida.ctb\" is not installed; plotted without it.";
  const std::size_t said = missing.output.find(warning);
  EXPECT_NE(said, std::string::npos) << missing.output;
  EXPECT_EQ(missing.output.find(warning, said + 1), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("Plot written to " + path("sheet.pdf")), std::string::npos) << missing.output;
  const Raster sheet = raster("sheet.pdf", 50);
  ASSERT_FALSE(sheet.empty());
  EXPECT_GT(sheet.count(25, 199.4, 70, 1.2).red, 0);
}

// An R14 drawing names model space's record "*U…" and holds no layouts: the ENTITIES section's entities without
// 67 are model space all the same.
TEST_F(HostKinds, TheEntitiesSectionIsModelSpaceWhateverItsRecordIsCalled) {
  const std::string drawing =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n2\n"
      "0\nBLOCK_RECORD\n5\n1F\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*U2\n"
      "0\nBLOCK_RECORD\n5\n1B\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*PAPER_SPACE\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n20\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n*U2\n70\n1\n10\n0\n20\n0\n30\n0\n"
      "0\nENDBLK\n5\n21\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n30\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n20\n20\n20\n30\n0\n11\n60\n21\n40\n31\n0\n"
      "0\nLINE\n5\n31\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  const cad::DxfReadResult read = cad::readDxfText(drawing);
  ASSERT_TRUE(read.database) << read.error;
  const auto countIn = [&](cad::ObjectId space) {
    auto* record = dynamic_cast<cad::BlockTableRecord*>(read.database->objectAt(space));
    return record == nullptr ? -1 : static_cast<int>(record->entityIds.size());
  };
  // The line without 67; the one with it is paper space's.
  EXPECT_EQ(countIn(read.database->modelSpaceId()), 1);
}

}  // namespace
