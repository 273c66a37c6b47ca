// A running job's snapshot kept in step through the journal beside it: the file stays the one the panel reads,
// the reader applies the journal's records, the snapshot is written whole only as the pages left shrink, and a
// journal cut short, damaged, foreign, lost or in the way, or a page recorded without its file, never makes a
// resume skip a page or plot one twice: the job is offered as it stands, or refused with the reason.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/runtime/host_reset.h"
#include "foundation/files.h"
#include "foundation/iso8601.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "pdf_objects.h"
#include "plot/file_content.h"
#include "plot/output_naming.h"
#include "plot/pending_job_recorder.h"
#include "plot/pending_job_snapshot.h"
#include "small_volume.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using foundation::Json;

// A split job of `pages` model frames into `output`.
VexBatchPrintPendingJob jobOf(std::size_t pages, const std::string& output = "/home/user/出图") {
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
  job.outputPath = foundation::wideFromUtf8Lossy(output);
  job.drawingPath = L"/home/user/plan.dwg";
  job.totalPageCount = pages;
  job.merged = false;
  job.active = true;
  return job;
}

// The file the job's page `i` takes, as the executor names it.
std::string outputOf(const VexBatchPrintPendingJob& job, std::size_t i) {
  return foundation::utf8FromWideLossy(job.outputPath + L"/" +
                                       vexBatchApplyNameTemplate(job.nameTemplate, job.pages[i], i + 1) + L".pdf");
}

// A whole one-page PDF, as a page's output is.
std::string onePagePdf(std::size_t page) {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1684 2384] /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream"};
  return pdfOfObjects(objects, "%PDF-1.7\n% page " + std::to_string(page) + "\n");
}

// Puts page `i`'s PDF in place as the executor does: a work file, whose commit is recorded before it takes its
// name; false (and no file) when the commit could not be recorded.
bool commitPage(VexBatchPendingJobRecorder& recorder, const VexBatchPrintPendingJob& run, std::size_t i) {
  const std::string path = outputOf(run, i);
  const std::string work = path + ".work";
  std::ofstream(work, std::ios::binary) << onePagePdf(i + 1);
  const std::optional<VexBatchFileContent> file = vexBatchFileContentAt(work);
  EXPECT_TRUE(file) << work;
  if (!file) return false;
  std::string error;
  if (!recorder.committing(i, {foundation::wideFromUtf8Lossy(path), file->device, file->inode, file->size, file->digest},
                           error)) {
    fs::remove(work);
    return false;
  }
  fs::rename(work, path);
  return true;
}

// Pages `from` to `to` (exclusive) plotted and recorded done.
void plotPages(VexBatchPendingJobRecorder& recorder, const VexBatchPrintPendingJob& run, std::size_t from,
               std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    ASSERT_TRUE(commitPage(recorder, run, i));
    std::string error;
    ASSERT_TRUE(recorder.pagesDone(i + 1, error)) << error;
  }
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

  // A job whose PDFs go into the test's own folder.
  VexBatchPrintPendingJob jobWithOutputs(std::size_t pages) const {
    fs::create_directories(folder_ / "out");
    return jobOf(pages, folder_ / "out");
  }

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
                     {"donePages", Json::array()},
                     {"blockedReason", "Layout not found: 布局 3"},
                     {"committing",
                      {{"path", "/home/user/出图/001.pdf"},
                       {"device", 64769},
                       {"inode", 1234567},
                       {"size", 0},
                       {"digest", 0}}}};
  const foundation::JsonText expected = foundation::serializeJson(tree);
  ASSERT_TRUE(expected);
  EXPECT_EQ(contentOf(snapshotPath()), expected.text);
}

