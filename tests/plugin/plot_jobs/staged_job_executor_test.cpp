// The staged-job executor on the sample drawings: refusals, split jobs written and recorded page by page (and
// resumed after a failure or a cancel without plotting a done page again), merged jobs in one engine document
// or in isolation, the overwrite question, the last result and the status report in each state, and what the
// panel and the main queue are told at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "app/status_report.h"
#include "app/work_flags.h"
#include "cad/plot/plot_state.h"
#include "cad/plot/publish_engine.h"
#include "core/host_bridge.h"
#include "core/work_active.h"
#include "foundation/files.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"
#include "pdf/output_verification.h"
#include "plot/last_result.h"
#include "plot/panel_link.h"
#include "plot/pending_job_snapshot.h"
#include "plot/print_jobs.h"
#include "plot/staged_jobs.h"
#include "plot_job_fixture.h"
#include "queue/file_queue_state.h"
#include "small_volume.h"
#include "toolkit/modal_responder.h"
#include "toolkit/workspace.h"

namespace plot_jobs_test {
namespace {

// When a file was last changed, to the nanosecond: a page plotted again would change it.
std::pair<long, long> changedAt(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {-1, -1};
  return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

class ExecutorTest : public PlotJobTest {
 protected:
  void SetUp() override {
    PlotJobTest::SetUp();
    toolkit::ModalResponder::shared().reset();
    toolkit::Workspace::shared().reset();
    vexBatchInstallWorkActiveTest(vexBatchPrintWorkFlagsSet);
    // What the panel is told at the end; the page-by-page progress in its status line is left out.
    vexBatchSetPanelStatusWriter([this](const std::string& status) {
      if (!status.starts_with("正在输出第")) panel_.push_back("status " + status);
    });
    setPlotPanelLink({[this] { panel_.push_back("front"); }, [this] { panel_.push_back("order out"); },
                      [this] { panel_.push_back("resume off"); }, [this](const std::string& outcome) { panel_.push_back("recovery after " + outcome); }});
  }
  void TearDown() override {
    vexBatchInstallWorkActiveTest(nullptr);
    vexBatchSetPanelStatusWriter({});
    toolkit::ModalResponder::shared().reset();
    toolkit::Workspace::shared().reset();
    gBatchFileQueueRunning = false;
    cad::setProcessPlotState(false);
    PlotJobTest::TearDown();
  }

  // Ten sheets: the seven A1 frames of the model grid and the first three again under sheet names of their own.
  std::vector<VexBatchPrintPageSpec> tenSheets() {
    openSample("model-a1-grid-1to100.dxf");
    std::vector<VexBatchPrintPageSpec> pages = modelFramePages();
    if (pages.size() != 7) throw std::runtime_error("the model grid changed");
    for (int i = 0; i < 3; ++i) {
      VexBatchPrintPageSpec again = pages[i];
      again.name += L" copy";
      pages.push_back(again);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].outputIndex = i + 1;
    return pages;
  }

  // `count` sheets: the seven A1 frames of the model grid over and over, each under a name of its own.
  std::vector<VexBatchPrintPageSpec> sheets(std::size_t count) {
    openSample("model-a1-grid-1to100.dxf");
    const std::vector<VexBatchPrintPageSpec> frames = modelFramePages();
    if (frames.size() != 7) throw std::runtime_error("the model grid changed");
    std::vector<VexBatchPrintPageSpec> pages;
    for (std::size_t i = 0; i < count; ++i) {
      VexBatchPrintPageSpec page = frames[i % frames.size()];
      page.name += L" " + std::to_wstring(i + 1);
      page.outputIndex = i + 1;
      pages.push_back(page);
    }
    return pages;
  }

  static nlohmann::json snapshot() {
    const std::string text = snapshotText();
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }

  // What DUZOZAREDSTATUS prints after the fixed fields.
  static std::string statusTail() {
    cad::commandLine().clearTranscript();
    vexBatchPrintPrintStatus();
    const std::string printed = narrow(cad::commandLine().transcript());
    const auto at = printed.find(" visible=");
    return at == std::string::npos ? printed : printed.substr(at + 1);
  }

  std::vector<std::string> panel_;
};

TEST_F(ExecutorTest, RefusesWithoutChangingTheJobOrItsSnapshot) {
  openSample("chinese-layouts.dxf");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::wstring error;  // empty: the last result stays as it was
  };
  const std::vector<Case> cases = {
      {"queue running", [] { gBatchFileQueueRunning = true; }, L""},
      {"nothing staged", [] { gBatchPrintPendingJob.active = false; }, L"No staged batch-print job"},
      {"another drawing", [] { gBatchPrintPendingJob.drawingPath = L"/elsewhere/other.dwg"; },
       L"This job belongs to another DWG: /elsewhere/other.dwg; open it before resuming"},
      {"host plotting", [] { cad::setProcessPlotState(true); }, L"Another plot job is already running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage(layoutPages(), false, "out");
    const std::string before = snapshotText();
    gBatchPrintLastSucceeded = true;
    gBatchPrintLastError = L"earlier";
    c.arrange();
    const VexBatchPrintPendingJob job = gBatchPrintPendingJob;

    EXPECT_FALSE(vexBatchPrintExecutePending());
    EXPECT_EQ(gBatchPrintLastError, c.error.empty() ? L"earlier" : c.error);
    EXPECT_EQ(gBatchPrintLastSucceeded, c.error.empty());
    EXPECT_EQ(gBatchPrintPendingJob.active, job.active);
    EXPECT_EQ(gBatchPrintPendingJob.drawingPath, job.drawingPath);
    EXPECT_EQ(snapshotText(), before);
    EXPECT_TRUE(cad::publishLog().calls.empty());
    EXPECT_FALSE(foundation::itemExists(path("out")));
    gBatchFileQueueRunning = false;
    cad::setProcessPlotState(false);
  }

  // Nothing staged here, but a job kept on disk for another drawing: named, never taken for none, and kept.
  stage(layoutPages(), false, "out");
  gBatchPrintPendingJob.drawingPath = L"/elsewhere/other.dwg";
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(gBatchPrintPendingJob, "cancelled"));
  gBatchPrintPendingJob = VexBatchPrintPendingJob();
  const std::string kept = snapshotText();
  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_EQ(gBatchPrintLastError, L"This job belongs to another DWG: /elsewhere/other.dwg; open it before resuming");
  EXPECT_EQ(snapshotText(), kept);
}

TEST_F(ExecutorTest, ASplitJobWritesOnePdfPerSheetAndThenForgetsTheJob) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();
  ASSERT_EQ(pages.size(), 3u);
  const std::wstring startLayout = vexBatchCurrentLayoutName();
  stage(pages, false, "out/出图");
  std::vector<std::string> states;
  onPage(1, [&] { states.push_back(snapshot().value("state", "")); });
  onPage(2, [&] {
    states.push_back(snapshot().value("state", ""));
    // The page done is a line of the journal beside the snapshot, which a reader applies.
    VexBatchPrintPendingJob offered;
    ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(offered));
    EXPECT_EQ(offered.completedPageCount, 1u);
    ASSERT_EQ(offered.donePages.size(), 1u);
    EXPECT_EQ(offered.donePages.front().page.name, pages.front().name);
  });

  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(states, (std::vector<std::string>{"running", "running"}));
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < pages.size(); ++i)
    expected.push_back("00" + std::to_string(i + 1) + "-" + narrow(pages[i].name) + ".pdf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(path("out/出图")), expected);
  for (const std::string& name : expected) {
    const std::vector<PageSize> sizes = pageSizes(path("out/出图/" + name));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_TRUE(sameSize(sizes[0], {420, 297})) << name;
  }

  EXPECT_TRUE(gBatchPrintLastSucceeded);
  EXPECT_EQ(gBatchPrintLastLayoutCount, 3);
  EXPECT_EQ(gBatchPrintLastPageCount, 3);
  ASSERT_EQ(gBatchPrintLastOutputs.size(), 3u);
  EXPECT_EQ(gBatchPrintLastOutput, gBatchPrintLastOutputs.back());
  EXPECT_FALSE(gBatchPrintPendingJob.active);
  EXPECT_EQ(snapshotText(), "");
  EXPECT_EQ(vexBatchCurrentLayoutName(), startLayout);
  EXPECT_EQ(statusTail(),
            "visible=NO last=PASS cancelled=NO recoverable=NO remaining=0 completed=0/0 items=3 "
            "pages=3 outputs=3 output=" +
                narrow(gBatchPrintLastOutput) + " log=- error=-");
  EXPECT_EQ(panel_, (std::vector<std::string>{"order out", "resume off",
                                              "status 输出完成：3 个页面，3 页；位置：" +
                                                  narrow(gBatchPrintLastOutputs.front()) + "。DWG 未修改、未保存。"}));

  // The folder is revealed only after the command, once the outputs passed a second check.
  EXPECT_TRUE(toolkit::Workspace::shared().records().empty());
  foundation::MainQueue::main().drain();
  ASSERT_EQ(toolkit::Workspace::shared().records().size(), 1u);
  EXPECT_EQ(toolkit::Workspace::shared().records()[0].targets, std::vector<std::string>{path("out/出图")});
  EXPECT_TRUE(toolkit::Workspace::shared().records()[0].succeeded);
}

