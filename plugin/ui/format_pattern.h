#pragma once
// A text made from a format of the catalogue's kind ("已输出 %lu 页：%@"): the format cut at its placeholders, and
// the values a text holds in their places, so that the text can be made again from another language's format.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct QDLFormatPattern {
  std::vector<std::string> literals;  // one more than the values
  std::vector<char> values;           // 's' a text (%@), 'i' a whole number (%ld, %02ld, …), 'f' a decimal (%.1f)
};

// "%%" is a literal "%".
QDLFormatPattern QDLFormatPatternOf(std::string_view format);
// The values in their places, the earlier ones as short as the rest allows; a text value is never empty and a
// number is only digits (with a sign, and a point for a decimal). Nothing when the text does not fit, or the
// format has no values.
std::optional<std::vector<std::string>> QDLMatchFormat(const QDLFormatPattern& pattern, std::string_view text);
