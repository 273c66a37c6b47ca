#pragma once
// A private folder per test and scoped environment values, so tests never touch the user's own files.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "scoped_env.h"
#include "temp_folder.h"

namespace foundation_test {

using ::ScopedEnv;

// Permission bits do not stop root; tests of read-only folders skip themselves then.
inline bool permissionsAreEnforced() { return geteuid() != 0; }

inline void writeText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

inline std::string readText(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  fclose(f);
  return out;
}

}  // namespace foundation_test
