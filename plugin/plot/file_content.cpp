/*
 * Reads the regular file at a path once, without following a link at its last step, and returns
 * its device, inode, byte count and an FNV-1a digest fed in 64 KiB chunks. Any failure to open,
 * stat, or read it gives nothing.
 */
#include "plot/file_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

std::uint64_t vexBatchDigest(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::optional<VexBatchFileContent> vexBatchFileContentAt(const std::string& path) {
  // Never waiting on a pipe put in a page's place.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  VexBatchFileContent content{static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino), 0,
                              kVexBatchDigestStart};
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // A read cut short by a signal is retried. Any other error abandons the file rather than
    // report a partial size or digest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.size += static_cast<std::uint64_t>(n);
    // Each chunk carries the digest forward, so the result equals one pass over the whole file.
    content.digest = vexBatchDigest(std::string_view(buffer.data(), static_cast<std::size_t>(n)), content.digest);
  }
  ::close(fd);
  return content;
}
