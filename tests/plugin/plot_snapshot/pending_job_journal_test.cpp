// A running job's snapshot kept in step through the journal beside it: the file stays the one the panel reads,
// the reader applies the journal's records, the snapshot is written whole only as the pages left shrink, and a
// journal cut short, damaged, foreign or in the way is handled without losing or skipping a page.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_reset.h"
#include "foundation/files.h"
#include "foundation/iso8601.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "plot/pending_job_recorder.h"
#include "plot/pending_job_snapshot.h"
#include "small_volume.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using foundation::Json;

VexBatchPrintPendingJob jobOf(std::size_t pages) {
  VexBatchPrintPendingJob job;
  for (std::size_t i = 0; i < pages; ++i) {
    VexBatchPrintPageSpec page;
    page.source = VexBatchPrintSourceModel;
    page.name = L"模型图框 " + std::to_wstring(i + 1);
    page.layoutName = L"Model";
    page.minX = 90000.0 * static_cast<double>(i);
    page.maxX = page.minX + 84100;
    page.maxY = 59400;
    page.outputIndex = i + 1;
    page.paper = {L"A1", 594, 841};
    job.pages.push_back(page);
  }
  job.outputPath = L"/home/user/出图";
  job.drawingPath = L"/home/user/plan.dwg";
  job.totalPageCount = pages;
  job.merged = false;
  job.active = true;
  return job;
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("XDG_DATA_HOME")) oldDataHome_ = old;
    setenv("XDG_DATA_HOME", (folder_ / "support").c_str(), 1);
    foundation::setWallClockForTesting([] { return foundation::wallTimeFromSecondsSince1970(1796808600); });
    cad::resetHostForTesting();
  }
  void TearDown() override {
    cad::resetHostForTesting();
    foundation::setWallClockForTesting({});
    if (oldDataHome_) setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }

  static std::string snapshotPath() { return vexBatchPendingJobSnapshotPath(); }
  static std::string journalPath() { return vexBatchPendingJobJournalPath(); }
  static std::string folder() { return fs::path(snapshotPath()).parent_path(); }
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
  }
  static std::vector<std::string> namesIn(const std::string& at) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(at)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The job the panel would offer now.
  static std::optional<VexBatchPrintPendingJob> offered() {
    VexBatchPrintPendingJob job;
    if (!vexBatchLoadPendingJobSnapshot(job)) return std::nullopt;
    return job;
  }
  static std::wstring said(std::size_t from) { return cad::commandLine().transcript().substr(from); }

  TempFolder folder_{"quodl-journal"};
  std::optional<std::string> oldDataHome_;
};

// The file written from the pages' texts made once is the one the job's JSON tree gives, byte for byte.
TEST_F(Journal, TheSnapshotWrittenFromPageTextsIsTheJobsJson) {
  VexBatchPrintPendingJob job = jobOf(3);
  job.pages[1].name = L"Sheet \"B\"\n第二";
  job.pages[2].contentScalePercent = 87.5;
  job.blockedReason = L"Layout not found: 布局 3";
  job.committing = VexBatchPrintPendingCommit{L"/home/user/出图/001.pdf", 64769, 1234567};
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(job, "failed"));

  Json pages = Json::array();
  for (const VexBatchPrintPageSpec& page : job.pages) pages.push_back(vexBatchPendingPageDictionary(page));
  const Json tree = {{"schemaVersion", 1},
                     {"generator", "Quodline pending job 1.0.0-beta.9"},
                     {"savedAt", "2026-12-09T09:30:00Z"},
                     {"state", "failed"},
                     {"drawingPath", "/home/user/plan.dwg"},
                     {"outputPath", "/home/user/出图"},
                     {"nameTemplate", ""},
                     {"styleSheet", ""},
                     {"merged", false},
                     {"overwriteExisting", false},
                     {"totalPageCount", 3},
                     {"completedPageCount", 0},
                     {"pages", pages},
                     {"blockedReason", "Layout not found: 布局 3"},
                     {"committing", {{"path", "/home/user/出图/001.pdf"}, {"device", 64769}, {"inode", 1234567}}}};
  const foundation::JsonText expected = foundation::serializeJson(tree);
  ASSERT_TRUE(expected);
  EXPECT_EQ(contentOf(snapshotPath()), expected.text);
}