// After every page the reader finds the job as it stands; the whole file is rewritten only once the pages left
// have shrunk by a quarter, and the journal never holds more than that.
TEST_F(Journal, ARunIsReadAsItStandsAfterEveryPageWhileTheFileIsRewrittenRarely) {
  const VexBatchPrintPendingJob run = jobWithOutputs(60);
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  std::set<std::uint64_t> wholeWrites;
  for (std::size_t done = 1; done < run.pages.size(); ++done) {
    SCOPED_TRACE(done);
    plotPages(recorder, run, done - 1, done);
    const std::optional<VexBatchPrintPendingJob> job = offered();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->completedPageCount, done);
    EXPECT_EQ(job->totalPageCount, 60u);
    ASSERT_EQ(job->pages.size(), run.pages.size() - done);
    EXPECT_EQ(job->pages.front().name, run.pages[done].name);
    EXPECT_EQ(job->pages.back().outputIndex, 60u);

    const Json written = Json::parse(contentOf(snapshotPath()));
    const auto writtenDone = written["completedPageCount"].get<std::size_t>();
    EXPECT_EQ(written["pages"].size(), run.pages.size() - writtenDone);
    EXPECT_EQ(written["donePages"].size(), writtenDone);
    EXPECT_EQ(written["state"], writtenDone == 0 ? "running" : "pending");
    wholeWrites.insert(writtenDone);
    // The journal holds a line for each output and page done since, and is folded in once it is as large as
    // the snapshot it continues.
    EXPECT_LE(fs::file_size(journalPath()), 64 + 600 * (done - writtenDone));
    EXPECT_LE(fs::file_size(journalPath()), fs::file_size(snapshotPath()) + 1200);
  }
  // Written whole at the start and once or twice as the journal grows, not at every page.
  EXPECT_LE(wholeWrites.size(), 3u);
}

// An output announced in the journal but not in place is plotted again; one naming another page than the next
// is refused.
TEST_F(Journal, AnOutputAnnouncedButNotInPlaceIsPlottedAgain) {
  const VexBatchPrintPendingJob run = jobWithOutputs(30);
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  plotPages(recorder, run, 0, 1);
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
  EXPECT_NE(said(before).find(L"its journal names a page the job does not have next (record 4)"), std::wstring::npos)
      << foundation::utf8FromWideLossy(said(before));
}

// A spoilt journal or snapshot: the job offered with `done` pages done and page `first` the first left (with
// `again` of them plotted again), or refused with `refusal` in the reason.
struct Spoilt {
  const char* what;
  std::function<void(const std::string& journal, const std::string& snapshot)> spoil;
  std::size_t done;
  const wchar_t* refusal;  // empty: the job is offered
  std::uint64_t first = 0;  // 0: the page after those done
  std::uint64_t again = 0;
};

std::string withoutLastLine(const std::string& text) {
  const std::size_t end = text.rfind('\n', text.size() - 2);
  return text.substr(0, end + 1);
}

void rewrite(const std::string& file, const std::function<void(std::string&)>& change) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  in.close();
  change(text);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Three pages of a run of 40 plotted over a snapshot written whole at its start, each page's PDF in place: the
