#pragma once
// What one fuzz input of the binary tokenizer goes through: its pairs scanned alone, the sentinel put before
// bytes that do not open with it so that every input reaches the binary form. Returns false on a broken promise:
// a pair or an error placed past the bytes, or an error not placed by byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cad/dxf/dxf_reader.h"

inline bool exerciseBinaryTokens(const std::uint8_t* data, std::size_t size) {
  static constexpr char kSentinel[] = "Drawing Binary DXF\r\n\x1a";  // and its NUL: 22 bytes
  const std::string_view given(reinterpret_cast<const char*>(data), size);
  const bool opensWithSentinel = size >= sizeof kSentinel && given.substr(7, 15) == std::string_view(kSentinel + 7, 15);
  const std::size_t total = opensWithSentinel ? size : sizeof kSentinel + size;
  // Exactly the bytes, with nothing after them, so that reading past their end is caught.
  const auto bytes = std::make_unique<char[]>(total == 0 ? 1 : total);
  std::size_t at = 0;
  if (!opensWithSentinel) {
    std::memcpy(bytes.get(), kSentinel, sizeof kSentinel);
    at = sizeof kSentinel;
  }
  if (size > 0) std::memcpy(bytes.get() + at, data, size);
  const cad::DxfPairsResult result = cad::scanDxfPairs(std::string_view(bytes.get(), total));
  if (result.lastPlace / 2 > total) return false;
  if (result.error.empty()) return true;
  if (result.error.rfind("byte ", 0) != 0) return false;
  return std::stoull(result.error.substr(5)) <= total;
}
