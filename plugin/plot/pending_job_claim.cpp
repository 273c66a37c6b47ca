#include "plot/pending_job_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"

namespace {

struct Claim {
  std::string path;  // the folder this process holds, empty when none
  int fd = -1;
};

Claim& held() {
  static Claim claim;
  return claim;
}

std::string claimPath() { return vexBatchPendingJobFolder(); }

int openClaim(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// The process that holds the lock on the folder open as `fd`, as the system lists its locks.
std::string holderOf(int fd) {
  struct stat folder {};
  std::string pid = "?";
  if (::fstat(fd, &folder) == 0) {
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(folder.st_dev), minor(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::string number, kind, mode, access, owner, at;
      fields >> number >> kind;
      if (kind == "->") fields >> kind;  // a waiter
      fields >> mode >> access >> owner >> at;
      if (kind == "FLOCK" && at == file) {
        pid = owner;
        break;
      }
    }
  }
  return "another export is running in process " + pid + "; its job must end first";
}

}  // namespace

std::string vexBatchPendingJobFolder() {
  std::string base = foundation::applicationSupportDirectory();
  if (base.empty()) base = foundation::temporaryDirectory();
  return foundation::appendingPathComponent(base, "Quodline");
}

bool vexBatchClaimPendingJob(std::string& error) {
  const std::string path = claimPath();
  Claim& claim = held();
  if (claim.fd >= 0 && claim.path == path) return true;
  vexBatchReleasePendingJob();
  if (const foundation::FileResult made = foundation::createDirectory(path, true); !made) {
    error = made.error;
    return false;
  }
  const int fd = openClaim(path);
  if (fd < 0) {
    error = "Cannot claim \"" + path + "\": " + foundation::errorText(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? holderOf(fd) : "Cannot claim \"" + path + "\": " + foundation::errorText(errno);
    ::close(fd);
    return false;
  }
  claim = {path, fd};
  return true;
}

void vexBatchReleasePendingJob() {
  Claim& claim = held();
  if (claim.fd < 0) return;
  ::close(claim.fd);  // lets the lock go
  claim = {};
}

std::string vexBatchPendingJobClaimedElsewhere() {
  const std::string path = claimPath();
  if (held().fd >= 0 && held().path == path) return {};
  const int fd = openClaim(path);
  if (fd < 0) return {};
  std::string holder;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) holder = holderOf(fd);
  ::close(fd);  // a shared lock taken here goes with it
  return holder;
}
