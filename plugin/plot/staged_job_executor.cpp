// The staged-job executor of DUZOZAREDEXEC.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/plot/plot_state.h"
#include "core/call_trace.h"
#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "core/work_active.h"
#include "foundation/format.h"
#include "foundation/main_queue.h"
#include "foundation/paths.h"
#include "pdf/output_verification.h"
#include "plot/isolated_plots.h"
#include "plot/last_result.h"
#include "plot/merged_job_checks.h"
#include "plot/file_content.h"
#include "plot/output_commit.h"
#include "plot/output_naming.h"
#include "plot/output_placement.h"
#include "plot/page_preparation.h"
#include "plot/panel_link.h"
#include "plot/pending_job_claim.h"
#include "plot/pending_job_recorder.h"
#include "plot/pending_job_snapshot.h"
#include "plot/plot_run.h"
#include "plot/print_jobs.h"
#include "plot/progress_controller.h"
#include "plot/staged_jobs.h"
#include "toolkit/alert.h"
#include "toolkit/workspace.h"

namespace {

// What the job wrote, each file with the pages it must hold.
struct Outputs {
  std::vector<std::string> paths;
  std::vector<std::uint64_t> pageCounts;
};

// The job's snapshot, kept in step as it advances; one that cannot be written is said once a run with the reason,
// since a resume after a crash would then find an older one or none. What is on disk never counts fewer pages
// than are done: when a page done cannot be recorded at all, the job stops with the reason.
class SnapshotSaver {
 public:
  explicit SnapshotSaver(const VexBatchPrintPendingJob& run) : recorder_(run) {}
  void save(const VexBatchPrintPendingJob& job, const char* state) { tell(recorder_.save(job, state, error_)); }
  bool pagesDone(std::size_t done) {
    if (tell(recorder_.pagesDone(done, error_))) return true;
    gBatchPrintLastError = L"The job stopped: the pending job cannot be saved for a resume: " + vexBatchWideString(error_);
    return false;
  }
  // Why the output must not take its name: its commit could not be recorded.
  std::optional<std::string> committing(std::optional<std::size_t> page, const VexBatchPrintPendingCommit& commit) {
    if (tell(recorder_.committing(page, commit, error_))) return std::nullopt;
    return "the pending job cannot be saved for a resume: " + error_;
  }
  const std::optional<VexBatchPrintPendingCommit>& output(std::size_t page) const { return recorder_.output(page); }

 private:
  bool tell(bool saved) {
    if (saved || told_) return saved;
    told_ = true;
    cad::acutPrintf(L"\nQuodline: the pending job cannot be saved for a resume: %ls",
                    vexBatchWideString(error_).c_str());
    return saved;
  }

