// The pending-job snapshot on disk: what the file holds, that it comes back as it went in, that the older place
// is read once, and that a damaged, foreign or hostile file is no snapshot and loses none of the user's files.

#include "plot/pending_job_snapshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/db/database.h"
#include "cad/documents/doc_manager.h"
#include "cad/runtime/host_reset.h"
#include "foundation/file_faults.h"
#include "foundation/files.h"
#include "foundation/iso8601.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "plot/pending_job_claim.h"
#include "small_volume.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using foundation::Json;

// A model-space page with every field set away from its default, including a non-ASCII name,
// fractional bounds and an overridden paper, so a round trip that drops or rounds any field shows
// up in expectSamePage. The bounds are exactly representable doubles, so they can be compared with
// plain equality.
VexBatchPrintPageSpec modelPage() {
  VexBatchPrintPageSpec page;
  page.source = VexBatchPrintSourceModel;
  page.name = L"首层平面图 1:100";
  page.layoutName = L"Model";
  page.minX = -1250.5;
  page.minY = 0.125;
  page.maxX = 40750.25;
  page.maxY = 29700;
  page.layoutWindow = false;
  page.exactPaperFrame = false;
  page.paperOverridden = true;
  page.contentScalePercent = 87.5;
  page.outputIndex = 4;
  page.paper = {L"A3", 297, 420};
  return page;
}

// Leaves source, paperOverridden and contentScalePercent at their defaults; the writer is then
// expected to write this page's source as "layout". The quoted name exercises escaping in the JSON
// text.
VexBatchPrintPageSpec layoutPage() {
  VexBatchPrintPageSpec page;
  page.name = L"Sheet \"B\"";
  page.layoutName = L"布局2";
  page.minX = 10;
  page.minY = 20;
  page.maxX = 430;
  page.maxY = 317;
  page.layoutWindow = true;
  page.exactPaperFrame = true;
  page.outputIndex = 5;
  page.paper = {L"ISO A1", 594, 841};
  return page;
}

// The counts agree with each other: 3 pages done plus the 2 listed gives the total of 5, and
// output indexes 4 and 5 lie within it. The refusal cases rely on this: a total of 4 or an output
// index of 6 is refused.
VexBatchPrintPendingJob stagedJob() {
  VexBatchPrintPendingJob job;
  job.pages = {modelPage(), layoutPage()};
  job.outputPath = L"/home/user/图纸输出";
  job.nameTemplate = L"{index}-{page}";
  job.styleSheet = L"monochrome.ctb";
  job.drawingPath = L"/home/user/项目/A栋.dwg";
  job.totalPageCount = 5;
  job.completedPageCount = 3;
  job.merged = false;
  job.overwriteExisting = true;
  job.active = true;
  return job;
}

// Exact equality on the doubles, so a writer that printed fewer digits than needed to read the
// same value back would fail here.
void expectSamePage(const VexBatchPrintPageSpec& a, const VexBatchPrintPageSpec& b) {
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.layoutName, b.layoutName);
  EXPECT_EQ(a.minX, b.minX);
  EXPECT_EQ(a.minY, b.minY);
  EXPECT_EQ(a.maxX, b.maxX);
  EXPECT_EQ(a.maxY, b.maxY);
  EXPECT_EQ(a.layoutWindow, b.layoutWindow);
  EXPECT_EQ(a.exactPaperFrame, b.exactPaperFrame);
  EXPECT_EQ(a.paperOverridden, b.paperOverridden);
  EXPECT_EQ(a.contentScalePercent, b.contentScalePercent);
  EXPECT_EQ(a.outputIndex, b.outputIndex);
  EXPECT_EQ(a.paper.name, b.paper.name);
  EXPECT_EQ(a.paper.shortSide, b.paper.shortSide);
  EXPECT_EQ(a.paper.longSide, b.paper.longSide);
}

// Every test runs with XDG_DATA_HOME pointing into its own temporary folder, so both snapshot
// places lie inside folder_ and no real user data is touched.
class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept as an optional so TearDown can tell an unset variable from one that was set, and
    // restore whichever it was.
    if (const char* old = getenv("XDG_DATA_HOME")) oldDataHome_ = old;
    setenv("XDG_DATA_HOME", (folder_ / "support").c_str(), 1);
    // A fixed clock makes the savedAt the writer stamps predictable.
    foundation::setWallClockForTesting([] { return foundation::wallTimeFromSecondsSince1970(1796808600); });
    // Reset before and after, so a drawing opened by one test is not the current drawing in the
    // next.
    cad::resetHostForTesting();
  }
  void TearDown() override {
    cad::resetHostForTesting();
    // A fault armed by failNextFileOperation and never consumed would otherwise fail an operation
    // in a later test.
    foundation::clearFileFaults();
    foundation::setWallClockForTesting({});
    if (oldDataHome_) setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }

  static std::string current() { return vexBatchPendingJobSnapshotPath(); }
  static std::string legacy() { return vexBatchLegacyPendingJobSnapshotPath(); }

  // Binary mode so the bytes land exactly as given, including a NUL or an invalid UTF-8 byte;
  // parent folders are made first because the data folder does not exist until something is
  // written.
  static void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static Json jsonAt(const std::string& path) { return Json::parse(contentOf(path)); }
  // Two-space indentation, the same layout as the writer's own text, as the check on the
  // completedPageCount line shows.
  static std::string text(const Json& json) { return json.dump(2); }
  // A snapshot as the writer makes it, to be spoilt by a test.
  static Json goodSnapshot() {
    EXPECT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "failed"));
    Json json = jsonAt(current());
    fs::remove(current());
    fs::remove(vexBatchPendingJobJournalPath());
    return json;
  }
  // Sorted so comparisons against an expected list do not depend on the order the directory
  // returns its entries.
  static std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Registers a default database under the given path so there is an open drawing for the matching
  // rules to compare against.
  static void openDrawing(const std::wstring& path) {
    auto db = cad::Database::createDefault();
    db->filename = path;
    cad::docManager().addDocument(std::move(db), path);
  }

  TempFolder folder_{"quodl-snapshot"};
  std::optional<std::string> oldDataHome_;
};

