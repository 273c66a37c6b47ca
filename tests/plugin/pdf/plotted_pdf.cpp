/*
 * Plots test sheets into a PDF through the host's publish engine and reads the result back for
 * checks. SetUp points the config and data folders at a temporary folder, resets the host and
 * installs FrameRenderer, so each page shows where its plot landed. plot builds validated
 * per-sheet settings from the "Sheet" layout, then runs one document with one page per sheet.
 * pageBoxes, pageInk and capturedWindow give the page sizes, the rasterised ink bounds and the
 * expected centred window for comparison. SetUp must run before plot, and TearDown undoes SetUp in
 * reverse.
 */
#include "plotted_pdf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/plot/page_renderer.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_info.h"
#include "cad/plot/plot_info_validator.h"
#include "cad/plot/plot_settings_validator.h"
#include "cad/plot/publish_engine.h"
#include "cad/runtime/host_reset.h"
#include "cadhost_run.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"
#include "frame_renderer.h"
#include "graphics/pdf_document.h"

namespace pdftest {

// The window runs from (0, 0) to (w, h) in drawing units.
Sheet windowSheet(std::wstring medium, double w, double h, cad::PlotRotation rotation) {
  return Sheet{std::move(medium), rotation, true, 0, 0, w, h};
}

// The zero window corners are never read, because plot only sets a window area for window sheets.
Sheet layoutSheet(std::wstring medium, cad::PlotRotation rotation) {
  return Sheet{std::move(medium), rotation, false, 0, 0, 0, 0};
}

void PlottedPdfTest::SetUp() {
  foundation::MainQueue::main().resetForTesting();
  folder_ = std::make_unique<TempFolder>("quodl-pdf-test");
  // The host's config and data go into the temporary folder, and TearDown unsets both variables.
  setenv("XDG_CONFIG_HOME", (*folder_ / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (*folder_ / ".data").c_str(), 1);
  cad::resetHostForTesting();
  cad::setPageRenderer(std::make_shared<FrameRenderer>());
  db_ = cad::Database::createDefault();
  db_->addLayout(L"Sheet", 2);
}

// The renderer is removed and the database released before the host reset, and the folder goes
// only after that.
void PlottedPdfTest::TearDown() {
  cad::setPageRenderer(nullptr);
  db_.reset();
  cad::resetHostForTesting();
  foundation::MainQueue::main().resetForTesting();
  folder_.reset();
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}

std::vector<std::string> PlottedPdfTest::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
    const std::string name = entry.path().filename().string();
    // Names starting with a dot are skipped, which leaves out the .config and .data folders that
    // SetUp's environment points into.
    if (!name.starts_with(".")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool PlottedPdfTest::plot(const std::vector<Sheet>& sheets, const std::string& output,
                          std::vector<quodl::PdfPlotWindow>* windows) {
  using namespace cad;
  PlotSettingsValidator& v = *acdbHostApplicationServices()->plotSettingsValidator();
  const ObjectId layoutId = db_->layoutId(L"Sheet");
  const auto* layout = dynamic_cast<const PlotSettings*>(db_->objectAt(layoutId));
  // Returns false with no engine created when the layout is missing or there are no sheets.
  if (layout == nullptr || sheets.empty()) return false;

  // Plot infos refer to their settings: both live until the plot ends.
  std::vector<std::unique_ptr<PlotSettings>> settings;
  std::vector<std::unique_ptr<PlotInfo>> infos;
  for (const Sheet& sheet : sheets) {
    auto s = std::make_unique<PlotSettings>(false);
    // The && chain stops at the first setter that does not return eOk, leaving ok false.
    bool ok = s->copyFrom(layout) == eOk && v.setPlotCfgName(s.get(), kPdfDeviceName) == eOk &&
              v.setPlotPaperUnits(s.get(), PlotPaperUnits::kMillimeters) == eOk &&
              v.setCanonicalMediaName(s.get(), sheet.medium.c_str()) == eOk &&
              v.setPlotRotation(s.get(), sheet.rotation) == eOk && v.setUseStandardScale(s.get(), true) == eOk;
    // A window sheet is centred and scaled to fit its paper. A layout sheet plots its layout at
    // 1:1.
    if (sheet.window) {
      ok = ok && v.setPlotWindowArea(s.get(), sheet.minX, sheet.minY, sheet.maxX, sheet.maxY) == eOk &&
           v.setPlotType(s.get(), PlotType::kWindow) == eOk && v.setPlotCentered(s.get(), true) == eOk &&
           v.setStdScaleType(s.get(), StdScaleType::kScaleToFit) == eOk;
    } else {
      ok = ok && v.setPlotType(s.get(), PlotType::kLayout) == eOk &&
           v.setStdScaleType(s.get(), StdScaleType::k1_1) == eOk;
    }
    auto info = std::make_unique<PlotInfo>();
    info->setLayout(layoutId);
    info->setOverrideSettings(s.get());
    PlotInfoValidator validator;
    validator.setMediaMatchingPolicy(PlotInfoValidator::kMatchEnabled);
    // Any failed setter or failed validation returns false before any engine is made, leaving the
    // output file unwritten.
    if (!ok || validator.validate(*info) != eOk) return false;
    // One entry per sheet, in sheet order, with an empty window for each layout sheet.
    if (windows) windows->push_back(sheet.window ? capturedWindow(*info->validatedSettings()) : quodl::PdfPlotWindow{});
    // Each info holds a raw pointer to its settings, so the settings are kept alive in the list.
    settings.push_back(std::move(s));
    infos.push_back(std::move(info));
  }

  PlotEngine* engine = nullptr;
  if (PlotFactory::createPublishEngine(engine) != eOk || engine == nullptr) return false;
  const std::wstring file = foundation::wideFromUtf8Lossy(output);
  // The document is begun from the first sheet's info. The output path is converted from UTF-8,
  // lossily, for the engine.
  bool ok = engine->beginPlot(nullptr) == eOk &&
            engine->beginDocument(*infos.front(), L"Test", nullptr, 1, true, file.c_str()) == eOk;
  for (std::size_t i = 0; ok && i < infos.size(); ++i) {
    PlotPageInfo pageInfo;
    // The last-page flag is true only for the final sheet; with 3 sheets, only for i = 2. A
    // failing page stops the loop.
    ok = engine->beginPage(pageInfo, *infos[i], i + 1 == infos.size()) == eOk &&
         engine->beginGenerateGraphics() == eOk && engine->endGenerateGraphics() == eOk && engine->endPage() == eOk;
  }
  ok = ok && engine->endDocument() == eOk && engine->endPlot() == eOk;
  // The engine is destroyed whether or not the plot succeeded.
  engine->destroy();
  return ok;
}

quodl::PdfPlotWindow capturedWindow(const cad::PlotSettings& validated) {
  // The getters' statuses are ignored, so a value a getter does not fill stays 0.
  double mw = 0, mh = 0, l = 0, b = 0, r = 0, t = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  (void)validated.getPlotPaperSize(mw, mh);
  (void)validated.getPlotPaperMargins(l, b, r, t);
  (void)validated.getPlotWindowArea(x0, y0, x1, y1);
  return quodl::centredPlotWindow(mw, mh, l, b, r, t, static_cast<int>(validated.plotRotation()), x1 - x0, y1 - y0);
}

// Reads each page's media box as corner coordinates plus its rotation. Pages are numbered from 1,
// and a PDF that cannot be opened yields an empty list.
std::vector<PageBox> pageBoxes(const std::string& pdf) {
  std::vector<PageBox> boxes;
  const auto document = graphics::PdfDocument::open(pdf);
  if (!document) return boxes;
  for (std::size_t n = 1; n <= document->pageCount(); ++n) {
    const graphics::PdfRect box = document->page(n)->boxRect(graphics::PdfBox::media);
    boxes.push_back({box.x, box.y, box.x + box.width, box.y + box.height, document->page(n)->rotationAngle()});
  }
  return boxes;
}

namespace {

// A pixel counts as ink when its grey value is below `below`. Rows count down from the top, so y
// is flipped: with height 100, ink on rows 10..19 and k = 1, the result is y = 80 and height 10.
// Returns nullopt when no pixel counts.
std::optional<quodl::PdfRect> bounds(const std::vector<unsigned char>& grey, int width, int height, int below,
                                     double pointsPerPixel) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (grey[static_cast<std::size_t>(row) * width + column] >= below) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return std::nullopt;
  const double k = pointsPerPixel;
  return quodl::PdfRect{left * k, (height - 1 - bottom) * k, (right - left + 1) * k, (bottom - top + 1) * k};
}

}  // namespace

std::optional<Ink> pageInk(const std::string& pdf, int page, int dpi) {
  TempFolder folder("quodl-pdf-ink");
  const std::string prefix = folder / "page";
  const std::string number = std::to_string(page);
  // Rasterises the one page in grey with antialiasing off at dpi, writing a single file named
  // prefix plus .pgm.
  const CadhostRun run = runProgram("/usr/bin/pdftoppm",
                                    {"-gray", "-aa", "no", "-aaVector", "no", "-r", std::to_string(dpi), "-f", number,
                                     "-l", number, "-singlefile", pdf, prefix},
                                    "", RunOptions{});
  if (run.exitStatus != 0) return std::nullopt;
  std::istringstream in(fileBytes(prefix + ".pgm"));
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Skips the single whitespace byte that ends the PGM header, so the pixel bytes start at the
  // right place.
  in.get();
  // Only a binary grey PGM with a maximum of 255, one byte per pixel, is accepted.
  if (magic != "P5" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
  std::vector<unsigned char> grey(static_cast<std::size_t>(width) * height);
  in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
  if (!in) return std::nullopt;
  Ink ink;
  // At 144 dpi, for example, one pixel is 0.5 points.
  ink.pointsPerPixel = 72.0 / dpi;
  ink.width = width;
  ink.height = height;
  // The renderer's 0.6 grey, about 153, counts for any but not for dark, so dark finds only the
  // black square and bar.
  ink.any = bounds(grey, width, height, 250, ink.pointsPerPixel);
  ink.dark = bounds(grey, width, height, 64, ink.pointsPerPixel);
  return ink;
}

std::string fileBytes(const std::string& path) {
  // A file that cannot be opened yields an empty string, which pageInk then rejects at the header
  // check.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  // Any existing file at the path is overwritten from the start.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace pdftest