  VexBatchPendingJobRecorder recorder_;
  std::string error_;
  bool told_ = false;
};

bool refused() {
  if (vexBatchPrintWorkActive()) return true;
  const auto refuse = [](const wchar_t* reason) {
    gBatchPrintLastSucceeded = false;
    gBatchPrintLastError = reason;
    return true;
  };
  if (!gBatchPrintPendingJob.active) {
    // A job kept for another drawing is named, never taken for none.
    VexBatchPrintPendingJob kept;
    if (vexBatchLoadPendingJobSnapshot(kept) && !vexBatchPendingJobMatchesCurrentDrawing(kept)) {
      gBatchPrintLastSucceeded = false;
      gBatchPrintLastError = vexBatchOtherDrawingRefusal(kept);
      return true;
    }
    return refuse(L"No staged batch-print job");
  }
  if (!vexBatchPendingJobMatchesCurrentDrawing(gBatchPrintPendingJob)) {
    gBatchPrintLastSucceeded = false;
    gBatchPrintLastError = vexBatchOtherDrawingRefusal(gBatchPrintPendingJob);
    return true;
  }
  if (cad::acplProcessPlotState() != 0) return refuse(L"Another plot job is already running");
  return false;
}

// The job from its `done`-th page on.
VexBatchPrintPendingJob remainingFrom(const VexBatchPrintPendingJob& run, std::size_t done) {
  VexBatchPrintPendingJob rest = run;
  rest.completedPageCount = run.completedPageCount + done;
  rest.pages.assign(run.pages.begin() + static_cast<std::ptrdiff_t>(done), run.pages.end());
  return rest;
}

// The staged job becomes the run past its first `done` pages, the last of them done into `output`: the run is
// copied once, then a page leaves it at a time, unless it was changed meanwhile.
void advanceStagedJob(const VexBatchPrintPendingJob& run, std::size_t done, const SnapshotSaver& snapshot) {
  VexBatchPrintPendingJob& staged = gBatchPrintPendingJob;
  const bool inStep = done > 1 && staged.active && staged.completedPageCount + 1 == run.completedPageCount + done &&
                      staged.pages.size() + done == run.pages.size() + 1 &&
                      staged.donePages.size() + 1 == run.donePages.size() + done;
  if (!inStep) {
    staged = remainingFrom(run, done);
    for (std::size_t page = 0; page < done; ++page) {
      if (const std::optional<VexBatchPrintPendingCommit>& output = snapshot.output(page)) {
        staged.donePages.push_back({run.pages[page], *output});
      }
    }
    return;
  }
  if (const std::optional<VexBatchPrintPendingCommit>& output = snapshot.output(done - 1)) {
    staged.donePages.push_back({staged.pages.front(), *output});
  }
  staged.pages.erase(staged.pages.begin());
  ++staged.completedPageCount;
}

// The file of the job's own that the plot of `page` replaces: its earlier PDF, found changed at the last resume.
const std::wstring* ownOutputOf(const VexBatchPrintPendingJob& run, const VexBatchPrintPageSpec& page) {
  for (const VexBatchPrintOwnOutput& own : run.ownOutputs) {
    if (own.outputIndex == page.outputIndex) return &own.path;
  }
  return nullptr;
}

// Before the output of the run's page `page` (or of the whole run) takes its name at `target`, the snapshot says
// which file takes which name: a kill right after the rename leaves a record from which the resume knows the
// output is in place, and plots it not again.
VexBatchCommitWatch recordingCommits(std::optional<std::size_t> page, const std::wstring& target,
                                     SnapshotSaver& snapshot) {
  return VexBatchCommitWatch([page, output = vexBatchNSString(target), &snapshot](
                                 const std::string& workTarget, const std::string& path,
                                 const VexBatchFileContent& work) -> std::optional<std::string> {
    if (workTarget != output) return std::nullopt;  // an isolated page on its way to the merge
    return snapshot.committing(page, VexBatchPrintPendingCommit{vexBatchWideString(path), work.device, work.inode,
                                                                work.size, work.digest});
  });
}

// One PDF per page, each recorded as done in the staged job and its snapshot as soon as it is written.
bool runSplit(const VexBatchPrintPendingJob& run, std::shared_ptr<VexBatchPrintProgressController>& progress,
              SnapshotSaver& snapshot) {
  if (!vexBatchEnsureOutputDirectory(run.outputPath, true)) return false;
  const std::uint64_t total = run.totalPageCount != 0 ? run.totalPageCount : run.completedPageCount + run.pages.size();
  progress = VexBatchPrintProgressController::initWithTotalPages(static_cast<std::int64_t>(total));
  // A resumed job counts the pages its earlier runs wrote from the start, not from its first new page on.
  progress->completePages(static_cast<std::int64_t>(run.completedPageCount));
  progress->show();

  const std::string folder = vexBatchNSString(run.outputPath);
  // A resumed job whose records lost some pages finds them under their names, the very bytes, and counts them.
  std::optional<SameContentIsCommitted> found;
  if (run.resumed) found.emplace();
  for (std::size_t i = 0; i < run.pages.size(); ++i) {
    // A cancel that came while the last page was finished stops the job before its next page.
    if (progress->cancelled()) {
      vexBatchPlotMarkCancelled();
      return false;
    }
    const VexBatchPrintPageSpec& page = run.pages[i];
    const std::wstring name = vexBatchApplyNameTemplate(run.nameTemplate, page, i + 1) + L".pdf";
    const std::string asked = foundation::appendingPathComponent(folder, vexBatchNSString(name));
    std::wstring path;
    if (const std::wstring* own = ownOutputOf(run, page)) {
      // The job's own earlier PDF of this page, changed since: replaced without asking, as no one else's file is.
      path = *own;
      vexBatchAgreeToReplace(vexBatchNSString(path));
    } else {
      path = vexBatchUniqueOutputPath(vexBatchWideString(asked), run.overwriteExisting);
      if (!vexBatchConfirmOutputReplacement(path, run.overwriteExisting)) return false;
    }
    const VexBatchCommitWatch watch = recordingCommits(i, path, snapshot);
    const AskedOutputName counting(vexBatchNSString(path), asked);
    if (!vexDuzozAredDocument({page}, path, run.styleSheet, progress.get(),
                              static_cast<std::int64_t>(run.completedPageCount + i))) {
      return false;
    }
    gBatchPrintLastOutputs.push_back(gBatchPrintLastOutput);  // a name taken meanwhile gave the next free one
    advanceStagedJob(run, i + 1, snapshot);
    if (i + 1 < run.pages.size() && !snapshot.pagesDone(i + 1)) return false;
  }
  return true;
}

// All pages into one PDF: in one engine document when they share paper and layout, else page by page and merged.
bool runMerged(const VexBatchPrintPendingJob& run, SnapshotSaver& snapshot) {
  const std::wstring asked = vexBatchEnsurePdfExtension(run.outputPath);
  const std::wstring target = vexBatchUniqueOutputPath(asked, run.overwriteExisting);
  const bool isolated = vexBatchMergedJobHasMixedMedia(run.pages) || vexBatchMergedJobCrossesLayouts(run.pages);
  // Before its folder is made and a page plotted: the verification would refuse the name at the end.
  if (const std::optional<std::string> refusal = quodl::pdfOutputNameRefusal(vexBatchNSString(target))) {
    gBatchPrintLastError = vexBatchWideString(*refusal);
    return false;
  }
  if (!vexBatchConfirmOutputReplacement(target, run.overwriteExisting)) return false;
  if (!vexBatchEnsureOutputDirectory(target, false)) return false;
  const VexBatchCommitWatch watch = recordingCommits(std::nullopt, target, snapshot);
  const AskedOutputName counting(vexBatchNSString(target), vexBatchNSString(asked));
  const bool plotted = isolated ? vexDuzozAredIsolatedPagesAndMerge(run.pages, target, run.styleSheet)
                                : vexDuzozAredDocument(run.pages, target, run.styleSheet, nullptr, 0);
  if (plotted) gBatchPrintLastOutputs.push_back(gBatchPrintLastOutput);
  return plotted;
}

Outputs writtenOutputs(const VexBatchPrintPendingJob& run) {
  Outputs outputs;
  for (const std::wstring& path : gBatchPrintLastOutputs) {
    outputs.paths.push_back(vexBatchNSString(path));
    outputs.pageCounts.push_back(run.merged ? run.pages.size() : 1);
  }
  return outputs;
}

// Each page's PDF against its one page. The pages whose PDF failed go back into the staged job, before the pages
// it has left, and its count of pages done drops by as many: a resume plots only those. The reason is the first
// failure's.
bool verifySplitOutputs(const VexBatchPrintPendingJob& run, const Outputs& outputs, std::string& error) {
  std::vector<VexBatchPrintPageSpec> failed;
  for (std::size_t i = 0; i < outputs.paths.size() && i < run.pages.size(); ++i) {
    std::string reason;
    if (quodl::finalizePdfOutputs({outputs.paths[i]}, {outputs.pageCounts[i]}, &reason)) continue;
    if (failed.empty()) error = reason;
    failed.push_back(run.pages[i]);
  }
  if (failed.empty()) return true;
  VexBatchPrintPendingJob& staged = gBatchPrintPendingJob;
  if (!staged.active || staged.pages.size() + outputs.paths.size() != run.pages.size()) {
    staged = run;  // not in step with the run: its pages done are not known, all are plotted again
    return false;
  }
  for (const VexBatchPrintPageSpec& page : failed) {
    std::erase_if(staged.donePages, [&](const VexBatchPrintDonePage& done) {
      return done.page.outputIndex == page.outputIndex && done.page.name == page.name;
    });
  }
  staged.pages.insert(staged.pages.begin(), failed.begin(), failed.end());
  staged.completedPageCount -= failed.size();
  return false;
}

void showVerificationFailure(const std::string& error) {
  toolkit::Alert alert;
  alert.setMessageText(chosenText("PDF 输出检查失败", "PDF output check failed", "PDF 輸出檢查失敗"));
  alert.setInformativeText(error);
  (void)alert.runModal();
}

// After the command has returned: verify once more, then open the PDF or reveal the folder.
void openOutput(const std::string& path, const Outputs& outputs) {
  std::string error;
  if (!quodl::finalizePdfOutputs(outputs.paths, outputs.pageCounts, &error)) {
    showVerificationFailure(error);
    return;
  }
  toolkit::Workspace& workspace = toolkit::Workspace::shared();
  if (workspace.openURL(path)) return;
  workspace.activateFileViewerSelectingURLs({path});
  vexBatchUpdatePanelStatus(
      foundation::format(translatedText("输出完成，但默认应用未能打开文件；已在 Finder 中定位：%@"), path));
}

void tellPanel(bool success, bool mergedCancel, const std::string& openPath, const Outputs& outputs) {
  if (!success) {
    // A merged PDF is written whole at its end, so a cancel of a merged job keeps none of its pages.
    const std::string cancelled = mergedCancel ? translatedText("输出已取消；合并 PDF 只在全部页面输出后写出，继续任务将重新输出全部页面")
                                               : translatedText("输出已取消");
    plotPanelRefreshRecoveryState(gBatchPrintLastCancelled
                                      ? cancelled
                                      : foundation::format(translatedText("输出失败：%@"), gBatchPrintLastError));
  } else {
    plotPanelOrderOut();
    plotPanelDisableResume();
    const std::wstring first = gBatchPrintLastOutputs.empty() ? L"-" : gBatchPrintLastOutputs.front();
    vexBatchUpdatePanelStatus(
        countedText(foundation::format(translatedText("输出完成：%d 个页面，%d 页；位置：%@。DWG 未修改、未保存。"),
                                       gBatchPrintLastLayoutCount, gBatchPrintLastPageCount, first)));
  }
  if (success && !openPath.empty()) {
    foundation::dispatchAsync([openPath, outputs] { openOutput(openPath, outputs); });
  }
}

}  // namespace

