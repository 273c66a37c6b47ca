// The full panel: its reload against the scans it runs, timed back to back on a drawing of 1,000 model-space
// sheets and one of 300 layouts (target: the reload at most 1.2 times the scan); a keystroke in the filter over
// 10,000 rows, and laying out and drawing the window with its table (targets: 16 ms each on one core).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <unistd.h>

#include "bench_drawing.h"
#include "cad/documents/doc_manager.h"
#include "cad/runtime/host_reset.h"
#include "core/host_bridge.h"
#include "foundation/main_queue.h"
#include "foundation/user_defaults.h"
#include "graphics/cairo_context.h"
#include "panels/batch_print_panel_controller.h"
#include "ratio_report.h"
#include "recognition/layout_scan.h"
#include "recognition/model_scan.h"
#include "toolkit/rendering.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "ui/application_panel.h"
#include "ui/core_link.h"
#include "ui/localisation.h"

namespace {

// The run's own folder in the temporary folder it is given, removed at its end: the settings and whatever the
// scans write into the temporary folder.
std::string gFolder;

// Each sheet has its frame plus 199 other entities (k runs from 1 to 199), making 200.
constexpr int kEntitiesPerModelSheet = 200;
// Laid out 40 to a row, so 1,000 sheets fill 25 rows.
constexpr std::size_t kModelSheets = 1000;
constexpr std::size_t kLayouts = 300;
constexpr std::size_t kFilteredRows = 10000;

// These are the documents returned by addDocument, kept for the benchmarks to activate.
struct Drawings {
  cad::Document* model = nullptr;
  cad::Document* layouts = nullptr;
};

// 1,000 sheets at 1:100 (title-block references, every fourth a polyline border) with lines, circles and
// texts inside them.
std::unique_ptr<cad::Database> modelDrawing() {
  auto db = cad::Database::createDefault();
  cad::ObjectArena::Scope arena(db->arena());
  BenchDrawingBuilder b(*db, L"房间");
  // The frame block is 841 by 594, and it is inserted at scale 100, so each sheet covers 84,100 by
  // 59,400, the same as the rectangle drawn for every fourth sheet.
  const cad::ObjectId block = b.titleBlock(L"GB-A1", 841, 594);
  const cad::ObjectId modelSpace = db->modelSpaceId();
  // A fixed seed makes the same drawing on every run.
  std::mt19937 random(42);
  // Points fall between 5 % and 95 % of the frame, so the entities stay inside their sheet.
  std::uniform_real_distribution<double> unit(0.05, 0.95);
  for (std::size_t s = 0; s < kModelSheets; ++s) {
    // The spacing of 100,000 by 70,000 leaves gaps between the 84,100 by 59,400 frames. For
    // example, s = 41 lies at x = 100,000, y = -70,000.
    const double x = static_cast<double>(s % 40) * 100000.0;
    const double y = -static_cast<double>(s / 40) * 70000.0;
    if (s % 4 == 3) {
      b.rectangle(modelSpace, x, y, x + 84100, y + 59400);
    } else {
      b.insert(modelSpace, block, x, y, 100);
    }
    for (int k = 1; k < kEntitiesPerModelSheet; ++k) {
      const double px = x + unit(random) * 84100, py = y + unit(random) * 59400;
      // Of k = 1..199 this gives 19 texts (multiples of 10), 26 circles (multiples of 7 but not of
      // 10) and 154 lines.
      if (k % 10 == 0) {
        b.text(modelSpace, px, py, 250);
      } else if (k % 7 == 0) {
        b.circle(modelSpace, px, py, 300);
      } else {
        b.line(modelSpace, px, py, px + 800 * unit(random), py + 800 * unit(random));
      }
    }
  }
  return db;
}

// 300 layouts of one to four A3 sheets each, every sheet with its viewport and 265 drawn entities.
std::unique_ptr<cad::Database> layoutDrawing() {
  auto db = cad::Database::createDefault();
  cad::ObjectArena::Scope arena(db->arena());
  BenchDrawingBuilder b(*db, L"说明");
  const cad::ObjectId a3 = b.titleBlock(L"A3图框", 420, 297);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.08, 0.92);
  for (std::size_t n = 0; n < kLayouts; ++n) {
    // The default Layout1 serves as the first layout, and each further layout is added with tab
    // order n + 1.
    const cad::ObjectId layoutId = n == 0 ? db->layoutId(L"Layout1")
                                          : db->addLayout(L"布局" + std::to_wstring(n + 1), static_cast<int>(n + 1));
    auto* layout = dynamic_cast<cad::Layout*>(db->objectAt(layoutId));
    const cad::ObjectId space = layout->getBlockTableRecordId();
    // Layouts cycle through one to four frames, so the 300 layouts hold 750 sheets.
    const int frames = 1 + static_cast<int>(n % 4);
    // Each frame takes 440 mm plus a 20 mm margin. For example, three frames give a paper 1,340 mm
    // wide.
    layout->paperWidthMm = 440.0 * frames + 20;
    layout->paperHeightMm = 320;
    // One viewport spans the whole paper, besides the one drawn for each frame below.
    b.viewport(space, layout->paperWidthMm / 2, 160, layout->paperWidthMm, 320);
    for (int f = 0; f < frames; ++f) {
      const double x = 10 + 440.0 * f, y = 10;
      // Only the fourth frame (f = 3), present on layouts with n % 4 == 3, is a plain rectangle
      // instead of the block.
      if (f % 4 == 3) {
        b.rectangle(space, x, y, x + 420, y + 297);
      } else {
        b.insert(space, a3, x, y);
      }
      b.viewport(space, x + 190, y + 170, 340, 220);
      // Of the 265 entities, 45 are texts (k multiple of 6) and 220 are horizontal lines up to 30
      // mm long.
      for (int k = 0; k < 265; ++k) {
        const double px = x + unit(random) * 420, py = y + unit(random) * 297;
        if (k % 6 == 0) {
          b.text(space, px, py, 3.5);
        } else {
          b.line(space, px, py, px + 30 * unit(random), py);
        }
      }
    }
  }
  // Viewports are renumbered once, after all layouts exist.
  db->renumberViewports();
  return db;
}