// The current file is in a folder of its own under the data home; the older one has the same file
// name, also one folder below the data home, but in a different folder.
TEST_F(Snapshot, LivesInThePlugInsOwnFolderForUserData) {
  EXPECT_EQ(current(), folder_ / "support/Quodline/pending-job.json");
  EXPECT_EQ(fs::path(legacy()).filename(), "pending-job.json");
  EXPECT_EQ(fs::path(legacy()).parent_path().parent_path(), folder_ / "support");
  EXPECT_NE(fs::path(legacy()).parent_path(), fs::path(current()).parent_path());
}

// The key list is checked through items(), and separately against the written text, since a parsed
// object may present its keys sorted whatever order the file had.
TEST_F(Snapshot, TheFileHoldsTheJobSortedAndComesBackWhole) {
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "running"));
  const std::string written = contentOf(current());
  const Json json = Json::parse(written);
  // donePages is written though the staged job sets nothing for it, while blockedReason is absent
  // because it is empty; there is no active key, the state stands for it.
  const std::vector<std::string> topKeys = {
      "completedPageCount", "donePages", "drawingPath",   "generator", "merged",        "nameTemplate", "outputPath",
      "overwriteExisting",  "pages",     "savedAt",       "schemaVersion", "state", "styleSheet",
      "totalPageCount"};
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, topKeys);
  EXPECT_EQ(json["schemaVersion"], 1);
  EXPECT_EQ(json["generator"], "Quodline pending job 1.0.0-beta.9");
  EXPECT_EQ(json["savedAt"], "2026-12-09T09:30:00Z");
  EXPECT_EQ(json["state"], "running");
  EXPECT_EQ(json["outputPath"], "/home/user/图纸输出");
  EXPECT_EQ(json["merged"], false);
  EXPECT_EQ(json["totalPageCount"], 5);
  ASSERT_EQ(json["pages"].size(), 2u);
  const Json& page = json["pages"][0];
  EXPECT_EQ(page["source"], "model-frame");
  EXPECT_EQ(json["pages"][1]["source"], "layout");
  EXPECT_EQ(page["outputIndex"], 4);
  // Paper sides are written as floating-point numbers, and the paper's own keys are sorted too.
  EXPECT_EQ(page["paper"], (Json{{"longSide", 420.0}, {"name", "A3"}, {"shortSide", 297.0}}));
  // Thirteen keys per page: every page field is written whether or not it differs from its
  // default.
  EXPECT_EQ(page.size(), 13u);
  // Pretty-printed with sorted keys: the text of a page begins with its first key in byte order.
  EXPECT_LT(written.find("\"contentScalePercent\""), written.find("\"exactPaperFrame\""));
  EXPECT_NE(written.find("\n  \"completedPageCount\": 3,\n"), std::string::npos);

  // A successful load sets active even though no key in the file holds it.
  VexBatchPrintPendingJob loaded;
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(loaded));
  const VexBatchPrintPendingJob staged = stagedJob();
  EXPECT_TRUE(loaded.active);
  EXPECT_EQ(loaded.outputPath, staged.outputPath);
  EXPECT_EQ(loaded.nameTemplate, staged.nameTemplate);
  EXPECT_EQ(loaded.styleSheet, staged.styleSheet);
  EXPECT_EQ(loaded.drawingPath, staged.drawingPath);
  EXPECT_EQ(loaded.totalPageCount, 5u);
  EXPECT_EQ(loaded.completedPageCount, 3u);
  EXPECT_FALSE(loaded.merged);
  EXPECT_TRUE(loaded.overwriteExisting);
  ASSERT_EQ(loaded.pages.size(), 2u);
  expectSamePage(loaded.pages[0], staged.pages[0]);
  expectSamePage(loaded.pages[1], staged.pages[1]);

  // With no state argument the writer records "pending". The folder afterwards holds exactly the
  // snapshot and its journal, so no work file is left behind.
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob()));
  EXPECT_EQ(jsonAt(current())["state"], "pending");
  EXPECT_EQ(namesIn(fs::path(current()).parent_path()), (std::vector<std::string>{"pending-job.journal", "pending-job.json"}));
}

