// A host that dies in the middle of a job: cadhost plots a staged split job until the helper plug-in makes it
// hang inside page 4, and the test kills it there. The PDFs of the pages before stay complete, no file stands
// under the name of the page that was being plotted, and the snapshot says what is left; this process then
// reads the snapshot as the panel will after a restart and finishes the job without plotting a done page again.
// Killed right after an output took its name, the resume takes it as done. A longer job, whose progress goes to
// the snapshot's journal between its whole writes, is killed at each kind of moment (a page recorded, an output
// announced, an output in place, the snapshot rewritten, a page half drawn) and finishes with every page once
// and nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "cad/documents/doc_manager.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/plot/publish_engine.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/main_queue.h"
#include "foundation/text.h"
#include "graphics/pdf_document.h"
#include "host_fixture.h"
#include "interactive_program.h"
#include "plot/last_result.h"
#include "plot/pending_job_snapshot.h"
#include "plot/print_jobs.h"
#include "plot/staged_jobs.h"
#include "recognition/recognition_state.h"
#include "staged_job_lines.h"
#include "staged_pages.h"
#include "test_files.h"

namespace {

const std::string kDrawing = std::string(QUODL_SAMPLES) + "/model-a1-grid-1to100.dxf";

std::string narrow(const std::wstring& text) { return foundation::utf8FromWideLossy(text); }

std::size_t pdfPages(const std::string& file) {
  const std::unique_ptr<graphics::PdfDocument> document = graphics::PdfDocument::open(file);
  return document ? document->pageCount() : 0;
}

std::pair<long, long> changedAt(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {-1, -1};
  return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

class InterruptedPlotTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    for (const char* folder : {"data", "tmp", "out"}) ASSERT_TRUE(foundation::createDirectory(home_ / folder, true));
    // This process and the killed host share the per-user folders, so both see the one snapshot.
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("TMPDIR", (home_ / "tmp").c_str(), 1);
    // And the runtime folder, where the killed host's work records are left for the next start.
    setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
    vexBatchResetRecognitionStateForTesting();
    vexBatchPrintRestoreLastResult({});
    gBatchPrintPendingJob = {};
  }
  void TearDown() override {
    gBatchPrintPendingJob = {};
    vexBatchPrintRestoreLastResult({});
    vexBatchResetRecognitionStateForTesting();
    HostTest::TearDown();
    unsetenv("XDG_DATA_HOME");
    unsetenv("TMPDIR");
    unsetenv("XDG_RUNTIME_DIR");
  }

  void openDrawing() {
    cad::DxfReadResult read = cad::readDxfFile(kDrawing);
    ASSERT_NE(read.database, nullptr) << read.error;
    ASSERT_NE(cad::docManager().addDocument(std::move(read.database), foundation::wideFromUtf8Lossy(kDrawing)),
              nullptr);
  }

  // Stages the seven model sheets in cadhost, split into the output folder or merged into out/job.pdf, and kills
  // the host right after its `commit`-th output took its final name, before the job's snapshot says it is done.
  void killAfterCommit(bool merged, int commit) {
    pages_ = stagedModelFramePages();
    ASSERT_EQ(pages_.size(), 7u);
    RunOptions options;
    options.environment = {{"HOME", home_.path()},
                           {"XDG_CONFIG_HOME", home_ / ".config"},
                           {"XDG_DATA_HOME", home_ / "data"},
                           {"TMPDIR", home_ / "tmp"}};
    InteractiveProgram host(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_PROBE, "--load", QUODL_MODULE, kDrawing},
                            options);
    const std::string output = merged ? home_ / "out/job.pdf" : home_ / "out";
    host.writeLine("QDLPROBESTAGE");
    host.writeLine(std::string(merged ? "1|" : "0|") + stagedJobText(foundation::wideFromUtf8Lossy(output)) + "|");
    for (const VexBatchPrintPageSpec& page : pages_) host.writeLine(stagedJobPageLine(page));
    host.writeLine("");
    ASSERT_TRUE(host.waitForOutput("PROBE staged 7 pages")) << host.output();
    host.writeLine("QDLPROBEPAUSEAT");
    host.writeLine("output committed");
    host.writeLine(std::to_string(commit));
    host.writeLine(home_ / "never");
    ASSERT_TRUE(host.waitForOutput("PROBE will pause at output committed")) << host.output();
    host.writeLine("DUZOZAREDEXEC");
    ASSERT_TRUE(host.waitForOutput("PROBE paused at output committed")) << host.output();
    host.kill();
  }

  std::string splitName(std::size_t index) const {
    return foundation::format("%03lu-%@.pdf", pages_[index].outputIndex, narrow(pages_[index].name));
  }

  ScratchHome home_;
  std::vector<VexBatchPrintPageSpec> pages_;
};

