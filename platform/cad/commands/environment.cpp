/*
 * Keeps named text values per user in a JSON settings file, loaded lazily on the first get or set
 * and held in a map keyed by the ASCII upper-cased name, which also keeps the name as first given.
 * Reads fall back to computed defaults for two names. Writes build a complete new map, serialise
 * it, create the folder and write the file, and only then replace the map, so a failed write
 * leaves the old values. When the file could not be read, writes are kept in memory only. The aced
 * functions check their C arguments and map the answers to RTNORM or RTERROR.
 */
#include "cad/commands/environment.h"

#include <cwchar>

#include "cad/base/command_line.h"
#include "cad/base/host_paths.h"
#include "cad/base/result_buffer.h"
#include "cad/commands/command_stack.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/json.h"
#include "foundation/paths.h"
#include "foundation/settings_file.h"
#include "foundation/text.h"

namespace cad {

namespace {

// Takes the upper-cased key. The defaults are computed on every call, so a value that was never
// set follows the host's current data and support folders. Nullopt for any other name makes get
// report that there is no value.
std::optional<std::wstring> defaultValue(const std::wstring& upperName) {
  if (upperName == L"PRINTERSTYLESHEETDIR") {
    // The user's own folder first, where tables are added as in the real host's user folder, then the host's
    // bundled tables, which nothing writes into.
    std::string folders = foundation::appendingPathComponent(hostDataFolder(), "Plotters/Plot Styles");
    const std::vector<std::string> support = supportFolders();
    // With no support folder the value is the user's folder alone, with no separator.
    if (!support.empty()) folders += ";" + foundation::appendingPathComponent(support.front(), "Plot Styles");
    return foundation::wideFromUtf8Lossy(folders);
  }
  if (upperName == L"ROAMABLEROOTPREFIX") return foundation::wideFromUtf8Lossy(hostDataFolder() + "/");
  return std::nullopt;
}

}  // namespace

// The result is configurationDirectory()/quodline-host/environment.json, built one component at a
// time.
std::string Environment::filePath() {
  return foundation::appendingPathComponent(
      foundation::appendingPathComponent(foundation::configurationDirectory(), "quodline-host"), "environment.json");
}

void Environment::load() {
  if (loaded_) return;
  // The flag is set before reading, so a load that fails or reports a problem is not retried on
  // every get. It runs again only after reload.
  loaded_ = true;
  values_.clear();
  foundation::SettingsFileLoad load = foundation::loadSettingsFile(filePath());
  // Entries whose value is not a JSON string, or whose key is not valid UTF-8, are skipped. Keys
  // that differ only in case fall on one slot, and the one visited later wins.
  for (const auto& [key, value] : load.values.items()) {
    const std::optional<std::string> text = foundation::jsonString(value);
    const std::optional<std::wstring> name = foundation::wideFromUtf8(key);
    if (text && name) values_[upperAscii(*name)] = {*name, foundation::wideFromUtf8Lossy(*text)};
  }
  // When the file is not writable, set keeps its values in memory and never writes over what
  // stands there.
  keepInMemory_ = !load.writable;
  if (load.report.empty()) return;
  lastError_ = std::move(load.report);
  // Said once, when the values are first needed: the session goes on either way.
  commandLine().print(L"\n" + foundation::wideFromUtf8Lossy(lastError_));
}

std::optional<std::wstring> Environment::get(const std::wstring& name) {
  load();
  const std::wstring key = upperAscii(name);
  // A test fault hides a stored value and a default alike.
  if (faults.get.count(key) != 0) return std::nullopt;
  auto it = values_.find(key);
  if (it != values_.end()) return it->second.second;
  return defaultValue(key);
}

bool Environment::set(const std::wstring& name, const std::wstring& value) {
  load();
  if (faults.set || name.empty()) return false;
  // Works on a copy so that every early return below leaves values_ as it was.
  auto next = values_;
  next[upperAscii(name)] = {name, value};
  if (keepInMemory_) {
    // The file could not be read: what stands there is never written over, and the value lives as long as
    // the session.
    values_ = std::move(next);
    // The value is kept, but the answer is false, so acedSetEnv still answers RTERROR.
    return false;
  }
  foundation::Json json = foundation::Json::object();
  for (const auto& [key, entry] : next) {
    const std::optional<std::string> n = foundation::utf8FromWide(entry.first);
    const std::optional<std::string> v = foundation::utf8FromWide(entry.second);
    // A single entry that cannot be converted aborts the whole write, including entries that were
    // stored earlier.
    if (!n || !v) return false;  // not representable as text
    json[*n] = *v;
  }
  const std::string path = filePath();
  const foundation::FileResult folder =
      foundation::createDirectory(foundation::deletingLastPathComponent(path), true, 0700);
  if (!folder.ok) {
    lastError_ = folder.error;
    return false;
  }
  const foundation::FileResult written = foundation::writeJsonFile(path, json);
  if (!written.ok) {
    lastError_ = written.error;
    return false;
  }
  values_ = std::move(next);
  return true;
}

// Also clears test faults and the last error, so the next get or set reads the file again from
// scratch.
void Environment::reload() {
  loaded_ = false;
  keepInMemory_ = false;
  values_.clear();
  lastError_.clear();
  faults = {};
}

Environment& environment() {
  // Allocated once and never deleted, so it stays usable while static objects are destroyed at
  // exit.
  static Environment* instance = new Environment;
  return *instance;
}

int acedGetEnv(const wchar_t* name, std::wstring& value) {
  value.clear();
  if (name == nullptr || *name == 0) return RTERROR;
  std::optional<std::wstring> found = environment().get(name);
  if (!found) return RTERROR;
  value = std::move(*found);
  return RTNORM;
}

int acedGetEnv(const wchar_t* name, wchar_t* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return RTERROR;
  // Cleared first so the caller sees an empty string after any failure below.
  buffer[0] = 0;
  std::wstring value;
  // The size counts the terminator. A value "abc" needs size 4; with size 3 the call answers
  // RTERROR and the buffer stays empty.
  if (acedGetEnv(name, value) != RTNORM || value.size() + 1 > size) return RTERROR;
  std::wmemcpy(buffer, value.c_str(), value.size() + 1);
  return RTNORM;
}

int acedSetEnv(const wchar_t* name, const wchar_t* value) {
  if (name == nullptr || *name == 0 || value == nullptr) return RTERROR;
  return environment().set(name, value) ? RTNORM : RTERROR;
}

}  // namespace cad
