// The full panel's exports in cadhost, with the faults a user's machine brings: a file put at the output name
// while a job plots, a second host writing the same name, a read-only file the user agreed to replace, an
// output folder renamed mid-run, a cancel, SIGTERM and SIGKILL at a page the test holds the host on. No file of
// the user is replaced or removed, and no work file or folder is left after any outcome, or after the next
// start when the host was killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadhost_run.h"
#include "foundation/files.h"
#include "graphics/pdf_document.h"
#include "interactive_program.h"
#include "test_files.h"

namespace {

const std::string kLayouts = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";      // 3 sheets: merged page by page
const std::string kModel = std::string(QUODL_SAMPLES) + "/model-a1-grid-1to100.dxf";  // 7 sheets: in one run
constexpr std::size_t kLayoutsSheets = 3;
constexpr std::size_t kModelSheets = 7;

std::size_t pdfPages(const std::string& file) {
  const std::unique_ptr<graphics::PdfDocument> document = graphics::PdfDocument::open(file);
  return document ? document->pageCount() : 0;
}

// How the test meets the job while the host is held on a page.
enum class Meet { run, plantTarget, secondHost, renameFolder, cancel, terminate, kill };

class PlotOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime folder is left for the host to make, private, as a session's is.
    for (const char* folder : {".config/quodline/defaults", "tmp", "data", "out"}) {
      ASSERT_TRUE(foundation::createDirectory(home_ / folder, true));
    }
    ASSERT_TRUE(foundation::writeFileAtomically(home_ / ".config/quodline/defaults/standard.json",
                                                R"({"Quodline.Language": "zh"})"));
    options_.environment = {{"HOME", home_.path()},
                            {"XDG_CONFIG_HOME", home_ / ".config"},
                            {"XDG_DATA_HOME", home_ / "data"},
                            {"TMPDIR", home_ / "tmp"},
                            {"XDG_RUNTIME_DIR", home_ / "run"}};
  }

  std::unique_ptr<InteractiveProgram> host(const std::string& drawing) const {
    return std::make_unique<InteractiveProgram>(
        QUODL_CADHOST,
        std::vector<std::string>{"--no-autoload", "--load", QUODL_PROBE, "--load", QUODL_MODULE, drawing}, options_);
  }

  // The panel's choices for one merged PDF at `target`, or one PDF per sheet into the folder `target`; the
  // overwrite switch as the saved settings have it.
  static void choose(InteractiveProgram& h, bool merged, const std::string& target) {
    h.writeLine("QUODL");
    h.writeLine("@choose batchPrintPanel scope \"#2\"");
    h.writeLine(merged ? "@choose batchPrintPanel outputMode \"#1\"" : "@choose batchPrintPanel outputMode \"#2\"");
    h.writeLine("@choose batchPrintPanel location \"#6\"");
    h.writeLine("@file \"" + target + "\"");
    h.writeLine("@click batchPrintPanel browse");
  }

  // Holds the host inside the `page`-th sheet it plots until the file `go` appears (or a signal comes).
  void holdOn(InteractiveProgram& h, int page) const {
    h.writeLine("QDLPROBEPAUSE");
    h.writeLine(go());
    h.writeLine(std::to_string(page));
  }
  std::string go() const { return home_ / "go"; }
  void release() const { ASSERT_TRUE(foundation::writeFileAtomically(go(), "")); }

  // Every work file and folder left: in the temporary folder, the records, and anywhere in the output folders.
  std::vector<std::string> leftovers(const std::vector<std::string>& outputFolders) const {
    std::vector<std::string> left;
    for (const std::string& name : folderEntries(home_ / "tmp")) {
      if (name != kLayoutCandidateTraceName) left.push_back("tmp/" + name);
    }
    for (const std::string& name : folderEntries(home_ / "run/work-items")) left.push_back("work-items/" + name);
    for (const std::string& folder : outputFolders) {
      if (!std::filesystem::is_directory(folder)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        const bool workName = name.starts_with(".") || name.starts_with("Plot-") || name.starts_with("Plotting-") ||
                              name.starts_with("Merge-") || name.starts_with("Normalize-") ||
                              name.starts_with("quodline-isolated-") || name.starts_with("plot-pages-");
        if (workName || (!entry.is_directory() && !name.ends_with(".pdf"))) left.push_back(entry.path());
      }
    }
    return left;
  }

  // Every sheet of kLayouts once in `out`: a one-page PDF each under its own name (no "-2" copy), nothing left.
  void expectEverySheetOnce(const std::string& out) const {
    const std::vector<std::string> written = folderEntries(out);
    ASSERT_EQ(written.size(), kLayoutsSheets);
    for (const std::string& name : written) {
      EXPECT_FALSE(name.ends_with("-2.pdf")) << name;
      EXPECT_EQ(pdfPages(out + "/" + name), 1u) << name;
    }
    EXPECT_EQ(leftovers({out}), std::vector<std::string>{});
  }

  // The panel's merged export to `target` as a script, with `during` read while it plots; then QUIT.
  CadhostRun runScript(const std::string& drawing, const std::string& target, const std::string& during) const {
    const std::string script =
        "QUODL\n@choose batchPrintPanel scope \"#2\"\n@choose batchPrintPanel outputMode \"#1\"\n"
        "@choose batchPrintPanel location \"#6\"\n@file \"" +
        target +
        "\"\n"
        "@click batchPrintPanel browse\n@click batchPrintPanel export\n" +
        during + "QUIT\n";
    EXPECT_TRUE(foundation::writeFileAtomically(home_ / "script.txt", script));
    return runProgram(QUODL_CADHOST,
                      {"--no-autoload", "--load", QUODL_MODULE, "--script", home_ / "script.txt", drawing}, "",
                      options_);
  }

  // The job an earlier case kept goes, as the user's discard would take it.
  void forgetKeptJob() const { std::filesystem::remove_all(home_ / "data/Quodline"); }

  // A new session, as the user starts the host again after a kill.
  void startAgain() const {
    InteractiveProgram next(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_MODULE}, options_);
    next.writeLine("QUIT");
    EXPECT_EQ(next.wait(), 0) << next.output();
  }

  ScratchHome home_;
  RunOptions options_;
};