// The seven model sheets over and over, 24 pages each under a name of its own: enough for the snapshot to be
// kept between its whole writes by its journal.
std::vector<VexBatchPrintPageSpec> longJob() {
  const std::vector<VexBatchPrintPageSpec> frames = stagedModelFramePages();
  std::vector<VexBatchPrintPageSpec> pages;
  for (std::size_t i = 0; i < 24 && !frames.empty(); ++i) {
    VexBatchPrintPageSpec page = frames[i % frames.size()];
    page.name += L" " + std::to_wstring(i + 1);
    page.outputIndex = i + 1;
    pages.push_back(page);
  }
  return pages;
}


// The PDF each page is written to, in the pages' order.
std::vector<std::string> pdfNames(const std::vector<VexBatchPrintPageSpec>& pages) {
  std::vector<std::string> names;
  for (const VexBatchPrintPageSpec& page : pages) {
    names.push_back(foundation::format("%03lu-%@.pdf", page.outputIndex, narrow(page.name)));
  }
  return names;
}

struct KillMoment {
  const char* what;
  std::vector<std::string> arm;  // the helper plug-in's command and answers that hold the host there
  std::string held;              // what the host prints once it is held
  std::size_t done;              // the pages whose PDFs are in place then
};

TEST_F(InterruptedPlotTest, ALongJobKilledAtAnyKindOfMomentFinishesWithEveryPageOnceAndNothingLeft) {
  openDrawing();
  const std::vector<VexBatchPrintPageSpec> pages = longJob();
  ASSERT_EQ(pages.size(), 24u);
  std::vector<std::string> names = pdfNames(pages);
  std::sort(names.begin(), names.end());
  const std::string never = home_ / "never";
  const auto pauseAt = [&never](const char* call, int number) {
    return std::vector<std::string>{"QDLPROBEPAUSEAT", call, std::to_string(number), never};
  };
  const std::vector<KillMoment> moments = {
      {"the second page recorded in the journal", pauseAt("pending job page recorded", 2), "PROBE paused at", 2},
      {"page 5's output announced, not yet in place", pauseAt("pending job commit recorded", 5), "PROBE paused at", 4},
      {"page 5's output in place, not yet recorded done", pauseAt("output committed", 5), "PROBE paused at", 5},
      // A job this short is compacted only at its start: its journal never grows as large as the snapshot.
      {"the snapshot written whole, its old journal still there", pauseAt("pending job written", 1), "PROBE paused at",
       0},
      {"page 8 half drawn", {"QDLPROBEHANG", "8"}, "PROBE hanging on page 8", 7},
  };
  RunOptions options;
  options.environment = {{"HOME", home_.path()},
                         {"XDG_CONFIG_HOME", home_ / ".config"},
                         {"XDG_DATA_HOME", home_ / "data"},
                         {"XDG_RUNTIME_DIR", home_ / "run"},
                         {"TMPDIR", home_ / "tmp"}};
  for (const KillMoment& moment : moments) {
    SCOPED_TRACE(moment.what);
    std::filesystem::remove_all(home_ / "out");
    ASSERT_TRUE(foundation::createDirectory(home_ / "out", true));
    {
      InteractiveProgram host(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_PROBE, "--load", QUODL_MODULE, kDrawing},
                              options);
      host.writeLine("QDLPROBESTAGE");
      host.writeLine("0|" + stagedJobText(foundation::wideFromUtf8Lossy(home_ / "out")) + "|");
      for (const VexBatchPrintPageSpec& page : pages) host.writeLine(stagedJobPageLine(page));
      host.writeLine("");
      ASSERT_TRUE(host.waitForOutput("PROBE staged 24 pages")) << host.output();
      for (const std::string& line : moment.arm) host.writeLine(line);
      host.writeLine("DUZOZAREDEXEC");
      ASSERT_TRUE(host.waitForOutput(moment.held)) << host.output();
      host.kill();
    }
    std::map<std::string, std::pair<long, long>> done;
    for (const std::string& name : folderEntries(home_ / "out")) {
      if (std::find(names.begin(), names.end(), name) != names.end()) done[name] = changedAt(home_ / ("out/" + name));
    }
    EXPECT_EQ(done.size(), moment.done);

    // The next start cleans what the killed host left; the panel then offers the job, and it is finished.
    {
      InteractiveProgram restart(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_MODULE}, options);
      restart.writeLine("QUIT");
      ASSERT_EQ(restart.wait(), 0) << restart.output();
    }
    gBatchPrintPendingJob = {};
    ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
    EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, moment.done);
    ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
    foundation::MainQueue::main().drain();

    EXPECT_EQ(folderEntries(home_ / "out"), names);
    for (const std::string& name : names) EXPECT_EQ(pdfPages(home_ / ("out/" + name)), 1u) << name;
    for (const auto& [name, when] : done) EXPECT_EQ(changedAt(home_ / ("out/" + name)), when) << name;
    EXPECT_EQ(folderEntries(home_ / "data/Quodline"), std::vector<std::string>{});
    EXPECT_EQ(folderEntries(home_ / "run/work-items"), std::vector<std::string>{});
    for (const std::string& name : folderEntries(home_ / "tmp")) {
      EXPECT_EQ(name, "quodl-layout-candidates.txt") << "left in the temporary folder";
    }
  }
}

