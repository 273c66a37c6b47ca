#pragma once
// What identifies a PDF the job put in place by what it holds, not by where it lies or when it was touched: its
// size and a 64-bit FNV-1a digest of its bytes. A resume compares them with what the file holds now, so a file
// changed in place, cut short or copied over is told from the page it was, while a chmod, a hard link, an xattr
// or a copy of the same bytes changes nothing. FNV-1a is no defence against a file made to collide on purpose;
// it tells a changed page from the one written, which is all a resume asks. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::uint64_t kVexBatchDigestStart = 0xcbf29ce484222325ull;

// FNV-1a over `bytes`, continuing `hash`.
[[nodiscard]] std::uint64_t vexBatchDigest(std::string_view bytes, std::uint64_t hash = kVexBatchDigestStart);

struct VexBatchFileContent {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
};

// The regular file at `path` (never through a link at its last step) as it is now; nothing when there is none,
// it is another kind of file, or it cannot be read.
[[nodiscard]] std::optional<VexBatchFileContent> vexBatchFileContentAt(const std::string& path);

// Whether two files hold the same bytes, as far as size and digest tell.
[[nodiscard]] inline bool vexBatchSameContent(const VexBatchFileContent& a, const VexBatchFileContent& b) {
  return a.size == b.size && a.digest == b.digest;
}
