#include "plot/output_commit.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/call_trace.h"
#include "foundation/uuid.h"
#include "plot/output_naming.h"

namespace {

struct Agreement {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

Agreement& agreement() {
  static Agreement agreed;
  return agreed;
}

// Whether the agreement names the regular file at `path` now; it is used up either way.
bool agreedFile(const std::string& path, struct stat& file) {
  if (agreement().path.empty() || agreement().path != path) return false;
  const Agreement agreed = std::exchange(agreement(), {});
  return ::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_dev == agreed.device &&
         file.st_ino == agreed.inode;
}

struct Asked {
  std::string chosen;
  std::string asked;
};

Asked& askedName() {
  static Asked asked;
  return asked;
}

// The name the free names of `target` are counted from.
const std::string& countedFrom(const std::string& target) {
  const Asked& asked = askedName();
  return !asked.asked.empty() && asked.chosen == target ? asked.asked : target;
}

VexBatchCommitWatcher& watcher() {
  static VexBatchCommitWatcher watching;
  return watching;
}

bool& sameContentIsCommitted() {
  static bool counted = false;
  return counted;
}

// Tells the watcher which name the work file (`content`, nothing when it cannot be read: the rename then fails
// or puts in place what was not announced) is about to take; the watcher's reason why it must not.
std::optional<std::string> announce(const foundation::WorkFile& work, const std::string& path,
                                    const std::optional<VexBatchFileContent>& content) {
  if (!watcher()) return std::nullopt;
  if (!content) return "Cannot read \"" + work.path() + "\" before it takes its name";
  return watcher()(work.target(), path, *content);
}

// Whether the file at `path` holds what the work file holds.
bool holdsSameContent(const std::string& path, const std::optional<VexBatchFileContent>& work) {
  if (!work) return false;
  const std::optional<VexBatchFileContent> there = vexBatchFileContentAt(path);
  return there && vexBatchSameContent(*there, *work);
}

foundation::FileResult refusedCommit(const std::string& reason) { return foundation::FileResult::failure(EIO, reason); }

struct Recording {
  bool active = false;
  std::vector<VexBatchCommittedOutput> outputs;
};

Recording& recording() {
  static Recording record;
  return record;
}

// `file` is the work file as it was before its rename: a rename keeps the file, so that is the output.
foundation::FileResult committedAs(foundation::FileResult result, std::string& committed, const std::string& path,
                                   const struct stat& file) {
  if (!result) return result;
  committed = path;
  if (recording().active) recording().outputs.push_back({path, file.st_dev, file.st_ino});
  quodlTraceCall("output committed");
  return result;
}

}  // namespace

VexBatchCommitWatch::VexBatchCommitWatch(VexBatchCommitWatcher watcher) { ::watcher() = std::move(watcher); }

VexBatchCommitWatch::~VexBatchCommitWatch() { ::watcher() = nullptr; }

SameContentIsCommitted::SameContentIsCommitted() { sameContentIsCommitted() = true; }

SameContentIsCommitted::~SameContentIsCommitted() { sameContentIsCommitted() = false; }

AskedOutputName::AskedOutputName(std::string chosen, std::string asked) {
  askedName() = {std::move(chosen), std::move(asked)};
}

AskedOutputName::~AskedOutputName() { askedName() = {}; }

void vexBatchAgreeToReplace(const std::string& path) {
  struct stat file {};
  if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
    agreement() = {};
    return;
  }
  agreement() = {path, file.st_dev, file.st_ino};
}

foundation::FileResult vexBatchCommitOutput(foundation::WorkFile& work, std::string& committed) {
  const std::string target = work.target();
  struct stat written {};
  static_cast<void>(::lstat(work.path().c_str(), &written));  // gone, the rename fails and nothing is recorded
  // Read once: the watcher records it, and a name taken by the same bytes may be the output already.
  const std::optional<VexBatchFileContent> content =
      watcher() || sameContentIsCommitted() ? vexBatchFileContentAt(work.path()) : std::nullopt;
  struct stat file {};
  if (agreedFile(target, file)) {
    // Even with the user's agreement: a read-only file was made so that it stays.
    if ((file.st_mode & 0222) == 0) {
      return foundation::FileResult::failure(EACCES, "Cannot replace \"" + target + "\": the file is read-only");
    }
    if (const std::optional<std::string> refusal = announce(work, target, content)) return refusedCommit(*refusal);
    return committedAs(work.commit(), committed, target, written);
  }
  const std::string base = countedFrom(target);
  if (sameContentIsCommitted()) {
    // The names taken before the one chosen: one holding these very bytes is the output already.
    for (int n = 1; n <= kVexBatchLastNumberedPath; ++n) {
      const std::string path = n == 1 ? base : vexBatchNumberedOutputPath(base, std::to_string(n));
      struct stat there {};
      if (path == target || ::lstat(path.c_str(), &there) != 0) break;
      if (!holdsSameContent(path, content)) continue;
      if (const std::optional<std::string> refusal = announce(work, path, content)) return refusedCommit(*refusal);
      work.discard();
      return committedAs(foundation::FileResult::success(), committed, path, there);
    }
  }
  for (int n = 1;; ++n) {
    const std::string path = n == 1 ? target
                             : n <= kVexBatchLastNumberedPath
                                 ? vexBatchNumberedOutputPath(base, std::to_string(n))
                                 : vexBatchNumberedOutputPath(base, foundation::makeUuid());
    if (n > 1 && path == target) continue;  // tried first
    if (const std::optional<std::string> refusal = announce(work, path, content)) return refusedCommit(*refusal);
    foundation::FileResult moved = committedAs(work.commitWithoutReplacing(path), committed, path, written);
    if (moved) return moved;
    if (moved.code == EEXIST && sameContentIsCommitted() && holdsSameContent(path, content)) {
      // Put there meanwhile with these very bytes: the output already, announced above.
      struct stat there {};
      static_cast<void>(::lstat(path.c_str(), &there));
      work.discard();
      return committedAs(foundation::FileResult::success(), committed, path, there);
    }
    if (moved.code != EEXIST || n > kVexBatchLastNumberedPath) return moved;
  }
}

bool VexBatchCommittedOutput::stillInPlace() const {
  struct stat file {};
  return ::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_dev == device && file.st_ino == inode;
}

VexBatchCommitRecord::VexBatchCommitRecord() { recording() = {true, {}}; }

VexBatchCommitRecord::~VexBatchCommitRecord() { recording() = {}; }

const std::vector<VexBatchCommittedOutput>& VexBatchCommitRecord::outputs() const { return recording().outputs; }