// journal holds the commit and the page done of each, records 1 to 6. What the records lost is plotted again
// (a resume then finds those PDFs by their bytes); nothing is judged by time.
TEST_F(Journal, AJournalIsBelievedAsFarAsWhatIsOnDiskHoldsWhatItRecords) {
  const VexBatchPrintPendingJob run = jobWithOutputs(40);
  std::string stale;  // a journal of the same three pages, left from before a whole write of them
  const std::vector<Spoilt> cases = {
      {"as written", [](const std::string&, const std::string&) {}, 3, L""},
      {"its last record cut short",  // the commit before it still says page 3's file is in place
       [](const std::string& j, const std::string&) { rewrite(j, [](std::string& t) { t.resize(t.size() - 9); }); },
       3, L""},
      {"a record half written after the last",
       [](const std::string& j, const std::string&) { append(j, "{\"completed\":4,\"done\":{\"na"); }, 3, L""},
      {"the snapshot with a key repeated",
       [](const std::string&, const std::string& s) {
         rewrite(s, [](std::string& t) { t.insert(t.find("\n  \"merged\""), "\n  \"merged\": true,"); });
       },
       3, L""},
      {"the snapshot with a key's case changed",
       [](const std::string&, const std::string& s) {
         rewrite(s, [](std::string& t) { t.replace(t.find("\"savedAt\""), 9, "\"SavedAt\""); });
       },
       3, L""},
      {"a journal left from before the snapshot's last whole write",
       [&stale](const std::string& j, const std::string&) {
         VexBatchPrintPendingJob job;
         ASSERT_TRUE(vexBatchLoadPendingJobSnapshot(job));
         ASSERT_TRUE(vexBatchWritePendingJobSnapshot(job, "resuming"));
         std::ofstream(j, std::ios::binary | std::ios::trunc) << stale;
       },
       3, L""},
      // Pages plotted since the snapshot, their files there, with no record of them: plotted again, never
      // refused, whatever the files' or the snapshot's times.
      {"the journal gone", [](const std::string& j, const std::string&) { fs::remove(j); }, 0, L""},
      {"the journal gone, the snapshot's time moved ahead",
       [](const std::string& j, const std::string& s) {
         fs::remove(j);
         ASSERT_EQ(std::system(("touch -d '2031-01-01' '" + s + "'").c_str()), 0);
       },
       0, L""},
      {"the snapshot's time moved back",
       [](const std::string&, const std::string& s) {
         ASSERT_EQ(std::system(("touch -d '2001-01-01' '" + s + "'").c_str()), 0);
       },
       3, L""},
      {"the journal emptied", [](const std::string& j, const std::string&) { std::ofstream(j, std::ios::trunc); }, 0, L""},
      {"its first line cut short",
       [](const std::string& j, const std::string&) { rewrite(j, [](std::string& t) { t.resize(10); }); }, 0, L""},
      {"only its first line",
       [](const std::string& j, const std::string&) { rewrite(j, [](std::string& t) { t.resize(t.find('\n') + 1); }); },
       0, L""},
      {"whole lines cut off its end",
       [](const std::string& j, const std::string&) { rewrite(j, [](std::string& t) { t = withoutLastLine(withoutLastLine(t)); }); },
       2, L""},
      {"a journal of another snapshot (one digit changed)",
       [](const std::string& j, const std::string&) {
         rewrite(j, [](std::string& t) {
           char& digit = t[t.find("\"snapshot\":\"") + 12];
           digit = digit == '0' ? '1' : '0';
         });
       },
       0, L"its journal continues another snapshot, with 1 pages done where the snapshot has 0"},
      // A page is done only with the bytes recorded for it in place; any other goes back to be plotted again.
      {"a page's file removed", [&run](const std::string&, const std::string&) { fs::remove(outputOf(run, 1)); }, 2,
       L"", 2, 1},
      {"a made-up line for the next page",
       [&run](const std::string& j, const std::string&) {
         append(j, *vexBatchPendingPageDoneRecord(run.pages[3], 4,
                                                  {foundation::wideFromUtf8Lossy(outputOf(run, 3)), 1, 2}) + "\n");
       },
       3, L"", 4, 1},
      {"a made-up line naming the last page's file",
       [](const std::string& j, const std::string&) {
         rewrite(j, [](std::string& t) {
           std::string last = t.substr(t.rfind('\n', t.size() - 2) + 1);
           last.replace(last.find("模型图框 3"), 14, "模型图框 4");
           last.replace(last.find("\"outputIndex\":3"), 15, "\"outputIndex\":4");
           last.replace(last.find("\"completed\":3"), 13, "\"completed\":4");
           t += last;
         });
       },
       0, L"its journal names one file for two pages (record 7)"},
      {"a damaged record",
       [](const std::string& j, const std::string&) { rewrite(j, [](std::string& t) { t = withoutLastLine(t) + "{\"done\":\n"; }); },
       0, L"its journal is damaged (record 6)"},
      {"a record of zeros", [](const std::string& j, const std::string&) { append(j, std::string(12, '\0') + "\n"); }, 0,
       L"its journal is damaged (record 7)"},
      {"a record of an unknown kind", [](const std::string& j, const std::string&) { append(j, "{\"skipped\":4}\n"); },
       0, L"its journal is damaged (record 7)"},
      {"a page skipped",
       [](const std::string& j, const std::string&) {
         rewrite(j, [](std::string& t) {
           const std::size_t second = t.find('\n', t.find('\n') + 1) + 1;  // page 1 done
           t.erase(second, t.find('\n', second) + 1 - second);
         });
       },
       0, L"its journal names a page the job does not have next (record 2)"},
      {"a page done twice",
       [](const std::string& j, const std::string&) {
         rewrite(j, [](std::string& t) { t += t.substr(t.rfind('\n', t.size() - 2) + 1); });
       },
       0, L"its journal names a page the job does not have next (record 7)"},
      {"a count that does not follow",
       [](const std::string& j, const std::string&) {
         rewrite(j, [](std::string& t) { t.replace(t.rfind("\"completed\":3"), 13, "\"completed\":9"); });
       },
       0, L"its journal names a page the job does not have next (record 6)"},
      {"a page of another job",
       [](const std::string& j, const std::string&) {
         rewrite(j, [](std::string& t) { t.replace(t.find("模型图框 3", t.rfind('\n', t.size() - 2)), 14, "模型图框 X"); });
       },
       0, L"its journal names a page the job does not have next (record 6)"},
      {"a damaged first line",
       [](const std::string& j, const std::string&) { rewrite(j, [](std::string& t) { t = "{" + t.substr(t.find('\n')); }); },
       0, L"its journal's first line is damaged"},
  };
  for (const Spoilt& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "out");
    fs::create_directories(folder_ / "out");
    {
      VexBatchPendingJobRecorder recorder(run);
      std::string error;
      ASSERT_TRUE(recorder.save(run, "running", error)) << error;
      plotPages(recorder, run, 0, 3);
    }
    stale = contentOf(journalPath());
    c.spoil(journalPath(), snapshotPath());
    const std::string snapshotText = contentOf(snapshotPath());
    const bool hadJournal = fs::exists(journalPath());
    const std::string journalText = contentOf(journalPath());
    const std::size_t before = cad::commandLine().transcript().size();
    std::wstring refusal;
    VexBatchPrintPendingJob job;
    const bool offered = vexBatchLoadPendingJobSnapshot(job, &refusal);
    if (std::wstring(c.refusal).empty()) {
      ASSERT_TRUE(offered) << foundation::utf8FromWideLossy(said(before));
      EXPECT_EQ(job.completedPageCount, c.done);
      ASSERT_EQ(job.pages.size(), 40 - c.done);
      EXPECT_EQ(job.pages.front().outputIndex, c.first != 0 ? c.first : c.done + 1);
      EXPECT_EQ(job.replotGone + job.replotChanged, c.again);
      EXPECT_EQ(job.donePages.size(), c.done);
      EXPECT_EQ(refusal, L"");
      fs::remove_all(folder());
      continue;
    }
    // Refused as a damaged snapshot is: moved aside with its journal, never removed, and said once with the
    // reason, on the command line and to the caller.
    EXPECT_FALSE(offered);
    EXPECT_FALSE(fs::exists(snapshotPath()));
    EXPECT_FALSE(fs::exists(journalPath()));
    const std::vector<std::string> names = namesIn(folder());
    ASSERT_EQ(names.size(), hadJournal ? 2u : 1u);
    const std::string aside = names.back();
    EXPECT_TRUE(aside.starts_with("pending-job-refused-") && aside.ends_with(".json")) << aside;
    EXPECT_EQ(contentOf(folder() + "/" + aside), snapshotText);
    if (hadJournal) {
      EXPECT_EQ(names[0], aside.substr(0, aside.size() - 5) + ".journal");
      EXPECT_EQ(contentOf(folder() + "/" + names[0]), journalText);
    }
    const std::wstring message = said(before);
    EXPECT_NE(message.find(L"cannot be resumed: "), std::wstring::npos);
    EXPECT_NE(message.find(c.refusal), std::wstring::npos) << foundation::utf8FromWideLossy(message);
    EXPECT_NE(message.find(L"it was moved to \"" + foundation::wideFromUtf8Lossy(folder() + "/" + aside) + L"\""),
              std::wstring::npos);
    EXPECT_NE(refusal.find(c.refusal), std::wstring::npos) << foundation::utf8FromWideLossy(refusal);
    EXPECT_FALSE(vexBatchLoadPendingJobSnapshot(job));
    EXPECT_EQ(said(before), message);  // nothing is refused twice
    fs::remove_all(folder());
  }
}

