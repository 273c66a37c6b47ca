// The full panel exports every model frame of a drawing as one PDF a sheet, for drawings of 100, 200, 1,000 and
// 3,600 frames (the large drawing of bench/cad_dxf: A1 title blocks at 1:100 with walls, rooms, columns and
// texts), as a person does it: the panel lists the frames, "Separate PDFs" into a folder, "Export PDF", and the
// host runs the staged job. Prints for each size the export's time, its cost a sheet, the marginal cost of a
// sheet against the size before and against 200 sheets, and the bytes the process wrote (write_bytes of
// /proc/self/io: what it gave the disk, the snapshot, its journal and every work file included) against the
// bytes of the PDFs. Targets: the marginal cost of a sheet from 200 sheets on at most 1.1 times the average cost
// of a sheet at 200; the bytes written at most 4 times the bytes of the PDFs. The runtime folder (where the work
// files are recorded) is in memory, as a desktop session's is (XDG_RUNTIME_DIR); the bytes are also measured
// once without it, the records then falling back to the temporary folder on disk.
//
// Then the same panel on drawings of 200 to 5,000 layouts (each an A3 sheet with one viewport onto 200 lines of
// model space), every layout's sheet exported merged into one PDF and split into one PDF a sheet: the cost of a
// page, and the marginal cost of a page from 500 layouts on against the average at 500 (target: at most 1.1).
//
//     bench_split_export [SHEETS...] [--layouts [LAYOUTS...]]   (default 100 200 1000 3600, layouts 200 500 2000)
//     bench_split_export --drawing SHEETS PATH       writes the drawing of SHEETS frames only (bench/kill_runs)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/documents/doc_manager.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/plot_progress.h"
#include "cad/plot/publish_engine.h"
#include "cad/render/drawing_renderer.h"
#include "cad/runtime/host_reset.h"
#include "engine_alone.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"
#include "large_dxf_writer.h"
#include "panels/batch_print_panel_controller.h"
#include "plot/last_result.h"
#include "plot/page_preparation.h"
#include "plot/print_jobs.h"
#include "plot/staged_jobs.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "ui/path_field.h"

namespace {

namespace fs = std::filesystem;

std::string gFolder;
std::string gRuntime;  // the session's runtime folder, in memory; empty where the system has no /dev/shm

struct Io {
  std::uint64_t written = 0;    // write_bytes: bytes the process sent towards the disk
  std::uint64_t cancelled = 0;  // cancelled_write_bytes: of those, in files removed or cut before they reached it
};

Io ioNow() {
  std::ifstream in("/proc/self/io");
  Io io;
  std::string key;
  std::uint64_t value = 0;
  while (in >> key >> value) {
    if (key == "write_bytes:") io.written = value;
    if (key == "cancelled_write_bytes:") io.cancelled = value;
  }
  return io;
}

std::size_t countOf(const std::string& file, const std::string& needle) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string data = text.str();
  std::size_t count = 0;
  for (std::size_t at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1)) ++count;
  return count;
}

// The large drawing with exactly `sheets` frames: the writer writes sheets up to a size, so the size is found.
void writeDrawing(const std::string& path, std::size_t sheets) {
  std::uintmax_t bytes = sheets * 14000;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::uintmax_t written = writeLargeDxf(path, bytes);
    if (written == 0) throw std::runtime_error("cannot write " + path);
    const std::size_t found = countOf(path, "\nINSERT\n");
    if (found == sheets) return;
    const std::uintmax_t perSheet = written / std::max<std::size_t>(found, 1);
    bytes = found < sheets ? bytes + (sheets - found) * perSheet - perSheet / 2
                           : bytes - (found - sheets) * perSheet - perSheet / 2;
  }
  throw std::runtime_error("cannot write a drawing of " + std::to_string(sheets) + " sheets");
}

double processorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
  double seconds = 0;
  double processor = 0;  // the process's own time, in the program and in the kernel on its behalf
};

// The host's publish engine alone on the export's pages, prepared beforehand: one file a page into one folder,
// as the export writes them.
Timing engineAlone(const std::vector<VexBatchPrintPageSpec>& pages, const std::string& out) {
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<VexBatchPrintPreparedPage> prepared;
  if (!vexBatchPreparePages(pages, L"", prepared)) throw std::runtime_error("the pages cannot be prepared");
  cad::resetPublishEngine();
  const double processorBefore = processorSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (!plotWithEngine(prepared, i, 1, out + "/" + std::to_string(i + 1) + ".pdf")) {
      throw std::runtime_error("the engine failed");
    }
  }
  const Timing taken{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     processorSeconds() - processorBefore};
  fs::remove_all(out);
  return taken;
}

