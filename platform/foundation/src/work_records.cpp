#include "work_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/paths.h"
#include "foundation/uuid.h"

namespace foundation::work_records {
namespace {

// Past this many bytes of blanks the file is written anew with its records alone.
constexpr std::size_t kBlankBytesKept = 64 * 1024;

bool writeAllAt(int fd, std::string_view text, off_t at) {
  while (!text.empty()) {
    const ssize_t n = ::pwrite(fd, text.data(), text.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

// A new file of this process's in `folder`, or -1.
int createFile(const std::string& folder, std::string& path) {
  path = appendingPathComponent(folder, std::to_string(::getpid()) + "-" + makeUuid() + ".json");
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

struct File {
  int fd = -1;
  std::string path;
  off_t end = 0;
  std::size_t blank = 0;
  std::map<std::uint64_t, std::pair<off_t, std::string>> lines;  // each record's place and line

  // Written anew without the blanks; the file stays as it is when that cannot be done.
  void compact(const std::string& folder) {
    std::string freshPath;
    const int freshFd = createFile(folder, freshPath);
    if (freshFd < 0) return;
    std::string text;
    std::map<std::uint64_t, std::pair<off_t, std::string>> moved;
    for (const auto& [number, line] : lines) {
      moved[number] = {static_cast<off_t>(text.size()), line.second};
      text += line.second;
      text += '\n';
    }
    if (!writeAllAt(freshFd, text, 0)) {
      ::close(freshFd);
      ::unlink(freshPath.c_str());
      return;
    }
    ::close(fd);
    ::unlink(path.c_str());
    fd = freshFd;
    path = std::move(freshPath);
    end = static_cast<off_t>(text.size());
    blank = 0;
    lines = std::move(moved);
  }
};

struct Records {
  std::mutex mutex;
  pid_t owner = 0;
  std::uint64_t next = 1;
  std::map<std::string, File> files;  // by records folder

  // A forked child's records are its own: what it inherited is its parent's to drop.
  void own() {
    if (owner == ::getpid()) return;
    for (auto& [folder, file] : files) ::close(file.fd);
    files.clear();
    owner = ::getpid();
  }
};

// Never destroyed: work items may outlive the statics of the program that made them.
Records& records() {
  static auto* shared = new Records;
  return *shared;
}

}  // namespace

Entry add(const std::string& folder, const Json& record) {
  std::string line;
  try {
    line = record.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception&) {
    return {};
  }
  Records& r = records();
  const std::lock_guard lock(r.mutex);
  r.own();
  File& file = r.files[folder];
  if (file.fd < 0) {
    file.fd = createFile(folder, file.path);
    if (file.fd < 0) {
      r.files.erase(folder);
      return {};
    }
  } else if (struct stat info{}; ::fstat(file.fd, &info) == 0 && info.st_nlink == 0) {
    // Removed from under the process: its records are written again, where a later start finds them.
    file.compact(folder);
  }
  if (!writeAllAt(file.fd, line + '\n', file.end)) {
    // The file ends with its last whole record; one cut short would be read as none.
    static_cast<void>(::ftruncate(file.fd, file.end));
    if (file.lines.empty()) {
      ::close(file.fd);
      ::unlink(file.path.c_str());
      r.files.erase(folder);
    }
    return {};
  }
  const std::uint64_t number = r.next++;
  file.lines[number] = {file.end, line};
  file.end += static_cast<off_t>(line.size() + 1);
  return {folder, number};
}

void drop(const Entry& entry) {
  if (entry.number == 0) return;
  Records& r = records();
  const std::lock_guard lock(r.mutex);
  if (r.owner != ::getpid()) return;
  const auto found = r.files.find(entry.folder);
  if (found == r.files.end()) return;
  File& file = found->second;
  const auto line = file.lines.find(entry.number);
  if (line == file.lines.end()) return;
  const auto [at, text] = line->second;
  file.lines.erase(line);
  if (!file.lines.empty()) {
    // Blanks in its place: no reader takes them for a record, and the file keeps its length.
    static_cast<void>(writeAllAt(file.fd, std::string(text.size(), ' '), at));
    file.blank += text.size() + 1;
    if (file.blank > kBlankBytesKept) file.compact(entry.folder);
    return;
  }
  ::close(file.fd);
  const bool removed = ::unlink(file.path.c_str()) == 0;
  r.files.erase(found);
  // Nothing stays behind once no work is recorded: the folder of records, and the runtime folder when it is the
  // one made in the temporary folder (rmdir leaves either while anything is in it).
  if (removed && ::rmdir(entry.folder.c_str()) == 0 && std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    ::rmdir(deletingLastPathComponent(entry.folder).c_str());
  }
}

std::vector<Json> parse(const std::string& text) {
  std::vector<Json> found;
  if (JsonResult whole = parseJson(text); whole && whole.value.is_object()) {
    found.push_back(std::move(whole.value));
    return found;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // cut short: its item was never made
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (JsonResult parsed = parseJson(line); parsed && parsed.value.is_object())
      found.push_back(std::move(parsed.value));
  }
  return found;
}

}  // namespace foundation::work_records
