// The single-page preview: its refusals, that it is used up by the first run that starts, and that neither a
// success nor a failure changes the staged print job, its snapshot or the last result.
#include <gtest/gtest.h>

#include "app/work_flags.h"
#include "cad/plot/plot_state.h"
#include "cad/plot/publish_engine.h"
#include "core/host_bridge.h"
#include "core/work_active.h"
#include "foundation/files.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"
#include "plot/last_result.h"
#include "plot/panel_link.h"
#include "plot/pending_job_snapshot.h"
#include "plot/print_jobs.h"
#include "plot/staged_jobs.h"
#include "plot_job_fixture.h"
#include "queue/file_queue_state.h"
#include "toolkit/application.h"
#include "toolkit/workspace.h"

namespace plot_jobs_test {
namespace {

// Fixture that stages a partly done print job and the result of an earlier job before each test,
// so every preview can be checked for leaving both exactly as they were.
class PreviewTest : public PlotJobTest {
 protected:
  void SetUp() override {
    PlotJobTest::SetUp();
    toolkit::Workspace::shared().reset();
    vexBatchInstallWorkActiveTest(vexBatchPrintWorkFlagsSet);
    // Status lines that start with the page-progress prefix are dropped, so panel_ holds only the
    // closing status and each "front" call, in order.
    vexBatchSetPanelStatusWriter([this](const std::string& status) {
      if (!status.starts_with("正在输出第")) panel_.push_back("status " + status);
    });
    // Only the first panel callback is set; each call appends "front", which the failure and
    // refusal cases expect before their status line.
    setPlotPanelLink({[this] { panel_.push_back("front"); }, {}, {}, {}});
    openSample("chinese-layouts.dxf");
    pages_ = layoutPages();
    ASSERT_FALSE(pages_.empty());

    // A print job staged and partly done, and the result of an earlier job, which the preview must not touch.
    gBatchPrintPendingJob.pages = pages_;
    gBatchPrintPendingJob.outputPath = widePath("out");
    // The counts need not match pages_: the tests only check that completedPageCount is still 2
    // after a preview.
    gBatchPrintPendingJob.totalPageCount = 5;
    gBatchPrintPendingJob.completedPageCount = 2;
    gBatchPrintPendingJob.active = true;
    // The snapshot is written with state "failed" and its text is kept in snapshot_, so a later
    // comparison catches any rewrite byte for byte.
    ASSERT_TRUE(vexBatchWritePendingJobSnapshot(gBatchPrintPendingJob, "failed"));
    snapshot_ = snapshotText();
    // Every last-result field gets a value that is not its default, so a preview that wrote any
    // one of them shows up as a difference from earlier_.
    gBatchPrintLastSucceeded = false;
    gBatchPrintLastCancelled = true;
    gBatchPrintLastError = L"earlier error";
    gBatchPrintLastOutput = L"/earlier/last.pdf";
    gBatchPrintLastOutputs = {L"/earlier/first.pdf", L"/earlier/last.pdf"};
    gBatchPrintLastLog = L"/earlier/log";
    gBatchPrintLastLayoutCount = 5;
    gBatchPrintLastPageCount = 2;
    earlier_ = vexBatchPrintSaveLastResult();
  }
  // The plot state and queue flag are reset here as well, because a failed ASSERT inside a refusal
  // test skips that test's own reset.
  void TearDown() override {
    vexBatchInstallWorkActiveTest(nullptr);
    vexBatchSetPanelStatusWriter({});
    toolkit::Workspace::shared().reset();
    cad::setProcessPlotState(false);
    gBatchFileQueueRunning = false;
    PlotJobTest::TearDown();
  }

  // Stages the first sheet as output 1 into preview/page.pdf; the tests pass either the current
  // drawing's path or an empty one, and both run.
  void stagePreview(const std::wstring& drawingPath) {
    gBatchPrintPreviewJob.page = pages_[0];
    gBatchPrintPreviewJob.page.outputIndex = 1;
    gBatchPrintPreviewJob.pdfPath = widePath("preview/page.pdf");
    gBatchPrintPreviewJob.drawingPath = drawingPath;
    gBatchPrintPreviewJob.ready = true;
  }

