// cadhost's PLOT on drawings as the host itself writes them, where the ink lands: layers frozen in one viewport
// only, the extents a fit or a centred plot takes (frozen layers and the layout's own viewport left out, layers
// only off kept), leader arrows at their dimension style's size, texts of a big font, paragraph alignment, and text
// ink at the edges of a fitted page. data/generate.py writes the drawings; each sheet is an A3 without margins.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/db/database.h"
#include "cad/db/tables.h"
#include "cad/dxf/dxf_reader.h"
#include "cadhost_run.h"
#include "plot_fixture.h"

namespace {

using plottest::Raster;
using Box = Raster::Box;

const std::string kData = PLOT_DATA_DIR;

class DrawnContentsPlot : public plottest::CadhostTest {
 protected:
  DrawnContentsPlot() : CadhostTest("drawn-contents-plot-test") {}

  // PLOT of a layout of a drawing of the data folder (model space for none), its page at 144 dots an inch.
  Raster plot(const std::string& drawing, const std::string& layout = "") {
    const std::string pdf = (layout.empty() ? "Model" : layout) + ".pdf";
    const std::string script = (layout.empty() ? "" : "CTAB\n" + layout + "\n") + "PLOT\n" + pdf + "\nQUIT\n";
    const CadhostRun run = cadhost(kData + "/" + drawing, script);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const Raster r = plottest::rendered(folder_ / pdf, 144);
    EXPECT_GT(r.width, 0) << run.output;
    return r;
  }

  static Box ink(const Raster& r, const Box& within) {
    Box box;
    EXPECT_TRUE(r.inkBox(within, box)) << "no ink in " << within.x0 << ".." << within.x1 << " × " << within.y0
                                       << ".." << within.y1;
    return box;
  }
  static bool blank(const Raster& r, const Box& within) {
    Box box;
    return !r.inkBox(within, box);
  }