Drawings& drawings() {
  // Built on the first call only: the main thread, the settings root inside gFolder and the
  // language are set before either document is added. gFolder must already be set, which main does
  // before running the benchmarks.
  static Drawings d = [] {
    foundation::MainQueue::main().setMainThread();
    foundation::UserDefaults::setRootForTesting(gFolder + "/defaults");
    linkInterfaceTextIntoCore();
    QDLSetLanguagePreference("zh");
    Drawings made;
    made.model = cad::docManager().addDocument(modelDrawing(), L"/bench/model.dwg");
    made.layouts = cad::docManager().addDocument(layoutDrawing(), L"/bench/layouts.dwg");
    return made;
  }();
  return d;
}

// Activating the document makes the reload read it. The source segment picks the model-space or
// the layout scan.
VexBatchPrintPanelController& panelOn(cad::Document* doc, long source) {
  cad::docManager().activateDocument(doc);
  VexBatchPrintPanelController& panel = ensureBatchPrintPanel();
  panel.sourceMode()->setSelectedSegment(source);
  panel.layoutScope()->setSelectedSegment(1);
  return panel;
}

// The scan alone, then the reload that runs it and builds the rows, the table and the summary.
void reloadOverScan(benchmark::State& state, cad::Document* doc, long source, std::size_t (*scan)()) {
  VexBatchPrintPanelController& panel = panelOn(doc, source);
  BackToBack pairs;
  for (auto _ : state) {
    // Thread CPU time is used, so other threads and waiting do not count. The scan is measured
    // first and the reload right after it on the same state.
    const double t0 = threadCpuSeconds();
    // DoNotOptimize keeps the scan's result, so the scan is not discarded.
    benchmark::DoNotOptimize(scan());
    const double t1 = threadCpuSeconds();
    panel.reloadFromActiveDrawing();
    const double t2 = threadCpuSeconds();
    pairs.add(t1 - t0, t2 - t1);
  }
  // The row count from the last reload.
  state.counters["rows"] = static_cast<double>(panel.allRows().size());
  pairs.report(state);
}

std::size_t modelScan() { return vexCollectModelFrames().size(); }
std::size_t layoutScan() { return vexCollectPaperLayouts().size(); }

void BM_ModelReloadOverScan(benchmark::State& state) {
  // Source segment 1 scans model space; the layout benchmark uses 0.
  reloadOverScan(state, drawings().model, 1, modelScan);
}
void BM_LayoutReloadOverScan(benchmark::State& state) {
  reloadOverScan(state, drawings().layouts, 0, layoutScan);
}

