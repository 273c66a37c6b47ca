/*
 * Loads DXF drawings, plots one layout through the publish engine to a PDF in a per-test temp
 * folder, and turns a page back into pixels by running pdftoppm and parsing its PPM output. SetUp
 * points the XDG config and data folders into that temp folder, resets the host, sets the
 * plot-style folder and installs the drawing renderer. A test calls open (or plotDataSheet, which
 * also plots) before plot, and plot before raster or rasterPart. Raster::count and inkBox then
 * measure the pixels in sheet millimetres, using originX and originY so a cropped raster still
 * answers in whole-sheet coordinates.
 */
#include "render_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cad/base/command_line.h"
#include "cad/base/result_buffer.h"
#include "cad/commands/environment.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_info.h"
#include "cad/plot/plot_info_validator.h"
#include "cad/plot/plot_settings_validator.h"
#include "cad/plot/publish_engine.h"
#include "cad/render/drawing_renderer.h"
#include "cad/runtime/host_reset.h"
#include "cadhost_run.h"
#include "foundation/files.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"

namespace rendertest {

namespace {

// A binary PPM ("P6", maximum 255), as pdftoppm writes it.
Raster readPpm(const std::string& bytes, double dpi) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Consumes the single whitespace byte after the maximum value, so the read below starts on the
  // first pixel byte.
  in.get();
  Raster raster;
  // A bad header returns a Raster whose width is 0, which empty() reports.
  if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return raster;
  raster.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(raster.rgb.data()), static_cast<std::streamsize>(raster.rgb.size()));
  // A short read returns an empty Raster rather than one with zero-filled pixels.
  if (!in) return {};
  raster.width = width;
  raster.height = height;
  raster.dpi = dpi;
  return raster;
}

}  // namespace

Raster::Counts Raster::count(double x, double y, double w, double h) const {
  Counts c;
  const double perMm = dpi / 25.4;
  x -= originX;
  y -= originY;
  // Columns run from x*perMm up to (x+w)*perMm, exclusive, clamped to the raster; at 50 dpi perMm
  // is about 1.969, so x=10, w=20 gives columns 19 to 58.
  const int c0 = std::max(0, static_cast<int>(x * perMm)), c1 = std::min(width, static_cast<int>((x + w) * perMm));
  // Rows count down from the top while y counts up from the bottom, so both edges are flipped; at
  // 50 dpi with height 100, y=0 and h=10 give rows 81 to 99.
  const int r0 = std::max(0, height - static_cast<int>((y + h) * perMm));
  const int r1 = std::min(height, height - static_cast<int>(y * perMm));
  for (int row = r0; row < r1; ++row) {
    for (int column = c0; column < c1; ++column) {
      const unsigned char* p = at(column, row);
      const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
      ++c.pixels;
      // Ink is either dark (some channel below 200) or clearly coloured (channels spread by more
      // than 60), so light saturated colours still count.
      if (lo < 200 || hi - lo > 60) ++c.ink;
      if (hi - lo > 60) {
        ++c.coloured;
        // A colour counts only when its channel is the highest and beats both others by more than
        // 60: (255,0,0) is red, (255,200,0) is not.
        if (p[0] == hi && p[0] - std::max(p[1], p[2]) > 60) ++c.red;
        if (p[1] == hi && p[1] - std::max(p[0], p[2]) > 60) ++c.green;
        if (p[2] == hi && p[2] - std::max(p[0], p[1]) > 60) ++c.blue;
      }
    }
  }
  return c;
}

bool Raster::inkBox(Box& box) const {
  int left = width, right = -1, top = height, bottom = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned char* p = at(column, row);
      // Stricter than count(): only pixels whose every channel is below 128 widen the box, so
      // light colours are ignored here.
      if (std::min({p[0], p[1], p[2]}) >= 128) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return false;
  const double mm = 25.4 / dpi;
  // Edges are converted to mm with the last pixel included in full: right+1 and height-top give
  // the far edges, height-1-bottom the lower one.
  box = {originX + left * mm, originY + (height - 1 - bottom) * mm, originX + (right + 1) * mm,
         originY + (height - top) * mm};
  return true;
}