// Made for real on the PDFs of a job killed after three pages of a run of 12, the pages counted done by the
// journal or by a snapshot written whole since: what the resume plots again, and what stays as it is. Nothing is
// judged by a file's time, nor by where its bytes live; a file of the user's under a name a page still to plot
// would take is never counted, refused on or touched.
TEST_F(Journal, EveryPageCountedDoneIsCheckedByWhatItsPdfHolds) {
  const VexBatchPrintPendingJob run = jobWithOutputs(12);
  const auto shell = [](const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; };
  const auto quoted = [](const std::string& path) { return "'" + path + "'"; };
  struct Fault {
    const char* what;
    std::function<void()> make;
    std::uint64_t gone;
    std::uint64_t changed;
  };
  const std::string page2 = outputOf(run, 1);
  const std::string user = outputOf(run, 5);  // the name page 6 would take
  const std::vector<Fault> faults = {
      {"nothing", [] {}, 0, 0},
      {"page 2 cut to 100 bytes in place", [&] { shell("truncate -s 100 " + quoted(page2)); }, 0, 1},
      {"page 3's PDF copied over page 2", [&] { shell("cp " + quoted(outputOf(run, 2)) + " " + quoted(page2)); }, 0, 1},
      {"page 2 deleted", [&] { fs::remove(page2); }, 1, 0},
      {"page 2 and page 3 deleted",
       [&] {
         fs::remove(page2);
         fs::remove(outputOf(run, 2));
       },
       2, 0},
      {"page 2 replaced by a copy of its own bytes",
       [&] { shell("cp " + quoted(page2) + " " + quoted(page2 + ".copy") + " && mv " + quoted(page2 + ".copy") + " " + quoted(page2)); },
       0, 0},
      {"page 2 made read-only", [&] { shell("chmod 444 " + quoted(page2)); }, 0, 0},
      {"page 2 hard-linked for a backup", [&] { shell("ln " + quoted(page2) + " " + quoted(page2 + ".bak")); }, 0, 0},
      {"page 2 given an xattr", [&] { shell("setfattr -n user.checked -v yes " + quoted(page2)); }, 0, 0},
      {"the folder copied with hard links", [&] { shell("cp -al " + quoted(folder_ / "out") + " " + quoted(folder_ / "backup")); }, 0, 0},
      {"the user's PDF under page 6's name, chmod, hard link and xattr",
       [&] {
         std::ofstream(user, std::ios::binary) << onePagePdf(99);
         shell("chmod 444 " + quoted(user) + " && ln " + quoted(user) + " " + quoted(user + ".bak") +
               " && setfattr -n user.mine -v yes " + quoted(user));
       },
       0, 0},
      {"the snapshot's time moved ahead", [&] { shell("touch -d '2031-01-01' " + quoted(snapshotPath())); }, 0, 0},
      {"the snapshot's time moved back", [&] { shell("touch -d '2001-01-01' " + quoted(snapshotPath())); }, 0, 0},
  };
  for (const bool bySnapshot : {false, true}) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(fault.what) + (bySnapshot ? ", counted by the snapshot" : ", counted by the journal"));
      fs::remove_all(folder_ / "out");
      fs::remove_all(folder_ / "backup");
      fs::create_directories(folder_ / "out");
      {
        VexBatchPendingJobRecorder recorder(run);
        std::string error;
        ASSERT_TRUE(recorder.save(run, "running", error)) << error;
        plotPages(recorder, run, 0, 3);
        if (bySnapshot) {
          // As a cancel leaves it: the pages done are in the snapshot, its journal starts over.
          VexBatchPrintPendingJob left = run;
          left.completedPageCount = 3;
          left.pages.erase(left.pages.begin(), left.pages.begin() + 3);
          ASSERT_TRUE(recorder.save(left, "cancelled", error)) << error;
          ASSERT_EQ(Json::parse(contentOf(snapshotPath()))["donePages"].size(), 3u);
        }
      }
      const std::string userBytes = fs::exists(user) ? contentOf(user) : std::string();
      fault.make();
      const std::string userBefore = fs::exists(user) ? contentOf(user) : std::string();
      const std::size_t before = cad::commandLine().transcript().size();
      const std::optional<VexBatchPrintPendingJob> job = offered();
      ASSERT_TRUE(job) << foundation::utf8FromWideLossy(said(before));
      const std::uint64_t again = fault.gone + fault.changed;
      EXPECT_EQ(job->replotGone, fault.gone);
      EXPECT_EQ(job->replotChanged, fault.changed);
      EXPECT_EQ(job->completedPageCount, 3 - again);
      ASSERT_EQ(job->pages.size(), 9 + again);
      EXPECT_EQ(job->pages[again].outputIndex, 4u);  // the pages plotted again come first, then the rest
      if (again > 0) {
        EXPECT_EQ(job->pages.front().outputIndex, 2u);
      }
      // A changed PDF is the job's own: its page's plot replaces it; a gone one takes its name afresh.
      EXPECT_EQ(job->ownOutputs.size(), fault.changed);
      if (fault.changed > 0) {
        EXPECT_EQ(job->ownOutputs.front().path, foundation::wideFromUtf8Lossy(page2));
      }
      const std::wstring message = said(before);
      if (fault.changed > 0) {
        EXPECT_NE(message.find(L"was replaced; it is plotted again"), std::wstring::npos);
      }
      if (fault.gone > 0) {
        EXPECT_NE(message.find(L"is gone; it is plotted again"), std::wstring::npos);
      }
      EXPECT_EQ(message.find(L"cannot be resumed"), std::wstring::npos) << foundation::utf8FromWideLossy(message);
      if (!userBefore.empty()) {
        EXPECT_EQ(contentOf(user), userBefore);
      }
      EXPECT_TRUE(userBytes.empty());
      // What the resume writes keeps what it found: a second read finds the same.
      ASSERT_TRUE(vexBatchWritePendingJobSnapshot(*job, "resuming"));
      const std::optional<VexBatchPrintPendingJob> again2 = offered();
      ASSERT_TRUE(again2);
      EXPECT_EQ(again2->completedPageCount, job->completedPageCount);
      EXPECT_EQ(again2->pages.size(), job->pages.size());
      EXPECT_EQ(again2->ownOutputs.size(), job->ownOutputs.size());
      EXPECT_EQ(again2->replotGone + again2->replotChanged, 0u);
      fs::remove_all(folder());
    }
  }
}

