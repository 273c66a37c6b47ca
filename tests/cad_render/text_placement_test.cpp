// Where a text's ink lands when it is mirrored (written backward or upside down, in a plane seen from below, in a
// mirrored block reference), slanted, extremely tall, or wrapped at a width narrower than its words; and that a
// drawing is fitted to its sheet by what its texts draw. The drawings are tests/cad_render/data's.
#include <cmath>
#include <numbers>
#include <string>

#include "cad/base/command_line.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/plot_settings_validator.h"
#include "cad/render/text_drawing.h"
#include "foundation/text.h"
#include "graphics/recording_context.h"
#include "render_fixture.h"

namespace {

using rendertest::Raster;
using rendertest::RenderTest;
using rendertest::sheetAtFullSize;

constexpr double kTolerance = 0.35;  // mm: a few pixels

class TextPlacement : public RenderTest {
 protected:
  void read(const std::string& drawing) {
    cad::DxfReadResult read = cad::readDxfFile(std::string(QUODL_RENDER_DATA_DIR) + "/" + drawing);
    ASSERT_TRUE(read.database) << read.error;
    db_ = std::move(read.database);
  }

  // Model space fitted to a landscape A3 sheet, centred.
  bool plotModelFitted(const std::string& name) {
    return plot(
        L"Model",
        [](cad::PlotSettings& s) {
          cad::PlotSettingsValidator* v = cad::acdbHostApplicationServices()->plotSettingsValidator();
          EXPECT_EQ(v->setCanonicalMediaName(&s, L"ISO_full_bleed_A3_(420.00_x_297.00_MM)"), cad::eOk);
          EXPECT_EQ(v->setPlotRotation(&s, cad::PlotRotation::k0degrees), cad::eOk);
          EXPECT_EQ(v->setPlotType(&s, cad::PlotType::kExtents), cad::eOk);
          EXPECT_EQ(v->setPlotCentered(&s, true), cad::eOk);
          EXPECT_EQ(v->setUseStandardScale(&s, true), cad::eOk);
          EXPECT_EQ(v->setStdScaleType(&s, cad::StdScaleType::kScaleToFit), cad::eOk);
          EXPECT_EQ(s.setPlotPlotStyles(false), cad::eOk);
        },
        name);
  }