struct Export {
  std::size_t sheets = 0;
  double seconds = 0;
  double processor = 0;
  Timing engine;  // the engine alone on the same pages
  Io io;
  Io withoutRuntime;  // the same export with no session's runtime folder
  std::uintmax_t pdfBytes = 0;
  std::size_t pdfs = 0;
};

// The panel's export of its `count` rows (`rows` names them), merged or one PDF a sheet into `out`, staged and run
// as the host runs it: its time, processor time, writes and PDFs; `staged`, when given, gets the pages it ran.
Export exportFromPanel(VexBatchPrintPanelController& panel, const std::string& out, std::size_t count, bool merged,
                       const char* rows, std::vector<VexBatchPrintPageSpec>* staged = nullptr) {
  if (panel.allRows().size() != count) {
    throw std::runtime_error("the panel lists " + std::to_string(panel.allRows().size()) + " " + rows + ", not " +
                             std::to_string(count));
  }
  panel.outputMode()->setSelectedSegment(merged ? 0 : 1);
  panel.outputLocationMode()->selectItemAtIndex(5);
  panel.outputPath()->setStringValue(out);

  Export run;
  run.sheets = count;
  const Io before = ioNow();
  const double processorBefore = processorSeconds();
  const auto start = std::chrono::steady_clock::now();
  panel.stagePrint();
  while (cad::docManager().currentInput().next()) {
  }
  if (!gBatchPrintPendingJob.active || gBatchPrintPendingJob.pages.size() != count) {
    throw std::runtime_error("not staged: " + panel.statusLabel()->stringValue());
  }
  if (staged != nullptr) *staged = gBatchPrintPendingJob.pages;
  const bool ok = vexBatchPrintExecutePending();
  foundation::MainQueue::main().drain();  // the second check of the outputs, after the command
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.processor = processorSeconds() - processorBefore;
  const Io after = ioNow();
  if (!ok) throw std::runtime_error("the export failed: " + foundation::utf8FromWideLossy(gBatchPrintLastError));
  run.io = {after.written - before.written, after.cancelled - before.cancelled};
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    run.pdfBytes += entry.file_size();
    ++run.pdfs;
  }
  return run;
}

// The panel on the open drawing, every frame ticked, one PDF a sheet into `out`; the export as the host runs it.
Export exportAll(const std::string& out, std::size_t sheets) {
  fs::remove_all(out);
  fs::create_directories(out);
  vexBatchFullPanelShow(true);
  std::vector<VexBatchPrintPageSpec> pages;
  Export run = exportFromPanel(ensureBatchPrintPanel(), out, sheets, false, "frames", &pages);
  vexBatchFullPanelHide();
  fs::remove_all(out);
  run.engine = engineAlone(pages, out);
  return run;
}

// `drawing` opened as cadhost opens it: the engine draws the drawing, and the plot services keep no log of their
// calls.
void openInHost(const std::string& drawing) {
  cad::resetHostForTesting();
  cad::render::installDrawingRenderer();
  cad::setPlotCallsLogged(false);
  cad::DxfReadResult read = cad::readDxfFile(drawing);
  if (read.database == nullptr) throw std::runtime_error(drawing + ": " + read.error);
  cad::docManager().addDocument(std::move(read.database), foundation::wideFromUtf8Lossy(drawing));
}

Export measure(std::size_t sheets, int runs) {
  const std::string drawing = gFolder + "/frames-" + std::to_string(sheets) + ".dxf";
  writeDrawing(drawing, sheets);
  openInHost(drawing);
  // Each figure the least of the runs: the machine is shared, and other work only ever slows a run.
  Export best;
  for (int i = 0; i < runs; ++i) {
    const Export run = exportAll(gFolder + "/out", sheets);
    if (i == 0) {
      best = run;
      continue;
    }
    best.seconds = std::min(best.seconds, run.seconds);
    best.processor = std::min(best.processor, run.processor);
    best.engine.seconds = std::min(best.engine.seconds, run.engine.seconds);
    best.engine.processor = std::min(best.engine.processor, run.engine.processor);
  }
  if (!gRuntime.empty()) {
    unsetenv("XDG_RUNTIME_DIR");
    best.withoutRuntime = exportAll(gFolder + "/out", sheets).io;
    setenv("XDG_RUNTIME_DIR", gRuntime.c_str(), 1);
  }
  fs::remove(drawing);
  return best;
}

