// cadhost's PLOT on layouts and model spaces as other programs write their page setups: where the ink lands on
// the page (margins, plot offsets, turned sheets), what a fit takes in, which medium an inch layout gets, the
// standard plot-style tables, and layouts that were never set up.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cadhost_run.h"
#include "foundation/files.h"
#include "layout_papers.h"
#include "plot_fixture.h"
#include "temp_folder.h"

namespace {

using plottest::Raster;
using plottest::rendered;

const std::string kData = PLOT_DATA_DIR;
constexpr double kMmPerPixel = 25.4 / 72;  // rendered at 72 dots an inch: a pixel is a point

// The colour (0 to 255 a channel) at a point of the page, mm from its left and bottom edges.
std::array<int, 3> colourAt(const std::string& pdf, double xMm, double yMm, double pageHeightMm) {
  const int x = static_cast<int>(xMm / 25.4 * 72), y = static_cast<int>((pageHeightMm - yMm) / 25.4 * 72);
  const CadhostRun run = runProgram("/usr/bin/pdftoppm",
                                    {"-r", "72", "-x", std::to_string(x), "-y", std::to_string(y), "-W", "1", "-H", "1",
                                     "-singlefile", pdf, pdf + ".pixel"},
                                    "", RunOptions{});
  const std::string bytes = foundation::readFile(pdf + ".pixel.ppm").data;
  if (run.exitStatus != 0 || bytes.size() < 3) return {-1, -1, -1};
  return {static_cast<unsigned char>(bytes[bytes.size() - 3]), static_cast<unsigned char>(bytes[bytes.size() - 2]),
          static_cast<unsigned char>(bytes[bytes.size() - 1])};
}

class PageSetupPlot : public plottest::CadhostTest {
 protected:
  PageSetupPlot() : CadhostTest("page-setup-plot-test") {}
  // The one page of a plot, measured to the point.
  PlottedPage page(const std::string& name) {
    const std::vector<PlottedPage> pages = plottedPages(folder_ / name, 72);
    EXPECT_EQ(pages.size(), 1u) << name;
    return pages.empty() ? PlottedPage{} : pages[0];
  }
};

// Paper space's origin is the corner of the layout's printable area, moved by its plot offset (measured from the
// paper's edge when PLOTOFFSET is 1): each layout's outline lands where its own margins put it, on a medium the
// device lists with other margins, upright or turned.
TEST_F(PageSetupPlot, ALayoutLandsWhereItsMarginsAndPlotOffsetPutIt) {
  struct Case {
    const char* layout;
    bool offsetFromEdge;
    double width, height;             // the page as shown, mm
    double left, bottom, right, top;  // the ink's distance from each edge, mm
  };
  const Case cases[] = {
      {"Portrait", false, 210, 297, 10, 10, 10, 10},
      {"Rotated", false, 297, 210, 10, 10, 10, 10},
      {"No Margins", false, 210, 297, 0, 0, 0, 0},
      // Margins left 5, bottom 10, right 15, top 20 and an offset of (6, 8): a 100 mm square at the origin.
      {"Offset", false, 210, 297, 11, 18, 210 - 111, 297 - 118},
      // From the paper's edge the square starts at (6, 8); the printable area cuts it at 10 mm from the bottom.
      {"Offset", true, 210, 297, 6, 10, 210 - 106, 297 - 108},
  };
  std::string script;
  for (const Case& c : cases) {
    script += "PLOTOFFSET\n" + std::string(c.offsetFromEdge ? "1" : "0") + "\nCTAB\n" + c.layout + "\nPLOT\n" +
              c.layout + (c.offsetFromEdge ? "-edge" : "") + ".pdf\n";
  }
  const CadhostRun run = cadhost(kData + "/a4-margins.dxf", script + "QUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + (c.offsetFromEdge ? " from the edge" : ""));
    const PlottedPage p = page(std::string(c.layout) + (c.offsetFromEdge ? "-edge" : "") + ".pdf");
    EXPECT_NEAR(p.width, c.width, 0.5);
    EXPECT_NEAR(p.height, c.height, 0.5);
    EXPECT_NEAR(p.inkLeft, c.left, 0.5);
    EXPECT_NEAR(p.inkBottom, c.bottom, 0.5);
    EXPECT_NEAR(p.inkRight, c.right, 0.5);
    EXPECT_NEAR(p.inkTop, c.top, 0.5);
  }
}

// Model space plotted to its extents on A3: 25 lines, ever heavier to the bottom, under header extents that miss
// the lowest five. The fit takes what is drawn, the lines' width too: every line is on the page, the heaviest
// whole, inside the printable area (12 mm from the bottom edge).
TEST_F(PageSetupPlot, AFitTakesInEveryLineWholeWhateverTheHeaderSays) {
  const CadhostRun run = cadhost(kData + "/lineweight-lines.dxf", "PLOT\nlines.pdf\nQUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const Raster r = rendered(folder_ / "lines.pdf");
  ASSERT_GT(r.width, 0) << run.output;
  // Dark runs down the middle column: one a line.
  std::vector<std::pair<int, int>> runs;  // first row, rows
  for (int y = 0; y < r.height; ++y) {
    if (r.at(r.width / 2, y) >= 128) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == y) {
      ++runs.back().second;
    } else {
      runs.push_back({y, 1});
    }
  }
  ASSERT_EQ(runs.size(), 25u);
  const auto [lowest, rows] = runs.back();
  EXPECT_NEAR(rows * kMmPerPixel, 2.11, 0.5);  // the heaviest lineweight, not half of it
  EXPECT_GE((r.height - lowest - rows) * kMmPerPixel, 12 - 0.4);
}

// An A4 layout in inch paper units for a device the host does not know goes on an A4 page, not on the smallest
// inch sheet that holds it (11 x 17 in).
TEST_F(PageSetupPlot, AnInchLayoutOfAnA4PaperGoesOnAnA4Page) {
  const CadhostRun run = cadhost(kData + "/inch-a4.dxf", "CTAB\nInch A4\nPLOT\ninch.pdf\nQUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const PlottedPage p = page("inch.pdf");
  EXPECT_NEAR(p.width, 210, 0.5);
  EXPECT_NEAR(p.height, 297, 0.5);
  // Its outline runs round the paper's edge (paper space in inches, at 1:1).
  EXPECT_NEAR(p.inkWidth, 210, 1);
  EXPECT_NEAR(p.inkHeight, 297, 1);
}

// Layouts naming the tables every installation ships plot, each red square in what its table makes of red.
TEST_F(PageSetupPlot, LayoutsNamingTheStandardPlotStyleTablesPlotInTheirColours) {
  struct Case {
    const char* layout;
    std::array<int, 3> colour;
  };
  const Case cases[] = {
      {"acad", {255, 0, 0}},
      {"monochrome", {0, 0, 0}},
      {"Grayscale", {77, 77, 77}},         // 30 % of red's full value
      {"Screening 50%", {255, 128, 128}},  // half the ink
  };
  std::string script;
  for (const Case& c : cases) script += std::string("CTAB\n") + c.layout + "\nPLOT\n" + c.layout + ".pdf\n";
  const CadhostRun run = cadhost(kData + "/standard-styles.dxf", script + "QUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.output.find("plot-style table"), std::string::npos) << run.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const std::array<int, 3> colour = colourAt(folder_ / (std::string(c.layout) + ".pdf"), 100, 100, 297);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour[k], c.colour[k], 2) << k;
  }
}

// A layout whose paper is 0 x 0 was never set up: it plots with the default page setup, the device's default
// medium landscape at 1:1 (ISO A4 for a metric drawing, ANSI A for an imperial one), its outline from the
// printable area's corner. A paper of one zero side stays damage.
TEST_F(PageSetupPlot, ALayoutNeverSetUpPlotsWithTheDefaultPageSetup) {
  const std::string metric = foundation::readFile(kData + "/unset-layout.dxf").data;
  const std::string::size_type measurement = metric.find("$MEASUREMENT\n 70\n1\n");
  ASSERT_NE(measurement, std::string::npos);
  std::string imperial = metric;
  imperial.replace(measurement, 19, "$MEASUREMENT\n 70\n0\n");
  ASSERT_TRUE(foundation::writeFileAtomically(folder_ / "imperial.dxf", imperial));

  struct Case {
    std::string drawing, pdf;
    double width, height;  // landscape
    double outlineWidth;   // 150 drawing units: mm, or inches on an imperial sheet
  };
  const Case cases[] = {
      {kData + "/unset-layout.dxf", "metric.pdf", 297, 210, 150},
      {folder_ / "imperial.dxf", "imperial.pdf", 279.4, 215.9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf);
    const CadhostRun run = cadhost(c.drawing, "CTAB\nNever Opened\nPLOT\n" + c.pdf + "\nQUIT\n");
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find("damaged"), std::string::npos) << run.output;
    const PlottedPage p = page(c.pdf);
    EXPECT_NEAR(p.width, c.width, 0.5);
    EXPECT_NEAR(p.height, c.height, 0.5);
    // From the corner of the medium's printable area: 5 mm from the left, 12 from the bottom.
    EXPECT_NEAR(p.inkLeft, 5, 0.5);
    EXPECT_NEAR(p.inkBottom, 12, 0.5);
    if (c.outlineWidth > 0) {
      EXPECT_NEAR(p.inkWidth, c.outlineWidth, 0.5);
    }
  }

  const std::string oneSide = folder_ / "one-side.dxf";
  std::ofstream(oneSide, std::ios::binary) << layoutPaperDrawing(0, 297);
  const CadhostRun damaged = cadhost(oneSide, "CTAB\nSheet\nPLOT\none-side.pdf\nQUIT\n");
  EXPECT_NE(damaged.output.find("The layout's paper size (0 x 297 mm) is damaged"), std::string::npos)
      << damaged.output;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "one-side.pdf"));
}

}  // namespace
