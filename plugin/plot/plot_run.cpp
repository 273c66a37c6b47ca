/*
 * Plots a list of pages into one PDF through the host's publish engine. The engine writes a work
 * file beside the target, and only after the page loop ends cleanly and paper sizes are normalised
 * is the file committed under the output's name. plotRun keeps a fixed order: stop check, page
 * preparation, target refusals, engine and progress dialog, first layout, beginPlot and
 * beginDocument, one begin/generate/end sequence per page, endDocument and endPlot, file check,
 * normalisation, commit. Results go into the shared gBatchPrintLast* values: the error text, the
 * cancelled and failed-on-layout flags, the committed output and the running page count. The file
 * also clears abandoned work files and explains an output folder that has vanished.
 */
#include "plot/plot_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <memory>

#include "cad/commands/layout_manager.h"
#include "cad/plot/plot_progress.h"
#include "cad/plot/publish_engine.h"
#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/work_file.h"
#include "pdf/output_verification.h"
#include "pdf/work_file_names.h"
#include "plot/exception_reason.h"
#include "plot/last_result.h"
#include "plot/output_commit.h"
#include "plot/output_naming.h"
#include "plot/output_placement.h"
#include "plot/page_preparation.h"
#include "plot/paper_size_normalization.h"
#include "plot/progress_controller.h"
#include "plot/progress_events.h"
#include "plot/queue_link.h"

namespace {

// Recorded as the last error whenever a run is cancelled, together with the cancelled flag.
constexpr wchar_t kCancelledText[] = L"用户取消了批量打印；任务已保留，可再次执行";
// What the normalisation's native-paper mismatch tells the user: the host's PDF was kept.
constexpr wchar_t kKeptHostPdfText[] = L"已保留原始 PDF";

// The host's progress dialog of one run, ended and destroyed exactly once.
class HostDialog {
 public:
  // Creating the dialog may give null. Every member checks for that, and the destructor calls end,
  // so an early return still closes and destroys a dialog that exists.
  explicit HostDialog(int sheets) : dialog_(cad::acplCreatePlotProgressDialog(nullptr, false, sheets, nullptr, true)) {}
  ~HostDialog() { end(false); }
  HostDialog(const HostDialog&) = delete;
  HostDialog& operator=(const HostDialog&) = delete;

  cad::PlotProgressDialog* operator->() const { return dialog_; }
  cad::PlotProgressDialog* get() const { return dialog_; }
  explicit operator bool() const { return dialog_ != nullptr; }

  // Clearing dialog_ makes any later call a no-op, so an explicit end followed by the destructor
  // closes the dialog only once. With reachEnd the bar is pushed to 100 before closing.
  void end(bool reachEnd) {
    if (dialog_ == nullptr) return;
    if (reachEnd) dialog_->setPlotProgressPos(100);
    dialog_->onEndPlot();
    dialog_->destroy();
    dialog_ = nullptr;
  }

  // A cancel of either the whole job or the current sheet counts. Once the dialog has ended, it
  // reports no cancel.
  bool cancelled() const { return dialog_ != nullptr && (dialog_->isPlotCancelled() || dialog_->isSheetCancelled()); }