// A kill between a page's rename into place and the snapshot's record of it: the resume takes the page as done
// and plots the rest, so no page is written twice ("003-…-2.pdf").
TEST_F(InterruptedPlotTest, ASplitPageInPlaceWhenTheHostIsKilledIsNotPlottedAgain) {
  openDrawing();
  killAfterCommit(false, 3);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < pages_.size(); ++i) names.push_back(splitName(i));
  EXPECT_EQ(folderEntries(home_ / "out"), std::vector<std::string>(names.begin(), names.begin() + 3));
  const std::pair<long, long> third = changedAt(home_ / ("out/" + names[2]));

  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 3u);
  ASSERT_EQ(gBatchPrintPendingJob.pages.size(), 4u);
  EXPECT_EQ(gBatchPrintPendingJob.pages[0].name, pages_[3].name);
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(cad::publishLog().pages.size(), 4u);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folderEntries(home_ / "out"), names);
  for (const std::string& name : names) EXPECT_EQ(pdfPages(home_ / ("out/" + name)), 1u) << name;
  EXPECT_EQ(changedAt(home_ / ("out/" + names[2])), third);
  EXPECT_FALSE(foundation::itemExists(vexBatchPendingJobSnapshotPath()));
}

// The merged PDF in place when the host is killed: the job is finished, nothing is offered for a resume, and no
// "job-2.pdf" is written. The same snapshot with the PDF gone since (the user removed it) plots it again.
TEST_F(InterruptedPlotTest, AMergedPdfInPlaceWhenTheHostIsKilledFinishesTheJob) {
  openDrawing();
  killAfterCommit(true, 1);
  EXPECT_EQ(folderEntries(home_ / "out"), std::vector<std::string>{"job.pdf"});
  EXPECT_EQ(pdfPages(home_ / "out/job.pdf"), 7u);
  const foundation::ReadResult saved = foundation::readFile(vexBatchPendingJobSnapshotPath());
  ASSERT_TRUE(saved) << saved.error;

  EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
  EXPECT_FALSE(gBatchPrintPendingJob.active);
  EXPECT_FALSE(foundation::itemExists(vexBatchPendingJobSnapshotPath()));
  EXPECT_EQ(folderEntries(home_ / "out"), std::vector<std::string>{"job.pdf"});
  EXPECT_EQ(pdfPages(home_ / "out/job.pdf"), 7u);

  ASSERT_TRUE(foundation::writeFileAtomically(vexBatchPendingJobSnapshotPath(), saved.data, foundation::Flush::none));
  ASSERT_TRUE(foundation::removeFile(home_ / "out/job.pdf"));
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
  EXPECT_EQ(gBatchPrintPendingJob.pages.size(), 7u);
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(folderEntries(home_ / "out"), std::vector<std::string>{"job.pdf"});
  EXPECT_EQ(pdfPages(home_ / "out/job.pdf"), 7u);
}

