#include "plot/pending_job_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"

namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

struct Claim {
  std::string lock;    // the folder whose lock this process holds, empty when none
  int fd = -1;
  std::string folder;  // the data folder as it was claimed
  Identity claimed;
  int folderFd = -1;   // that folder, wherever it has gone since
  int movedFd = -1;    // the one claimed before it, found moved: its records go once they are written anew
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

Claim& held() {
  static Claim claim;
  return claim;
}

// What the lock is taken on: the folder that holds the data folder, which moving the data folder leaves where it
// is. Without an application-support folder the data folder sits in the temporary folder, shared by every user,
// so the data folder itself is locked then.
std::string lockPath() {
  if (foundation::applicationSupportDirectory().empty()) return vexBatchPendingJobFolder();
  return foundation::deletingLastPathComponent(vexBatchPendingJobFolder());
}

int openLock(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

std::optional<Identity> identityAt(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return std::nullopt;
  return Identity{file.st_dev, file.st_ino};
}

std::optional<Identity> identityOf(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return std::nullopt;
  return Identity{file.st_dev, file.st_ino};
}

// The process that holds the lock on the folder open as `fd`, as the system lists its locks; "?" when it is not
// listed.
std::string holderOf(int fd) {
  const std::optional<Identity> folder = identityOf(fd);
  if (!folder) return "?";
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(folder->device), minor(folder->device),
                static_cast<unsigned long long>(folder->inode));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, owner, at;
    fields >> number >> kind;
    if (kind == "->") continue;  // a waiter holds nothing
    fields >> mode >> access >> owner >> at;
    if (kind == "FLOCK" && mode == "ADVISORY" && access == "WRITE" && at == file) return owner;
  }
  return "?";
}

std::string heldBy(const std::string& process) {
  return "Another export is running in process " + process + "; its job must end first";
}

bool holdsClaim() { return held().fd >= 0 && held().lock == lockPath(); }

}  // namespace

std::string vexBatchPendingJobFolder() {
  std::string base = foundation::applicationSupportDirectory();
  if (base.empty()) base = foundation::temporaryDirectory();
  return foundation::appendingPathComponent(base, "Quodline");
}

std::string vexBatchPendingJobFolderRefusal() {
  const std::string path = vexBatchPendingJobFolder();
  struct stat item {};
  if (::lstat(path.c_str(), &item) != 0) return {};  // made when it is first written
  const auto refused = [&](const std::string& what) { return "the data folder \"" + path + "\" " + what; };
  if (S_ISDIR(item.st_mode)) {
    return item.st_uid == ::geteuid() ? std::string() : refused("belongs to another user");
  }
  if (!S_ISLNK(item.st_mode)) return refused("is not a folder");
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
    return refused("is a symbolic link to no folder");
  }
  if (target.st_uid != ::geteuid()) return refused("is a symbolic link to a folder of another user");
  if ((target.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return refused("is a symbolic link to a folder that others may write");
  }
  return {};
}

bool vexBatchClaimPendingJob(std::string& error) {
  const std::string lock = lockPath();
  const std::string folder = vexBatchPendingJobFolder();
  Claim& claim = held();
  if (const std::string refusal = vexBatchPendingJobFolderRefusal(); !refusal.empty()) {
    error = "Cannot use " + refusal;
    return false;
  }
  // A lock held on a folder that the path no longer names (removed and made anew) holds nothing.
  if (claim.fd < 0 || claim.lock != lock || identityAt(lock) != identityOf(claim.fd)) {
    vexBatchReleasePendingJob();
    if (const foundation::FileResult made = foundation::createDirectory(lock, true); !made) {
      error = made.error;
      return false;
    }
    // The lock is good only on the folder the path names once it is taken: one moved meanwhile is let go.
    for (int attempt = 0;; ++attempt) {
      const int fd = openLock(lock);
      if (fd < 0) {
        error = "Cannot claim \"" + lock + "\": " + foundation::errorText(errno);
        return false;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? heldBy(holderOf(fd))
                                     : "Cannot claim \"" + lock + "\": " + foundation::errorText(errno);
        ::close(fd);
        return false;
      }
      const std::optional<Identity> locked = identityOf(fd);
      if (locked && identityAt(lock) == locked) {
        claim.lock = lock;
        claim.fd = fd;
        break;
      }
      ::close(fd);
      if (attempt == 3) {
        error = "Cannot claim \"" + lock + "\": it keeps being moved";
        return false;
      }
    }
  }
  // The records go where the data folder is now; a folder moved since the last claim is this process's to say.
  if (const foundation::FileResult made = foundation::createDirectory(folder, true); !made) {
    error = made.error;
    return false;
  }
  const std::optional<Identity> now = identityAt(folder);
  if (!now) {
    error = "Cannot claim \"" + folder + "\": " + foundation::errorText(errno);
    return false;
  }
  if (claim.folderFd >= 0 && claim.claimed == *now) return true;
  const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) {
    error = "Cannot claim \"" + folder + "\": " + foundation::errorText(errno);
    return false;
  }
  if (claim.folderFd >= 0) {
    closeFd(claim.movedFd);
    claim.movedFd = claim.folderFd;
  }
  claim.folderFd = opened;
  claim.folder = folder;
  claim.claimed = *now;
  return true;
}

void vexBatchReleasePendingJob() {
  Claim& claim = held();
  if (claim.fd < 0) return;
  closeFd(claim.folderFd);
  closeFd(claim.movedFd);
  ::close(claim.fd);  // lets the lock go
  claim = {};
}

void vexBatchRemoveRecordsLeftInMovedFolder(const char* snapshot, const char* journal) {
  Claim& claim = held();
  if (claim.movedFd < 0) return;
  // The snapshot before its journal, as a removal always goes; what is not there is no matter.
  static_cast<void>(::unlinkat(claim.movedFd, snapshot, 0));
  static_cast<void>(::unlinkat(claim.movedFd, journal, 0));
  closeFd(claim.movedFd);
}

std::string vexBatchPendingJobHolderProcess() {
  if (holdsClaim()) return {};
  const int fd = openLock(lockPath());
  if (fd < 0) return {};
  std::string holder;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) holder = holderOf(fd);
  ::close(fd);  // a shared lock taken here goes with it
  return holder;
}

std::string vexBatchPendingJobClaimedElsewhere() {
  const std::string holder = vexBatchPendingJobHolderProcess();
  return holder.empty() ? std::string() : heldBy(holder);
}

bool vexBatchPendingJobFolderChanged() {
  const Claim& claim = held();
  if (!holdsClaim() || claim.folder.empty()) return false;
  return claim.folder != vexBatchPendingJobFolder() || identityAt(claim.folder) != claim.claimed;
}