// The reason a job cannot be finished goes with it, so that after a restart the user is asked before a run.
TEST_F(Snapshot, AJobNoRunCanFinishKeepsItsReason) {
  // A reason with non-ASCII text, to check it survives the UTF-8 round trip into the file and
  // back.
  VexBatchPrintPendingJob blocked = stagedJob();
  blocked.blockedReason = L"Layout not found: 布局 3";
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(blocked, "failed"));
  EXPECT_EQ(jsonAt(current())["blockedReason"], "Layout not found: 布局 3");
  VexBatchPrintPendingJob loaded;
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(loaded));
  EXPECT_EQ(loaded.blockedReason, blocked.blockedReason);
  EXPECT_EQ(loaded.pages.size(), 2u);

  // Written again without one (a run that may finish it): the key is gone, and so is the reason.
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "running"));
  // The key is left out, not written as an empty string, and a later load clears any reason still
  // held in the job it loads into.
  EXPECT_FALSE(jsonAt(current()).contains("blockedReason"));
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(loaded));
  EXPECT_EQ(loaded.blockedReason, L"");
}

// Each job below differs from a good one by a single flaw. A lone low surrogate is not valid
// Unicode and NaN has no JSON form, so neither can be written faithfully; a job that is not
// active, has no pages or has no output path cannot be resumed.
TEST_F(Snapshot, AJobThatCannotBeResumedIsNotWrittenAndTheOldSnapshotStays) {
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "pending"));
  const std::string before = contentOf(current());
  VexBatchPrintPendingJob notActive = stagedJob();
  notActive.active = false;
  VexBatchPrintPendingJob noPages = stagedJob();
  noPages.pages.clear();
  VexBatchPrintPendingJob noOutput = stagedJob();
  noOutput.outputPath.clear();
  VexBatchPrintPendingJob notUnicode = stagedJob();
  notUnicode.pages[1].name.push_back(static_cast<wchar_t>(0xDC00));
  VexBatchPrintPendingJob notANumber = stagedJob();
  notANumber.pages[0].maxX = std::numeric_limits<double>::quiet_NaN();
  // Every refusal must leave the earlier snapshot byte for byte as it was and create no file in
  // the folder.
  for (const VexBatchPrintPendingJob* job : {&notActive, &noPages, &noOutput, &notUnicode, &notANumber}) {
    EXPECT_FALSE(vexBatchWritePendingJobSnapshot(*job, "running"));
  }
  EXPECT_EQ(contentOf(current()), before);
  EXPECT_EQ(namesIn(fs::path(current()).parent_path()), (std::vector<std::string>{"pending-job.journal", "pending-job.json"}));
}

TEST_F(Snapshot, AFailedWriteLeavesTheEarlierSnapshotWholeAndNoWorkFile) {
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "pending"));
  const std::string before = contentOf(current());
  // Failing either the write of the new text or the rename that puts it in place must leave the
  // same two files as before, so whatever the writer made on the way is removed.
  for (const auto operation : {foundation::FileOperation::write, foundation::FileOperation::rename}) {
    foundation::failNextFileOperation(operation, ENOSPC);
    EXPECT_FALSE(vexBatchWritePendingJobSnapshot(stagedJob(), "failed"));
    EXPECT_EQ(contentOf(current()), before);
    EXPECT_EQ(namesIn(fs::path(current()).parent_path()), (std::vector<std::string>{"pending-job.journal", "pending-job.json"}));
  }
  // A file where the snapshot's folder belongs.
  fs::remove_all(folder_ / "support");
  write(folder_ / "support/Quodline", "user's notes");
  EXPECT_FALSE(vexBatchWritePendingJobSnapshot(stagedJob()));
  EXPECT_EQ(contentOf(folder_ / "support/Quodline"), "user's notes");
}

// A volume with no room for the new snapshot: the writer says the system's reason and the earlier one stays.
TEST_F(Snapshot, AFullDiskKeepsTheEarlierSnapshotAndSaysWhy) {
  // A 64 KiB volume mounted over the data home; where mounting is not possible the test is skipped
  // rather than failed.
  SmallVolume volume(folder_ / "support", 64 * 1024);
  SKIP_UNLESS_MOUNTED(volume);
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "pending"));
  const std::string earlier = contentOf(current());
  // No free space at all, so the new snapshot cannot be written; the error returned through the
  // third argument must contain the system's text for ENOSPC.
  ASSERT_TRUE(volume.fillLeaving(0));
  std::string error;
  EXPECT_FALSE(vexBatchWritePendingJobSnapshot(stagedJob(), "running", &error));
  EXPECT_NE(error.find(foundation::errorText(ENOSPC)), std::string::npos) << error;
  EXPECT_EQ(contentOf(current()), earlier);
  EXPECT_EQ(namesIn(fs::path(current()).parent_path()), (std::vector<std::string>{"pending-job.journal", "pending-job.json"}));
}

