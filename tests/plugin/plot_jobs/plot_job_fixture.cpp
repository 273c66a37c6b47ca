#include "plot_job_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cad/base/result_buffer.h"
#include "cad/commands/environment.h"
#include "cad/documents/doc_manager.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/page_renderer.h"
#include "cad/plot/plot_style_table.h"
#include "cad/render/drawing_renderer.h"
#include "core/host_bridge.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "graphics/pdf_document.h"
#include "plot/last_result.h"
#include "plot/panel_link.h"
#include "plot/pending_job_snapshot.h"
#include "plot/queue_link.h"
#include "recognition/job_pages.h"
#include "recognition/layout/candidate_trace.h"
#include "recognition/recognition_state.h"
#include "staged_pages.h"

namespace plot_jobs_test {

namespace {

// 72 points to the inch over 25.4 mm to the inch, about 2.835 points a millimetre; a 420 mm A3
// width is about 1190.55 pt.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Runs the test's page actions, then draws the page as cadhost does.
class HookedRenderer : public cad::PageRenderer {
 public:
  // Keeps a reference to the fixture's pageActions_, not a copy, so actions added after SetUp
  // still run; TearDown removes the renderer from the host before it clears the map.
  explicit HookedRenderer(std::map<int, std::function<void()>>& actions) : actions_(actions) {}
  bool renderPage(const cad::Database& db, cad::ObjectId layout, const cad::PlotSettings& validated,
                  const cad::PageTarget& target, std::string& pdf, std::string& error) override {
    // The count goes up before the lookup, so the action stored for page k runs while drawn_
    // already equals k and before page k itself is drawn.
    ++drawn_;
    if (auto found = actions_.find(drawn_); found != actions_.end()) found->second();
    // The action runs before the real drawing, so a fault it arranges, such as a failing system
    // variable or a damaged style table, already affects this page.
    return inner_.renderPage(db, layout, validated, target, pdf, error);
  }
  // Static so drawnPages and restartPageCount reach it without the renderer instance; every
  // HookedRenderer shares it, and SetUp sets it back to 0.
  static int drawn_;

 private:
  std::map<int, std::function<void()>>& actions_;
  cad::render::DrawingRenderer inner_;
};
int HookedRenderer::drawn_ = 0;

// Function-local static shared by every SilentWindow; an empty string means no stage cancels.
std::string& stageToCancelOn() {
  static std::string stage;
  return stage;
}

// A window that shows nothing; the controller keeps the state the tests read. Its user presses cancel when the
// test's stage comes up.
class SilentWindow : public VexBatchPrintProgressWindow {
 public:
  explicit SilentWindow(std::weak_ptr<VexBatchPrintProgressController> controller)
      : controller_(std::move(controller)) {}
  void present() override {}
  void setStageText(const std::string& text) override {
    const auto controller = controller_.lock();
    // The lock fails once the controller is gone, and then nothing happens; only an exact match of
    // the whole stage text presses cancel.
    if (controller && !stageToCancelOn().empty() && text == stageToCancelOn()) controller->cancelPrinting();
  }
  void setDetailText(const std::string&) override {}
  void setDetailToolTip(const std::string&) override {}
  void setCompletedText(const std::string&) override {}
  void setRingProgress(std::int64_t, std::int64_t) override {}
  void showRingSuccess() override {}
  void setCancelEnabled(bool) override {}
  void display() override {}
  void flushLayers() override {}
  void close() override {}