 private:
  cad::PlotProgressDialog* dialog_;
};

// The engine is released through its own destroy, not delete.
struct EngineDestroyer {
  void operator()(cad::PlotEngine* engine) const { engine->destroy(); }
};
using EngineHandle = std::unique_ptr<cad::PlotEngine, EngineDestroyer>;

std::wstring wide(const std::string& text) { return vexBatchWideString(text); }

// Overwrites only the last-error text; the flags are left alone.
void fail(const std::wstring& reason) { gBatchPrintLastError = reason; }

// Flags the failure as tied to a layout (activation, or a page the engine refuses as out of range)
// before recording the reason.
void failOnLayout(const std::wstring& reason) {
  gBatchPrintLastFailedOnLayout = true;
  fail(reason);
}

// The engine's reason names the file it was given, the run's work file; the user knows the output.
std::wstring engineReason(const cad::PlotEngine& engine, const std::wstring& fallback, const foundation::WorkFile& work) {
  const std::string& reason = engine.failureReason();
  if (reason.empty()) return fallback;
  // namingOutput rewrites the engine's reason so that the target stands where the work file's path
  // was. The fallback is used alone when the engine gives no reason.
  return fallback + L": " + wide(foundation::namingOutput(reason, work.path(), work.target()));
}

// The cancelled flag also stops plotRun from blaming a vanished folder afterwards.
void failCancelled() {
  gBatchPrintLastCancelled = true;
  gBatchPrintLastError = kCancelledText;
}

// pageOffset shifts the numbers shown: with an offset of 5, the first page of this run shows as
// page 6. The answer is true only when the PDF has been committed.
bool plotRun(const std::vector<VexBatchPrintPageSpec>& pages, const std::wstring& outputPath,
             const std::wstring& styleSheet, VexBatchPrintProgressController* given, std::int64_t pageOffset) {
  if (plotQueueShouldStop()) {
    fail(L"Queue stopped");
    return false;
  }
  std::vector<VexBatchPrintPreparedPage> prepared;
  // The loop reads pages and prepared at the same index, up to prepared's size, so the two lists
  // are used as parallel.
  if (!vexBatchPreparePages(pages, styleSheet, prepared)) return false;

  // The .pdf extension is ensured before the path is made absolute. Without an absolute path the
  // run ends before any engine exists.
  const std::optional<std::wstring> absolute = vexBatchAbsoluteOutputPath(vexBatchEnsurePdfExtension(outputPath));
  if (!absolute) return false;
  const std::wstring& pdfPath = *absolute;
  const std::string target = vexBatchNSString(pdfPath);
  // What no plot replaces (an open drawing, a folder, a pipe) and names the verification refuses are refused
  // before anything is plotted.
  std::optional<std::string> refusal = quodl::pdfOutputNameRefusal(target);
  // The host's own target refusal is asked only when the output-name check has none.
  if (!refusal) refusal = cad::plotTargetRefusal(target);
  if (refusal) {
    fail(wide(*refusal));
    return false;
  }
  // Beside the target, so that putting it in place is one rename on the same volume.
  foundation::WorkFile work(target, quodl::kPlotWorkPrefix, quodl::kWorkFileSuffix);

  cad::PlotEngine* created = nullptr;
  // The factory may hand back an engine even when it reports failure, so that engine is destroyed
  // before the failure is recorded.
  if (cad::PlotFactory::createPublishEngine(created) != cad::eOk || created == nullptr) {
    if (created != nullptr) created->destroy();
    fail(L"Cannot create AutoCAD publish engine");
    return false;
  }
  EngineHandle engine(created);

  const auto n = static_cast<std::int64_t>(prepared.size());
  HostDialog dialog(static_cast<int>(n));

  // Progress and cancellation go through the controller of own, sized for n pages. cancelled
  // combines a cancel from that controller with one from the host dialog.
  VexBatchPrintOwnProgress own(given, n);
  VexBatchPrintProgressController* progress = &own.controller();
  const auto cancelled = [&] { return progress->cancelled() || dialog.cancelled(); };

  if (dialog) {
    dialog->setPlotMsgString(cad::PlotProgressDialog::kDialogTitle, L"Quodline 批量打印");
    dialog->setPlotMsgString(cad::PlotProgressDialog::kCancelSheetBtnMsg, L"取消输出");
    dialog->setPlotMsgString(cad::PlotProgressDialog::kCancelJobBtnMsg, L"全部取消");
    dialog->setPlotMsgString(cad::PlotProgressDialog::kMsgCancelling, L"正在安全取消，请稍候…");
    dialog->setPlotProgressRange(0, 100);
    dialog->setPlotProgressPos(0);
    dialog->onBeginPlot();
  }

  // No plot has begun yet, so this failure only ends the dialog, reports the run as unsuccessful
  // and releases the engine.
  if (cad::layoutManager() == nullptr || !vexBatchActivateLayout(prepared.front().layoutName)) {
    dialog.end(false);
    own.finishWithSuccess(false);
    engine.reset();
    failOnLayout(L"Cannot activate first plot layout: " + prepared.front().layoutName);
    return false;
  }

  // These flags remember which engine phases were opened, so that after the loop only those are
  // closed, even after a failure.
  bool failed = false;
  bool plotBegun = false;
  bool documentBegun = false;
  if (engine->beginPlot(dialog.get()) != cad::eOk) {
    fail(L"beginPlot failed");
    failed = true;
  } else {
    plotBegun = true;
    if (engine->beginDocument(*prepared.front().plotInfo, L"Quodline batch print", nullptr, 1, true,
                              wide(work.path()).c_str()) != cad::eOk) {
      fail(engineReason(*engine, L"beginDocument failed", work));
      failed = true;
    } else {
      documentBegun = true;
    }
  }

  // The loop ends at the first failure, and a cancel is checked before each page starts.
  for (std::int64_t i = 0; i < n && !failed; ++i) {
    const VexBatchPrintPreparedPage& page = prepared[static_cast<std::size_t>(i)];
    const std::wstring& name = pages[static_cast<std::size_t>(i)].name;
    const std::int64_t shown = pageOffset + i + 1;

    vexBatchPumpProgressEvents();
    if (dialog) dialog->heartbeat();
    if (cancelled()) {
      failCancelled();
      failed = true;
      break;
    }
    if (!vexBatchActivateLayout(page.layoutName)) {
      failOnLayout(L"Cannot activate plot layout: " + page.layoutName);
      failed = true;
      break;
    }
    if (dialog) {
      dialog->setPlotMsgString(cad::PlotProgressDialog::kSheetName, name.c_str());
      dialog->setSheetProgressRange(0, 100);
      dialog->setSheetProgressPos(0);
      dialog->onBeginSheet();
    }
    const std::string nameText = vexBatchNSString(name);
    progress->updatePage(shown, nameText);
    vexBatchUpdatePanelStatus(
        foundation::format(translatedText("正在输出第 %ld / %ld 页：%@"), shown, progress->totalPages(), nameText));

    cad::PlotPageInfo pageInfo;
    cad::ErrorStatus graphics = cad::eOk;
    // The chain stops at the first call that fails. graphics keeps the result of
    // endGenerateGraphics so an out-of-range page can be told apart. The last argument marks the
    // run's final page.
    const bool drawn = engine->beginPage(pageInfo, *page.plotInfo, i + 1 == n) == cad::eOk &&
                       engine->beginGenerateGraphics() == cad::eOk &&
                       (graphics = engine->endGenerateGraphics()) == cad::eOk && engine->endPage() == cad::eOk;

    if (dialog) {
      dialog->setSheetProgressPos(100);
      dialog->onEndSheet();
      // Overall percentage of pages done: with 4 pages, the end of the second gives 2 × 100 / 4 =
      // 50.
      dialog->setPlotProgressPos(static_cast<int>((i + 1) * 100 / n));
      dialog->heartbeat();
    }
    vexBatchPumpProgressEvents();
    // A cancel stops after the current page: the run's last page, drawn, is finished, verified and kept, and
    // the job does not start its next one.
    if (cancelled() && i + 1 < n) {
      failCancelled();
      failed = true;
    }
    if (!drawn) {
      // A page past what one page may draw fails the same way on every run: the job says so, as for a layout
      // gone from the drawing.
      const std::wstring reason = engineReason(*engine, L"Page plotting failed: " + name, work);
      // Only eOutOfRange from endGenerateGraphics is treated as a layout failure; every other
      // drawing failure is plain.
      if (graphics == cad::eOutOfRange) {
        failOnLayout(reason);
      } else {
        fail(reason);
      }
      failed = true;
    }
    // A page counts as completed only when it drew and no cancel stopped the run at it. The last
    // page still counts when a cancel arrives after it drew.
    if (!failed) progress->completePages(shown);
  }

  // The closing calls run even after a failure. Their own errors are recorded only when nothing
  // failed before, so the first reason is the one kept.
  if (documentBegun && engine->endDocument() != cad::eOk && !failed) {
    fail(engineReason(*engine, L"endDocument failed", work));
    failed = true;
  }
  if (plotBegun && engine->endPlot() != cad::eOk && !failed) {
    fail(L"endPlot failed");
    failed = true;
  }
  dialog.end(true);
  engine.reset();

  if (!failed) progress->showStage(translatedText("正在校验 PDF…"));
  // An engine that reports success must still have left a regular file at the work path.
  if (!failed && !foundation::isRegularFile(work.path())) {
    fail(L"Plot engine returned without a PDF file");
    failed = true;
  }
  std::string committed;
  if (!failed && !vexBatchNormalizePdfPaperSizes(wide(work.path()), pages, prepared, target)) {
    failed = true;
    // The failure text promises the user the host's PDF; it takes the output's place as the host wrote it.
    if (vexBatchPlotKeptHostPdf(gBatchPrintLastError)) (void)vexBatchCommitOutput(work, committed);
  }
  // The commit puts the work file in place and reports the final name in committed.
  if (!failed) {
    if (const foundation::FileResult put = vexBatchCommitOutput(work, committed); !put) {
      fail(L"Cannot commit plotted PDF: " + wide(put.error));
      failed = true;
    }
  }
  // The output is replaced by this run's, while the page count adds up over runs.
  if (!failed) {
    gBatchPrintLastOutput = wide(committed);
    gBatchPrintLastPageCount += static_cast<std::int32_t>(n);
  } else if (!gBatchPrintLastCancelled) {
    // Whatever step stumbled on it, a folder gone from under the run is the reason.
    if (std::optional<std::wstring> gone = vexBatchOutputFolderGone(target)) fail(*gone);
  }
  // The progress controller is told the outcome on every path that reaches the end.
  own.finishWithSuccess(!failed);
  return !failed;
}

}  // namespace