// Item: every mode puts its output in place alike. With overwrite off, a file that appears at the output name
// while the job plots stays, and the job writes the next free name, counted from the name asked for; a second
// host exporting another drawing to the same name keeps both files. A read-only file stays even when the user
// answered "Replace file".
TEST_F(PlotOutputs, NothingIsReplacedThatTheUserDidNotAgreeToAndNeverAReadOnlyFile) {
  struct Case {
    const char* what;
    std::string drawing;
    std::size_t sheets;
    Meet meet;
    bool takenBefore;  // site.pdf is there from the start: the job writes site-2.pdf, or the next free name
  };
  const std::vector<Case> cases = {
      {"merged page by page, a file put at the name meanwhile", kLayouts, kLayoutsSheets, Meet::plantTarget, false},
      {"merged in one run, a file put at the name meanwhile", kModel, kModelSheets, Meet::plantTarget, false},
      {"merged page by page, a second host writing the name", kLayouts, kLayoutsSheets, Meet::secondHost, false},
      {"merged in one run, a second host writing the name", kModel, kModelSheets, Meet::secondHost, false},
      {"merged page by page, the name taken and a file put at the next", kLayouts, kLayoutsSheets, Meet::plantTarget,
       true},
      {"merged in one run, the name taken and a second host writing the next", kModel, kModelSheets, Meet::secondHost,
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forgetKeptJob();  // each case starts as a user with no job kept, of this drawing or another
    const std::string folder = home_ / ("out/" + std::to_string(++n));
    ASSERT_TRUE(foundation::createDirectory(folder, false));
    const std::string target = folder + "/site.pdf";
    const std::string taken = c.takenBefore ? folder + "/site-2.pdf" : target;
    if (c.takenBefore) {
      ASSERT_TRUE(foundation::writeFileAtomically(target, "earlier"));
    }
    std::filesystem::remove(go());

    const std::unique_ptr<InteractiveProgram> first = host(c.drawing);
    choose(*first, true, target);
    holdOn(*first, 2);
    first->writeLine("@click batchPrintPanel export");
    ASSERT_TRUE(first->waitForOutput("PROBE paused on page 2")) << first->output();

    std::size_t secondSheets = 0;
    if (c.meet == Meet::plantTarget) {
      ASSERT_TRUE(foundation::writeFileAtomically(taken, "the user's"));
    } else {
      // The other drawing, to the same name, from start to end while the first host holds.
      const bool layouts = c.drawing == kLayouts;
      secondSheets = layouts ? kModelSheets : kLayoutsSheets;
      // With a data folder of its own: one user's hosts run one pending job at a time (the test below).
      RunOptions own = options_;
      for (auto& [name, value] : own.environment) {
        if (name == "XDG_DATA_HOME") value = home_ / ("data-second-" + std::to_string(n));
      }
      const auto second = std::make_unique<InteractiveProgram>(
          QUODL_CADHOST,
          std::vector<std::string>{"--no-autoload", "--load", QUODL_PROBE, "--load", QUODL_MODULE,
                                   layouts ? kModel : kLayouts},
          own);
      choose(*second, true, target);
      second->writeLine("@click batchPrintPanel export");
      ASSERT_TRUE(second->waitForOutput("DUZOZAREDEXEC=PASS")) << second->output();
      second->writeLine("QUIT");
      EXPECT_EQ(second->wait(), 0) << second->output();
    }
    release();
    EXPECT_TRUE(first->waitForOutput("DUZOZAREDEXEC=PASS")) << first->output();
    first->writeLine("QUIT");
    EXPECT_EQ(first->wait(), 0) << first->output();

    const std::string written = folder + (c.takenBefore ? "/site-3.pdf" : "/site-2.pdf");
    EXPECT_EQ(folderEntries(folder), c.takenBefore ? (std::vector<std::string>{"site-2.pdf", "site-3.pdf", "site.pdf"})
                                                   : (std::vector<std::string>{"site-2.pdf", "site.pdf"}));
    if (c.takenBefore) {
      EXPECT_EQ(foundation::readFile(target).data, "earlier");
    }
    if (c.meet == Meet::plantTarget) {
      EXPECT_EQ(foundation::readFile(taken).data, "the user's");
    } else {
      EXPECT_EQ(pdfPages(taken), secondSheets);
    }
    EXPECT_EQ(pdfPages(written), c.sheets);
    EXPECT_EQ(leftovers({folder}), std::vector<std::string>{});
  }

  // Overwrite on and "Replace file" answered, in each mode: a read-only file stays as it was, whether it was
  // read-only from the start or became so while the job plotted.
  ASSERT_TRUE(foundation::writeFileAtomically(home_ / ".config/quodline/defaults/standard.json",
                                              R"({"Quodline.Language": "zh", "Quodline.Overwrite": true})"));
  struct ReadOnly {
    const char* what;
    std::string drawing;
    bool merged;
    const char* name;
    bool meanwhile;
  };
  const std::vector<ReadOnly> readOnly = {
      {"merged page by page", kLayouts, true, "site.pdf", false},
      {"merged in one run", kModel, true, "site.pdf", false},
      {"one PDF per sheet", kModel, false, "001-模型图框 01.pdf", false},
      {"merged page by page, read-only meanwhile", kLayouts, true, "site.pdf", true},
      {"merged in one run, read-only meanwhile", kModel, true, "site.pdf", true},
  };
  for (const ReadOnly& c : readOnly) {
    SCOPED_TRACE(c.what);
    forgetKeptJob();  // each case starts as a user with no job kept, of this drawing or another
    const std::string folder = home_ / ("out/" + std::to_string(++n));
    ASSERT_TRUE(foundation::createDirectory(folder, false));
    const std::string kept = folder + "/" + c.name;
    ASSERT_TRUE(foundation::writeFileAtomically(kept, "the user's"));
    if (!c.meanwhile) {
      ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    }
    std::filesystem::remove(go());

    const std::unique_ptr<InteractiveProgram> h = host(c.drawing);
    choose(*h, c.merged, c.merged ? kept : folder);
    h->writeLine("@alert #2");
    if (c.meanwhile) {
      holdOn(*h, 2);
      h->writeLine("@click batchPrintPanel export");
      ASSERT_TRUE(h->waitForOutput("PROBE paused on page 2")) << h->output();
      ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
      release();
    } else {
      h->writeLine("@click batchPrintPanel export");
    }
    EXPECT_TRUE(h->waitForOutput("DUZOZAREDEXEC=FAIL")) << h->output();
    h->writeLine("QUIT");
    EXPECT_EQ(h->wait(), 0) << h->output();
    EXPECT_NE(h->output().find("read-only"), std::string::npos) << h->output();

    EXPECT_EQ(foundation::readFile(kept).data, "the user's");
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{c.name});
    EXPECT_EQ(leftovers({folder}), std::vector<std::string>{});
  }
}

