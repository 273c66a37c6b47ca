#include "no_icu.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The value the program would see: the options' own, or else this process's.
std::string environmentValue(const RunOptions& options, const std::string& name) {
  const auto given = std::find_if(options.environment.begin(), options.environment.end(),
                                  [&](const auto& item) { return item.first == name; });
  if (given != options.environment.end()) return given->second;
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

void setValue(RunOptions& options, const std::string& name, const std::string& value) {
  std::erase_if(options.environment, [&](const auto& item) { return item.first == name; });
  options.environment.emplace_back(name, value);
}

}  // namespace

RunOptions withoutIcu(RunOptions options) {
  const std::string preload = environmentValue(options, "LD_PRELOAD");
  setValue(options, "LD_PRELOAD", preload.empty() ? QUODL_NO_ICU_PRELOAD : QUODL_NO_ICU_PRELOAD ":" + preload);
  // A sanitised program wants its sanitiser's library loaded first; the preload comes before it.
  const std::string sanitizer = environmentValue(options, "ASAN_OPTIONS");
  setValue(options, "ASAN_OPTIONS", (sanitizer.empty() ? "" : sanitizer + ":") + "verify_asan_link_order=0");
  return options;
}