void RenderTest::SetUp() {
  foundation::MainQueue::main().resetForTesting();
  folder_ = std::make_unique<TempFolder>("cad-render-test");
  // Overwritten (third argument 1) so each test's configuration and data land in its own temp
  // folder.
  setenv("XDG_CONFIG_HOME", (*folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (*folder_ / "data").c_str(), 1);
  cad::resetHostForTesting();
  // The plot-style tables the stand-in host ships.
  const std::string styles = std::string(CADHOST_SUPPORT_DIR) + "/Plot Styles";
  // On failure ASSERT_EQ ends SetUp, so the renderer is not installed.
  ASSERT_EQ(cad::acedSetEnv(L"PrinterStyleSheetDir", foundation::wideFromUtf8Lossy(styles).c_str()), cad::RTNORM);
  cad::render::installDrawingRenderer();
}

void RenderTest::TearDown() {
  // The database is released before the host is reset.
  db_.reset();
  cad::resetHostForTesting();
  foundation::MainQueue::main().resetForTesting();
  folder_.reset();
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}

void RenderTest::open(const std::string& sample) {
  cad::DxfReadResult read = cad::readDxfFile(std::string(QUODL_SAMPLES_DIR) + "/" + sample);
  ASSERT_TRUE(read.database) << read.error;
  db_ = std::move(read.database);
}

bool RenderTest::plot(const std::wstring& layoutName, const std::function<void(cad::PlotSettings&)>& configure,
                      const std::string& name) {
  // A name that does not resolve to a Layout makes the plot fail with false.
  auto* layout = dynamic_cast<cad::Layout*>(db_->objectAt(db_->layoutId(layoutName)));
  if (layout == nullptr) return false;
  cad::PlotSettings settings(layout->modelType());
  cad::PlotSettingsValidator* v = cad::acdbHostApplicationServices()->plotSettingsValidator();
  // The device is switched to PDF before configure runs, so configure's media names are checked
  // against that device.
  if (settings.copyFrom(layout) != cad::eOk || v->setPlotCfgName(&settings, cad::kPdfDeviceName) != cad::eOk) {
    return false;
  }
  configure(settings);
  cad::PlotInfo info;
  info.setLayout(layout->objectId());
  info.setOverrideSettings(&settings);
  cad::PlotInfoValidator validator;
  validator.setMediaMatchingPolicy(cad::PlotInfoValidator::kMatchEnabled);
  if (validator.validate(info) != cad::eOk) return false;

  cad::PlotEngine* engine = nullptr;
  if (cad::PlotFactory::createPublishEngine(engine) != cad::eOk || engine == nullptr) return false;
  const std::wstring file = foundation::wideFromUtf8Lossy(path(name));
  cad::PlotPageInfo pageInfo;
  // The && chain stops at the first step that fails; later steps are not called.
  bool ok = engine->beginPlot(nullptr) == cad::eOk &&
            engine->beginDocument(info, L"Test", nullptr, 1, true, file.c_str()) == cad::eOk &&
            engine->beginPage(pageInfo, info, true) == cad::eOk && engine->beginGenerateGraphics() == cad::eOk &&
            engine->endGenerateGraphics() == cad::eOk && engine->endPage() == cad::eOk &&
            engine->endDocument() == cad::eOk;
  // endPlot runs even when an earlier step failed, and its result is combined with theirs; the
  // engine is destroyed on every path once created.
  ok = engine->endPlot() == cad::eOk && ok;
  engine->destroy();
  return ok;
}

Raster RenderTest::raster(const std::string& name, double dpi, int page) const {
  // With -singlefile pdftoppm writes prefix + ".ppm", with no page number in the name.
  const std::string prefix = path(name + "-page");
  const std::string number = std::to_string(page);
  const std::string resolution = std::to_string(dpi);
  const CadhostRun run =
      runProgram("/usr/bin/pdftoppm", {"-r", resolution, "-f", number, "-l", number, "-singlefile", path(name), prefix},
                 "", RunOptions{});
  if (run.exitStatus != 0) return {};
  // The PNG copy is only for a person to look at; its exit status is ignored.
  if (const char* keep = std::getenv("QUODL_RENDER_PNG_DIR"); keep != nullptr && *keep != 0) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    (void)runProgram("/usr/bin/pdftoppm",
                     {"-png", "-r", resolution, "-f", number, "-l", number, "-singlefile", path(name),
                      std::string(keep) + "/" + test + "-" + name},
                     "", RunOptions{});
  }
  // The read is capped at 1 << 28 bytes (256 MiB).
  const foundation::ReadResult read = foundation::readFile(prefix + ".ppm", std::size_t{1} << 28);
  return read ? readPpm(read.data, dpi) : Raster{};
}

