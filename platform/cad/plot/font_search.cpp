/*
 * Finds a file the host asks for by name: findFile tries the path as given when it has a slash,
 * else beside the drawing and in each support folder, and for font kinds of file then walks the
 * font folders recursively. The font folders are the list setFontFolders set, or fixed defaults
 * until one is set or after resetFontFolders.
 */
#include "cad/plot/font_search.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "cad/base/host_paths.h"
#include "cad/db/database.h"
#include "cad/documents/find_file.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace cad {

namespace {

// Allocated once and never freed, so it stays usable during static destruction; an empty optional
// means no list was set.
std::optional<std::vector<std::string>>& configured() {
  static auto* folders = new std::optional<std::vector<std::string>>;
  return *folders;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::optional<std::string> searchFolder(const std::string& folder, const std::string& name) {
  std::error_code ec;
  const auto options = std::filesystem::directory_options::skip_permission_denied;
  // Errors end the walk instead of throwing: a missing or unreadable folder simply yields no
  // match, and folders refused for permission are skipped. The first regular file with that name
  // in the iterator's order wins.
  for (std::filesystem::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && equalIgnoringAsciiCase(it->path().filename().string(), name)) {
      return it->path().string();
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> fontFolders() {
  if (configured()) return *configured();
  return {foundation::appendingPathComponent(hostDataFolder(), "Fonts"),
          foundation::appendingPathComponent(foundation::applicationSupportDirectory(), "fonts"),
          "/usr/local/share/fonts", "/usr/share/fonts"};
}

void setFontFolders(std::vector<std::string> folders) { configured() = std::move(folders); }

void resetFontFolders() { configured().reset(); }

ErrorStatus HostApplicationServices::findFile(std::wstring& found, const wchar_t* name, Database* db,
                                              FindFileHint hint) const {
  found.clear();
  if (name == nullptr || *name == 0) return eInvalidInput;
  // A name listed in the test-injected findFileFaults fails as not found before any lookup.
  if (findFileFaults().failing.count(name) != 0) return eKeyNotFound;
  const std::optional<std::string> utf8 = foundation::utf8FromWide(name);
  if (!utf8) return eInvalidInput;

  std::vector<std::string> candidates;
  // A bare name is tried beside the drawing, only when the drawing's file name is absolute, then
  // in each support folder in order.
  if (utf8->find('/') != std::string::npos) {
    candidates.push_back(foundation::standardizingPath(*utf8));
  } else {
    if (db == nullptr) db = workingDatabase();
    const std::string drawing = db == nullptr ? std::string() : foundation::utf8FromWideLossy(db->filename);
    if (foundation::isAbsolutePath(drawing)) {
      candidates.push_back(foundation::appendingPathComponent(foundation::deletingLastPathComponent(drawing), *utf8));
    }
    for (const std::string& folder : supportFolders()) {
      candidates.push_back(foundation::appendingPathComponent(folder, *utf8));
    }
  }
  for (const std::string& path : candidates) {
    if (foundation::isRegularFile(path)) {
      found = foundation::wideFromUtf8Lossy(path);
      return eOk;
    }
  }
  // Only bare names of font kinds fall back to the recursive search, so "txt.shx" asked for with
  // kFontFile can be found in a subfolder of /usr/share/fonts.
  const bool fontHint = hint == kFontFile || hint == kCompiledShapeFile || hint == kTrueTypeFontFile;
  if (fontHint && utf8->find('/') == std::string::npos) {
    for (const std::string& folder : fontFolders()) {
      if (std::optional<std::string> path = searchFolder(folder, *utf8)) {
        found = foundation::wideFromUtf8Lossy(*path);
        return eOk;
      }
    }
  }
  return eKeyNotFound;
}

}  // namespace cad
