#pragma once
// The journal beside the pending-job snapshot ("pending-job.journal"): what a running job did since its snapshot
// was last written whole, one record a line, each appended as it happens, so that a page done costs one short
// line however many pages are left. Its first line, written with the snapshot, names the snapshot it continues
// (by its identity, pending_job_text.h); the snapshot's reader applies the records of a journal that continues
// the snapshot it read, and judges any other. Main thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Appends the records of one running job.
class VexBatchPendingJobJournal {
 public:
  explicit VexBatchPendingJobJournal(std::string path) : path_(std::move(path)) {}
  ~VexBatchPendingJobJournal() { close(); }
  VexBatchPendingJobJournal(const VexBatchPendingJobJournal&) = delete;
  VexBatchPendingJobJournal& operator=(const VexBatchPendingJobJournal&) = delete;

  // The snapshot of this identity has just been written whole: a journal that continues it, its first line
  // written now, replaces whatever journal stands there. False, with the reason, when that line could not be
  // written; the journal is then not usable until the next restart.
  bool restart(std::string identity, std::string& error);
  // Whether a record can be appended: not before the first restart, nor after a line that could not be written
  // whole, until the next restart.
  [[nodiscard]] bool usable() const { return !identity_.empty() && !broken_; }
  // Appends one record (one line of text without a line break). False, with the reason, when it could not be
  // written whole; what was written of it is taken back, so the journal ends with its last whole record.
  [[nodiscard]] bool append(std::string_view record, std::string& error);
  void close();

 private:
  std::string path_;
  std::string identity_;
  int fd_ = -1;
  bool broken_ = false;
};

// The journal as it was read.
struct VexBatchPendingJobJournalRead {
  enum class Kind {
    none,        // no journal, or one without a whole first line: it names no snapshot
    records,     // `snapshot` is the identity it continues, `records` its whole records in order (a last one cut
                 // short is left out)
    unreadable,  // not the user's regular file, or too large: `error` says why
    damaged,     // its first line is not a journal's: `error` says why
  };
  Kind kind = Kind::none;
  std::string snapshot;
  std::vector<std::string> records;
  std::string error;
};
[[nodiscard]] VexBatchPendingJobJournalRead vexBatchReadPendingJobJournal(const std::string& path);