Raster RenderTest::rasterPart(const std::string& name, double dpi, double x, double y, double w, double h,
                              double sheetHeight) const {
  const double perMm = dpi / 25.4;
  const std::string prefix = path(name + "-part");
  const auto pixels = [&](double mm) { return std::to_string(static_cast<int>(std::lround(mm * perMm))); };
  const CadhostRun run =
      runProgram("/usr/bin/pdftoppm",
                 {"-r", std::to_string(dpi), "-f", "1", "-l", "1", "-x", pixels(x), "-y", pixels(sheetHeight - y - h),
                  "-W", pixels(w), "-H", pixels(h), "-singlefile", path(name), prefix},
                 "", RunOptions{});
  if (run.exitStatus != 0) return {};
  const foundation::ReadResult read = foundation::readFile(prefix + ".ppm", std::size_t{1} << 28);
  Raster raster = read ? readPpm(read.data, dpi) : Raster{};
  // The origin comes from the rounded crop offset so count() maps mm to the same pixels: at 50
  // dpi, x=10 rounds to 20 pixels, so originX is 10.16 mm.
  raster.originX = std::lround(x * perMm) / perMm;
  // The lower edge uses the height actually returned, which can be smaller than asked when the
  // crop runs past the page.
  raster.originY = sheetHeight - (std::lround((sheetHeight - y - h) * perMm) + raster.height) / perMm;
  return raster;
}

std::function<void(cad::PlotSettings&)> sheetAtFullSize(const std::wstring& styleSheet, cad::PlotRotation rotation) {
  return [styleSheet, rotation](cad::PlotSettings& s) {
    cad::PlotSettingsValidator* v = cad::acdbHostApplicationServices()->plotSettingsValidator();
    // A 90° or 270° turn uses the portrait-named A3 medium.
    const bool turned = rotation == cad::PlotRotation::k90degrees || rotation == cad::PlotRotation::k270degrees;
    const wchar_t* medium =
        turned ? L"ISO_full_bleed_A3_(297.00_x_420.00_MM)" : L"ISO_full_bleed_A3_(420.00_x_297.00_MM)";
    EXPECT_EQ(v->setCanonicalMediaName(&s, medium), cad::eOk);
    EXPECT_EQ(v->setPlotRotation(&s, rotation), cad::eOk);
    EXPECT_EQ(v->setPlotType(&s, cad::PlotType::kLayout), cad::eOk);
    EXPECT_EQ(v->setPlotCentered(&s, false), cad::eOk);
    EXPECT_EQ(v->setUseStandardScale(&s, true), cad::eOk);
    EXPECT_EQ(v->setStdScaleType(&s, cad::StdScaleType::k1_1), cad::eOk);
    s.plotOrigin = {0, 0};
    // An empty name turns plot styles off instead of selecting a table.
    if (!styleSheet.empty()) {
      EXPECT_EQ(s.setPlotPlotStyles(true), cad::eOk);
      EXPECT_EQ(v->setCurrentStyleSheet(&s, styleSheet.c_str()), cad::eOk);
    } else {
      EXPECT_EQ(s.setPlotPlotStyles(false), cad::eOk);
    }
  };
}

std::string dataFile(const std::string& name) { return std::string(QUODL_RENDER_DATA_DIR) + "/" + name; }

Raster RenderTest::plotDataSheet(const std::string& drawing) {
  cad::DxfReadResult read = cad::readDxfFile(dataFile(drawing));
  EXPECT_TRUE(read.database) << read.error;
  // EXPECT_TRUE does not stop the test, so this early return avoids moving a null database into
  // db_.
  if (!read.database) return {};
  warnings_ = read.warnings;
  db_ = std::move(read.database);
  // Cleared after reading and before plotting, so the transcript then holds only what the plot
  // writes.
  cad::commandLine().clearTranscript();
  if (!plot(L"Sheet", sheetAtFullSize(L"colour.ctb"))) {
    ADD_FAILURE() << drawing << " did not plot";
    return {};
  }
  return raster("plot.pdf", 50);
}

}  // namespace rendertest
