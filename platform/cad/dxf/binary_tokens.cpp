#include "binary_tokens.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace cad::dxf {

namespace {

// How binary DXF stores the value under each group code; names, handles and other texts are NUL-terminated
// strings.
enum class Stored { kString, kDouble, kInt16, kInt32, kInt64, kFlag, kChunk };

constexpr Stored storedAs(int code) {
  const auto in = [code](int first, int last) { return code >= first && code <= last; };
  if (in(10, 59) || in(110, 159) || in(210, 239) || in(460, 469) || in(1010, 1059)) return Stored::kDouble;
  if (in(60, 89) || in(170, 189) || in(260, 289) || in(370, 389) || in(400, 409) || in(1060, 1070)) {
    return Stored::kInt16;
  }
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return Stored::kInt32;
  if (in(160, 169)) return Stored::kInt64;
  if (in(290, 299)) return Stored::kFlag;
  if (in(310, 319) || code == 1004) return Stored::kChunk;  // a length byte, then that many bytes
  return Stored::kString;
}

std::size_t width(Stored stored) {
  switch (stored) {
    case Stored::kDouble: return 8;
    case Stored::kInt16: return 2;
    case Stored::kInt32: return 4;
    case Stored::kInt64: return 8;
    case Stored::kFlag: return 1;
    case Stored::kChunk: return 1;  // its length byte
    case Stored::kString: return 0;
  }
  return 0;
}

// Little-endian, whatever the machine's order.
std::uint64_t littleEndian(const char* p, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kLongestNumber = 32;  // a double's shortest exact form, or a 64-bit integer

}  // namespace

BinaryTokens::BinaryTokens(std::string_view bytes) : bytes_(bytes), pos_(kBinarySentinelSize) {
  // The first pair is 0 SECTION: after a one-byte code 0 comes the value's "S", after a two-byte one a second NUL.
  wideCodes_ = bytes.size() > pos_ + 1 && bytes[pos_] == '\0' && bytes[pos_ + 1] == '\0';
}

char* BinaryTokens::room(std::size_t size) {
  // The first value may need no room (a chunk of no bytes): there must still be a buffer to point into.
  if (chunks_.empty() || capacity_ - used_ < size) {
    chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    used_ = 0;
    capacity_ = kChunkBytes;
  }
  char* at = chunks_.back().get() + used_;
  used_ += size;
  return at;
}

bool BinaryTokens::next(int& code, std::string_view& value, std::size_t& offset, std::string& damage) {
  const std::size_t size = bytes_.size();
  offset = pos_;
  if (pos_ >= size) return false;
  const char* const data = bytes_.data();
  std::size_t codeBytes = wideCodes_ ? 2 : 1;
  if (!wideCodes_ && static_cast<unsigned char>(data[pos_]) == 255) codeBytes = 3;  // 255, then a two-byte code
  if (size - pos_ < codeBytes) {
    damage = "the file ends inside a group code";
    return false;
  }
  code = static_cast<int>(codeBytes == 1 ? littleEndian(data + pos_, 1) : littleEndian(data + pos_ + codeBytes - 2, 2));
  pos_ += codeBytes;
  const Stored stored = storedAs(code);
  if (stored == Stored::kString) {
    const void* end = std::memchr(data + pos_, '\0', size - pos_);
    if (end == nullptr) {
      offset = pos_;
      damage = "the file ends inside the text of group code " + std::to_string(code) + " (it has no end)";
      return false;
    }
    value = std::string_view(data + pos_, static_cast<std::size_t>(static_cast<const char*>(end) - (data + pos_)));
    pos_ += value.size() + 1;
    return true;
  }
  const std::size_t fixed = width(stored);
  std::size_t total = fixed;
  if (stored == Stored::kChunk && size - pos_ >= 1) total += static_cast<unsigned char>(data[pos_]);
  if (size - pos_ < total) {
    offset = pos_;
    damage = "the file ends inside the value of group code " + std::to_string(code) + " (" + std::to_string(total) +
             " bytes, " + std::to_string(size - pos_) + " left)";
    return false;
  }
  const char* p = data + pos_;
  pos_ += total;
  if (stored == Stored::kChunk) {
    // As hexadecimal digits, the way ASCII DXF writes binary data.
    const std::size_t length = total - 1;
    char* text = room(2 * length);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(p[1 + i]);
      text[2 * i] = kDigits[byte >> 4];
      text[2 * i + 1] = kDigits[byte & 15];
    }
    value = std::string_view(text, 2 * length);
    return true;
  }
  char* text = room(kLongestNumber);
  std::to_chars_result written{};
  const std::uint64_t raw = littleEndian(p, fixed);
  switch (stored) {
    case Stored::kDouble:
      // The shortest text that reads back as the same double: the reader gets the stored value exactly.
      written = std::to_chars(text, text + kLongestNumber, std::bit_cast<double>(raw));
      break;
    case Stored::kInt16: written = std::to_chars(text, text + kLongestNumber, static_cast<std::int16_t>(raw)); break;
    case Stored::kInt32: written = std::to_chars(text, text + kLongestNumber, static_cast<std::int32_t>(raw)); break;
    case Stored::kInt64: written = std::to_chars(text, text + kLongestNumber, static_cast<std::int64_t>(raw)); break;
    case Stored::kFlag: written = std::to_chars(text, text + kLongestNumber, static_cast<unsigned>(raw)); break;
    case Stored::kChunk:
    case Stored::kString: break;
  }
  value = std::string_view(text, static_cast<std::size_t>(written.ptr - text));
  used_ -= kLongestNumber - value.size();  // what the number left unused is room for the next
  return true;
}

}  // namespace cad::dxf