// Runs plotRun and turns a std::exception into a recorded failure, so it does not reach the host's
// command loop.
bool vexDuzozAredDocument(const std::vector<VexBatchPrintPageSpec>& pages, const std::wstring& outputPath,
                          const std::wstring& styleSheet, VexBatchPrintProgressController* progress,
                          std::int64_t pageOffset) {
  // Nothing of the host or the system may escape into the host's command loop.
  try {
    return plotRun(pages, outputPath, styleSheet, progress, pageOffset);
  } catch (const std::exception& e) {
    fail(L"Plot run failed: " + foundation::wideFromUtf8Lossy(vexBatchExceptionReason(e, "unknown error")));
    return false;
  }
}

// Removes leftover work items: files with the plot, merge or normalise prefix and the work suffix,
// and isolated-page items with any suffix.
void vexBatchRemoveAbandonedWorkFiles() {
  (void)foundation::removeAbandonedWorkItems([](std::string_view name) {
    for (const char* prefix : {quodl::kPlotWorkPrefix, quodl::kMergeWorkPrefix, quodl::kNormalizeWorkPrefix}) {
      if (foundation::isWorkItemName(name, prefix, quodl::kWorkFileSuffix)) return true;
    }
    return foundation::isWorkItemName(name, quodl::kIsolatedPagesPrefix, "");
  });
}

// Lets other code mark a run as cancelled exactly as a cancel inside the run does.
void vexBatchPlotMarkCancelled() { failCancelled(); }

// Nothing when the target's folder exists as a directory. If the path exists but is not a
// directory, errno is set to ENOTDIR; otherwise the message carries stat's own errno, such as
// ENOENT.
std::optional<std::wstring> vexBatchOutputFolderGone(const std::string& target) {
  const std::string folder = foundation::deletingLastPathComponent(target);
  struct stat file {};
  if (::stat(folder.c_str(), &file) == 0) {
    if (S_ISDIR(file.st_mode)) return std::nullopt;
    errno = ENOTDIR;
  }
  return L"Cannot write into the output folder \"" + wide(folder) + L"\": " + wide(foundation::errorText(errno));
}

// Recognised by finding the kept-PDF text anywhere inside the error.
bool vexBatchPlotKeptHostPdf(const std::wstring& error) { return error.find(kKeptHostPdfText) != std::wstring::npos; }