TEST_F(ExecutorTest, AFailureOnPageFourOfTenKeepsThreeDoneAndTheResumeFinishesTheRest) {
  const std::vector<VexBatchPrintPageSpec> pages = tenSheets();
  stage(pages, false, "out");
  cad::publishEngineFaults().steps.push_back({cad::PublishStep::kEndGenerateGraphics, 4, cad::eNotApplicable});

  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_EQ(gBatchPrintLastError, L"Page plotting failed: " + pages[3].name);
  EXPECT_EQ(entries(path("out")).size(), 3u);
  const nlohmann::json saved = snapshot();
  EXPECT_EQ(saved.value("state", ""), "failed");
  EXPECT_EQ(saved.value("completedPageCount", 0), 3);
  EXPECT_EQ(saved.value("totalPageCount", 0), 10);
  ASSERT_EQ(saved["pages"].size(), 7u);
  EXPECT_EQ(saved["pages"][0].value("name", ""), narrow(pages[3].name));
  EXPECT_TRUE(gBatchPrintPendingJob.active);
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 3u);
  EXPECT_EQ(gBatchPrintPendingJob.pages.size(), 7u);
  EXPECT_EQ(statusTail(),
            "visible=NO last=NONE_OR_FAIL cancelled=NO recoverable=YES remaining=7 completed=3/10 "
            "items=10 pages=3 outputs=3 output=" +
                narrow(gBatchPrintLastOutputs.back()) + " log=- error=Page plotting failed: " + narrow(pages[3].name));
  EXPECT_EQ(panel_,
            (std::vector<std::string>{"recovery after 输出失败：Page plotting failed: " + narrow(pages[3].name)}));

  std::map<std::string, std::pair<long, long>> done;
  for (const std::string& name : entries(path("out"))) done[name] = changedAt(path("out/" + name));
  cad::publishEngineFaults() = {};
  restartPageCount();
  const auto resumedWindows = progressWindows().size();

  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(drawnPages(), 7);
  EXPECT_EQ(entries(path("out")).size(), 10u);
  for (const auto& [name, when] : done) EXPECT_EQ(changedAt(path("out/" + name)), when) << name;
  // Names keep each sheet's own number; the window counts over the whole job.
  EXPECT_EQ(gBatchPrintLastOutputs.front(), widePath("out/004-" + narrow(pages[3].name) + ".pdf"));
  ASSERT_EQ(progressWindows().size(), resumedWindows + 1);
  const auto window = progressWindows().back().lock();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->totalPages(), 10);
  EXPECT_EQ(window->completedPages(), 10);
  EXPECT_EQ(gBatchPrintLastLayoutCount, 7);
  EXPECT_EQ(snapshotText(), "");
  EXPECT_EQ(statusTail(),
            "visible=NO last=PASS cancelled=NO recoverable=NO remaining=0 completed=0/0 items=7 "
            "pages=7 outputs=7 output=" +
                narrow(gBatchPrintLastOutputs.back()) + " log=- error=-");
}