// The panel on a drawing of `layouts` layouts, every layout's sheet ticked, merged into one PDF or split into
// one PDF a sheet in `out`; the export's time and processor time.
Export exportLayouts(const std::string& out, std::size_t layouts, bool merged) {
  fs::remove_all(out);
  fs::create_directories(out);
  // Saved as its first layout shows, the drawing opens the panel on its layouts; all of them are chosen.
  VexBatchPrintPanelController& panel = ensureBatchPrintPanel();
  panel.layoutScope()->setSelectedSegment(1);
  vexBatchFullPanelShow(true);
  foundation::MainQueue::main().drain();
  const Export run = exportFromPanel(panel, out, layouts, merged, "sheets");
  vexBatchFullPanelHide();
  fs::remove_all(out);
  return run;
}

// Merged and split exports of a drawing of `layouts` layouts, each figure the least of `runs`.
std::pair<Export, Export> measureLayouts(std::size_t layouts, int runs) {
  const std::string drawing = gFolder + "/layouts-" + std::to_string(layouts) + ".dxf";
  if (writeLayoutsDxf(drawing, layouts, 200) == 0) throw std::runtime_error("cannot write " + drawing);
  openInHost(drawing);
  std::pair<Export, Export> best;
  for (int i = 0; i < runs; ++i) {
    for (const bool merged : {true, false}) {
      const Export run = exportLayouts(gFolder + "/out", layouts, merged);
      Export& kept = merged ? best.first : best.second;
      if (i == 0) kept = run;
      kept.seconds = std::min(kept.seconds, run.seconds);
      kept.processor = std::min(kept.processor, run.processor);
    }
  }
  fs::remove(drawing);
  return best;
}

