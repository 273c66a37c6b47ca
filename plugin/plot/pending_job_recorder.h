#pragma once
// The snapshot of a running job, kept in step with it at a cost that does not grow with the pages left. Each page
// is serialised once. The snapshot (the pages left and the pages done with their PDFs) is written whole when the
// job starts, when it ends, whenever the journal since its last whole write has grown as large as it, and when
// the data folder is found moved or removed; in between, a page done (with the file put in place for it) and an
// output about to take its name are one line each in the journal beside it, so that the records cost about
// three copies of the job's pages however many pages it has. When a whole write fails (a full disk), the journal
// goes on over the snapshot on disk, which a line still fits beside; when neither can be written, the recorder
// says so and the job stops. Main thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plot/pending_job_journal.h"
#include "plot/print_jobs.h"

class VexBatchPendingJobRecorder {
 public:
  // For the run copy `run`, which outlives the recorder; its texts and flags are read at every write.
  explicit VexBatchPendingJobRecorder(const VexBatchPrintPendingJob& run);

  // Writes `job` whole with the state word: the run advanced past some pages (from the texts made once), or any
  // other job. When it cannot be written and `job` is the run past its first pages, the journal records them over
  // the snapshot on disk where that is the run's: true then too.
  [[nodiscard]] bool save(const VexBatchPrintPendingJob& job, const char* state, std::string& error);
  // The run's first `done` pages are done and pages are left: a line in the journal, or the rest of the run
  // written whole as "pending" once that is cheap against the pages done since the last whole write. False when
  // neither could be written: what is on disk then counts fewer pages than are done.
  [[nodiscard]] bool pagesDone(std::size_t done, std::string& error);
  // The output of the run's page `page` (a split job's) or of the whole run (std::nullopt, a merged job's) is about
  // to take its name, as the work file `commit` names. False when that could not be recorded: the output must not
  // take its name then, or a kill right after would leave it unrecorded.
  [[nodiscard]] bool committing(std::optional<std::size_t> page, const VexBatchPrintPendingCommit& commit,
                                std::string& error);
  // The file put in place for the run's page `page` (a split job's), as its commit was recorded.
  [[nodiscard]] const std::optional<VexBatchPrintPendingCommit>& output(std::size_t page) const {
    return outputs_[page];
  }

 private:
  // Writes the run from its `done`-th page on whole, with `job`'s texts and flags.
  bool saveRun(const VexBatchPrintPendingJob& job, std::size_t done, const char* state, std::string& error);
  bool store(const VexBatchPrintPendingJob& job, const char* state, const std::vector<std::string>& pages,
             std::size_t from, const std::vector<std::string>& done, std::string& error);
  // The texts of the pages done once the run's first `done` pages are: the run's own earlier ones, then these.
  bool doneTextsUpTo(std::size_t done, std::string& error);
  // The data folder is no longer the one the records were written in (moved, removed or made anew): the run is
  // written whole again where they belong, said once.
  bool folderMoved();
  bool record(const std::optional<std::string>& line, const char* trace, std::string& error);
  bool recordDone(std::size_t done, std::string& error);
  // After a whole write failed before the journal had a snapshot to continue: continues the snapshot on disk
  // when it is this run's, past no more than its first `done` pages, and records the pages done since.
  bool continueSnapshotOnDisk(std::size_t done);

  const VexBatchPrintPendingJob& run_;
  std::vector<std::string> pageTexts_;  // the run's pages as the snapshot holds them
  std::vector<std::string> doneTexts_;  // the pages done as the snapshot holds them, the run's earlier ones first
  std::size_t wholeBytes_ = 0;          // the last whole write's
  std::size_t journalBytes_ = 0;        // the journal's since then
  bool toldFolderMoved_ = false;
  bool pagesWritable_ = true;           // every page of the run has its text
  std::size_t doneInJournal_ = 0;
  // A whole write or the journal over the snapshot on disk has recorded the run: the journal then holds records
  // that only it has, and is never started over.
  bool started_ = false;  // the run's pages done as the snapshot and its journal record them
  // The file put in place for each of the run's pages (a split job's), as its commit was recorded.
  std::vector<std::optional<VexBatchPrintPendingCommit>> outputs_;
  VexBatchPendingJobJournal journal_;
};