// Each case changes one copy of a good snapshot and writes it straight into place, bypassing the
// writer; the load must still succeed, mark the job active, and fill in the values the check
// expects.
TEST_F(Snapshot, TheReaderFollowsTheRulesOfTheFile) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::function<void(const VexBatchPrintPendingJob&)> check;
  };
  // A missing or zero total is derived from the rest: 3 pages done plus 2 listed gives 5. With the
  // third page added below, the total of 6 is 3 plus 3.
  const Case cases[] = {
      {"total missing", [](Json& j) { j.erase("totalPageCount"); },
       [](const VexBatchPrintPendingJob& job) { EXPECT_EQ(job.totalPageCount, 5u); }},
      {"total 0", [](Json& j) { j["totalPageCount"] = 0; },
       [](const VexBatchPrintPendingJob& job) { EXPECT_EQ(job.totalPageCount, 5u); }},
      {"scales",
       [](Json& j) {
         j["pages"][0].erase("contentScalePercent");
         j["pages"][1]["contentScalePercent"] = 250;
         // The third page is a copy of the second, so its scale of 250 is then replaced with 0;
         // the check shows a missing or 250 scale reads as 100 and 0 reads as 1.
         j["pages"].push_back(j["pages"][1]);
         j["pages"][2]["contentScalePercent"] = 0;
         j["totalPageCount"] = 6;
       },
       [](const VexBatchPrintPendingJob& job) {
         ASSERT_EQ(job.pages.size(), 3u);
         EXPECT_EQ(job.pages[0].contentScalePercent, 100);
         EXPECT_EQ(job.pages[1].contentScalePercent, 100);
         EXPECT_EQ(job.pages[2].contentScalePercent, 1);
       }},
      {"missing flags and texts",
       [](Json& j) {
         for (const char* key : {"merged", "overwriteExisting", "nameTemplate", "styleSheet", "drawingPath"})
           j.erase(key);
         // A missing paper and a paper given as a bare string both read as an empty paper with
         // zero sides.
         j["pages"][0].erase("paper");
         j["pages"][1]["paper"] = "A1";
         j["pages"][1].erase("layoutWindow");
       },
       [](const VexBatchPrintPendingJob& job) {
         EXPECT_FALSE(job.merged);
         EXPECT_FALSE(job.overwriteExisting);
         EXPECT_EQ(job.nameTemplate, L"");
         EXPECT_EQ(job.drawingPath, L"");
         EXPECT_EQ(job.pages[0].paper.name, L"");
         EXPECT_EQ(job.pages[0].paper.shortSide, 0);
         EXPECT_EQ(job.pages[1].paper.longSide, 0);
         EXPECT_FALSE(job.pages[1].layoutWindow);
       }},
      {"values of another kind count as missing",
       [](Json& j) {
         // A value of the wrong JSON type is treated as absent: "yes" reads as false, "10" as 0,
         // true for source as the default layout source, and "3" as no pages done.
         j["merged"] = "yes";
         j["pages"][1]["minX"] = "10";
         j["pages"][1]["source"] = true;
         j["completedPageCount"] = "3";
         // With completed read as 0 and the total null, the total is derived as 0 plus 2 pages.
         // The output indexes are lowered to 1 and 2 so they fit that total of 2; left at 4 and 5
         // they would exceed it and the file would be refused.
         j["totalPageCount"] = nullptr;
         j["pages"][0]["outputIndex"] = 1;
         j["pages"][1]["outputIndex"] = 2;
       },
       [](const VexBatchPrintPendingJob& job) {
         EXPECT_FALSE(job.merged);
         ASSERT_EQ(job.pages.size(), 2u);
         EXPECT_EQ(job.pages[1].minX, 0);
         EXPECT_EQ(job.pages[1].source, VexBatchPrintSourceLayout);
         EXPECT_EQ(job.completedPageCount, 0u);
         EXPECT_EQ(job.totalPageCount, 2u);
       }},
      {"a tilde in the drawing's path", [](Json& j) { j["drawingPath"] = "~/项目/A栋.dwg"; },
       [](const VexBatchPrintPendingJob& job) { EXPECT_EQ(job.drawingPath, L"~/项目/A栋.dwg"); }},
      {"a reason no run can finish that is no text", [](Json& j) { j["blockedReason"] = 1; },
       [](const VexBatchPrintPendingJob& job) { EXPECT_EQ(job.blockedReason, L""); }},
  };
  // A tilde is accepted in the drawing's path, although the refusal cases show it is refused in
  // the output path.
  const Json good = goodSnapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json json = good;
    c.change(json);
    // Written over the previous case's file, so each case is read alone.
    write(current(), text(json));
    VexBatchPrintPendingJob job;
    ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(job));
    EXPECT_TRUE(job.active);
    c.check(job);
  }
}

