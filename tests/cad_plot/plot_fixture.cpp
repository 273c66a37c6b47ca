/*
 * Gives each plot test an isolated host and tools to inspect the PDFs it writes. PlotTest::SetUp
 * points the per-user config and data folders into a fresh temporary folder, registers a
 * plot-styles folder with the host, and builds a database with a closed 400 × 200 rectangle in
 * model space and two sheet layouts. layout, pdfSettings and addStyleTable read db_ or
 * stylesFolder_, so they work only after SetUp has run. CadhostTest runs cadhost with its home and
 * per-user folders inside its own folder, while rendered and pageBoxes parse what pdftoppm and
 * pdfinfo report about a written PDF.
 */
#include "plot_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cad/base/result_buffer.h"
#include "cad/commands/environment.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_settings_validator.h"
#include "cad/plot/plot_style_table.h"
#include "cad/runtime/host_reset.h"
#include "cadhost_run.h"
#include "foundation/files.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"

namespace plottest {

void PlotTest::SetUp() {
  foundation::MainQueue::main().resetForTesting();
  folder_ = std::make_unique<TempFolder>("cad-plot-test");
  setenv("XDG_CONFIG_HOME", (*folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (*folder_ / "data").c_str(), 1);
  cad::resetHostForTesting();
  stylesFolder_ = *folder_ / "Plot Styles";
  ASSERT_TRUE(foundation::createDirectory(stylesFolder_, true));
  // Registering the folder under PrinterStyleSheetDir is what lets tables written by addStyleTable
  // be found by bare name; RTNORM is the host's success status.
  ASSERT_EQ(cad::acedSetEnv(L"PrinterStyleSheetDir", foundation::wideFromUtf8Lossy(stylesFolder_).c_str()),
            cad::RTNORM);

  db_ = cad::Database::createDefault();
  auto rectangle = std::make_unique<cad::Polyline>();
  rectangle->vertices = {{{0, 0}}, {{400, 0}}, {{400, 200}}, {{0, 200}}};
  rectangle->closed = true;
  db_->appendEntity(db_->modelSpaceId(), std::move(rectangle));
  db_->addLayout(L"Sheet A3", 2);
  db_->addLayout(L"Sheet A4", 3);
  cad::Layout& a3 = layout(L"Sheet A3");
  // Sheet A3 names a device the host lacks, so validating the layout's own settings is refused;
  // pdfSettings swaps in the PDF device instead.
  a3.plotCfgName = L"Some Plotter.pc3";
  a3.canonicalMediaName = L"ISO_full_bleed_A3_(420.00_x_297.00_MM)";
  a3.paperWidthMm = 420;
  a3.paperHeightMm = 297;
  cad::Layout& a4 = layout(L"Sheet A4");
  a4.canonicalMediaName = L"A4";
  a4.paperWidthMm = 210;
  a4.paperHeightMm = 297;
  a4.marginLeft = a4.marginBottom = a4.marginRight = a4.marginTop = 3;
}

void PlotTest::TearDown() {
  db_.reset();
  cad::resetHostForTesting();
  foundation::MainQueue::main().resetForTesting();
  folder_.reset();
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}

// dynamic_cast gives null both for an id that is not a Layout and for a null object, so an unknown
// name throws rather than yielding a bad reference.
cad::Layout& PlotTest::layout(const std::wstring& name) const {
  auto* found = dynamic_cast<cad::Layout*>(db_->objectAt(db_->layoutId(name)));
  if (found == nullptr) throw std::runtime_error("no such layout");
  return *found;
}

std::unique_ptr<cad::PlotSettings> PlotTest::pdfSettings(const std::wstring& layoutName) const {
  const cad::Layout& source = layout(layoutName);
  auto settings = std::make_unique<cad::PlotSettings>(source.modelType());
  EXPECT_EQ(settings->copyFrom(&source), cad::eOk);
  EXPECT_EQ(
      cad::acdbHostApplicationServices()->plotSettingsValidator()->setPlotCfgName(settings.get(), cad::kPdfDeviceName),
      cad::eOk);
  return settings;
}

void PlotTest::addStyleTable(const std::string& name) const {
  // Only names of five or more characters ending in .stb or .STB make a named table;
  // monochrome.ctb, x.Stb and a bare .stb all make colour-dependent ones.
  const bool named =
      name.size() > 4 && (name.substr(name.size() - 4) == ".stb" || name.substr(name.size() - 4) == ".STB");
  const cad::PlotStyleTable table =
      named ? cad::PlotStyleTable::named(L"test") : cad::PlotStyleTable::colorDependent(L"test");
  ASSERT_TRUE(cad::writePlotStyleTable(table, stylesFolder_ + "/" + name));
}

CadhostRun CadhostTest::cadhost(const std::string& drawing, const std::string& script) const {
  RunOptions options;
  options.workingDirectory = folder_.path();
  options.environment = {
      {"HOME", folder_ / "home"}, {"XDG_CONFIG_HOME", folder_ / "config"}, {"XDG_DATA_HOME", folder_ / "data"}};
  return runProgram(CADHOST_PROGRAM, {"--no-autoload", drawing}, script, options);
}

Raster rendered(const std::string& pdf, int dpi) {
  Raster r;
  const CadhostRun run = runProgram("/usr/bin/pdftoppm", {"-gray", "-r", std::to_string(dpi), "-singlefile", pdf,
                                                          pdf + ".raster"}, "", RunOptions{});
  if (run.exitStatus != 0) return r;
  std::ifstream in(pdf + ".raster.pgm", std::ios::binary);
  // The binary PGM header is read as magic, width, height and maximum grey, then get() skips the
  // one whitespace byte before the one-byte samples.
  std::string magic;
  int maximum = 0;
  in >> magic >> r.width >> r.height >> maximum;
  in.get();
  r.grey.resize(std::size_t(r.width) * r.height);
  in.read(r.grey.data(), static_cast<std::streamsize>(r.grey.size()));
  r.dpi = dpi;
  if (magic != "P5" || !in) r = {};
  return r;
}

bool Raster::inkBox(const Box& within, Box& ink) const {
  // Pixels per mm are dpi / 25.4, and rows are flipped because they count from the top; the range
  // is widened outward and then clipped. At 72 dpi on an 842-row page, x 10–20 mm and y 0–10 mm
  // give columns 28 to 57 and rows 813 to 842, ends exclusive.
  const double perMm = dpi / 25.4;
  const int c0 = std::max(0, static_cast<int>(within.x0 * perMm));
  const int c1 = std::min(width, static_cast<int>(std::ceil(within.x1 * perMm)));
  const int r0 = std::max(0, height - static_cast<int>(std::ceil(within.y1 * perMm)));
  const int r1 = std::min(height, height - static_cast<int>(within.y0 * perMm));
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = r0; y < r1; ++y) {
    for (int x = c0; x < c1; ++x) {
      if (at(x, y) >= 128) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return false;
  // right + 1 and height − top take each pixel's far edge. One inked pixel at column 28, row 813
  // of that page gives about 9.88 to 10.23 mm on both axes.
  ink = {left / perMm, (height - bottom - 1) / perMm, (right + 1) / perMm, (height - top) / perMm};
  return true;
}

std::vector<PageBox> pageBoxes(const std::string& pdf) {
  const CadhostRun run = runProgram("/usr/bin/pdfinfo", {"-box", "-f", "1", "-l", "9999", pdf}, "", RunOptions{});
  if (run.exitStatus != 0) return {};
  std::vector<PageBox> pages;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // "Page    1 MediaBox:     0.00     0.00  1191.00   842.00" and "Page    1 rot:  90"
    unsigned n = 0;
    PageBox box;
    int rotation = 0;
    if (std::sscanf(line.c_str(), "Page %u MediaBox: %lf %lf %lf %lf", &n, &box.x0, &box.y0, &box.x1, &box.y1) == 5) {
      // Pages pdfinfo skipped stay as zero boxes. A rot line may come before its MediaBox line, so
      // the rotation already stored is carried into the new box.
      if (pages.size() < n) pages.resize(n);
      box.rotation = pages[n - 1].rotation;
      pages[n - 1] = box;
    } else if (std::sscanf(line.c_str(), "Page %u rot: %d", &n, &rotation) == 2) {
      if (pages.size() < n) pages.resize(n);
      pages[n - 1].rotation = rotation;
    }
  }
  return pages;
}

}  // namespace plottest