  // The extents of the first entity of a kind in a layout's space of a drawing of the data folder.
  static cad::Extents3d extentsOf(const std::string& drawing, cad::ObjectKind kind, const std::wstring& layout) {
    cad::DxfReadResult read = cad::readDxfFile(kData + "/" + drawing);
    EXPECT_TRUE(read.database) << read.error;
    cad::Extents3d e;
    if (!read.database) return e;
    const cad::Database& db = *read.database;
    auto* blocks = cad::BlockTable::cast(db.objectAt(db.blockTableId()));
    for (cad::ObjectId recordId : blocks != nullptr ? blocks->recordIds : std::vector<cad::ObjectId>{}) {
      auto* record = cad::BlockTableRecord::cast(db.objectAt(recordId));
      auto* space = record == nullptr ? nullptr : cad::Layout::cast(db.objectAt(record->getLayoutId()));
      if (space == nullptr || space->layoutName != layout) continue;
      for (cad::ObjectId id : record->entityIds) {
        auto* entity = dynamic_cast<cad::Entity*>(db.objectAt(id));
        if (entity == nullptr || entity->kind() != kind) continue;
        EXPECT_EQ(entity->getGeomExtents(e), cad::eOk);
        return e;
      }
    }
    ADD_FAILURE() << "no such entity in " << drawing;
    return e;
  }
};

// Two viewports of one view, each freezing another layer: each shows only the layer the other freezes.
TEST_F(DrawnContentsPlot, ALayerFrozenInAViewportIsHiddenThereAlone) {
  const Raster r = plot("viewport-frozen-layers.dxf", "Sheet");
  // Layer A's square lands at x 25 … 85 in the left viewport, 235 … 295 in the right; B's 100 mm further on.
  EXPECT_TRUE(blank(r, {30, 125, 80, 172}));
  const Box b = ink(r, {120, 110, 190, 190});
  EXPECT_NEAR(b.x0, 125, 1);
  EXPECT_NEAR(b.x1, 185, 1);
  const Box a = ink(r, {230, 110, 300, 190});
  EXPECT_NEAR(a.x0, 235, 1);
  EXPECT_NEAR(a.x1, 295, 1);
  EXPECT_TRUE(blank(r, {340, 125, 390, 172}));
}

// The fit leaves out a circle on a frozen layer far away, and keeps room for one on a layer that is only off:
// the 100 × 70 rectangle takes 100/160 of the printable width, from its left edge, centred up and down.
TEST_F(DrawnContentsPlot, AFitLeavesOutFrozenLayersAndKeepsThoseOnlyOff) {
  const Raster r = plot("frozen-far-away.dxf");
  const Box b = ink(r, {0, 0, 420, 297});
  const double printable = 420 - 2 * b.x0;  // the rectangle's left side on the printable area's left edge
  EXPECT_LT(b.x0, 10);
  EXPECT_NEAR(b.x1 - b.x0, printable * 100 / 160, 2);
  EXPECT_NEAR(b.y1 - b.y0, printable * 70 / 160, 2);
  EXPECT_NEAR((b.y0 + b.y1) / 2, 297 / 2.0, 1.5);
}

// A sheet plotted by its extents at 1:1, centred: the layout's own viewport, larger than the sheet and off its
// middle, takes no part; the 400 × 277 frame lies 10 mm in from every edge, whole.
TEST_F(DrawnContentsPlot, ALayoutsExtentsLeaveOutItsOwnViewport) {
  const Raster r = plot("overall-viewport.dxf", "Sheet");
  const Box b = ink(r, {0, 0, 420, 297});
  EXPECT_NEAR(b.x0, 10, 1);
  EXPECT_NEAR(b.x1, 410, 1);
  EXPECT_NEAR(b.y0, 10, 1);
  EXPECT_NEAR(b.y1, 287, 1);
}

// Leaders under a header whose current dimension scale is 48: each arrow as long as its style (and its own
// overrides) make it. The filled head is a sixth of its length wide either side at its base.
TEST_F(DrawnContentsPlot, LeaderArrowsTakeTheirDimensionStylesSizes) {
  const Raster r = plot("leader-arrows.dxf", "Sheet");
  struct Case {
    double y, arrow;
    const char* what;
  };
  for (const Case& c : {Case{250, 12, "the style's arrow, its scale left out (1)"},
                        Case{180, 24, "the leader's own override of the arrow"},
                        Case{110, 12, "the style's arrow at the style's scale of 2"}}) {
    SCOPED_TRACE(c.what);
    // Three quarters down the head: a quarter of its length thick; past its base, only the leader's line.
    const double x = 50 + 0.75 * c.arrow;
    const Box head = ink(r, {x - 0.2, c.y - 10, x + 0.2, c.y + 10});
    EXPECT_NEAR(head.y1 - head.y0, c.arrow / 4, 0.7);
    const Box line = ink(r, {50 + c.arrow + 3, c.y - 30, 50 + c.arrow + 3.4, c.y + 30});
    EXPECT_LT(line.y1 - line.y0, 0.8);
    // Nothing of the head at the tip's far side.
    EXPECT_TRUE(blank(r, {40, c.y - 8, 49, c.y + 8}));
  }
}

// A style of an SHX font and a big font draws each Chinese character a square of the text's height: eight of them
// 10 high span 80, and a multiline "房间" 25 wide stays on one line. The same text in a style without a big font
// keeps the bundled font's size.
TEST_F(DrawnContentsPlot, ABigFontsCharactersAreAsWideAndAsHighAsTheText) {
  const Raster r = plot("big-font.dxf", "Sheet");
  const Box line = ink(r, {15, 235, 200, 270});
  EXPECT_NEAR(line.x0, 20, 1.5);
  EXPECT_GT(line.x1, 97);
  EXPECT_LE(line.x1, 100.5);
  EXPECT_GT(line.y1 - line.y0, 8);
  EXPECT_LE(line.y1, 260.5);
  EXPECT_GE(line.y0, 249.5);
  const Box note = ink(r, {15, 170, 200, 205});
  EXPECT_NEAR(note.x0, 20, 1.5);
  EXPECT_GT(note.x1, 37);
  EXPECT_LE(note.x1, 40.5);
  EXPECT_LT(note.y1 - note.y0, 10.5);  // one line
  const Box plain = ink(r, {15, 140, 200, 170});
  EXPECT_GT(plain.x1 - plain.x0, 100);
  // The extents measure the same squares.
  const cad::Extents3d text = extentsOf("big-font.dxf", cad::ObjectKind::kText, L"Sheet");
  EXPECT_NEAR(text.maxPoint.x - text.minPoint.x, 80, 0.01);
  const cad::Extents3d mtext = extentsOf("big-font.dxf", cad::ObjectKind::kMText, L"Sheet");
  EXPECT_NEAR(mtext.maxPoint.x - mtext.minPoint.x, 20, 0.01);
  EXPECT_NEAR(mtext.maxPoint.y - mtext.minPoint.y, 10, 0.01);
}

// A multiline text 200 wide from x 20: a centred paragraph about x 120, a right one ending at 220, then a left one
// from 20, whatever the attachment point (top left); the extents reach from the left one to the right one.
TEST_F(DrawnContentsPlot, MultilineParagraphsStandAsTheirAlignmentSays) {
  const Raster r = plot("paragraph-alignment.dxf", "Sheet");
  const Box centred = ink(r, {10, 244, 300, 251});
  EXPECT_NEAR((centred.x0 + centred.x1) / 2, 120, 1);
  const Box right = ink(r, {10, 235.5, 300, 242.5});
  EXPECT_NEAR(right.x1, 220, 1);
  EXPECT_GT(right.x0, 190);
  const Box left = ink(r, {10, 227, 300, 234});
  EXPECT_NEAR(left.x0, 20, 1);
  EXPECT_LT(left.x1, 50);
  const cad::Extents3d e = extentsOf("paragraph-alignment.dxf", cad::ObjectKind::kMText, L"Sheet");
  EXPECT_NEAR(e.minPoint.x, 20, 0.5);
  EXPECT_NEAR(e.maxPoint.x, 220, 0.5);
}

// Texts at the edges of what a fit takes in print whole. Model space, fitted across: "1230" at the right edge in
// a style leaning 20°, its last glyph's top leaning past its advance. Layout "Low", fitted up and down: "gjpqy" at
// the bottom, its descenders below the baseline; layout "LowMultiline" the same as a multiline text. Each is measured
// against the rectangle beside it.
TEST_F(DrawnContentsPlot, AFittedPageTakesInTheInkOfItsTexts) {
  {
    const Raster r = plot("text-ink.dxf");
    const Box all = ink(r, {0, 0, 420, 297});
    // The rectangle (0 … 100 across, 20 high) through its lower half, clear of the text: its sides give the scale.
    const Box band = ink(r, {0, all.y0 + 2, 420, all.y0 + 4});
    const double perUnit = (band.x1 - band.x0) / 100;
    ASSERT_GT(perUnit, 0);
    // The leaning "0" reaches about 2 units past the rectangle's side, all of it on the page.
    EXPECT_GT((all.x1 - band.x1) / perUnit, 1.5);
    EXPECT_LT(all.x1, 420 - 0.1);
  }
  for (const char* layout : {"Low", "LowMultiline"}) {
    SCOPED_TRACE(layout);
    const Raster r = plot("text-ink.dxf", layout);
    const Box all = ink(r, {0, 0, 420, 297});
    // The rectangle's sides (0 … 40 across, up to 120) high above the text give the scale.
    const Box band = ink(r, {0, all.y1 - 20, 420, all.y1 - 10});
    const double perUnit = (band.x1 - band.x0) / 40;
    ASSERT_GT(perUnit, 0);
    const double baseline = all.y1 - (120 - 5) * perUnit;
    // The descenders hang a fifth of the height and more below the baseline, all of them on the page.
    EXPECT_GT((baseline - all.y0) / perUnit, 2);
    EXPECT_GT(all.y0, 0.1);
  }
}

}  // namespace