// 10,000 rows as a big drawing's sheets are named; the filter typed matches one in ten.
VexBatchPrintPanelController& panelWithManyRows() {
  VexBatchPrintPanelController& panel = ensureBatchPrintPanel();
  // The rows left by earlier benchmarks are replaced.
  panel.allRows().clear();
  const char* papers[] = {"A3｜420 × 297", "A1｜841 × 594", "A2｜594 × 420", "A0｜1189 × 841"};
  for (std::size_t i = 0; i < kFilteredRows; ++i) {
    auto row = std::make_shared<VexBatchPrintRow>();
    // For example, i = 5 gives "布局2 图框 02", so frame numbers run 01 to 04 within each group of
    // four.
    row->layoutName = "布局" + std::to_string(i / 4 + 1) + " 图框 0" + std::to_string(i % 4 + 1);
    row->setupName = "布局" + std::to_string(i / 4 + 1) + "｜实际图框｜图框";
    row->paperName = papers[i % 4];
    // Two rows in every three are ticked.
    row->selected = i % 3 != 0;
    panel.allRows().push_back(row);
  }
  // The window is shown so that it has a frame to lay out and draw.
  panel.panel()->makeKeyAndOrderFront();
  return panel;
}

void BM_FilterKeystroke10000Rows(benchmark::State& state) {
  // Runs the one-time setup (main thread, settings, language) even though neither drawing is used
  // here.
  drawings();
  VexBatchPrintPanelController& panel = panelWithManyRows();
  long keystroke = 0;
  for (auto _ : state) {
    // Typing "…1" then "…12": each keystroke refilters the whole list.
    panel.filterField()->setStringValue(++keystroke % 2 == 0 ? "图框 01" : "图框 0");
    panel.filterChanged();
  }
  // The rows shown after the last keystroke.
  state.counters["shown"] = static_cast<double>(panel.rows().size());
}

void BM_LayOutAndDrawTheTable(benchmark::State& state) {
  drawings();
  VexBatchPrintPanelController& panel = panelWithManyRows();
  // An empty filter shows all 10,000 rows to the table.
  panel.filterField()->setStringValue("");
  panel.applyFilterAndSort();
  // The bitmap matches the panel's frame, so the whole window is drawn into it.
  auto context = graphics::CairoContext::bitmap(panel.panel()->frame().width(), panel.panel()->frame().height());
  long step = 0;
  for (auto _ : state) {
    panel.table()->reloadData();
    // Steps of 377 modulo 10,000 scroll to a different part of the table each time. For example,
    // step 27 goes to row 179.
    panel.table()->scrollRowToVisible((++step * 377) % static_cast<long>(kFilteredRows));
    toolkit::drawWindow(*panel.panel(), *context);
  }
}

// MinTime adds "/min_time:2.000" to the run names, which printSummary looks up.
BENCHMARK(BM_ModelReloadOverScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayoutReloadOverScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FilterKeystroke10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutAndDrawTheTable)->Unit(benchmark::kMillisecond);

void printSummary(const RatioReporter& report) {
  // A missing figure prints as -1.00.
  const auto figure = [&](const char* name) { return report.figure(name).value_or(-1); };
  std::printf("\nfull panel                                     figure  target\n");
  std::printf("reload / scan, 1,000 model-space sheets        %6.2f  1.20\n", figure("BM_ModelReloadOverScan/min_time:2.000"));
  std::printf("reload / scan, 300 layouts                     %6.2f  1.20\n", figure("BM_LayoutReloadOverScan/min_time:2.000"));
  std::printf("filter keystroke over 10,000 rows (ms)         %6.2f  16\n", figure("BM_FilterKeystroke10000Rows"));
  std::printf("lay out and draw the window and table (ms)     %6.2f  16\n", figure("BM_LayOutAndDrawTheTable"));
  // The panel is shut down here, after the benchmarks have finished with it.
  vexBatchFullPanelShutdown();
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quodl-bench-full-panel-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  gFolder = pattern;
  // TMPDIR points into the run's folder, so whatever the scans write there is removed with it.
  std::filesystem::create_directory(gFolder + "/tmp");
  setenv("TMPDIR", (gFolder + "/tmp").c_str(), 1);
  const int status = runBenchmarksWithSummary(argc, argv, printSummary);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove_all(gFolder, ec);
  return status;
}