// Item: one pending job per user at a time. A second host's export while the first host's job runs is refused in
// its panel, its compact panel and its drawing-file queue alike, naming the first host's process; with both hosts
// killed, the next start offers the first job as it stands, and its resume writes every sheet once.
TEST_F(PlotOutputs, ASecondHostsExportIsRefusedWhileTheFirstsJobRunsAndNoJobIsLost) {
  const std::string out = home_ / "out/split";
  ASSERT_TRUE(foundation::createDirectory(out, false));
  const std::unique_ptr<InteractiveProgram> first = host(kLayouts);
  choose(*first, false, out);
  holdOn(*first, 2);
  first->writeLine("@click batchPrintPanel export");
  ASSERT_TRUE(first->waitForOutput("PROBE paused on page 2")) << first->output();

  // The second host's compact panel installs its monochrome style where that host keeps the user's styles.
  ASSERT_TRUE(foundation::createDirectory(home_ / "styles", false));
  ASSERT_TRUE(foundation::createDirectory(home_ / ".config/quodline-host", false));
  ASSERT_TRUE(foundation::writeFileAtomically(home_ / ".config/quodline-host/environment.json",
                                              R"({"PrinterStyleSheetDir": ")" + home_ / "styles" + R"("})"));
  // The module as the bundle lays it out, beside the monochrome style the compact panel installs.
  const std::unique_ptr<InteractiveProgram> second = std::make_unique<InteractiveProgram>(
      QUODL_CADHOST,
      std::vector<std::string>{"--no-autoload", "--load", std::string(QUODL_BUNDLE_DIR) + "/Contents/Linux/Quodline.so",
                               kLayouts},
      options_);
  choose(*second, false, out);
  second->writeLine("@click batchPrintPanel export");
  second->writeLine("@read batchPrintPanel status");
  EXPECT_TRUE(second->waitForOutput("另一个导出正在进程 " + std::to_string(first->processIdentifier()) +
                                    " 中运行；需等它的任务结束。"))
      << second->output();

  // That host's compact export and its drawing-file queue wait for the first job too, and write nothing.
  const std::string others = home_ / "out/others";
  const std::string queued = home_ / "queued";
  ASSERT_TRUE(foundation::createDirectory(others, false));
  ASSERT_TRUE(foundation::createDirectory(queued, false));
  std::filesystem::copy_file(kLayouts, queued + "/copy.dwg");
  second->writeLine("DUZOZAREDLITE");
  second->writeLine("@file \"" + others + "\"");
  second->writeLine("@click batchPrintLite output");
  EXPECT_TRUE(second->waitForOutput("DUZOZAREDLITEEXEC=FAIL error=Another export is running in process " +
                                    std::to_string(first->processIdentifier())))
      << second->output();
  second->writeLine("DUZOZAREDFILES");
  second->writeLine("@file \"" + queued + "\"");
  second->writeLine("@click fileQueuePanel addFolder");
  // The folder is scanned beside the host's prompt: the status is read, a short command letting the host pump
  // the scan each time, until the drawing is listed (the count only guards against a hang).
  bool listed = false;
  for (int attempt = 0; attempt < 1200 && !listed; ++attempt) {
    second->writeLine("DELAY");
    second->writeLine("100");
    second->writeLine("@read fileQueuePanel status");
    listed = second->waitForOutput("status: 1 个 DWG", 1);
  }
  ASSERT_TRUE(listed) << second->output();
  second->writeLine("@file \"" + others + "\"");
  second->writeLine("@click fileQueuePanel chooseOutput");
  second->writeLine("@click fileQueuePanel startButton");
  second->writeLine("DELAY");
  second->writeLine("0");
  second->writeLine("@wait fileQueuePanel status \"另一个导出正在进程 " + std::to_string(first->processIdentifier()) +
                    " 中运行；需等它的任务结束。\"");
  second->writeLine("@read fileQueuePanel startButton");
  EXPECT_TRUE(second->waitForOutput("startButton: ")) << second->output();
  EXPECT_EQ(second->output().find("\"status\" shows"), std::string::npos) << second->output();
  EXPECT_TRUE(std::filesystem::is_empty(others));
  second->kill();
  first->kill();
  // The next start opens the full panel again, as it was before the compact one was used.
  ASSERT_TRUE(foundation::writeFileAtomically(home_ / ".config/quodline/defaults/standard.json",
                                              R"({"Quodline.Language": "zh"})"));

  InteractiveProgram next(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_MODULE, kLayouts}, options_);
  next.writeLine("QUODL");
  next.writeLine("@read batchPrintPanel status");
  EXPECT_TRUE(next.waitForOutput("已完成 1 / 3 页")) << next.output();
  next.writeLine("@click batchPrintPanel resume");
  EXPECT_TRUE(next.waitForOutput("DUZOZAREDEXEC=PASS")) << next.output();
  next.writeLine("QUIT");
  EXPECT_EQ(next.wait(), 0) << next.output();
  expectEverySheetOnce(out);
}