// After every page the reader finds the job as it stands; the whole file is rewritten only once the pages left
// have shrunk by a quarter, and the journal never holds more than that.
TEST_F(Journal, ARunIsReadAsItStandsAfterEveryPageWhileTheFileIsRewrittenRarely) {
  const VexBatchPrintPendingJob run = jobOf(60);
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  std::set<std::uint64_t> wholeWrites;
  for (std::size_t done = 1; done < run.pages.size(); ++done) {
    SCOPED_TRACE(done);
    ASSERT_TRUE(recorder.pagesDone(done, error)) << error;
    const std::optional<VexBatchPrintPendingJob> job = offered();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->completedPageCount, done);
    EXPECT_EQ(job->totalPageCount, 60u);
    ASSERT_EQ(job->pages.size(), run.pages.size() - done);
    EXPECT_EQ(job->pages.front().name, run.pages[done].name);
    EXPECT_EQ(job->pages.back().outputIndex, 60u);

    const Json written = Json::parse(contentOf(snapshotPath()));
    const auto writtenDone = written["completedPageCount"].get<std::size_t>();
    const std::size_t writtenLeft = run.pages.size() - writtenDone;
    const std::size_t left = run.pages.size() - done;
    EXPECT_LT((writtenLeft - left) * 4, std::max<std::size_t>(writtenLeft, 1)) << "the file lags too far";
    EXPECT_EQ(written["pages"].size(), writtenLeft);
    EXPECT_EQ(written["state"], writtenDone == 0 ? "running" : "pending");
    wholeWrites.insert(writtenDone);
    if (writtenDone == done) {
      EXPECT_FALSE(fs::exists(journalPath()));  // a whole write takes in the journal
    } else {
      EXPECT_LE(fs::file_size(journalPath()), 200 * (done - writtenDone + 1));
    }
  }
  // Whole writes as the pages left shrink by a quarter (and at every page of the last four), not at every page.
  EXPECT_LE(wholeWrites.size(), 15u);
  EXPECT_GE(wholeWrites.size(), 10u);
}

// An output announced in the journal but not in place is plotted again; one naming another page than the next
// is refused.
TEST_F(Journal, AnOutputAnnouncedButNotInPlaceIsPlottedAgain) {
  const VexBatchPrintPendingJob run = jobOf(30);
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  ASSERT_TRUE(recorder.pagesDone(1, error)) << error;
  const std::string missing = folder_ / "002.pdf";
  ASSERT_TRUE(recorder.committing(1, {foundation::wideFromUtf8Lossy(missing), 1, 2}, error)) << error;
  EXPECT_TRUE(fs::exists(journalPath()));
  std::optional<VexBatchPrintPendingJob> job = offered();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->completedPageCount, 1u);
  EXPECT_EQ(job->pages.front().outputIndex, 2u);
  EXPECT_FALSE(job->committing);

  ASSERT_TRUE(recorder.committing(5, {foundation::wideFromUtf8Lossy(missing), 1, 2}, error)) << error;
  const std::size_t before = cad::commandLine().transcript().size();
  EXPECT_FALSE(offered());
  EXPECT_NE(said(before).find(L"its journal names a page the job does not have next (record 3)"), std::wstring::npos)
      << foundation::utf8FromWideLossy(said(before));
}

struct Spoilt {
  const char* what;
  std::function<void(const std::string& journal)> spoil;
  std::size_t done;        // the pages the offered job has done; ignored when refused
  const wchar_t* refusal;  // empty: the job is offered
};

// A journal of three pages done over a snapshot written whole at the start of a run of 40.
void journalOfThreePages(const VexBatchPrintPendingJob& run) {
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  for (std::size_t done = 1; done <= 3; ++done) ASSERT_TRUE(recorder.pagesDone(done, error)) << error;
}

std::string withoutLastLine(const std::string& text) {
  const std::size_t end = text.rfind('\n', text.size() - 2);
  return text.substr(0, end + 1);
}