  // The ink around slot `i`'s anchor (three across, four down, 140 × 70 mm each), as in the drawing.
  static cad::Point3d slot(int i) { return {70.0 + 140 * (i % 3), 40.0 + 70 * (i / 3), 0}; }
  Raster slotRaster(int i) const {
    const cad::Point3d a = slot(i);
    return rasterPart("plot.pdf", 254, a.x - 65, a.y - 30, 130, 60, 297);
  }
};

// "LL" as written has its stems at the left and its feet at the bottom: a strip along the left of its ink holds
// more ink than one along the right, and one along the bottom more than one along the top. Mirrored, the sides
// swap.
struct Reading {
  Raster::Box box;
  bool backward = false, upsideDown = false;
};

Reading readingOf(const Raster& r) {
  Reading reading;
  EXPECT_TRUE(r.inkBox(reading.box));
  const Raster::Box& b = reading.box;
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  const int left = r.count(b.x0, b.y0, w * 0.15, h).ink, right = r.count(b.x1 - w * 0.15, b.y0, w * 0.15, h).ink;
  const int bottom = r.count(b.x0, b.y0, w, h * 0.15).ink, top = r.count(b.x0, b.y1 - h * 0.15, w, h * 0.15).ink;
  reading.backward = right > left;
  reading.upsideDown = top > bottom;
  return reading;
}

TEST_F(TextPlacement, MirroredTextsAreDrawnMirroredAboutTheirPoints) {
  read("mirrored-texts.dxf");
  ASSERT_TRUE(plot(L"Layout1", sheetAtFullSize()));

  const Reading plain = readingOf(slotRaster(0));
  EXPECT_FALSE(plain.backward);
  EXPECT_FALSE(plain.upsideDown);
  EXPECT_GT(plain.box.x0, slot(0).x);
  EXPECT_NEAR(plain.box.y0, slot(0).y, kTolerance);
  EXPECT_NEAR(plain.box.y1, slot(0).y + 10, kTolerance);
  const double width = plain.box.x1 - plain.box.x0;

  // Where each text's ink lies beside its point: to the left (x < 0) or right, below (y < 0) or above.
  const struct {
    int slot;
    const char* name;
    int side, rise;
    bool backward, upsideDown;
  } cases[] = {
      {1, "backward", -1, +1, true, false},
      {2, "upside down", +1, -1, false, true},
      {3, "in a plane seen from below", -1, +1, true, false},
      {4, "multiline text in a plane seen from below", -1, +1, true, false},
      {5, "right-aligned and backward", +1, +1, true, false},
      {6, "in a block reference mirrored in X", -1, +1, true, false},
      {7, "constant attribute definition of a mirrored reference", -1, +1, true, false},
      {8, "backward attribute", -1, +1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading r = readingOf(slotRaster(c.slot));
    const cad::Point3d a = slot(c.slot);
    EXPECT_EQ(r.backward, c.backward);
    EXPECT_EQ(r.upsideDown, c.upsideDown);
    EXPECT_NEAR(r.box.x1 - r.box.x0, width, kTolerance);
    if (c.side < 0) {
      EXPECT_LT(r.box.x1, a.x);
      EXPECT_GT(r.box.x0, a.x - width - 2);
    } else {
      EXPECT_GT(r.box.x0, a.x);
      EXPECT_LT(r.box.x1, a.x + width + 2);
    }
    EXPECT_NEAR(c.rise > 0 ? r.box.y0 : r.box.y1, a.y, kTolerance);
    EXPECT_NEAR(r.box.y1 - r.box.y0, 10, kTolerance);
  }

  // Slanted by 30°, by the text's own angle or its style's: the first stem leans 8·tan 30° to the right between
  // bands 8 mm apart, where the plain one stands upright.
  const auto lean = [](const Raster& r, const cad::Point3d& a) {
    const auto leftInk = [&](double y) {
      for (double x = a.x - 5; x < a.x + 20; x += 0.1) {
        if (r.count(x, y, 0.1, 1).ink > 0) return x;
      }
      return a.x + 20;
    };
    return leftInk(a.y + 8.5) - leftInk(a.y + 0.5);
  };
  EXPECT_NEAR(lean(slotRaster(0), slot(0)), 0, 0.3);
  for (int i : {9, 11}) {
    SCOPED_TRACE(i);
    const Raster r = slotRaster(i);
    EXPECT_NEAR(lean(r, slot(i)), 8 * std::tan(30 * std::numbers::pi / 180), 0.4);
    EXPECT_NEAR(readingOf(r).box.y1 - slot(i).y, 10, kTolerance);
  }

  // Fit between two points 70 mm apart and backward: it stays between them, read from the second to the first.
  const Reading fit = readingOf(slotRaster(10));
  EXPECT_TRUE(fit.backward);
  EXPECT_GT(fit.box.x0, slot(10).x - 30);
  EXPECT_LT(fit.box.x1, slot(10).x + 40);
  EXPECT_GT(fit.box.x1 - fit.box.x0, 60);
}

// A note whose reference width (0.02) is far narrower than its words wraps a word a line: the drawing is fitted to
// the sheet as its twin without the note, not shrunk to hold thousands of lines of one character.
TEST_F(TextPlacement, ANarrowWrapWidthDoesNotShrinkTheFittedDrawing) {
  Raster::Box boxes[2];
  for (int i = 0; i < 2; ++i) {
    read(i == 0 ? "wrap-fit.dxf" : "wrap-fit-twin.dxf");
    ASSERT_TRUE(plotModelFitted(i == 0 ? "note.pdf" : "twin.pdf"));
    ASSERT_TRUE(raster(i == 0 ? "note.pdf" : "twin.pdf", 100).inkBox(boxes[i]));
  }
  EXPECT_GT(boxes[1].x1 - boxes[1].x0, 380) << boxes[1].y1 - boxes[1].y0;  // the frame fills the sheet's width
  EXPECT_NEAR(boxes[0].x0, boxes[1].x0, 0.6);
  EXPECT_NEAR(boxes[0].x1, boxes[1].x1, 0.6);
  EXPECT_NEAR(boxes[0].y0, boxes[1].y0, 0.6);
  EXPECT_NEAR(boxes[0].y1, boxes[1].y1, 0.6);
}

// One character 30,000 high fitted to the sheet covers it: its strokes are drawn, whatever their size.
TEST_F(TextPlacement, ACharacterAsTallAsTheSheetIsDrawn) {
  read("tall-text.dxf");
  ASSERT_TRUE(plotModelFitted("tall.pdf"));
  const Raster r = raster("tall.pdf", 20);
  Raster::Box box;
  ASSERT_TRUE(r.inkBox(box));
  EXPECT_GT(box.y1 - box.y0, 0.9 * 297);
  EXPECT_NEAR((box.x0 + box.x1) / 2, 210, 10);  // measured as drawn, the whole character is fitted to the sheet
  EXPECT_GT(r.count(0, 0, 420, 297).ink, r.count(0, 0, 420, 297).pixels / 10);
  EXPECT_EQ(cad::commandLine().transcript().find(L"Plot:"), std::wstring::npos);
}

// Glyphs larger than any sheet could hold are left out, and the plot says so in its one line of what it left out.
TEST_F(TextPlacement, GlyphsLargerThanAnySheetAreLeftOutAndTold) {
  db_ = cad::Database::createDefault();
  auto* layout = dynamic_cast<cad::Layout*>(db_->objectAt(db_->layoutId(L"Layout1")));
  layout->paperWidthMm = 420;
  layout->paperHeightMm = 297;
  auto huge = std::make_unique<cad::Text>();
  huge->contents = L"H";
  huge->height = 100000;  // mm at 1:1: an H some 300,000 points high
  huge->position = huge->alignment = {-20000, -50000, 0};
  db_->appendEntity(layout->getBlockTableRecordId(), std::move(huge));
  auto small = std::make_unique<cad::Text>();
  small->contents = L"H";
  small->height = 10;
  small->position = small->alignment = {100, 100, 0};
  db_->appendEntity(layout->getBlockTableRecordId(), std::move(small));
  ASSERT_TRUE(plot(L"Layout1", sheetAtFullSize()));
  EXPECT_NE(cad::commandLine().transcript().find(
                L"Plot: 1 text is left out, its glyphs larger than a sheet can hold."),
            std::wstring::npos)
      << foundation::utf8FromWideLossy(cad::commandLine().transcript());
  Raster::Box box;
  ASSERT_TRUE(raster("plot.pdf", 50).inkBox(box));
  EXPECT_NEAR(box.y1, 110, 1.0);  // the small one is drawn
  EXPECT_NEAR(box.y0, 100, 1.0);
}

// A text's extents are as wide as the plot lays its glyphs out (kerned pairs aside), in every script the font
// draws, so that a drawing fitted by its extents keeps its texts on the sheet.
TEST(TextExtents, SpanTheAdvancesTheTextIsDrawnWith) {
  graphics::RecordingContext context;
  const cad::render::TextPainter painter(context);
  std::wstring ascii;
  for (wchar_t c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
  for (const std::wstring& contents : {ascii, std::wstring(L"HHHH"), std::wstring(L"il.,;|"),
                                       std::wstring(L"平面图 图框 01"), std::wstring(L"WWW@@@###")}) {
    SCOPED_TRACE(foundation::utf8FromWideLossy(contents));
    cad::Text text;
    text.contents = contents;
    text.height = 10;
    cad::Extents3d box;
    ASSERT_EQ(text.getGeomExtents(box), cad::eOk);
    const double drawn = painter.advance(contents, 10, 1);
    EXPECT_NEAR(box.maxPoint.x - box.minPoint.x, drawn, 0.015 * drawn);
  }
}

}  // namespace
