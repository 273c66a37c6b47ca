/*
 * Resolves a name to a regular file. A name containing a slash is standardized and checked on its
 * own. A bare name is tried beside the current drawing, when that drawing's path is absolute, and
 * then in each support folder in turn. The first candidate that is a regular file wins.
 */
#include "cad/documents/find_file.h"

#include <vector>

#include "cad/base/host_paths.h"
#include "cad/base/result_buffer.h"
#include "cad/documents/doc_manager.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace cad {

FindFileFaults& findFileFaults() {
  static auto* faults = new FindFileFaults;
  return *faults;
}

int acedFindFile(const wchar_t* name, std::wstring& result) {
  result.clear();
  if (name == nullptr || *name == 0) return RTERROR;
  // Names a test has marked as failing return RTERROR before any file is looked at.
  if (findFileFaults().failing.count(name) != 0) return RTERROR;
  const std::optional<std::string> utf8 = foundation::utf8FromWide(name);
  if (!utf8) return RTERROR;

  std::vector<std::string> candidates;
  if (utf8->find('/') != std::string::npos) {
    candidates.push_back(foundation::standardizingPath(*utf8));
  } else {
    if (const Document* doc = docManager().curDocument()) {
      const std::string drawing = foundation::utf8FromWideLossy(doc->fileName());
      // An unsaved drawing's bare name, such as Drawing1.dwg, has no folder, so it adds no
      // candidate.
      if (foundation::isAbsolutePath(drawing)) {
        candidates.push_back(
            foundation::appendingPathComponent(foundation::deletingLastPathComponent(drawing), *utf8));
      }
    }
    for (const std::string& folder : supportFolders()) {
      candidates.push_back(foundation::appendingPathComponent(folder, *utf8));
    }
  }
  for (const std::string& path : candidates) {
    if (foundation::isRegularFile(path)) {
      result = foundation::wideFromUtf8Lossy(path);
      return RTNORM;
    }
  }
  return RTERROR;
}

}  // namespace cad
