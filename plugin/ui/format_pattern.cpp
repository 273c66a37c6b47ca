/*
 * Cuts a printf-style format into literals and typed placeholders, then matches a text against
 * them by backtracking. QDLFormatPatternOf records each placeholder's kind. matchFrom tries, for
 * each value, the ends where its next literal occurs, checks the value's kind, and recurses on the
 * rest.
 */
#include "ui/format_pattern.h"

#include <cstddef>

namespace {

bool isNumber(std::string_view text, char kind) {
  // A leading minus is allowed, an empty rest fails, and a point is allowed once, in a decimal
  // only.
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  bool point = false;
  for (char c : text) {
    if (c == '.' && kind == 'f' && !point) point = true;
    else if (c < '0' || c > '9') return false;
  }
  return true;
}

// The values of `text` in the pattern's places, the earlier ones as short as the rest allows.
bool matchFrom(const QDLFormatPattern& pattern, std::string_view text, std::size_t value, std::size_t at,
               std::vector<std::string>& values) {
  if (value == pattern.values.size()) return at == text.size();
  const std::string& next = pattern.literals[value + 1];
  const bool last = value + 1 == pattern.values.size();
  // The last value runs to the last literal; an earlier one ends at each place its next literal is found.
  const std::size_t lastEnd = text.size() >= next.size() ? text.size() - next.size() : std::string_view::npos;
  // Example: "已输出 12 页：a.dwg" takes "12" before " 页：", then "a.dwg" up to the empty last literal.
  for (std::size_t end = at;; ++end) {
    end = last ? lastEnd : text.find(next, end);
    if (end == std::string_view::npos || end < at) return false;
    const std::string_view found = text.substr(at, end - at);
    const bool fits = pattern.values[value] == 's' ? !found.empty() : isNumber(found, pattern.values[value]);
    if (fits && text.compare(end, next.size(), next) == 0) {
      values.emplace_back(found);
      if (matchFrom(pattern, text, value + 1, end + next.size(), values)) return true;
      values.pop_back();
    }
    // The last value has only one possible end, so it is not retried.
    if (last) return false;
  }
}

}  // namespace

QDLFormatPattern QDLFormatPatternOf(std::string_view format) {
  QDLFormatPattern pattern;
  pattern.literals.emplace_back();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      pattern.literals.back() += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      pattern.literals.back() += '%';
      ++i;
      continue;
    }
    // Digits, points and 'l' are skipped; then '@' gives a text, 'f' a decimal, and any other
    // letter a whole number.
    std::size_t end = i + 1;
    while (end < format.size() && std::string_view("0123456789.l").find(format[end]) != std::string_view::npos) ++end;
    // A placeholder cut off at the end of the format ends the pattern, dropping its characters.
    if (end >= format.size()) break;
    const char kind = format[end] == '@' ? 's' : format[end] == 'f' ? 'f' : 'i';
    pattern.values.push_back(kind);
    pattern.literals.emplace_back();
    i = end;
  }
  return pattern;
}

std::optional<std::vector<std::string>> QDLMatchFormat(const QDLFormatPattern& pattern, std::string_view text) {
  if (pattern.values.empty() || !text.starts_with(pattern.literals.front())) return std::nullopt;
  std::vector<std::string> values;
  if (!matchFrom(pattern, text, 0, pattern.literals.front().size(), values)) return std::nullopt;
  return values;
}