// A long split job: while page k plots, the panel would offer the job as it stands (k - 1 pages done), though
// the file itself is written whole only now and then; a failure writes it whole with the pages left, and the
// job finished leaves neither the file nor its journal.
TEST_F(ExecutorTest, ALongSplitJobIsOfferedAsItStandsWhileItsFileIsRewrittenRarely) {
  const std::vector<VexBatchPrintPageSpec> pages = sheets(24);
  stage(pages, false, "out");
  std::set<int> written;  // the pages done that the file itself said at some page
  const auto checkOffered = [&](int k) {
    VexBatchPrintPendingJob offered;
    ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(offered)) << k;
    EXPECT_EQ(offered.completedPageCount, static_cast<std::uint64_t>(k - 1)) << k;
    ASSERT_EQ(offered.pages.size(), pages.size() - static_cast<std::size_t>(k - 1)) << k;
    EXPECT_EQ(offered.pages.front().name, pages[static_cast<std::size_t>(k - 1)].name) << k;
    written.insert(snapshot().value("completedPageCount", -1));
  };
  for (int k = 1; k <= 24; ++k) onPage(k, [&checkOffered, k] { checkOffered(k); });
  cad::publishEngineFaults().steps.push_back({cad::PublishStep::kEndGenerateGraphics, 15, cad::eNotApplicable});

  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_EQ(drawnPages(), 14);  // the fifteenth fails before it is drawn
  EXPECT_EQ(snapshot().value("state", ""), "failed");
  EXPECT_EQ(snapshot().value("completedPageCount", 0), 14);
  EXPECT_EQ(snapshot()["pages"].size(), 10u);
  EXPECT_EQ(foundation::readFile(vexBatchPendingJobJournalPath()).data.find("done"), std::string::npos);
  EXPECT_LT(written.size(), 4u) << "the file was rewritten at most pages";

  cad::publishEngineFaults() = {};
  restartPageCount();
  written.clear();
  for (int k = 1; k <= 10; ++k) onPage(k, [&checkOffered, k] { checkOffered(k + 14); });
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(entries(path("out")).size(), 24u);
  EXPECT_EQ(snapshotText(), "");
  EXPECT_FALSE(foundation::itemExists(vexBatchPendingJobJournalPath()));
}