// Each spoilt case breaks one rule of the file; together with the raw texts below, every one must
// be refused, leave the caller's job untouched and be moved aside with one message.
TEST_F(Snapshot, DamagedForeignAndHostileFilesAreNoSnapshotAndAreMovedAsideWithTheReason) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
  };
  const Case spoilt[] = {
      {"schema version 2", [](Json& j) { j["schemaVersion"] = 2; }},
      {"schema version as text", [](Json& j) { j["schemaVersion"] = "1"; }},
      {"no schema version", [](Json& j) { j.erase("schemaVersion"); }},
      {"no pages", [](Json& j) { j.erase("pages"); }},
      {"pages not a list", [](Json& j) { j["pages"] = j["pages"][0]; }},
      {"an empty page list", [](Json& j) { j["pages"] = Json::array(); }},
      {"only unnamed pages",
       [](Json& j) {
         // Every page loses its name, so no page would be left to print.
         for (Json& page : j["pages"]) page["name"] = "";
       }},
      // A page dropped while the total still counts it: a resume would skip a sheet.
      {"a page without a name", [](Json& j) { j["pages"][1]["name"] = ""; }},
      {"a page whose name is no text", [](Json& j) { j["pages"][0]["name"] = 12; }},
      {"a page with its name missing", [](Json& j) { j["pages"][0].erase("name"); }},
      {"an element that is no page",
       [](Json& j) {
         j["pages"].push_back(7);
         j["totalPageCount"] = 6;
       }},
      {"no output path", [](Json& j) { j.erase("outputPath"); }},
      {"a relative output path", [](Json& j) { j["outputPath"] = "PDF/out"; }},
      {"an output path that climbs", [](Json& j) { j["outputPath"] = "/home/user/../../etc"; }},
      {"an output path ending in ..", [](Json& j) { j["outputPath"] = "/home/user/PDF/.."; }},
      {"an output path from the home folder", [](Json& j) { j["outputPath"] = "~/PDF"; }},
      {"an output path with NUL", [](Json& j) { j["outputPath"] = std::string("/home/user/a\0/b", 15); }},
      {"a drawing path that climbs", [](Json& j) { j["drawingPath"] = "/home/user/../root/a.dwg"; }},
      {"a relative drawing path", [](Json& j) { j["drawingPath"] = "a.dwg"; }},
      {"a plot style with a path", [](Json& j) { j["styleSheet"] = "../../evil.ctb"; }},
      {"a plot style in a folder", [](Json& j) { j["styleSheet"] = "/tmp/evil.ctb"; }},
      {"a plot style of ..", [](Json& j) { j["styleSheet"] = ".."; }},
      {"a negative count", [](Json& j) { j["completedPageCount"] = -1; }},
      {"a count with a fraction", [](Json& j) { j["completedPageCount"] = 2.5; }},
      {"an absurd count", [](Json& j) { j["completedPageCount"] = 1000000000000000000LL; }},
      {"a count beyond 64 bits signed", [](Json& j) { j["totalPageCount"] = 18446744073709551615ull; }},
      {"a total below the pages done and left", [](Json& j) { j["totalPageCount"] = 4; }},
      {"a total above all pages listed", [](Json& j) { j["totalPageCount"] = 100000; }},
      {"an output index beyond the job", [](Json& j) { j["pages"][1]["outputIndex"] = 6; }},
      {"a negative output index", [](Json& j) { j["pages"][1]["outputIndex"] = -3; }},
      {"a negative paper", [](Json& j) { j["pages"][0]["paper"]["shortSide"] = -297; }},
      {"more pages than any drawing has",
       [](Json& j) {
         // Plain numbers, not page objects, one more than 100000.
         j["pages"] = Json::array();
         for (int i = 0; i < 100001; ++i) j["pages"].push_back(i);
       }},
  };
  const Json good = goodSnapshot();
  std::vector<std::pair<std::string, std::string>> texts;
  for (const Case& c : spoilt) {
    Json json = good;
    c.change(json);
    texts.emplace_back(c.what, text(json));
  }
  texts.emplace_back("not JSON", "pending job");
  // The first 200 characters of a good file, cut partway through.
  texts.emplace_back("cut short", text(good).substr(0, 200));
  texts.emplace_back("empty", "");
  texts.emplace_back("a list", "[" + text(good) + "]");
  // A raw 0xff byte, which can never appear in UTF-8.
  texts.emplace_back("invalid UTF-8", "{\"schemaVersion\": 1, \"outputPath\": \"/a\xff\", \"pages\": []}");
  // A hundred thousand nested arrays, deep enough to test how the parser copes with depth.
  texts.emplace_back("nested beyond reason", std::string(100000, '[') + std::string(100000, ']'));
  // 1e999 is beyond the range of a double.
  texts.emplace_back("a number too large", "{\"schemaVersion\": 1e999, \"pages\": []}");
  // One flipped bit in a page's key: the page loses its name.
  std::string flipped = text(good);
  // find returns the opening quote, so +2 is the second letter of the first "name" key in the
  // text, the first page's own name key, since keys are sorted and "nameTemplate" has no quote
  // after "name". Flipping its 0x20 bit changes the letter's case, so the key no longer reads
  // name.
  flipped[flipped.find("\"name\"") + 2] ^= 0x20;
  texts.emplace_back("a flipped bit", flipped);

  // A file outside the data folder, to check at the end that no refusal removed or changed
  // anything of the user's.
  const std::string userFile = folder_ / "user.pdf";
  write(userFile, "user's PDF");
  const std::string folder = fs::path(current()).parent_path();
  for (const auto& [what, content] : texts) {
    SCOPED_TRACE(what);
    write(current(), content);
    // Only text added to the transcript after this point is examined, so earlier cases' messages
    // do not count.
    const std::size_t before = cad::commandLine().transcript().size();
    VexBatchPrintPendingJob job = stagedJob();
    // The job is filled in beforehand so a refused load that wrote into it partly would be caught.
    job.outputPath = L"/untouched";
    EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
    EXPECT_EQ(job.outputPath, L"/untouched");
    EXPECT_EQ(job.pages.size(), 2u);
    // Moved aside, never deleted or repaired, and said once with the reason.
    EXPECT_FALSE(fs::exists(current()));
    const std::vector<std::string> names = namesIn(folder);
    // Exactly one entry remains: the refused file under a new name, byte-identical to what was
    // written.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("pending-job-refused-")) << names[0];
    EXPECT_EQ(contentOf(folder + "/" + names[0]), content);
    const std::wstring said = cad::commandLine().transcript().substr(before);
    const std::size_t at = said.find(L"cannot be resumed: ");
    EXPECT_NE(at, std::wstring::npos) << foundation::utf8FromWideLossy(said);
    // Searching again from just past the first match finds no second message for the same file.
    EXPECT_EQ(said.find(L"cannot be resumed", at + 1), std::wstring::npos);
    EXPECT_NE(said.find(foundation::wideFromUtf8Lossy(names[0])), std::wstring::npos);
    // The bad file is no longer in place, so a second load finds nothing and says nothing more.
    EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));  // nothing is refused twice
    EXPECT_EQ(cad::commandLine().transcript().substr(before), said);
    // Removed so the next case again starts with an empty folder.
    fs::remove(folder + "/" + names[0]);
  }
  EXPECT_EQ(contentOf(userFile), "user's PDF");
}