// Item: one export at a time however the data folder is moved under a running job. While the first host is held
// inside its second sheet, the data folder is renamed, removed, or renamed and made anew: a second host's export
// is still refused, naming the first's process. Run on, the first job finishes with every sheet once and leaves
// no job to be offered again; killed instead, its records are found where the folder went at the next start,
// and its resume writes every sheet once.
TEST_F(PlotOutputs, TheDataFolderMovedUnderARunningJobLetsNoSecondExportRunAndLosesNoJob) {
  const std::string data = home_ / "data/Quodline";
  const std::string moved = home_ / "data/Quodline-moved";
  struct Case {
    const char* what;
    std::function<void()> move;
    bool kill;  // both hosts killed after the move; else the first runs on
  };
  const std::vector<Case> cases = {
      {"renamed, both hosts killed", [&] { std::filesystem::rename(data, moved); }, true},
      {"renamed and made anew, both hosts killed",
       [&] {
         std::filesystem::rename(data, moved);
         std::filesystem::create_directory(data);
       },
       true},
      {"renamed, run on", [&] { std::filesystem::rename(data, moved); }, false},
      {"removed, run on", [&] { std::filesystem::remove_all(data); }, false},
      {"renamed and made anew, run on",
       [&] {
         std::filesystem::rename(data, moved);
         std::filesystem::create_directory(data);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = home_ / "out/split";
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(moved);
    std::filesystem::remove(go());
    ASSERT_TRUE(foundation::createDirectory(out, true));
    const std::unique_ptr<InteractiveProgram> first = host(kLayouts);
    choose(*first, false, out);
    holdOn(*first, 2);
    first->writeLine("@click batchPrintPanel export");
    ASSERT_TRUE(first->waitForOutput("PROBE paused on page 2")) << first->output();
    c.move();

    const std::unique_ptr<InteractiveProgram> second = host(kLayouts);
    choose(*second, false, home_ / "out");
    second->writeLine("@click batchPrintPanel export");
    second->writeLine("@read batchPrintPanel status");
    EXPECT_TRUE(second->waitForOutput("另一个导出正在进程 " + std::to_string(first->processIdentifier())))
        << second->output();
    second->kill();

    if (c.kill) {
      first->kill();
      InteractiveProgram next(QUODL_CADHOST, {"--no-autoload", "--load", QUODL_MODULE, kLayouts}, options_);
      next.writeLine("QUODL");
      next.writeLine("@read batchPrintPanel status");
      EXPECT_TRUE(next.waitForOutput("已完成 1 / 3 页")) << next.output();
      EXPECT_NE(next.output().find("records were found in \"" + moved + "\", moved from the data folder"),
                std::string::npos)
          << next.output();
      next.writeLine("@click batchPrintPanel resume");
      EXPECT_TRUE(next.waitForOutput("DUZOZAREDEXEC=PASS")) << next.output();
      next.writeLine("QUIT");
      EXPECT_EQ(next.wait(), 0) << next.output();
    } else {
      release();
      EXPECT_TRUE(first->waitForOutput("DUZOZAREDEXEC=PASS")) << first->output();
      EXPECT_NE(first->output().find("\"" + data + "\" was moved or removed while the job ran"), std::string::npos)
          << first->output();
      first->writeLine("QUIT");
      EXPECT_EQ(first->wait(), 0) << first->output();
      // Nothing is left to be offered again, where the folder is or where it went.
      EXPECT_FALSE(std::filesystem::exists(data + "/pending-job.json"));
      EXPECT_FALSE(std::filesystem::exists(moved + "/pending-job.json"));
      EXPECT_FALSE(std::filesystem::exists(moved + "/pending-job.journal"));
    }
    expectEverySheetOnce(out);
  }
}

// Item: a journal left without its snapshot (the host killed while a finished job removed them) goes at the next
// start, not at the next QUODL.
TEST_F(PlotOutputs, AJournalLeftWithoutItsSnapshotGoesAtTheNextStart) {
  const std::string folder = home_ / "data/Quodline";
  ASSERT_TRUE(foundation::createDirectory(folder, true));
  ASSERT_TRUE(foundation::writeFileAtomically(folder + "/pending-job.journal",
                                              "{\"journal\":1,\"snapshot\":\"0123456789abcdef\"}\n"));
  startAgain();
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{});
}

// Item: every work file and folder goes at the end of its job, whatever the outcome, and after a kill at the
// next start; the user's files beside them stay.
TEST_F(PlotOutputs, NoWorkFileOrFolderIsLeftAfterAnyOutcomeOrAfterTheNextStart) {
  struct Case {
    const char* what;
    std::string drawing;
    Meet meet;
    const char* ends;  // what the host prints at the end of the job; empty when it does not get there
  };
  const std::vector<Case> cases = {
      {"merged page by page, done", kLayouts, Meet::run, "DUZOZAREDEXEC=PASS"},
      {"merged page by page, the folder renamed", kLayouts, Meet::renameFolder, "DUZOZAREDEXEC=FAIL"},
      {"merged in one run, the folder renamed", kModel, Meet::renameFolder, "DUZOZAREDEXEC=FAIL"},
      {"merged page by page, cancelled", kLayouts, Meet::cancel, "DUZOZAREDEXEC=FAIL"},
      {"merged page by page, SIGTERM", kLayouts, Meet::terminate, ""},
      {"merged in one run, SIGTERM", kModel, Meet::terminate, ""},
      {"merged page by page, SIGKILL", kLayouts, Meet::kill, ""},
      {"merged in one run, SIGKILL", kModel, Meet::kill, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forgetKeptJob();  // each case starts as a user with no job kept, of this drawing or another
    const std::string folder = home_ / ("out/" + std::to_string(++n));
    const std::string renamed = folder + "-renamed";
    ASSERT_TRUE(foundation::createDirectory(folder, false));
    const std::string users = folder + "/plan.pdf";
    ASSERT_TRUE(foundation::writeFileAtomically(users, "the user's"));
    std::filesystem::remove(go());

    if (c.meet == Meet::cancel) {
      // From the progress window, as the second sheet is plotted (the window answers between sheets only).
      const CadhostRun r = runScript(c.drawing, folder + "/site.pdf",
                                     "@wait printProgress printProgressStage \"正在输出第 2 / 3 页\"\n"
                                     "@click printProgress cancelPrinting\n");
      EXPECT_NE(r.output.find(c.ends), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("diagnostic pages"), std::string::npos) << r.output;
      EXPECT_EQ(foundation::readFile(folder + "/plan.pdf").data, "the user's");
      EXPECT_EQ(leftovers({folder}), std::vector<std::string>{}) << r.output;
      EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"plan.pdf"});
      continue;
    }
    const std::unique_ptr<InteractiveProgram> h = host(c.drawing);
    choose(*h, true, folder + "/site.pdf");
    holdOn(*h, 2);
    h->writeLine("@click batchPrintPanel export");
    ASSERT_TRUE(h->waitForOutput("PROBE paused on page 2")) << h->output();
    // Held inside a sheet, the job has its work under way.
    EXPECT_NE(leftovers({folder}), std::vector<std::string>{});

    switch (c.meet) {
      case Meet::renameFolder:
        std::filesystem::rename(folder, renamed);
        release();
        break;
      case Meet::terminate:
        h->sendSignal(SIGTERM);
        EXPECT_EQ(h->wait(), -1) << h->output();
        EXPECT_EQ(h->endSignal(), SIGTERM);
        break;
      case Meet::kill:
        h->kill();
        EXPECT_NE(leftovers({folder}), std::vector<std::string>{});
        startAgain();
        break;
      default: release();
    }
    if (*c.ends != 0) {
      EXPECT_TRUE(h->waitForOutput(c.ends)) << h->output();
      h->writeLine("QUIT");
      EXPECT_EQ(h->wait(), 0) << h->output();
    }

    const std::string now = c.meet == Meet::renameFolder ? renamed : folder;
    EXPECT_EQ(foundation::readFile(now + "/plan.pdf").data, "the user's");
    EXPECT_EQ(leftovers({now}), std::vector<std::string>{}) << h->output();
    EXPECT_EQ(folderEntries(now), c.meet == Meet::run ? (std::vector<std::string>{"plan.pdf", "site.pdf"})
                                                      : std::vector<std::string>{"plan.pdf"});
  }

  // The queue, one PDF per drawing, killed inside its second sheet: the next start removes its work too.
  const std::string drawings = home_ / "drawings";
  const std::string queueOut = home_ / "out/queue";
  ASSERT_TRUE(foundation::createDirectory(drawings, false));
  ASSERT_TRUE(foundation::createDirectory(queueOut, false));
  std::filesystem::copy_file(kLayouts, drawings + "/site.dwg");
  std::filesystem::remove(go());
  const std::unique_ptr<InteractiveProgram> h = host(kModel);
  h->writeLine("DUZOZAREDFILES");
  h->writeLine("@file \"" + drawings + "\"");
  h->writeLine("@click fileQueuePanel addFolder");
  // The search runs in the background: asked again until the panel has the drawing.
  for (int asked = 0; asked < 240; ++asked) {
    const std::size_t before = h->output().size();
    h->writeLine("DELAY");
    h->writeLine("250");
    h->writeLine("@wait fileQueuePanel status \"1 个 DWG\"");
    h->writeLine("@probehost");
    ASSERT_TRUE(h->waitForOutput("PROBE host")) << h->output();
    if (h->output().find("not \"1 个 DWG\"", before) == std::string::npos) break;
  }
  for (const std::string& line : {std::string("@choose fileQueuePanel outputMode \"按 CAD 文件分别合并\""),
                                  std::string("@choose fileQueuePanel sourceMode 全部布局"),
                                  "@file \"" + queueOut + "\"", std::string("@click fileQueuePanel chooseOutput")}) {
    h->writeLine(line);
  }
  holdOn(*h, 2);
  h->writeLine("@click fileQueuePanel startButton");
  ASSERT_TRUE(h->waitForOutput("PROBE paused on page 2")) << h->output();
  h->kill();
  EXPECT_NE(leftovers({queueOut}), std::vector<std::string>{});
  startAgain();
  EXPECT_EQ(leftovers({queueOut}), std::vector<std::string>{});
  EXPECT_EQ(folderEntries(drawings), std::vector<std::string>{"site.dwg"});
}

}  // namespace

