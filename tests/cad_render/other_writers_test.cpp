// Drawings as other programs write them plot as the drawing means: a binary DXF puts the same ink where its
// ASCII twin does, and a copy whose structure slipped plots as the drawing written.
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/plot_settings_validator.h"
#include "foundation/text.h"
#include "render_fixture.h"

namespace {

// The layout's extents scaled to fit an A3 landscape sheet, centred.
void extentsFitted(cad::PlotSettings& s) {
  cad::PlotSettingsValidator* v = cad::acdbHostApplicationServices()->plotSettingsValidator();
  EXPECT_EQ(v->setCanonicalMediaName(&s, L"ISO_full_bleed_A3_(420.00_x_297.00_MM)"), cad::eOk);
  EXPECT_EQ(v->setPlotRotation(&s, cad::PlotRotation::k0degrees), cad::eOk);
  EXPECT_EQ(v->setPlotType(&s, cad::PlotType::kExtents), cad::eOk);
  EXPECT_EQ(v->setUseStandardScale(&s, true), cad::eOk);
  EXPECT_EQ(v->setStdScaleType(&s, cad::StdScaleType::kScaleToFit), cad::eOk);
  EXPECT_EQ(v->setPlotCentered(&s, true), cad::eOk);
}

class OtherWriters : public rendertest::RenderTest {
 protected:
  // The drawing of the reader tests' data, read and plotted one layout to a raster.
  rendertest::Raster plotted(const std::string& drawing, const std::wstring& layout) {
    cad::DxfReadResult read = cad::readDxfFile(std::string(QUODL_CAD_DB_DATA_DIR) + "/" + drawing);
    EXPECT_TRUE(read.database) << drawing << ": " << read.error;
    if (!read.database) return {};
    db_ = std::move(read.database);
    const std::string pdf = drawing + ".pdf";
    EXPECT_TRUE(plot(layout, extentsFitted, pdf)) << drawing;
    return raster(pdf, 40);
  }

  static int ink(const rendertest::Raster& r) { return r.count(0, 0, 420, 297).ink; }
};

TEST_F(OtherWriters, BinaryDrawingsPlotTheInkOfTheirAsciiTwins) {
  for (const auto& [drawing, layout] : {std::pair{"twin-r12", L"Model"}, std::pair{"twin-r2000", L"Model"},
                                        std::pair{"twin-r2000", L"Layout1"}, std::pair{"twin-r2018", L"Layout1"}}) {
    SCOPED_TRACE(std::string(drawing) + " " + foundation::utf8FromWideLossy(layout));
    const rendertest::Raster ascii = plotted(std::string(drawing) + ".dxf", layout);
    const rendertest::Raster binary = plotted(std::string(drawing) + "-binary.dxf", layout);
    ASSERT_FALSE(ascii.empty() || binary.empty());
    EXPECT_GT(ink(ascii), 2000);
    EXPECT_EQ(binary.width, ascii.width);
    EXPECT_EQ(binary.height, ascii.height);
    EXPECT_TRUE(binary.rgb == ascii.rgb);
  }
}

TEST_F(OtherWriters, MendedDrawingsPlotAsTheDrawingWritten) {
  const rendertest::Raster original = plotted("slip-none.dxf", L"Model");
  ASSERT_FALSE(original.empty());
  EXPECT_GT(ink(original), 500);
  for (const char* slip :
       {"slip-header-without-start.dxf", "slip-header-without-start-or-name.dxf", "slip-section-without-name.dxf",
        "slip-block-records-outside-table.dxf", "slip-tables-reversed.dxf"}) {
    SCOPED_TRACE(slip);
    const rendertest::Raster mended = plotted(slip, L"Model");
    ASSERT_EQ(mended.rgb.size(), original.rgb.size());
    EXPECT_TRUE(mended.rgb == original.rgb);
  }
}

}  // namespace