void printLayouts(const std::vector<std::size_t>& sizes) {
  if (sizes.empty()) return;
  std::printf("\nlayouts | merged export, a page (processor) | split export, a page (processor)\n");
  std::map<std::size_t, std::pair<Export, Export>> results;
  for (const std::size_t layouts : sizes) {
    results[layouts] = measureLayouts(layouts, layouts <= 500 ? 3 : 2);
    const auto& [merged, split] = results[layouts];
    const double n = static_cast<double>(layouts);
    std::printf("%7zu | %7.2f s, %6.2f ms (%5.2f ms) | %7.2f s, %6.2f ms (%5.2f ms)\n", layouts, merged.seconds,
                merged.seconds * 1e3 / n, merged.processor * 1e3 / n, split.seconds, split.seconds * 1e3 / n,
                split.processor * 1e3 / n);
    std::fflush(stdout);
  }
  const auto base = results.find(500);
  if (base == results.end()) return;
  std::printf("target: a page from 500 layouts on at most 1.1 times the average at 500\n");
  for (const auto& [layouts, r] : results) {
    if (layouts <= 500) continue;
    const double added = static_cast<double>(layouts - 500);
    const auto ratio = [&](double at500, double at) { return (at - at500) / added / (at500 / 500); };
    std::printf("   500 -> %5zu: merged %.2f times (processor %.2f times), split %.2f times (processor %.2f times)\n",
                layouts, ratio(base->second.first.seconds, r.first.seconds),
                ratio(base->second.first.processor, r.first.processor),
                ratio(base->second.second.seconds, r.second.seconds),
                ratio(base->second.second.processor, r.second.processor));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--drawing") {
    writeDrawing(argv[3], std::strtoul(argv[2], nullptr, 10));
    return 0;
  }
  std::vector<std::size_t> sizes, layoutSizes;
  bool layoutsGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--layouts") {
      layoutsGiven = true;
      continue;
    }
    (layoutsGiven ? layoutSizes : sizes).push_back(std::strtoul(argv[i], nullptr, 10));
  }
  if (sizes.empty() && !layoutsGiven) sizes = {100, 200, 1000, 3600};
  // `--layouts` alone: no drawings of layouts.
  if (layoutSizes.empty() && !layoutsGiven) layoutSizes = {200, 500, 2000};
  std::sort(sizes.begin(), sizes.end());
  std::sort(layoutSizes.begin(), layoutSizes.end());

  gFolder = fs::temp_directory_path() / ("quodl-bench-split-" + std::to_string(::getpid()));
  fs::remove_all(gFolder);
  for (const char* sub : {"data", "config", "tmp"}) fs::create_directories(gFolder + "/" + sub);
  setenv("XDG_DATA_HOME", (gFolder + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gFolder + "/config").c_str(), 1);
  setenv("TMPDIR", (gFolder + "/tmp").c_str(), 1);
  if (fs::is_directory("/dev/shm")) {
    gRuntime = "/dev/shm/quodl-bench-split-" + std::to_string(::getpid());
    fs::remove_all(gRuntime);
    fs::create_directory(gRuntime);
    fs::permissions(gRuntime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", gRuntime.c_str(), 1);
  }
  foundation::MainQueue::main().resetForTesting();

  // What the first export of a process builds once (fonts, the renderer's tables) is no sheet's cost.
  measure(20, 1);
  std::map<std::size_t, Export> results;
  std::printf(
      "sheets | export, a sheet (processor) | engine alone, a sheet (processor) | written, of it gone "
      "before the disk, the disk's, PDFs: written/PDFs disk's/PDFs\n");
  for (const std::size_t sheets : sizes) {
    results[sheets] = measure(sheets, sheets <= 200 ? 5 : sheets <= 1000 ? 3 : 2);
    const Export& r = results[sheets];
    const double n = static_cast<double>(sheets);
    const double pdfs = static_cast<double>(std::max<std::uintmax_t>(r.pdfBytes, 1));
    const double disks = static_cast<double>(r.io.written - std::min(r.io.cancelled, r.io.written));
    std::printf(
        "%6zu | %7.2f s, %6.2f ms (%5.2f ms) | %7.2f s, %6.2f ms (%5.2f ms) | %6.1f MB, %6.1f MB, %6.1f MB, "
        "%5.1f MB: %5.2f %5.2f\n",
        sheets, r.seconds, r.seconds * 1e3 / n, r.processor * 1e3 / n, r.engine.seconds, r.engine.seconds * 1e3 / n,
        r.engine.processor * 1e3 / n, r.io.written / 1e6, r.io.cancelled / 1e6, disks / 1e6, pdfs / 1e6,
        static_cast<double>(r.io.written) / pdfs, disks / pdfs);
    if (!gRuntime.empty()) {
      std::printf("       | without a session's runtime folder: written %6.1f MB: %5.2f\n",
                  r.withoutRuntime.written / 1e6, static_cast<double>(r.withoutRuntime.written) / pdfs);
    }
    std::fflush(stdout);
  }

  // From 200 sheets on, a sheet costs what it costs at 200: the marginal cost against the average there.
  std::printf(
      "\ntargets: a sheet from 200 on at most 1.1 times the average at 200; written at most 4 times the PDFs\n");
  const auto base = results.find(200);
  const Export* previous = nullptr;
  const auto perSheet = [](double from, double to, std::size_t sheets) {
    return (to - from) * 1e3 / static_cast<double>(sheets);
  };
  for (const auto& [sheets, r] : results) {
    if (previous != nullptr) {
      const std::size_t added = sheets - previous->sheets;
      std::printf("%6zu -> %5zu: %6.2f ms a sheet (processor %5.2f ms), engine alone %6.2f ms (%5.2f ms)",
                  previous->sheets, sheets, perSheet(previous->seconds, r.seconds, added),
                  perSheet(previous->processor, r.processor, added),
                  perSheet(previous->engine.seconds, r.engine.seconds, added),
                  perSheet(previous->engine.processor, r.engine.processor, added));
      if (base != results.end() && sheets > 200) {
        const Export& at200 = base->second;
        const std::size_t fromBase = sheets - 200;
        std::printf(
            "; from 200: %.2f times the average at 200 (processor %.2f times, engine alone %.2f times)",
            perSheet(at200.seconds, r.seconds, fromBase) / perSheet(0, at200.seconds, 200),
            perSheet(at200.processor, r.processor, fromBase) / perSheet(0, at200.processor, 200),
            perSheet(at200.engine.seconds, r.engine.seconds, fromBase) / perSheet(0, at200.engine.seconds, 200));
      }
      std::printf("\n");
    }
    previous = &r;
  }
  printLayouts(layoutSizes);
  vexBatchFullPanelShutdown();
  gBatchPrintPendingJob = {};
  cad::resetHostForTesting();
  fs::remove_all(gFolder);
  if (!gRuntime.empty()) fs::remove_all(gRuntime);
  return 0;
}