TEST_F(Journal, AJournalCutShortIsReadToItsLastWholeRecordAndADamagedOneIsRefused) {
  const VexBatchPrintPendingJob run = jobOf(40);
  const auto rewrite = [](const std::string& journal, const std::function<void(std::string&)>& change) {
    std::string text = contentOf(journal);
    change(text);
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << text;
  };
  const std::vector<Spoilt> cases = {
      {"as written", [](const std::string&) {}, 3, L""},
      {"its last record cut short",
       [&](const std::string& j) { rewrite(j, [](std::string& t) { t.resize(t.size() - 9); }); }, 2, L""},
      {"a record half written after the last",
       [](const std::string& j) { append(j, "{\"completed\":4,\"done\":{\"na"); }, 3, L""},
      {"only its first line",
       [&](const std::string& j) { rewrite(j, [](std::string& t) { t.resize(t.find('\n') + 1); }); }, 0, L""},
      {"its first line cut short", [&](const std::string& j) { rewrite(j, [](std::string& t) { t.resize(10); }); }, 0,
       L""},
      {"a journal of another snapshot",
       [&](const std::string& j) {
         rewrite(j, [](std::string& t) { t.replace(t.find("\"snapshot\":\"") + 12, 4, "0000"); });
       },
       0, L""},
      {"a damaged record",
       [&](const std::string& j) { rewrite(j, [](std::string& t) { t = withoutLastLine(t) + "{\"done\":\n"; }); }, 0,
       L"its journal is damaged (record 3)"},
      {"a record of zeros", [](const std::string& j) { append(j, std::string(12, '\0') + "\n"); }, 0,
       L"its journal is damaged (record 4)"},
      {"a record of an unknown kind", [](const std::string& j) { append(j, "{\"skipped\":4}\n"); }, 0,
       L"its journal is damaged (record 4)"},
      {"a page skipped",
       [&](const std::string& j) {
         rewrite(j, [](std::string& t) {
           const std::size_t second = t.find('\n', t.find('\n') + 1) + 1;
           t.erase(second, t.find('\n', second) + 1 - second);
         });
       },
       0, L"its journal names a page the job does not have next (record 2)"},
      {"a page done twice",
       [&](const std::string& j) {
         rewrite(j, [](std::string& t) { t += t.substr(t.rfind('\n', t.size() - 2) + 1); });
       },
       0, L"its journal names a page the job does not have next (record 4)"},
      {"a count that does not follow",
       [&](const std::string& j) {
         rewrite(j, [](std::string& t) { t.replace(t.rfind("\"completed\":3"), 13, "\"completed\":9"); });
       },
       0, L"its journal names a page the job does not have next (record 3)"},
      {"a page of another job",
       [&](const std::string& j) {
         rewrite(j, [](std::string& t) { t.replace(t.rfind("模型图框 3"), 14, "模型图框 X"); });
       },
       0, L"its journal names a page the job does not have next (record 3)"},
      {"a damaged first line",
       [&](const std::string& j) { rewrite(j, [](std::string& t) { t = "{" + t.substr(t.find('\n')); }); }, 0,
       L"its journal's first line is damaged"},
  };
  for (const Spoilt& c : cases) {
    SCOPED_TRACE(c.what);
    journalOfThreePages(run);
    c.spoil(journalPath());
    const std::string snapshotText = contentOf(snapshotPath());
    const std::string journalText = contentOf(journalPath());
    const std::size_t before = cad::commandLine().transcript().size();
    const std::optional<VexBatchPrintPendingJob> job = offered();
    if (std::wstring(c.refusal).empty()) {
      ASSERT_TRUE(job);
      EXPECT_EQ(job->completedPageCount, c.done);
      ASSERT_EQ(job->pages.size(), 40 - c.done);
      EXPECT_EQ(job->pages.front().outputIndex, c.done + 1);
      EXPECT_EQ(said(before), L"");
      continue;
    }
    // Refused as a damaged snapshot is: both moved aside, never removed, and said once with the reason.
    EXPECT_FALSE(job);
    EXPECT_FALSE(fs::exists(snapshotPath()));
    EXPECT_FALSE(fs::exists(journalPath()));
    const std::vector<std::string> names = namesIn(folder());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].starts_with("pending-job-refused-") && names[0].ends_with(".journal")) << names[0];
    EXPECT_EQ(names[1], names[0].substr(0, names[0].size() - 8) + ".json");
    EXPECT_EQ(contentOf(folder() + "/" + names[1]), snapshotText);
    EXPECT_EQ(contentOf(folder() + "/" + names[0]), journalText);
    const std::wstring message = said(before);
    EXPECT_NE(message.find(std::wstring(L"cannot be resumed: ") + c.refusal + L"; it was moved to \"" +
                           foundation::wideFromUtf8Lossy(folder() + "/" + names[1]) + L"\", its journal to \"" +
                           foundation::wideFromUtf8Lossy(folder() + "/" + names[0]) + L"\"."),
              std::wstring::npos)
        << foundation::utf8FromWideLossy(message);
    EXPECT_FALSE(offered());
    EXPECT_EQ(said(before), message);  // nothing is refused twice
    for (const std::string& name : names) fs::remove(folder() + "/" + name);
  }
}