// Item: the records a killed host left are trusted only so far. The next start removes what the killed host
// made where it made it; not a user's file that a record was changed to name, nothing through a record that is
// a link or through a folder swapped for a link, and nothing of a host that still runs.
TEST_F(PlotOutputs, ARecordIsHonouredOnlyForWhatItsEndedHostMadeWhereItMadeIt) {
  const std::string killedOut = home_ / "out/killed";
  const std::string runningOut = home_ / "out/running";
  const std::string docs = home_ / "docs";
  for (const std::string& folder : {killedOut, runningOut, docs})
    ASSERT_TRUE(foundation::createDirectory(folder, false));

  // Its drawn pages wait in a folder of the temporary folder, not in memory.
  options_.environment.emplace_back("QUODL_TEST_PAGES_HELD_BYTES", "0");
  const std::unique_ptr<InteractiveProgram> killed = host(kModel);
  options_.environment.pop_back();
  choose(*killed, true, killedOut + "/site.pdf");
  holdOn(*killed, 2);
  killed->writeLine("@click batchPrintPanel export");
  ASSERT_TRUE(killed->waitForOutput("PROBE paused on page 2")) << killed->output();
  killed->kill();
  const std::vector<std::string> work = folderEntries(killedOut);
  ASSERT_EQ(work.size(), 1u);  // the engine's work file beside the output
  std::vector<std::string> pages = folderEntries(home_ / "tmp");
  std::erase(pages, std::string(kLayoutCandidateTraceName));
  ASSERT_EQ(pages.size(), 1u);  // its folder of pages

  // The records as the killed host left them, a line each.
  std::vector<std::string> records;
  for (const std::string& name : folderEntries(home_ / "run/work-items"))
    records.push_back(home_ / ("run/work-items/" + name));
  const auto recordOf = [&](const std::string& item) {
    for (const std::string& record : records) {
      if (foundation::readFile(record).data.find("/" + item + "\"") != std::string::npos) return record;
    }
    return std::string();
  };
  const std::string workRecord = recordOf(work[0]);
  ASSERT_FALSE(workRecord.empty());

  // A copy of the work file's record changed to name a user's file of that name in another folder.
  std::string text = foundation::readFile(workRecord).data;
  const std::size_t mention = text.find("/" + work[0] + "\"");
  const std::size_t begin = text.rfind('\n', mention);
  text = text.substr(begin == std::string::npos ? 0 : begin + 1);
  text = text.substr(0, text.find('\n') + 1);
  const std::string realOut = std::filesystem::canonical(killedOut).string();
  text.replace(text.find(realOut), realOut.size(), std::filesystem::canonical(docs).string());
  ASSERT_TRUE(foundation::writeFileAtomically(home_ / "run/work-items/planted.json", text));
  ASSERT_TRUE(foundation::writeFileAtomically(docs + "/" + work[0], "the user's"));
  // The pages folder's record made a link to a record kept elsewhere.
  const std::string pagesRecord = recordOf(pages[0]);
  ASSERT_FALSE(pagesRecord.empty());
  std::filesystem::rename(pagesRecord, home_ / "elsewhere.json");
  std::filesystem::create_symlink(home_ / "elsewhere.json", pagesRecord);
  // The output folder moved, a link to it in its place.
  std::filesystem::rename(killedOut, killedOut + "-moved");
  std::filesystem::create_symlink(killedOut + "-moved", killedOut);

  // A host that still plots while the next one starts.
  std::filesystem::remove(go());
  const std::unique_ptr<InteractiveProgram> running = host(kModel);
  choose(*running, true, runningOut + "/site.pdf");
  holdOn(*running, 2);
  running->writeLine("@click batchPrintPanel export");
  ASSERT_TRUE(running->waitForOutput("PROBE paused on page 2")) << running->output();
  const std::vector<std::string> runningWork = folderEntries(runningOut);
  ASSERT_EQ(runningWork.size(), 1u);

  startAgain();
  EXPECT_EQ(foundation::readFile(docs + "/" + work[0]).data, "the user's");
  EXPECT_EQ(folderEntries(killedOut + "-moved"), work);
  EXPECT_TRUE(foundation::isDirectory(home_ / ("tmp/" + pages[0])));
  EXPECT_EQ(folderEntries(runningOut), runningWork);

  release();
  EXPECT_TRUE(running->waitForOutput("DUZOZAREDEXEC=PASS")) << running->output();
  running->writeLine("QUIT");
  EXPECT_EQ(running->wait(), 0) << running->output();
  EXPECT_EQ(folderEntries(runningOut), std::vector<std::string>{"site.pdf"});
}