// The cancel stops after the current page: the page being drawn is finished and kept, the rest stays for the
// resume, and no partial file is left.
TEST_F(ExecutorTest, ACancelFinishesThePageBeingDrawnAndKeepsTheRest) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();
  stage(pages, false, "out");
  cancelOnPage(2);

  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_TRUE(gBatchPrintLastCancelled);
  EXPECT_EQ(entries(path("out")), (std::vector<std::string>{"001-" + narrow(pages[0].name) + ".pdf",
                                                            "002-" + narrow(pages[1].name) + ".pdf"}));
  EXPECT_EQ(snapshot().value("state", ""), "cancelled");
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 2u);
  EXPECT_EQ(gBatchPrintPendingJob.pages.size(), 1u);
  EXPECT_EQ(statusTail(),
            "visible=NO last=NONE_OR_FAIL cancelled=YES recoverable=YES remaining=1 completed=2/3 "
            "items=3 pages=2 outputs=2 output=" +
                narrow(gBatchPrintLastOutputs.back()) + " log=- error=用户取消了批量打印；任务已保留，可再次执行");
  EXPECT_EQ(panel_, (std::vector<std::string>{"recovery after 输出已取消"}));
  foundation::MainQueue::main().drain();
  EXPECT_TRUE(toolkit::Workspace::shared().records().empty());
}

// A cancel that comes while a page is finished (its PDF validated) stops the job after that page: the page is
// kept and counted, and the resume plots only the pages after it.
TEST_F(ExecutorTest, ACancelWhileAPageIsValidatedKeepsThatPage) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();
  stage(pages, false, "out");
  cancelOnStage("正在校验 PDF…");

  EXPECT_FALSE(vexBatchPrintExecutePending());
  cancelOnStage("");
  EXPECT_TRUE(gBatchPrintLastCancelled);
  EXPECT_EQ(drawnPages(), 1);
  EXPECT_EQ(entries(path("out")), std::vector<std::string>{"001-" + narrow(pages[0].name) + ".pdf"});
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 1u);
  EXPECT_EQ(gBatchPrintPendingJob.pages.size(), 2u);
  VexBatchPrintPendingJob offered;
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(offered));
  EXPECT_EQ(offered.completedPageCount, 1u);

  restartPageCount();
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(drawnPages(), 2);
  EXPECT_EQ(entries(path("out")).size(), 3u);
}