// What is not a journal in the journal's place refuses the job as a snapshot in the same case would be refused;
// nothing in it is touched.
TEST_F(Journal, WhatIsNotTheUsersFileInTheJournalsPlaceIsMovedAsideWithTheSnapshot) {
  const VexBatchPrintPendingJob run = jobOf(40);
  const std::string precious = folder_ / "precious.txt";
  std::ofstream(precious) << "the user's";
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> kinds = {
      {"a folder",
       [](const std::string& at) {
         fs::create_directory(at);
         std::ofstream(at + "/inside.txt") << "kept";
       }},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link", [&](const std::string& at) { fs::create_symlink(precious, at); }},
      {"an oversized file",
       [](const std::string& at) {
         std::ofstream{at};
         fs::resize_file(at, 65u << 20);
       }},
  };
  for (const auto& [what, make] : kinds) {
    SCOPED_TRACE(what);
    journalOfThreePages(run);
    fs::remove(journalPath());
    make(journalPath());
    const fs::file_type kind = fs::symlink_status(journalPath()).type();
    const std::size_t before = cad::commandLine().transcript().size();
    EXPECT_FALSE(offered());
    EXPECT_FALSE(fs::exists(fs::symlink_status(journalPath())));
    const std::vector<std::string> names = namesIn(folder());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(fs::symlink_status(folder() + "/" + names[0]).type(), kind);
    EXPECT_NE(said(before).find(L"cannot be resumed: Cannot "), std::wstring::npos);
    EXPECT_NE(said(before).find(foundation::wideFromUtf8Lossy(journalPath()) + L"\": "), std::wstring::npos)
        << foundation::utf8FromWideLossy(said(before));
    EXPECT_NE(said(before).find(L"its journal to \"" + foundation::wideFromUtf8Lossy(folder() + "/" + names[0])),
              std::wstring::npos);
    fs::remove_all(folder());
  }
  EXPECT_EQ(contentOf(precious), "the user's");
}

// A journal is never left without its snapshot: removing the job takes both, a whole write takes in the journal,
// and one left by a host that died between the two removals goes at the next read.
TEST_F(Journal, AJournalGoesWithItsSnapshot) {
  const VexBatchPrintPendingJob run = jobOf(40);
  journalOfThreePages(run);
  vexBatchRemovePendingJobSnapshot();
  EXPECT_FALSE(fs::exists(snapshotPath()));
  EXPECT_FALSE(fs::exists(journalPath()));

  journalOfThreePages(run);
  VexBatchPrintPendingJob staged = *offered();
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(staged, "resuming"));
  EXPECT_FALSE(fs::exists(journalPath()));
  EXPECT_EQ(offered()->completedPageCount, 3u);

  journalOfThreePages(run);
  fs::remove(snapshotPath());
  EXPECT_FALSE(offered());
  EXPECT_TRUE(namesIn(folder()).empty());
}

// A disk that fills while the job runs: a record that cannot be written whole is taken back and later pages are
// not journalled over the gap, so the job offered is always one the run passed through; once there is room
// again the snapshot catches up.
TEST_F(Journal, AFullDiskNeverLeavesAJournalThatSkipsAPage) {
  SmallVolume volume(folder_ / "support", 1024 * 1024);
  SKIP_UNLESS_MOUNTED(volume);
  const VexBatchPrintPendingJob run = jobOf(1000);
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  ASSERT_TRUE(recorder.pagesDone(1, error)) << error;
  ASSERT_TRUE(volume.fillLeaving(0));

  std::size_t done = 1;
  std::size_t failedAt = 0;
  for (done = 2; done < 100 && failedAt == 0; ++done) {
    if (!recorder.pagesDone(done, error)) failedAt = done;
  }
  ASSERT_NE(failedAt, 0u) << "the journal's page never filled";
  EXPECT_NE(error.find(foundation::errorText(ENOSPC)), std::string::npos) << error;
  const std::string journal = contentOf(journalPath());
  EXPECT_TRUE(journal.ends_with("}\n"));
  ASSERT_TRUE(offered());
  EXPECT_EQ(offered()->completedPageCount, failedAt - 1);

  // Still full: nothing more is recorded, and what is there still reads as before.
  EXPECT_FALSE(recorder.pagesDone(failedAt + 1, error));
  EXPECT_EQ(contentOf(journalPath()), journal);
  EXPECT_EQ(offered()->completedPageCount, failedAt - 1);

  fs::remove(folder_ / ("support/filler-" + std::to_string(::getpid())));
  ASSERT_TRUE(recorder.pagesDone(failedAt + 2, error)) << error;
  EXPECT_EQ(offered()->completedPageCount, failedAt + 2);
}

}  // namespace