 private:
  std::weak_ptr<VexBatchPrintProgressController> controller_;
};

// Holds weak pointers so the list never keeps a finished controller alive; entries may have
// expired, and readers lock each one before use.
std::vector<std::weak_ptr<VexBatchPrintProgressController>>& windowsMade() {
  static std::vector<std::weak_ptr<VexBatchPrintProgressController>> windows;
  return windows;
}

}  // namespace

// Throws std::runtime_error carrying the PDF layer's message when the file cannot be opened; pages
// are numbered from 1 to pageCount.
std::vector<PageSize> pageSizes(const std::string& pdf) {
  std::string error;
  const std::unique_ptr<graphics::PdfDocument> document = graphics::PdfDocument::open(pdf, &error);
  if (!document) throw std::runtime_error(error);
  std::vector<PageSize> sizes;
  for (std::size_t number = 1; number <= document->pageCount(); ++number) {
    const graphics::PdfPage page = *document->page(number);
    const graphics::PdfRect box = page.boxRect(graphics::PdfBox::media);
    // An odd number of quarter turns swaps the sides: a media box of 841.89 x 1190.55 pt with
    // /Rotate 90 comes out as 420 x 297 mm.
    const bool turned = graphics::quarterTurns(page.rotationAngle()) % 2 == 1;
    sizes.push_back(
        {(turned ? box.height : box.width) / kPointsPerMm, (turned ? box.width : box.height) / kPointsPerMm});
  }
  return sizes;
}

std::string narrow(const std::wstring& text) { return foundation::utf8FromWideLossy(text); }

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (!foundation::isDirectory(folder)) return names;
  // Only the last path component is kept, and hidden files are listed too.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> PlotJobTest::workFilesLeft() const {
  std::vector<std::string> left = entries(path("tmp"));
  // std::erase removes every entry equal to the trace file's name, leaving only what the run
  // itself left behind.
  std::erase(left, foundation::lastPathComponent(vexBatchLayoutCandidateTracePath()));
  return left;
}

bool sameSize(PageSize a, PageSize b) {
  // 0.01 pt in millimetres: 0.01 / 2.835 is about 0.0035 mm, allowed on each side independently.
  const double tolerance = 0.01 / kPointsPerMm;
  return std::fabs(a.width - b.width) <= tolerance && std::fabs(a.height - b.height) <= tolerance;
}

// A page rendered at low resolution by pdftoppm: grey (one byte a pixel) or colour (three).
struct Rendering {
  int columns = 0, rows = 0, maximum = 0;
  std::vector<unsigned char> pixels;
};

Rendering rendered(const std::string& pdf, int page, bool grey, int resolution) {
  const std::string base = pdf + ".render";
  // The first and last page are both set to `page`, so exactly one page is rendered; -singlefile
  // gives base plus .pgm or .ppm with no page number in the name.
  const std::string command = std::string("pdftoppm ") + (grey ? "-gray " : "") + "-r " + std::to_string(resolution) +
                              " -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdf +
                              "' '" + base + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("pdftoppm failed on " + pdf);
  const std::string file = base + (grey ? ".pgm" : ".ppm");
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  Rendering r;
  in >> magic >> r.columns >> r.rows >> r.maximum;
  in.get();
  // Sized for one byte a sample, which is the netpbm layout when the maximum is below 256.
  r.pixels.resize(static_cast<std::size_t>(r.columns) * r.rows * (grey ? 1 : 3));
  in.read(reinterpret_cast<char*>(r.pixels.data()), static_cast<std::streamsize>(r.pixels.size()));
  // The rendering is removed before the checks, so it is gone even when the next line throws.
  std::remove(file.c_str());
  // A short raster sets the stream's fail state, so a truncated file fails here just as a wrong
  // magic does.
  if (magic != (grey ? "P5" : "P6") || !in) throw std::runtime_error("unreadable rendering of " + pdf);
  return r;
}

double inkShare(const std::string& pdf, int page, double x, double y, double width, double height) {
  constexpr int kResolution = 36;  // dots per inch: enough to see a frame's thin lines as grey
  const Rendering r = rendered(pdf, page, true, kResolution);
  // Pixels a millimetre: 36 / 25.4, about 1.417.
  const double scale = kResolution / 25.4;
  // Both sides are clamped to the raster, so a rectangle larger than the page, such as 420 x 420
  // mm on an A3 landscape page, is cut down to the page.
  const int left = std::max(0, static_cast<int>(std::floor(x * scale)));
  const int right = std::min(r.columns, static_cast<int>(std::ceil((x + width) * scale)));
  // PDF y counts up from the bottom while raster rows count down from the top. For a page 421 rows
  // tall, expectFrameInk's y = 40 and height = 217 give top = 421 - ceil(364.3) = 56 and bottom =
  // 421 - floor(56.7) = 365.
  const int top = std::max(0, r.rows - static_cast<int>(std::ceil((y + height) * scale)));
  const int bottom = std::min(r.rows, r.rows - static_cast<int>(std::floor(y * scale)));
  long dark = 0, all = 0;
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      ++all;
      // A pixel counts as ink when it is below four fifths of the maximum: with a maximum of 255
      // the integer bound is 204.
      dark += r.pixels[static_cast<std::size_t>(row) * r.columns + column] < r.maximum * 4 / 5 ? 1 : 0;
    }
  }
  // An empty rectangle gives 0 instead of dividing by zero.
  return all == 0 ? 0.0 : static_cast<double>(dark) / all;
}

