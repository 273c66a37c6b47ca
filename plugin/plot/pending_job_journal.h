#pragma once
// The journal beside the pending-job snapshot ("pending-job.journal"): what a running job did since its snapshot
// was last written whole, one record a line, each appended as it happens, so that a page done costs one short
// line however many pages are left. Its first line names the snapshot text it continues; the snapshot's reader
// applies the records of a journal that continues the text it read, and no other. Main thread.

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

  // The snapshot has just been written whole with the text of this identity: the next record starts a journal
  // that continues it (whatever journal stands there is replaced).
  void restart(std::string identity);
  // Whether a record can be appended: not before the first restart, nor after a record that could not be
  // written whole, until the next restart.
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

// The journal that continues the snapshot text of `identity`, as it was read.
struct VexBatchPendingJobJournalRead {
  enum class Kind {
    none,        // no journal, one of another text, or one holding no whole line yet: nothing to apply
    records,     // `records` are the whole records in order; a last one cut short is left out
    unreadable,  // not the user's regular file, or too large: `error` says why
    damaged,     // its first line is not a journal's: `error` says why
  };
  Kind kind = Kind::none;
  std::vector<std::string> records;
  std::string error;
};
[[nodiscard]] VexBatchPendingJobJournalRead vexBatchReadPendingJobJournal(const std::string& path,
                                                                          const std::string& identity);