// What is not a journal in the journal's place refuses the job as a snapshot in the same case would be refused;
// nothing in it is touched.
// A journal of three pages done over a snapshot written whole at the start of a run of 40.
void journalOfThreePages(const VexBatchPrintPendingJob& run) {
  VexBatchPendingJobRecorder recorder(run);
  std::string error;
  ASSERT_TRUE(recorder.save(run, "running", error)) << error;
  plotPages(recorder, run, 0, 3);
}

TEST_F(Journal, WhatIsNotTheUsersFileInTheJournalsPlaceIsMovedAsideWithTheSnapshot) {
  const VexBatchPrintPendingJob run = jobWithOutputs(40);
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
  const VexBatchPrintPendingJob run = jobWithOutputs(40);
  journalOfThreePages(run);
  vexBatchRemovePendingJobSnapshot();
  EXPECT_FALSE(fs::exists(snapshotPath()));
  EXPECT_FALSE(fs::exists(journalPath()));

  journalOfThreePages(run);
  VexBatchPrintPendingJob staged = *offered();
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(staged, "resuming"));
  const std::string started = contentOf(journalPath());
  EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 1);  // only its first line
  EXPECT_EQ(offered()->completedPageCount, 3u);

  journalOfThreePages(run);
  fs::remove(snapshotPath());
  EXPECT_FALSE(offered());
  EXPECT_TRUE(namesIn(folder()).empty());
}

