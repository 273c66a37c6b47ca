/*
 * Holds the support-folder list a host program may set. Until one is set, or after a reset,
 * supportFolders returns the single "Support" folder inside the host data folder.
 */
#include "cad/base/host_paths.h"

#include <optional>

#include "foundation/folders.h"
#include "foundation/paths.h"

namespace cad {

namespace {
std::optional<std::vector<std::string>>& configured() {
  // Never deleted, so the setting stays usable during static destruction.
  static auto* folders = new std::optional<std::vector<std::string>>;
  return *folders;
}
}  // namespace

std::string hostDataFolder() {
  return foundation::appendingPathComponent(foundation::applicationSupportDirectory(), "quodline-host");
}

std::vector<std::string> supportFolders() {
  // A list set explicitly, even an empty one, replaces the default.
  if (configured()) return *configured();
  return {foundation::appendingPathComponent(hostDataFolder(), "Support")};
}

void setSupportFolders(std::vector<std::string> folders) { configured() = std::move(folders); }

void resetSupportFolders() { configured().reset(); }

}  // namespace cad