TEST_F(InterruptedPlotTest, AHostKilledInAPageLeavesTheEarlierPdfsAndAResumableJob) {
  openDrawing();
  const std::vector<VexBatchPrintPageSpec> pages = stagedModelFramePages();
  ASSERT_EQ(pages.size(), 7u);
  std::vector<std::string> names = pdfNames(pages);

  RunOptions options;
  options.environment = {{"HOME", home_.path()},
                         {"XDG_CONFIG_HOME", home_ / ".config"},
                         {"XDG_DATA_HOME", home_ / "data"},
                         {"TMPDIR", home_ / "tmp"}};
  InteractiveProgram host(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_PROBE, "--load", QUODL_MODULE, kDrawing},
                          options);
  host.writeLine("QDLPROBESTAGE");
  host.writeLine("0|" + stagedJobText(foundation::wideFromUtf8Lossy(home_ / "out")) + "|");
  for (const VexBatchPrintPageSpec& page : pages) host.writeLine(stagedJobPageLine(page));
  host.writeLine("");
  ASSERT_TRUE(host.waitForOutput("PROBE staged 7 pages")) << host.output();
  host.writeLine("QDLPROBEHANG");
  host.writeLine("4");
  host.writeLine("DUZOZAREDEXEC");
  ASSERT_TRUE(host.waitForOutput("PROBE hanging on page 4")) << host.output();
  host.kill();

  // The three pages done are whole PDFs under their names; nothing stands under the fourth's, or later ones'.
  const std::vector<std::string> left = folderEntries(home_ / "out");
  std::map<std::string, std::pair<long, long>> done;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string file = home_ / ("out/" + names[i]);
    EXPECT_EQ(foundation::itemExists(file), i < 3) << names[i];
    if (i < 3) {
      EXPECT_EQ(pdfPages(file), 1u) << names[i];
      done[file] = changedAt(file);
    }
  }
  // What else is there is the host's own claim on a file name, still empty: no page of it was written.
  for (const std::string& name : left) {
    if (std::find(names.begin(), names.begin() + 3, name) != names.begin() + 3) continue;
    EXPECT_EQ(foundation::readFile(home_ / ("out/" + name)).data, "") << name;
  }

  // The file is a snapshot of the job as it stood at its last whole write; its journal says the pages done since.
  const foundation::ReadResult saved = foundation::readFile(vexBatchPendingJobSnapshotPath());
  ASSERT_TRUE(saved) << saved.error;
  const nlohmann::json snapshot = nlohmann::json::parse(saved.data);
  // Written whole at the job's start: the three pages done are lines of the journal.
  EXPECT_EQ(snapshot.value("state", ""), "running");
  EXPECT_EQ(snapshot.value("totalPageCount", 0), 7);
  EXPECT_LE(snapshot.value("completedPageCount", 0), 3);
  EXPECT_EQ(snapshot.value("completedPageCount", 0) + snapshot["pages"].size(), 7u);

  // After the restart: the panel offers the job as it stood, and the executor finishes it.
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(gBatchPrintPendingJob));
  EXPECT_EQ(gBatchPrintPendingJob.completedPageCount, 3u);
  ASSERT_EQ(gBatchPrintPendingJob.pages.size(), 4u);
  EXPECT_EQ(gBatchPrintPendingJob.pages[0].name, pages[3].name);
  ASSERT_TRUE(vexBatchPrintExecutePending()) << narrow(gBatchPrintLastError);
  EXPECT_EQ(cad::publishLog().pages.size(), 4u);
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pdfPages(home_ / ("out/" + names[i])), 1u) << names[i];
  for (const auto& [file, when] : done) EXPECT_EQ(changedAt(file), when) << file;
  EXPECT_FALSE(foundation::itemExists(vexBatchPendingJobSnapshotPath()));
}

}  // namespace