// A PDF changed by another program between its commit and the check at the end: the pages that passed count as
// done, the one that failed goes back into the job, and the resume plots it alone (beside the damaged file,
// which is not the job's to remove).
TEST_F(ExecutorTest, AFailedCheckAtTheEndKeepsThePagesThatPassedAndTheResumePlotsOnlyTheOneThatFailed) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();
  stage(pages, false, "out");
  const std::string second = path("out/002-" + narrow(pages[1].name) + ".pdf");
  onPage(3, [second] { std::filesystem::resize_file(second, 200); });

  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_NE(gBatchPrintLastError.find(foundation::wideFromUtf8Lossy(second)), std::wstring::npos)
      << narrow(gBatchPrintLastError);
  ASSERT_EQ(gBatchPrintPendingJob.pages.size(), 1u);
  EXPECT_EQ(gBatchPrintPendingJob.pages[0].name, pages[1].name);
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 2u);
  EXPECT_EQ(snapshot().value("state", ""), "failed");
  EXPECT_EQ(snapshot().value("completedPageCount", 0), 2);
  ASSERT_EQ(snapshot()["pages"].size(), 1u);
  EXPECT_EQ(panel_.back(), "recovery after 输出失败：" + narrow(gBatchPrintLastError));

  restartPageCount();
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(drawnPages(), 1);
  EXPECT_EQ(entries(path("out")),
            (std::vector<std::string>{"001-" + narrow(pages[0].name) + ".pdf", "002-" + narrow(pages[1].name) + "-2.pdf",
                                      "002-" + narrow(pages[1].name) + ".pdf", "003-" + narrow(pages[2].name) + ".pdf"}));
}

// A data folder with room for the staged job's snapshot but not for another copy of it: the run journals over the
// snapshot on disk; once not even a line fits, the job stops with the reason, and what is on disk is exactly what
// is done, so that the resume after a restart plots every other sheet once.
TEST_F(ExecutorTest, AFullDataFolderNeverLeavesARecordThatUndercounts) {
  const std::vector<VexBatchPrintPageSpec> pages = sheets(30);
  const std::filesystem::path data = std::filesystem::path(vexBatchPendingJobSnapshotPath()).parent_path();
  SmallVolume volume(data, 256 * 1024);
  SKIP_UNLESS_MOUNTED(volume);
  stage(pages, false, "out");
  ASSERT_TRUE(volume.fillLeaving(0));

  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_NE(gBatchPrintLastError.find(L"the pending job cannot be saved for a resume"), std::wstring::npos)
      << narrow(gBatchPrintLastError);
  EXPECT_NE(gBatchPrintLastError.find(foundation::wideFromUtf8Lossy(foundation::errorText(ENOSPC))),
            std::wstring::npos);
  const std::size_t done = entries(path("out")).size();
  ASSERT_GT(done, 1u) << "no line fitted beside the snapshot";
  ASSERT_LT(done, pages.size()) << "the journal never filled";
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, done);

  // As the next start finds it.
  gBatchPrintPendingJob = VexBatchPrintPendingJob();
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, done);
  std::filesystem::remove(data / ("filler-" + std::to_string(::getpid())));
  restartPageCount();
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(drawnPages(), static_cast<int>(pages.size() - done));
  EXPECT_EQ(entries(path("out")).size(), pages.size());  // no sheet twice
}