// A good snapshot is moved out and a symbolic link to it put in its place, so following the link
// would reach a readable snapshot.
TEST_F(Snapshot, ALinkInThePlaceOfTheFileIsNotFollowed) {
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "pending"));
  const std::string precious = folder_ / "precious.json";
  fs::rename(current(), precious);
  const std::string preciousText = contentOf(precious);
  fs::create_symlink(precious, current());

  VexBatchPrintPendingJob job;
  EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
  // The refused load leaves the default job inactive.
  EXPECT_FALSE(job.active);
  // The link itself is moved aside; what it points to stays as it was.
  EXPECT_FALSE(fs::exists(fs::symlink_status(current())));
  EXPECT_EQ(contentOf(precious), preciousText);
  fs::create_symlink(precious, current());

  // Writing puts a file in the link's place; what it pointed to stays as it was.
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob(), "running"));
  EXPECT_FALSE(fs::is_symlink(current()));
  EXPECT_EQ(contentOf(precious), preciousText);

  fs::remove(current());
  fs::create_symlink(precious, current());
  // The remover takes the link away and leaves its target.
  vexBatchRemovePendingJobSnapshot();
  EXPECT_FALSE(fs::exists(fs::symlink_status(current())));
  EXPECT_EQ(contentOf(precious), preciousText);
}

// The data folder may be a symbolic link to a folder of the user's own that no one else may write: the job is
// written, journaled and read there. Anything else in its place is refused with what it is, and nothing is
// written through it.
TEST_F(Snapshot, ADataFolderLinkedToTheUsersOwnFolderWorksAndAnyOtherIsRefusedWithWhatItIs) {
  // data is the folder that holds the snapshot; each case puts something different in its place
  // before a write is tried.
  const std::string data = fs::path(current()).parent_path();
  const std::string target = folder_ / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> make;
    // An empty refusal marks the one case in which the folder must be used.
    const char* refusal;  // empty: used
  };
  const std::vector<Case> cases = {
      {"a link to the user's own folder",
       [&] {
         fs::create_directories(target);
         // Only the owner may read, write or enter the target, the one kind of link the writer
         // accepts.
         fs::permissions(target, fs::perms::owner_all);
         fs::create_symlink(target, data);
       },
       ""},
      {"a link to a folder others may write",
       [&] {
         fs::create_directories(target);
         fs::permissions(target, fs::perms::all);
         fs::create_symlink(target, data);
       },
       "is a symbolic link to a folder that others may write"},
      {"a link to another user's folder",
       [&] {
         fs::create_directories(target);
         fs::permissions(target, fs::perms::owner_all);
         // Handing the target to another uid needs the right to change its owner.
         ASSERT_EQ(::chown(target.c_str(), ::geteuid() + 1, ::getegid()), 0);
         fs::create_symlink(target, data);
       },
       "is a symbolic link to a folder of another user"},
      {"a link to nothing", [&] { fs::create_symlink(target, data); }, "is a symbolic link to no folder"},
      {"a link to a file",
       [&] {
         write(target, "the user's");
         fs::create_symlink(target, data);
       },
       "is a symbolic link to no folder"},
      {"a file", [&] { write(data, "the user's"); }, "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Everything from the previous case, both the data tree and the target, is removed before the
    // next is made.
    fs::remove_all(fs::path(data).parent_path());
    fs::remove_all(target);
    fs::create_directories(fs::path(data).parent_path());
    c.make();
    std::string error;
    const bool written = vexBatchWritePendingJobSnapshot(stagedJob(), "pending", &error);
    if (std::string(c.refusal).empty()) {
      ASSERT_TRUE(written) << error;
      EXPECT_TRUE(fs::is_symlink(data));
      // Both files exist in the target, so the link was followed for writing and journaling.
      EXPECT_TRUE(fs::is_regular_file(target + "/pending-job.json"));
      EXPECT_TRUE(fs::is_regular_file(target + "/pending-job.journal"));
      VexBatchPrintPendingJob job;
      std::wstring refusal;
      EXPECT_TRUE(vexBatchLoadPendingJobSnapshot(job, &refusal)) << foundation::utf8FromWideLossy(refusal);
      EXPECT_EQ(job.pages.size(), 2u);
      vexBatchRemovePendingJobSnapshot();
      EXPECT_FALSE(fs::exists(target + "/pending-job.json"));
    } else {
      EXPECT_FALSE(written);
      // The refusal names the data folder in quotes followed by what was found in its place.
      EXPECT_EQ(error, "Cannot use the data folder \"" + data + "\" " + c.refusal);
      // Nothing may be written through a refused link into the folder it points to.
      if (fs::is_directory(target)) {
        EXPECT_TRUE(fs::is_empty(target));
      }
    }
    // Called after every case, used and refused alike.
    vexBatchReleasePendingJob();
  }
}