  // The print job, its snapshot and the last result are as they were before the preview.
  void expectExportUntouched() {
    const VexBatchPrintLastResult now = vexBatchPrintSaveLastResult();
    EXPECT_EQ(now.succeeded, earlier_.succeeded);
    EXPECT_EQ(now.cancelled, earlier_.cancelled);
    EXPECT_EQ(now.error, earlier_.error);
    EXPECT_EQ(now.output, earlier_.output);
    EXPECT_EQ(now.outputs, earlier_.outputs);
    EXPECT_EQ(now.log, earlier_.log);
    EXPECT_EQ(now.layoutCount, earlier_.layoutCount);
    EXPECT_EQ(now.pageCount, earlier_.pageCount);
    EXPECT_EQ(snapshotText(), snapshot_);
    EXPECT_TRUE(gBatchPrintPendingJob.active);
    EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 2u);
    // The print job's output folder must never appear, since the preview writes only under
    // preview/.
    EXPECT_FALSE(foundation::itemExists(path("out")));
  }

  std::vector<VexBatchPrintPageSpec> pages_;
  std::string snapshot_;
  VexBatchPrintLastResult earlier_;
  std::vector<std::string> panel_;
};

TEST_F(PreviewTest, APreviewIsWrittenAndOpenedAndChangesNothingOfTheExport) {
  const std::wstring startLayout = vexBatchCurrentLayoutName();
  stagePreview(vexBatchCurrentDrawingPath());

  ASSERT_TRUE(vexBatchPrintExecutePreview());
  // The staged preview is used up by a run that starts, even one that then succeeds.
  EXPECT_FALSE(gBatchPrintPreviewJob.ready);
  ASSERT_EQ(pageSizes(path("preview/page.pdf")).size(), 1u);
  EXPECT_EQ(vexBatchCurrentLayoutName(), startLayout);
  expectExportUntouched();
  EXPECT_EQ(panel_, std::vector<std::string>{"status 单页预览已生成；正式输出目录和恢复任务均未改变。"});
  // Opening the preview leaves exactly one workspace record, targeting the preview PDF alone.
  ASSERT_EQ(toolkit::Workspace::shared().records().size(), 1u);
  EXPECT_EQ(toolkit::Workspace::shared().records()[0].targets, std::vector<std::string>{path("preview/page.pdf")});
}

// A cancel stops after the current page: pressed while the preview's one page is drawn, the page is finished and
// shown.
TEST_F(PreviewTest, ACancelWhileItsPageIsDrawnStillShowsThePreview) {
  stagePreview(L"");
  // The cancel lands during the only page, so the run still finishes that page and reports the
  // preview as written.
  cancelOnPage(1);
  ASSERT_TRUE(vexBatchPrintExecutePreview());
  ASSERT_EQ(pageSizes(path("preview/page.pdf")).size(), 1u);
  expectExportUntouched();
  EXPECT_EQ(panel_, std::vector<std::string>{"status 单页预览已生成；正式输出目录和恢复任务均未改变。"});
}

TEST_F(PreviewTest, RefusalsBeforeThePreviewIsUsedUp) {
  // While other work runs: nothing at all.
  stagePreview(L"");
  // With the file queue running the preview is refused silently: no transcript, no panel call, and
  // the staging kept.
  gBatchFileQueueRunning = true;
  EXPECT_FALSE(vexBatchPrintExecutePreview());
  EXPECT_TRUE(gBatchPrintPreviewJob.ready);
  EXPECT_EQ(transcript(), L"");
  gBatchFileQueueRunning = false;

  // While the host plots: told on the command line and in the panel; the preview stays staged for later.
  cad::commandLine().clearTranscript();
  // A host plot in progress is refused with the same message on the command line and in the panel,
  // and the preview stays staged for the retry below.
  cad::setProcessPlotState(true);
  EXPECT_FALSE(vexBatchPrintExecutePreview());
  EXPECT_TRUE(gBatchPrintPreviewJob.ready);
  EXPECT_EQ(transcript(), L"\n预览失败：另一个打印任务正在运行。");
  EXPECT_EQ(panel_, (std::vector<std::string>{"front", "status 预览失败：另一个打印任务正在运行。"}));
  cad::setProcessPlotState(false);
  // This retry succeeds and uses up the staging, which is why the next call finds nothing staged.
  ASSERT_TRUE(vexBatchPrintExecutePreview());
  expectExportUntouched();

  // Nothing staged.
  cad::commandLine().clearTranscript();
  EXPECT_FALSE(vexBatchPrintExecutePreview());
  EXPECT_EQ(transcript(), L"\n没有待预览页面，请先在批打列表中选中一行。");
}

TEST_F(PreviewTest, APreviewOfAnotherDrawingIsUsedUpWithoutPlotting) {
  stagePreview(L"/elsewhere/other.dwg");
  // A preview for another drawing is refused without any engine call, yet it is still used up.
  EXPECT_FALSE(vexBatchPrintExecutePreview());
  EXPECT_FALSE(gBatchPrintPreviewJob.ready);
  EXPECT_EQ(panel_, (std::vector<std::string>{"front", "status 预览任务属于另一份 DWG，请返回原图纸后重试。"}));
  EXPECT_TRUE(cad::publishLog().calls.empty());
  expectExportUntouched();

  // The same drawing written another way still matches.
  panel_.clear();
  const std::string drawing = narrow(vexBatchCurrentDrawingPath());
  const auto slash = drawing.rfind('/');
  // Inserts "/./" before the file name, e.g. "/d/a.dwg" becomes "/d/./a.dwg"; the run still
  // accepts it as the current drawing.
  stagePreview(foundation::wideFromUtf8Lossy(drawing.substr(0, slash) + "/./" + drawing.substr(slash + 1)));
  EXPECT_TRUE(vexBatchPrintExecutePreview());
}

TEST_F(PreviewTest, AFailedOrCancelledPreviewLeavesNoFileAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"a page fails",
       [] {
         // Page 1 fails at the end-page step, so the status names that sheet.
         cad::publishEngineFaults().steps.push_back({cad::PublishStep::kEndPage, 1, cad::eNotApplicable});
       },
       "status 单页预览失败：Page plotting failed: " + narrow(pages_[0].name)},
      {"no file", [] { cad::publishEngineFaults().noFile = true; },
       "status 单页预览失败：Plot engine returned without a PDF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Engine faults, the page count and the panel record are reset so each case starts from the
    // same state.
    cad::resetPublishEngine();
    restartPageCount();
    panel_.clear();
    // An earlier preview's file is not left standing for the new one.
    ASSERT_TRUE(foundation::createDirectory(path("preview"), true));
    // A stale file stands at the preview path before the run; after the failure it is gone, so a
    // failure never leaves an earlier preview looking like the new one.
    ASSERT_TRUE(foundation::writeFileAtomically(path("preview/page.pdf"), "earlier preview"));
    stagePreview(L"");
    c.arrange();

    EXPECT_FALSE(vexBatchPrintExecutePreview());
    EXPECT_FALSE(gBatchPrintPreviewJob.ready);
    EXPECT_FALSE(foundation::itemExists(path("preview/page.pdf")));
    EXPECT_EQ(panel_, (std::vector<std::string>{"front", c.status}));
    expectExportUntouched();
  }
  // No workspace record is made after either failure, so nothing is opened.
  EXPECT_TRUE(toolkit::Workspace::shared().records().empty());
}

TEST_F(PreviewTest, APreviewOffItsValidatedPaperKeepsTheFileItSaysItKept) {
  ASSERT_TRUE(pages_[0].layoutWindow);
  stagePreview(L"");
  // Page 1 comes out on a paper other than the validated one; the run reports a failure, but
  // unlike the other failures the PDF stays on disk, as the status says.
  cad::publishEngineFaults().oversizedPage = 1;

  EXPECT_FALSE(vexBatchPrintExecutePreview());
  EXPECT_EQ(panel_, (std::vector<std::string>{
                        "front",
                        "status 单页预览失败：第 1 页的原生 PDF 纸张与已验证打印设置不一致，已保留原始 PDF，"
                        "请提交诊断记录。"}));
  EXPECT_EQ(pageSizes(path("preview/page.pdf")).size(), 1u);
  expectExportUntouched();
}

}  // namespace
}  // namespace plot_jobs_test