// A cancelled split job's PDFs met by the user before the resume, made for real: each page ends on disk once,
// under its own name, a whole PDF of its own page; a changed one is replaced, a gone one written again, and the
// pages whose records were lost (the journal gone) are found under their names by their bytes, not written twice.
TEST_F(ExecutorTest, AResumeEndsWithEveryPageOnDiskOnceWhateverBecameOfItsPdfs) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();
  ASSERT_EQ(pages.size(), 3u);
  const auto file = [&](std::size_t i) {
    return path("out") + "/00" + std::to_string(i + 1) + "-" + narrow(pages[i].name) + ".pdf";
  };
  struct Case {
    const char* what;
    std::function<void()> meet;
    std::size_t plotted;  // pages the resume plots
  };
  const std::vector<Case> cases = {
      {"page 1 cut short in place", [&] { std::filesystem::resize_file(file(0), 100); }, 2},
      {"page 2's PDF copied over page 1",
       [&] { std::filesystem::copy_file(file(1), file(0), std::filesystem::copy_options::overwrite_existing); }, 2},
      {"page 1 deleted", [&] { std::filesystem::remove(file(0)); }, 2},
      {"the journal lost", [&] { std::filesystem::remove(vexBatchPendingJobJournalPath()); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path("out"));
    vexBatchRemovePendingJobSnapshot();
    stage(pages, false, "out");
    restartPageCount();
    cancelOnPage(2);
    ASSERT_FALSE(vexBatchPrintExecutePending());
    ASSERT_EQ(gBatchPrintPendingJob.completedPageCount, 2u);
    if (std::string(c.what) == "the journal lost") {
      // The snapshot as the run's start wrote it, its journal then lost: it counts no page done.
      VexBatchPrintPendingJob start = gBatchPrintPendingJob;
      start.pages = pages;
      start.donePages.clear();
      start.completedPageCount = 0;
      ASSERT_TRUE(vexBatchWritePendingJobSnapshot(start, "running"));
    }
    const std::vector<std::string> page2 = {foundation::readFile(file(1)).data};
    c.meet();
    gBatchPrintPendingJob = {};
    ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
    const int before = drawnPages();
    ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
    EXPECT_EQ(drawnPages() - before, static_cast<int>(c.plotted));

    EXPECT_EQ(entries(path("out")), (std::vector<std::string>{"001-" + narrow(pages[0].name) + ".pdf",
                                                              "002-" + narrow(pages[1].name) + ".pdf",
                                                              "003-" + narrow(pages[2].name) + ".pdf"}));
    for (std::size_t i = 0; i < pages.size(); ++i) {
      std::string reason;
      EXPECT_TRUE(quodl::finalizePdfOutputs({file(i)}, {1}, &reason)) << reason;
    }
    EXPECT_NE(foundation::readFile(file(0)).data, page2.front());
    EXPECT_EQ(snapshotText(), "");
  }
}

// The output folder removed while the job plots: the job fails with the folder's own error, naming it, and keeps
// the pages done.
TEST_F(ExecutorTest, AnOutputFolderRemovedMidJobIsTheReason) {
  const std::vector<VexBatchPrintPageSpec> pages = sheets(5);
  stage(pages, false, "out");
  onPage(3, [this] { std::filesystem::remove_all(path("out")); });

  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_EQ(gBatchPrintLastError, L"Cannot write into the output folder \"" + widePath("out") +
                                      L"\": " + foundation::wideFromUtf8Lossy(foundation::errorText(ENOENT)));
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 2u);
}

TEST_F(ExecutorTest, AResumedJobCountsOnFromItsDonePagesAndNamesByOwnIndex) {
  std::vector<VexBatchPrintPageSpec> pages = tenSheets();
  pages.erase(pages.begin(), pages.begin() + 3);
  stage(pages, false, "out");
  gBatchPrintPendingJob.totalPageCount = 10;
  gBatchPrintPendingJob.completedPageCount = 3;
  gBatchPrintPendingJob.nameTemplate = L"{index}_{source}";

  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(entries(path("out")),
            (std::vector<std::string>{"004_Model.pdf", "005_Model.pdf", "006_Model.pdf", "007_Model.pdf",
                                      "008_Model.pdf", "009_Model.pdf", "010_Model.pdf"}));
  const auto window = progressWindows().back().lock();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->totalPages(), 10);
}

TEST_F(ExecutorTest, MergedJobsShareOneEngineDocumentOnlyOnOnePaperAndLayout) {
  openSample("oversized-layout.dxf");
  const std::vector<VexBatchPrintPageSpec> sheets = layoutPages();
  std::vector<VexBatchPrintPageSpec> a3, a4;
  for (const VexBatchPrintPageSpec& page : sheets) (page.paper.name == L"A4" ? a4 : a3).push_back(page);
  ASSERT_GE(a3.size(), 2u);
  ASSERT_EQ(a4.size(), 1u);

  stage({a3[0], a3[1]}, true, "out/Sheets");
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(cad::publishLog().documents.size(), 1u);
  EXPECT_TRUE(linesStartingWith(L"DUZOZAREDMIXEDMEDIA").empty());
  EXPECT_EQ(gBatchPrintLastOutputs, std::vector<std::wstring>{widePath("out/Sheets.pdf")});
  const std::vector<PageSize> same = pageSizes(path("out/Sheets.pdf"));
  ASSERT_EQ(same.size(), 2u);
  for (const PageSize& size : same) EXPECT_TRUE(sameSize(size, {420, 297}));
  // The job plotted in one run made its own window.
  ASSERT_EQ(progressWindows().size(), 1u);

  cad::resetPublishEngine();
  stage({a3[0], a4[0]}, true, "out/Sheets");
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(cad::publishLog().documents.size(), 2u);
  EXPECT_EQ(gBatchPrintLastOutputs, std::vector<std::wstring>{widePath("out/Sheets-2.pdf")});
  const std::vector<PageSize> mixed = pageSizes(path("out/Sheets-2.pdf"));
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_TRUE(sameSize(mixed[0], {420, 297}));
  EXPECT_TRUE(sameSize(mixed[1], {297, 210}) || sameSize(mixed[1], {210, 297}));
  EXPECT_EQ(linesStartingWith(L"DUZOZAREDMIXEDMEDIA").size(), 1u);
  EXPECT_EQ(statusTail(),
            "visible=NO last=PASS cancelled=NO recoverable=NO remaining=0 completed=0/0 items=2 "
            "pages=2 outputs=1 output=" +
                path("out/Sheets-2.pdf") + " log=- error=-");

  foundation::MainQueue::main().drain();
  ASSERT_EQ(toolkit::Workspace::shared().records().size(), 2u);
  EXPECT_EQ(toolkit::Workspace::shared().records()[1].targets, std::vector<std::string>{path("out/Sheets-2.pdf")});
}