double colouredShare(const std::string& pdf, int page) {
  const Rendering r = rendered(pdf, page, false, 36);
  long coloured = 0;
  for (std::size_t at = 0; at < r.pixels.size(); at += 3) {
    // Grey pixels have three equal channels; a pixel is coloured when its brightest and darkest
    // channels differ by more than a tenth of the maximum, which is 25 for 255.
    const auto [low, high] = std::minmax({r.pixels[at], r.pixels[at + 1], r.pixels[at + 2]});
    coloured += high - low > r.maximum / 10 ? 1 : 0;
  }
  // Multiplying by 3 turns the byte count into a pixel count, so the result is coloured pixels
  // over all pixels.
  return r.pixels.empty() ? 0.0 : static_cast<double>(coloured) * 3 / static_cast<double>(r.pixels.size());
}

void PlotJobTest::SetUp() {
  HostTest::SetUp();
  gQuodlCallTrace = nullptr;  // the command line shows what the pipeline prints, no calls
  folder_ = std::make_unique<TempFolder>("quodl-plot-jobs");
  // Per-user and temporary files the run writes therefore land inside the test folder;
  // workFilesLeft inspects tmp afterwards.
  setenv("XDG_CONFIG_HOME", (*folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (*folder_ / "data").c_str(), 1);
  ASSERT_TRUE(foundation::createDirectory(*folder_ / "tmp", true));
  setenv("TMPDIR", (*folder_ / "tmp").c_str(), 1);
  cad::resetHostForTesting();

  const std::string styles = *folder_ / "Plot Styles";
  ASSERT_TRUE(foundation::createDirectory(styles, true));
  // Points the host at the new styles folder, so a style table name given to a run resolves to a
  // file written here.
  ASSERT_EQ(cad::acedSetEnv(L"PrinterStyleSheetDir", foundation::wideFromUtf8Lossy(styles).c_str()), cad::RTNORM);
  for (const char* name : {"acad.ctb", "monochrome.ctb", "acad.stb", "monochrome.stb"}) {
    // The .stb files get named tables and the .ctb files colour-dependent ones, all titled "test";
    // tests may overwrite monochrome.ctb.
    const bool named = std::string(name).ends_with(".stb");
    ASSERT_TRUE(cad::writePlotStyleTable(
        named ? cad::PlotStyleTable::named(L"test") : cad::PlotStyleTable::colorDependent(L"test"),
        styles + "/" + name));
  }

  // Clears every process-wide record a previous test could have left, so no job, result or link
  // carries over.
  vexBatchResetRecognitionStateForTesting();
  vexBatchPrintRestoreLastResult({});
  gBatchPrintPendingJob = {};
  gBatchPrintPreviewJob = {};
  setPlotQueueLink({});
  setPlotPanelLink({});
  HookedRenderer::drawn_ = 0;
  // Hands the renderer this fixture's own action map; drawn_ was reset just above.
  cad::setPageRenderer(std::make_shared<HookedRenderer>(pageActions_));
  windowsMade().clear();
  stageToCancelOn().clear();
  // By default every progress window is a SilentWindow, registered through makeProgressWindowsWith
  // so it is counted as well.
  makeProgressWindowsWith([](const std::weak_ptr<VexBatchPrintProgressController>& controller) {
    return std::unique_ptr<VexBatchPrintProgressWindow>(std::make_unique<SilentWindow>(controller));
  });
}

void PlotJobTest::makeProgressWindowsWith(VexBatchPrintProgressWindowMaker maker) {
  // Records the controller before delegating, so windows from a maker a test supplies still appear
  // in progressWindows().
  vexBatchSetProgressWindowMaker(
      [maker = std::move(maker)](const std::weak_ptr<VexBatchPrintProgressController>& controller) {
        windowsMade().push_back(controller);
        return maker(controller);
      });
}

void PlotJobTest::TearDown() {
  stageToCancelOn().clear();
  vexBatchSetProgressWindowMaker({});
  // The window maker is removed and open windows are closed before the renderer and the global
  // records go away.
  vexBatchCloseProgressWindows();
  windowsMade().clear();
  cad::setPageRenderer(nullptr);
  pageActions_.clear();
  setPlotQueueLink({});
  setPlotPanelLink({});
  gBatchPrintPendingJob = {};
  gBatchPrintPreviewJob = {};
  vexBatchPrintRestoreLastResult({});
  vexBatchResetRecognitionStateForTesting();
  db_ = nullptr;
  // The host is torn down before folder_ is reset, so the folder is deleted only after the host
  // has finished with it; the environment variables go last.
  HostTest::TearDown();
  folder_.reset();
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) unsetenv(name);
}