// Whatever stands in the snapshot's place that is not the user's own file is refused the one way: moved aside
// whole, never followed, opened or emptied, and said once with the reason and where it went.
TEST_F(Snapshot, WhatIsNotTheUsersFileInItsPlaceIsMovedAsideAndSaid) {
  const std::string precious = folder_ / "precious.json";
  write(precious, "the user's");
  // Each kind is made at the snapshot's place; loading must refuse it, move it aside whole, and
  // leave precious as it was.
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> kinds = {
      {"a folder",
       [](const std::string& at) {
         fs::create_directories(at);
         write(at + "/user's drawing.dwg", "drawing");
       }},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link", [&](const std::string& at) { fs::create_symlink(precious, at); }},
      {"an oversized file",
       [](const std::string& at) {
         write(at, "{}");
         // A sparse file of 65 MiB, beyond the size the reader accepts.
         fs::resize_file(at, 65u << 20);
       }},
      {"another user's file",
       [](const std::string& at) {
         // A good snapshot by content, so only its owner makes it unacceptable.
         write(at, text(goodSnapshot()));
         ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& [what, make] : kinds) {
    SCOPED_TRACE(what);
    fs::create_directories(fs::path(current()).parent_path());
    make(current());
    // The kind is recorded before the load so the entry moved aside can be checked to be the same
    // kind of thing, moved and not recreated or followed.
    const fs::file_type kind = fs::symlink_status(current()).type();
    const std::size_t before = cad::commandLine().transcript().size();
    VexBatchPrintPendingJob job;
    EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
    EXPECT_FALSE(job.active);
    EXPECT_FALSE(fs::exists(fs::symlink_status(current())));
    const std::vector<std::string> names = namesIn(fs::path(current()).parent_path());
    ASSERT_EQ(names.size(), 1u);
    const std::string aside = fs::path(current()).parent_path() / names[0];
    EXPECT_EQ(fs::symlink_status(aside).type(), kind);
    const std::wstring said = cad::commandLine().transcript().substr(before);
    // The message names the snapshot's place in quotes, then the reason, which begins with
    // "Cannot".
    EXPECT_NE(said.find(L"Quodline: the pending job in \"" + foundation::wideFromUtf8Lossy(current()) +
                        L"\" cannot be resumed: Cannot "),
              std::wstring::npos)
        << foundation::utf8FromWideLossy(said);
    // and ends with where the thing was moved.
    EXPECT_NE(said.find(L"; it was moved to \"" + foundation::wideFromUtf8Lossy(aside) + L"\"."), std::wstring::npos)
        << foundation::utf8FromWideLossy(said);
    EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
    EXPECT_EQ(cad::commandLine().transcript().substr(before), said);  // said once
    // A folder is moved with its contents intact.
    if (kind == fs::file_type::directory) {
      EXPECT_EQ(contentOf(aside + "/user's drawing.dwg"), "drawing");
    }
    // The whole folder goes, with the entry moved aside, so the next kind starts from an empty
    // folder.
    fs::remove_all(fs::path(current()).parent_path());
  }
  EXPECT_EQ(contentOf(precious), "the user's");
}

// The writer and the remover leave a folder in the file's place as it is.
TEST_F(Snapshot, AFolderInThePlaceOfTheFileIsNeitherWrittenOverNorRemoved) {
  // A user's folder, with a file in it, stands exactly where the snapshot file belongs.
  fs::create_directories(current());
  write(current() + "/user's drawing.dwg", "drawing");
  std::string error;
  EXPECT_FALSE(vexBatchWritePendingJobSnapshot(stagedJob(), "pending", &error));
  // The writer's error names the snapshot's place.
  EXPECT_NE(error.find(current()), std::string::npos) << error;
  vexBatchRemovePendingJobSnapshot();
  EXPECT_EQ(contentOf(current() + "/user's drawing.dwg"), "drawing");
  // The folder is the only entry: neither the writer nor the remover left a snapshot, a journal or
  // a work file beside it.
  EXPECT_EQ(namesIn(fs::path(current()).parent_path()), std::vector<std::string>{"pending-job.json"});
}

// The older place is written with a good snapshot while the current place is empty.
TEST_F(Snapshot, TheOlderPlaceIsReadOnceAndMovedToTheCurrentOne) {
  const Json good = goodSnapshot();
  write(legacy(), text(good));
  VexBatchPrintPendingJob job;
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(job));
  EXPECT_EQ(job.totalPageCount, 5u);
  // The first load moves the older file to the current place unchanged and removes the older one;
  // the second load then reads from the current place.
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_EQ(contentOf(current()), text(good));
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(job));

  // A current snapshot, even a damaged one, wins; the older file then stays for the remover.
  Json older = good;
  older["outputPath"] = "/older";
  write(legacy(), text(older));
  // Both places now hold a snapshot; the current one is read, as its output path shows.
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(job));
  EXPECT_EQ(job.outputPath, L"/home/user/图纸输出");
  write(current(), "damaged");
  // A damaged current snapshot is refused, and the older file is neither read in its stead nor
  // removed.
  EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
  EXPECT_TRUE(fs::exists(legacy()));

  // A folder at the current place is refused like any other thing that is not a snapshot; then the older file
  // counts, and takes the place.
  fs::create_directory(current());
  // The folder is moved aside like any other refused thing, leaving the place free; only the next
  // load turns to the older file.
  EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
  EXPECT_FALSE(fs::exists(current()));
  ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(job));
  EXPECT_EQ(job.outputPath, L"/older");
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_TRUE(fs::is_regular_file(current()));

  // A damaged older file is moved aside beside it, never removed, and never to the current place.
  fs::remove(current());
  write(legacy(), "damaged");
  EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
  EXPECT_FALSE(fs::exists(legacy()));
  // The older folder holds only the moved-aside file, with the damaged text as written.
  const std::vector<std::string> aside = namesIn(fs::path(legacy()).parent_path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(contentOf(fs::path(legacy()).parent_path() / aside[0]), "damaged");
  EXPECT_FALSE(fs::exists(current()));
}

