// Drawings as the host itself writes them, exported by the full panel in cadhost as a person does it: the page
// shows what the host's own plot shows, where it shows it (tests/cad_plot/data holds the drawings).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadhost_run.h"
#include "foundation/files.h"
#include "layout_papers.h"
#include "panel_script_fixture.h"

namespace {

class HostWrittenExportScript : public PanelScriptTest {
 protected:
  void SetUp() override { setUpEnglishPanel(); }
};

// Each drawing's one layout, exported as one PDF: a multiline text whose paragraphs stand centred, right and left
// in its 200 mm width from x 20 (top at 250, the left one's baseline at 228.3); and leaders from x 50 to 150 whose
// arrows take their dimension styles' sizes (the widest 24 long, 4 wide either side at y 180), not the header's.
TEST_F(HostWrittenExportScript, TheFullPanelExportsLayoutsAsTheHostPlotsThem) {
  struct Case {
    const char* drawing;
    double left, bottom, right, top;  // the ink's distance from each edge of the A3 page, mm
  };
  for (const Case& c :
       {Case{"paragraph-alignment.dxf", 20, 228.3, 200, 47}, Case{"leader-arrows.dxf", 50, 108, 270, 45}}) {
    SCOPED_TRACE(c.drawing);
    const std::string target = home_ / (std::string("out/") + c.drawing + ".pdf");
    const CadhostRun r = run("QUODL\n@choose batchPrintPanel source \"#1\"\n@choose batchPrintPanel scope \"#2\"\n"
                             "@wait batchPrintPanel tile2Value 1\n" + exportMergedTo(target) + "QUIT\n",
                             {std::string(QUODL_PLOT_DATA) + "/" + c.drawing});
    expectEveryLineWorked(r);
    const std::vector<PlottedPage> pages = plottedPages(target, 72);
    ASSERT_EQ(pages.size(), 1u) << r.output;
    EXPECT_NEAR(pages[0].width, 420, 0.5);
    EXPECT_NEAR(pages[0].height, 297, 0.5);
    EXPECT_NEAR(pages[0].inkLeft, c.left, 0.6);
    EXPECT_NEAR(pages[0].inkBottom, c.bottom, 0.6);
    EXPECT_NEAR(pages[0].inkRight, c.right, 0.6);
    EXPECT_NEAR(pages[0].inkTop, c.top, 0.6);
  }
}

}  // namespace
