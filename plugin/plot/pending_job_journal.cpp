#include "plot/pending_job_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/files.h"
#include "foundation/json.h"

namespace {

// As much as a snapshot may be: a journal holds less than its snapshot's pages.
constexpr std::size_t kMostJournalBytes = 64u << 20;

std::string firstLine(const std::string& identity) { return "{\"journal\":1,\"snapshot\":\"" + identity + "\"}\n"; }

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string cannotWrite(const std::string& path, int code) {
  return "Cannot write \"" + path + "\": " + foundation::errorText(code);
}

}  // namespace

bool VexBatchPendingJobJournal::restart(std::string identity, std::string& error) {
  close();
  identity_ = std::move(identity);
  broken_ = true;
  const std::string& path = path_;
  // Never through a link, never waiting on a pipe; only a regular file takes the records.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = cannotWrite(path, errno);
    return false;
  }
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    ::close(fd);
    error = "Cannot write \"" + path + "\": not a regular file";
    return false;
  }
  if (::ftruncate(fd, 0) != 0 || !writeAll(fd, firstLine(identity_))) {
    error = cannotWrite(path, errno);
    static_cast<void>(::ftruncate(fd, 0));  // a first line cut short names no snapshot
    ::close(fd);
    return false;
  }
  fd_ = fd;
  broken_ = false;
  return true;
}

void VexBatchPendingJobJournal::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool VexBatchPendingJobJournal::append(std::string_view record, std::string& error) {
  if (!usable() || fd_ < 0) {
    error = "Cannot write \"" + path_ + "\": the snapshot it continues was not written";
    return false;
  }
  std::string text(record);
  text += '\n';
  const off_t before = ::lseek(fd_, 0, SEEK_END);
  if (before < 0 || !writeAll(fd_, text)) {
    const int code = errno;
    // The journal ends with its last whole record, so a reader never takes a part for a record.
    if (before >= 0) static_cast<void>(::ftruncate(fd_, before));
    close();
    broken_ = true;
    error = cannotWrite(path_, code);
    return false;
  }
  return true;
}

VexBatchPendingJobJournalRead vexBatchReadPendingJobJournal(const std::string& path) {
  using Kind = VexBatchPendingJobJournalRead::Kind;
  VexBatchPendingJobJournalRead read;
  const foundation::ReadResult file = foundation::readOwnFile(path, kMostJournalBytes);
  if (!file) {
    if (file.code != ENOENT) {
      read.kind = Kind::unreadable;
      read.error = file.error;
    }
    return read;
  }
  const std::string_view data = file.data;
  const std::size_t headEnd = data.find('\n');
  if (headEnd == std::string_view::npos) return read;  // its first line cut short, or emptied
  const foundation::JsonResult head = foundation::parseJson(data.substr(0, headEnd));
  const std::optional<std::string> continues =
      head && head.value.is_object() && foundation::jsonInteger(head.value, "journal") == 1
          ? foundation::jsonString(head.value, "snapshot")
          : std::nullopt;
  if (!continues) {
    read.kind = Kind::damaged;
    read.error = "its journal's first line is damaged";
    return read;
  }
  read.kind = Kind::records;
  read.snapshot = *continues;
  for (std::size_t at = headEnd + 1; at < data.size();) {
    const std::size_t end = data.find('\n', at);
    if (end == std::string_view::npos) break;  // cut short when the host died while appending it
    read.records.emplace_back(data.substr(at, end - at));
    at = end + 1;
  }
  return read;
}
