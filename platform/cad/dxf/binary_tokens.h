#pragma once
// The group-code/value pairs of binary DXF, each value written out as ASCII DXF writes it, so that the reader
// takes a binary drawing exactly as it takes its ASCII twin. Internal to the DXF reader.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad::dxf {

// Binary DXF opens with a 22-byte sentinel: the writer's 7-character name, " Binary DXF", CR LF, SUB, NUL.
constexpr std::size_t kBinarySentinelSize = 22;
inline bool isBinaryDxf(std::string_view bytes) {
  return bytes.size() >= kBinarySentinelSize && bytes.substr(7, 15) == std::string_view(" Binary DXF\r\n\x1a\0", 15);
}

class BinaryTokens {
 public:
  explicit BinaryTokens(std::string_view bytes);  // bytes that open with the sentinel
  BinaryTokens(const BinaryTokens&) = delete;
  BinaryTokens& operator=(const BinaryTokens&) = delete;

  // The next pair: its code, its value's text and the offset of its first byte. A string lies in the file's
  // bytes; a number, a flag or a binary chunk is written out here and stays until this is destroyed. False at
  // the end of the bytes, and for damage, which `damage` then describes, `offset` giving where the damaged
  // code or value starts.
  bool next(int& code, std::string_view& value, std::size_t& offset, std::string& damage);
  std::size_t position() const { return pos_; }  // bytes read

 private:
  char* room(std::size_t size);  // for a value's text
  std::string_view bytes_;
  std::size_t pos_;
  bool wideCodes_;  // two-byte group codes, from R13 on; before, one byte and 255 for a two-byte code
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = 0, capacity_ = 0;
};

}  // namespace cad::dxf