// A data folder with room for the snapshot once but not for a whole rewrite: the journal goes on over the
// snapshot on disk, so the job offered counts every page done; once not even a line fits, the recorder says so
// (the job stops) and what is on disk still never counts a page that is not done.
TEST_F(Journal, AFullDataFolderKeepsJournalingOverTheSnapshotOnDisk) {
  SmallVolume volume(folder_ / "support", 1024 * 1024);
  SKIP_UNLESS_MOUNTED(volume);
  const VexBatchPrintPendingJob run = jobWithOutputs(1000);
  std::string error;
  ASSERT_TRUE(vexBatchWritePendingJobSnapshot(run, "pending", &error)) << error;  // as the panel stages it
  ASSERT_GT(fs::file_size(snapshotPath()), 256u * 1024);
  ASSERT_TRUE(volume.fillLeaving(48 * 1024));

  VexBatchPendingJobRecorder recorder(run);
  EXPECT_TRUE(recorder.save(run, "running", error)) << error;
  plotPages(recorder, run, 0, 20);
  ASSERT_EQ(offered()->completedPageCount, 20u);
  EXPECT_EQ(offered()->pages.front().outputIndex, 21u);

  ASSERT_TRUE(volume.fillLeaving(0));
  std::size_t recorded = 20;
  for (std::size_t i = 20; i < 400; ++i) {
    if (!commitPage(recorder, run, i) || !recorder.pagesDone(i + 1, error)) break;
    recorded = i + 1;
  }
  ASSERT_LT(recorded, 400u) << "the data folder never filled";
  const std::optional<VexBatchPrintPendingJob> job = offered();
  ASSERT_TRUE(job);
  EXPECT_GE(job->completedPageCount, recorded);
  // The page whose line did not fit is done when its file took its name.
  EXPECT_LE(job->completedPageCount, recorded + 1);
}

}  // namespace