TEST_F(ExecutorTest, ReplacingAnExistingFileWaitsForTheUsersYes) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();
  ASSERT_TRUE(foundation::createDirectory(path("out"), true));
  ASSERT_TRUE(foundation::writeFileAtomically(path("out/Sheets.pdf"), "old"));

  // Return answers the question with its default, Cancel.
  toolkit::ModalResponder::shared().answerNextAlertWithButton(0);
  stage({pages[0]}, true, "out/Sheets.pdf", true);
  EXPECT_FALSE(vexBatchPrintExecutePending());
  EXPECT_TRUE(gBatchPrintLastCancelled);
  EXPECT_EQ(foundation::readFile(path("out/Sheets.pdf")).data, "old");
  EXPECT_EQ(snapshot().value("state", ""), "cancelled");
  EXPECT_TRUE(cad::publishLog().calls.empty());

  toolkit::ModalResponder::shared().answerNextAlertWithButton(1);
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_FALSE(gBatchPrintLastCancelled);
  EXPECT_EQ(pageSizes(path("out/Sheets.pdf")).size(), 1u);
  EXPECT_EQ(entries(path("out")), std::vector<std::string>{"Sheets.pdf"});
  ASSERT_EQ(toolkit::ModalResponder::shared().alerts().size(), 2u);
}

TEST_F(ExecutorTest, TheOutputIsOpenedOnlyAfterASecondCheck) {
  openSample("chinese-layouts.dxf");
  const std::vector<VexBatchPrintPageSpec> pages = layoutPages();

  stage({pages[0]}, true, "out/gone.pdf");
  ASSERT_TRUE(vexBatchPrintExecutePending());
  ASSERT_TRUE(foundation::removeItem(path("out/gone.pdf")));
  toolkit::ModalResponder::shared().answerNextAlertWithButton(0);
  foundation::MainQueue::main().drain();
  ASSERT_EQ(toolkit::ModalResponder::shared().alerts().size(), 1u);
  EXPECT_EQ(toolkit::ModalResponder::shared().alerts()[0].messageText, "PDF 输出检查失败");
  EXPECT_EQ(toolkit::ModalResponder::shared().alerts()[0].informativeText,
            "PDF output is missing or empty: " + path("out/gone.pdf"));
  EXPECT_TRUE(toolkit::Workspace::shared().records().empty());

  // A viewer that cannot open it: the file is shown in the file browser instead.
  panel_.clear();
  stage({pages[0]}, true, "out/seen.pdf");
  ASSERT_TRUE(vexBatchPrintExecutePending());
  toolkit::Workspace::shared().setFailure("no viewer");
  foundation::MainQueue::main().drain();
  toolkit::Workspace::shared().setFailure(std::nullopt);
  ASSERT_EQ(toolkit::Workspace::shared().records().size(), 2u);
  EXPECT_EQ(toolkit::Workspace::shared().records()[1].kind, toolkit::WorkspaceRecord::Kind::revealInFileViewer);
  EXPECT_EQ(panel_.back(), "status 输出完成，但默认应用未能打开文件；已在 Finder 中定位：" + path("out/seen.pdf"));
}

}  // namespace
}  // namespace plot_jobs_test