bool vexBatchPrintExecutePending() {
  quodlTraceCall("vexBatchPrintExecutePending");
  if (refused()) return false;

  // One job at a time per user: another host's job and its records stay as they are.
  if (std::string holder; !vexBatchClaimPendingJob(holder)) {
    gBatchPrintLastSucceeded = false;
    gBatchPrintLastError = vexBatchWideString(holder);
    return false;
  }
  gBatchPrintLastCancelled = false;
  VexBatchPrintPendingJob run = gBatchPrintPendingJob;
  // This run may find the drawing changed; only its own failure says again that no run can finish the job.
  run.blockedReason.clear();
  SnapshotSaver snapshot(run);
  snapshot.save(run, "running");
  gBatchPrintLastError.clear();
  gBatchPrintLastFailedOnLayout = false;
  gBatchPrintLastOutput.clear();
  gBatchPrintLastLog.clear();
  gBatchPrintLastOutputs.clear();
  gBatchPrintLastLayoutCount = static_cast<std::int32_t>(run.pages.size());
  gBatchPrintLastPageCount = 0;
  const std::wstring startLayout = vexBatchCurrentLayoutName();

  std::shared_ptr<VexBatchPrintProgressController> progress;
  bool success = false;
  // A job staged with "~" or kept from before writes where the path means; a relative one writes nowhere.
  const std::optional<std::wstring> absolute =
      run.outputPath.empty() ? std::optional(run.outputPath) : vexBatchAbsoluteOutputPath(run.outputPath);
  if (absolute) {
    run.outputPath = *absolute;
    const VexBatchPrintJobLayouts layouts;
    success = run.merged ? runMerged(run, snapshot) : runSplit(run, progress, snapshot);
  }

  if (!startLayout.empty()) (void)vexBatchActivateLayout(startLayout);
  const Outputs outputs = writtenOutputs(run);
  if (success) {
    std::string error;
    if (run.merged) {
      success = quodl::finalizePdfOutputs(outputs.paths, outputs.pageCounts, &error);
    } else {
      success = verifySplitOutputs(run, outputs, error);
    }
    if (!success) gBatchPrintLastError = vexBatchWideString(error);
  }
  if (progress) progress->finishWithSuccess(success);

  if (success) {
    gBatchPrintPendingJob = VexBatchPrintPendingJob();
    vexBatchRemovePendingJobSnapshot();
  } else {
    // A merged job that failed is plotted whole again.
    if (!gBatchPrintPendingJob.active || gBatchPrintPendingJob.pages.empty()) gBatchPrintPendingJob = run;
    gBatchPrintPendingJob.blockedReason = gBatchPrintLastFailedOnLayout ? gBatchPrintLastError : std::wstring();
    snapshot.save(gBatchPrintPendingJob, gBatchPrintLastCancelled ? "cancelled" : "failed");
  }
  vexBatchReleasePendingJob();  // a job kept may be resumed by another host now
  gBatchPrintLastSucceeded = success;

  std::string openPath;
  if (success && run.merged && !outputs.paths.empty()) openPath = outputs.paths.front();
  if (success && !run.merged) openPath = vexBatchNSString(run.outputPath);
  const bool mergedCancel = run.merged && gBatchPrintLastCancelled;
  runOnMainThread([success, mergedCancel, openPath, outputs] { tellPanel(success, mergedCancel, openPath, outputs); });
  return success;
}