cad::Database& PlotJobTest::openSample(const std::string& fileName) {
  // QUODL_SAMPLES names the samples folder. A read failure throws with the reader's error, and db_
  // then points into the document the document manager holds.
  const std::string file = std::string(QUODL_SAMPLES) + "/" + fileName;
  cad::DxfReadResult read = cad::readDxfFile(file);
  if (read.database == nullptr) throw std::runtime_error(fileName + ": " + read.error);
  const std::wstring name = foundation::wideFromUtf8Lossy(file);
  read.database->filename = name;
  cad::Document* doc = cad::docManager().addDocument(std::move(read.database), name);
  if (doc == nullptr) throw std::runtime_error(fileName + " did not open");
  db_ = doc->database();
  return *db_;
}

std::vector<VexBatchPrintPageSpec> PlotJobTest::layoutPages() { return vexBatchCollectJobPages(false, false); }

std::vector<VexBatchPrintPageSpec> PlotJobTest::modelFramePages() { return stagedModelFramePages(); }

std::wstring PlotJobTest::widePath(const std::string& name) const { return foundation::wideFromUtf8Lossy(path(name)); }

void PlotJobTest::stage(std::vector<VexBatchPrintPageSpec> pages, bool merged, const std::string& output,
                        bool overwrite) {
  VexBatchPrintPendingJob job;
  job.pages = std::move(pages);
  job.outputPath = widePath(output);
  job.drawingPath = vexBatchCurrentDrawingPath();
  job.totalPageCount = job.pages.size();
  job.merged = merged;
  job.overwriteExisting = overwrite;
  job.active = true;
  // The snapshot is written first; if that fails, the ASSERT returns before the job reaches
  // gBatchPrintPendingJob, so no half-staged job remains.
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(job, "pending"));
  gBatchPrintPendingJob = std::move(job);
}

void PlotJobTest::cancelOnPage(int k) {
  // The newest window is looked up when page k is drawn, not when the action is scheduled; an
  // ASSERT failure here ends only the lambda.
  onPage(k, [] {
    ASSERT_FALSE(windowsMade().empty());
    const std::shared_ptr<VexBatchPrintProgressController> newest = windowsMade().back().lock();
    ASSERT_NE(newest, nullptr);
    newest->cancelPrinting();
  });
}

void PlotJobTest::cancelOnStage(const std::string& stage) { stageToCancelOn() = stage; }

const std::vector<std::weak_ptr<VexBatchPrintProgressController>>& PlotJobTest::progressWindows() const {
  return windowsMade();
}

int PlotJobTest::drawnPages() { return HookedRenderer::drawn_; }

// Both are cleared together, so old actions never fire for the new count.
void PlotJobTest::restartPageCount() {
  HookedRenderer::drawn_ = 0;
  pageActions_.clear();
}

std::string PlotJobTest::snapshotText() {
  const foundation::ReadResult read = foundation::readFile(vexBatchPendingJobSnapshotPath());
  // Gives an empty string both when the file is missing and when it is empty.
  return read ? read.data : std::string();
}

std::vector<std::wstring> PlotJobTest::linesStartingWith(const std::wstring& tag) {
  std::vector<std::wstring> lines;
  std::wistringstream text(transcript());
  // Lines are split on '\n' only, so any '\r' stays at the end of a line.
  for (std::wstring line; std::getline(text, line);) {
    if (line.starts_with(tag)) lines.push_back(line);
  }
  return lines;
}

}  // namespace plot_jobs_test
