/*
 * Lists the plot-style table files found in the folders named by the PrinterStyleSheetDir
 * environment setting. plotStyleFolders splits that setting into folders, and listed scans them in
 * order. plotStyleFileNames and plotStyleFilePath both rescan the folders on every call: the first
 * gives the names, the second the path of one name.
 */
#include "cad/plot/plot_style_folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "cad/base/result_buffer.h"
#include "cad/commands/environment.h"
#include "cad/db/tables.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace cad {

namespace {

// True for names whose extension is ctb or stb, ignoring case, so Plot.CTB counts.
bool isTableName(const std::string& name) {
  std::string suffix = foundation::pathExtension(name);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == "ctb" || suffix == "stb";
}

struct Listed {
  std::wstring name;
  std::string path;
};

// Folders are scanned in the order given, and each folder's tables are sorted by name, so the
// result is stable. A name already listed from an earlier folder, compared after foldedName, is
// skipped, so the first folder wins. A folder that cannot be read, or fails mid-scan, adds only
// what was read before the error. Entries that are not regular files, or whose names are not valid
// UTF-8, are left out.
std::vector<Listed> listed() {
  std::vector<Listed> out;
  std::set<std::wstring> seen;
  for (const std::string& folder : plotStyleFolders()) {
    std::vector<Listed> here;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code typeError;
      if (!isTableName(name) || !it->is_regular_file(typeError)) continue;
      const std::optional<std::wstring> wide = foundation::wideFromUtf8(name);
      if (wide) here.push_back({*wide, it->path().string()});
    }
    std::sort(here.begin(), here.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    for (Listed& l : here) {
      if (seen.insert(foldedName(l.name)).second) out.push_back(std::move(l));
    }
  }
  return out;
}

}  // namespace

// The setting is a ;-separated list, and parts that are not absolute paths are dropped; a failed
// read gives no folders. For /a;rel;/b the result is /a and /b.
std::vector<std::string> plotStyleFolders() {
  std::wstring value;
  if (acedGetEnv(L"PrinterStyleSheetDir", value) != RTNORM) return {};
  std::vector<std::string> folders;
  std::size_t start = 0;
  // The test is <= so that a part after the last ; is still read: for a;b, start goes 0, then 2,
  // then 4, which is past the size 3.
  while (start <= value.size()) {
    std::size_t end = value.find(L';', start);
    if (end == std::wstring::npos) end = value.size();
    const std::string part = foundation::utf8FromWideLossy(value.substr(start, end - start));
    if (foundation::isAbsolutePath(part)) folders.push_back(part);
    start = end + 1;
  }
  return folders;
}

std::vector<std::wstring> plotStyleFileNames() {
  std::vector<std::wstring> names;
  for (Listed& l : listed()) names.push_back(std::move(l.name));
  return names;
}

// Returns the path of the first listed table whose name matches under namesEqual, or nullopt when
// none does.
std::optional<std::string> plotStyleFilePath(const std::wstring& name) {
  for (const Listed& l : listed()) {
    if (namesEqual(l.name, name)) return l.path;
  }
  return std::nullopt;
}

}  // namespace cad
