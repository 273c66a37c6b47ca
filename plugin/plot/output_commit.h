#pragma once
// The one way a finished PDF takes its place under its output name, in every mode: split and merged jobs,
// isolated pages and their merge, the compact export, the queue and the preview. Main thread.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/work_file.h"
#include "plot/file_content.h"

// Remembers that the user agreed to replace the file now at `path`: that very file, not one put there later.
// Anything else at the path (or nothing) forgets an earlier agreement.
void vexBatchAgreeToReplace(const std::string& path);

// Puts the finished work file in place. Nothing is replaced unless the user agreed to replace the very file at
// the target, and never a read-only one: otherwise the work file takes the target's name only while it is free,
// else the next free "name-2.pdf", "name-3.pdf" …, counted from the name asked for (AskedOutputName), each in
// one no-replace rename, so that a file put there meanwhile (by another host too) stays. On success `committed`
// is the path written; on failure the reason names the output and the work file stays for its owner to remove.
[[nodiscard]] foundation::FileResult vexBatchCommitOutput(foundation::WorkFile& work, std::string& committed);

// Told, before each rename of vexBatchCommitOutput, the work file's target, the name it is about to take and the
// work file itself with what it holds, so that a record written then lets a resume after a kill know by content
// whether that rename happened.
// Answers why the rename must not happen (the record could not be written), or nothing: the commit then fails
// with that reason and the work file stays for its owner to remove.
using VexBatchCommitWatcher = std::function<std::optional<std::string>(
    const std::string& target, const std::string& path, const VexBatchFileContent& work)>;

// Watches the commits made while it lives; one at a time.
class VexBatchCommitWatch {
 public:
  explicit VexBatchCommitWatch(VexBatchCommitWatcher watcher);
  ~VexBatchCommitWatch();
  VexBatchCommitWatch(const VexBatchCommitWatch&) = delete;
  VexBatchCommitWatch& operator=(const VexBatchCommitWatch&) = delete;
};

// While it lives, a commit that finds one of its names taken by a file holding the very bytes of the work file
// takes that file for its output and drops the work file: a resumed job's page that a run whose records were
// lost had put there already. One at a time.
class SameContentIsCommitted {
 public:
  SameContentIsCommitted();
  ~SameContentIsCommitted();
  SameContentIsCommitted(const SameContentIsCommitted&) = delete;
  SameContentIsCommitted& operator=(const SameContentIsCommitted&) = delete;
};

// While it lives, an output whose target is `chosen`, the free name a job took for the name it was asked for
// (`asked`), and that finds `chosen` taken meanwhile counts free names on from `asked`: "m-3.pdf" after "m-2.pdf",
// never "m-2-2.pdf". Other targets count from themselves. One at a time.
class AskedOutputName {
 public:
  AskedOutputName(std::string chosen, std::string asked);
  ~AskedOutputName();
  AskedOutputName(const AskedOutputName&) = delete;
  AskedOutputName& operator=(const AskedOutputName&) = delete;
};

// An output as it was put in place: its path and the file itself, so that a file put at that path later (by
// someone else) is told from it.
struct VexBatchCommittedOutput {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  // Whether the regular file at the path is still this one.
  bool stillInPlace() const;
};

// While it lives, every output put in place by vexBatchCommitOutput, in order: the names actually written, which
// are not the names asked for when those were taken. One at a time.
class VexBatchCommitRecord {
 public:
  VexBatchCommitRecord();
  ~VexBatchCommitRecord();
  VexBatchCommitRecord(const VexBatchCommitRecord&) = delete;
  VexBatchCommitRecord& operator=(const VexBatchCommitRecord&) = delete;

  const std::vector<VexBatchCommittedOutput>& outputs() const;
};
