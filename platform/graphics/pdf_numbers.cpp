#include "pdf_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace graphics {

namespace {

// Every power of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

void appendExact(std::string& out, double value, int decimals) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) {
    out += '0';
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  out += text == "-0" ? "0" : text;
}

}  // namespace

void appendPdfNumber(std::string& out, double value, int decimals) {
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return appendExact(out, value, decimals);
  // Rounding to the nearest double keeps order, and halves are doubles here: the scaled value lies on the same
  // side of every half as the exact one, or on it. Only a value on a half needs the exact digits to break the
  // tie; huge values (and NaN) take that path too.
  const double scaled = std::fabs(value) * kPowersOfTen[decimals];
  if (!(scaled < 0x1p50)) return appendExact(out, value, decimals);
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (fraction == 0.5) return appendExact(out, value, decimals);
  std::uint64_t digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);

  char buffer[32];
  char* end = buffer + sizeof buffer;
  char* at = end;
  int place = 0;
  // Trailing zeros of the decimals are dropped, and the point with them when none is left.
  for (; place < decimals && digits % 10 == 0; ++place) digits /= 10;
  bool fractional = place < decimals;
  for (; place < decimals; ++place) {
    *--at = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  if (fractional) *--at = '.';
  do {
    *--at = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (std::signbit(value) && !(at[0] == '0' && at + 1 == end)) *--at = '-';
  out.append(at, end);
}

}  // namespace graphics