TEST_F(Snapshot, RemovingTakesBothPlacesAndMindsNothingMissing) {
  // Removing when neither place holds anything must not fail.
  vexBatchRemovePendingJobSnapshot();
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(stagedJob()));
  write(legacy(), "older");
  vexBatchRemovePendingJobSnapshot();
  EXPECT_FALSE(fs::exists(current()));
  EXPECT_FALSE(fs::exists(legacy()));
  VexBatchPrintPendingJob job;
  // With both places empty a load finds nothing.
  EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
}

TEST_F(Snapshot, AJobBelongsToTheDrawingAtItsPath) {
  VexBatchPrintPendingJob job = stagedJob();
  job.drawingPath.clear();
  // A job with no drawing path matches whatever is open, and also when nothing is.
  EXPECT_TRUE(vexBatchPendingJobMatchesCurrentDrawing(job));  // unsaved: any drawing, even none

  job.drawingPath = L"/Users/Ann/项目/A栋.dwg";
  EXPECT_FALSE(vexBatchPendingJobMatchesCurrentDrawing(job));  // no drawing open
  // The open drawing's path differs only in letter case, a "." segment and a doubled slash, and
  // still counts as the same file.
  openDrawing(L"/users/ann/./项目//a栋.DWG");
  EXPECT_TRUE(vexBatchPendingJobMatchesCurrentDrawing(job));
  // A ".." after another folder is resolved, giving the same path.
  job.drawingPath = L"/Users/Ann/其他/../项目/A栋.dwg";
  EXPECT_TRUE(vexBatchPendingJobMatchesCurrentDrawing(job));
  // A different file name in the same folder does not match.
  job.drawingPath = L"/Users/Ann/项目/B栋.dwg";
  EXPECT_FALSE(vexBatchPendingJobMatchesCurrentDrawing(job));

  // The host is reset before a second drawing, under HOME, is opened.
  cad::resetHostForTesting();
  // Without HOME the test uses "/", giving "//A.dwg"; the doubled slash is ignored as in the
  // earlier match.
  const std::string home = getenv("HOME") ? getenv("HOME") : "/";
  openDrawing(foundation::wideFromUtf8Lossy(home + "/A.dwg"));
  // A leading tilde stands for HOME, and the file name differs only in case.
  job.drawingPath = L"~/a.dwg";
  EXPECT_TRUE(vexBatchPendingJobMatchesCurrentDrawing(job));
}

}  // namespace
