#include "pdf_coordinate_rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "pdf_numbers.h"

namespace graphics {

namespace {

// The step, in points on the page, that coordinates are rounded to.
constexpr double kPageStep = 0.01;
// Content goes on in pieces of about this size, not an operator at a time.
constexpr std::size_t kWriteSize = 64 * 1024;

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool isDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool isRegular(char c) { return !isSpace(c) && !isDelimiter(c); }

enum class Kind { other, integer, real, word, incomplete };

struct Token {
  Kind kind;
  std::size_t end;
};

// A run of regular characters as a content tokenizer reads it: a number (with one point at most, a sign only in
// front), a keyword that is an operand, or an operator.
Kind classify(std::string_view text) {
  if (text == "true" || text == "false" || text == "null") return Kind::other;
  std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
  int digits = 0, points = 0;
  for (; at < text.size(); ++at) {
    if (text[at] >= '0' && text[at] <= '9') ++digits;
    else if (text[at] == '.') ++points;
    else return Kind::word;
  }
  if (digits == 0 || points > 1) return Kind::word;
  return points == 1 ? Kind::real : Kind::integer;
}

// The token at `at`, or `incomplete` when the bytes so far end inside it and more may follow.
Token nextToken(std::string_view s, std::size_t at, bool atEnd) {
  const std::size_t size = s.size();
  const Token open{atEnd ? Kind::other : Kind::incomplete, size};
  const char c = s[at];
  if (isSpace(c)) {
    std::size_t end = at + 1;
    while (end < size && isSpace(s[end])) ++end;
    return {Kind::other, end};
  }
  switch (c) {
    case '%': {
      const std::size_t end = s.find_first_of("\r\n", at);
      return end == std::string_view::npos ? open : Token{Kind::other, end};
    }
    case '(': {
      int depth = 0;
      for (std::size_t i = at; i < size; ++i) {
        if (s[i] == '\\') ++i;
        else if (s[i] == '(') ++depth;
        else if (s[i] == ')' && --depth == 0) return {Kind::other, i + 1};
      }
      return open;
    }
    case '<':
      if (at + 1 == size) return open;
      if (s[at + 1] == '<') return {Kind::other, at + 2};
      if (const std::size_t end = s.find('>', at); end != std::string_view::npos) return {Kind::other, end + 1};
      return open;
    case '>':
      if (at + 1 == size) return open;
      return {Kind::other, s[at + 1] == '>' ? at + 2 : at + 1};
    case '[':
    case ']':
    case '{':
    case '}':
    case ')': return {Kind::other, at + 1};
    default: break;
  }
  std::size_t end = at + 1;
  while (end < size && isRegular(s[end])) ++end;
  if (end == size && !atEnd) return {Kind::incomplete, size};
  return {c == '/' ? Kind::other : classify(s.substr(at, end - at)), end};
}

// An inline image's bytes after its ID: up to an EI standing alone.
Token imageData(std::string_view s, std::size_t at, bool atEnd) {
  for (std::size_t i = s.find("EI", at + 1); i != std::string_view::npos; i = s.find("EI", i + 1)) {
    if (!isSpace(s[i - 1])) continue;
    if (i + 2 == s.size()) return atEnd ? Token{Kind::other, i} : Token{Kind::incomplete, s.size()};
    if (isSpace(s[i + 2]) || isDelimiter(s[i + 2])) return {Kind::other, i};
  }
  return {atEnd ? Kind::other : Kind::incomplete, s.size()};
}

bool rounds(std::string_view op) {
  return op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "re" || op == "w";
}

double valueOf(std::string_view text) {
  if (text[0] == '+') text.remove_prefix(1);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

CoordinateRounding::CoordinateRounding(Pipeline* next) : Pipeline("coordinate rounding", next) {}

void CoordinateRounding::write(unsigned char const* data, std::size_t length) {
  input_.append(reinterpret_cast<const char*>(data), length);
  consume(false);
}

void CoordinateRounding::finish() {
  consume(true);
  flush();
  getNext()->finish();
}

void CoordinateRounding::consume(bool atEnd) {
  const std::string_view s(input_);
  std::size_t start = 0;  // of the operation being read
  bool image = imageData_;
  numbers_.clear();
  for (std::size_t at = 0; at < s.size();) {
    const Token token = image ? imageData(s, at, atEnd) : nextToken(s, at, atEnd);
    if (token.kind == Kind::incomplete) break;
    image = false;
    if (token.kind == Kind::integer || token.kind == Kind::real) {
      numbers_.push_back({at, token.end, token.kind == Kind::real});
    } else if (token.kind == Kind::word) {
      const std::string_view op = s.substr(at, token.end - at);
      writeOperation(start, token.end, op);
      imageData_ = image = op == "ID";
      start = token.end;
      numbers_.clear();
    }
    at = token.end;
  }
  if (atEnd) {
    output_.append(s.substr(start));
    input_.clear();
  } else {
    input_.erase(0, start);
  }
  if (output_.size() >= kWriteSize) flush();
}

void CoordinateRounding::writeOperation(std::size_t begin, std::size_t end, std::string_view op) {
  const std::string_view s(input_);
  std::size_t skip = numbers_.size();
  if (rounds(op)) {
    skip = 0;
  } else if (op == "Tm") {
    skip = 4;  // the origin only: the first four scale the glyphs
  } else if (op == "cm") {
    concat();
  } else if (op == "q") {
    saved_.push_back(scale_);
  } else if (op == "Q" && !saved_.empty()) {
    scale_ = saved_.back();
    saved_.pop_back();
    scaleChanged();
  }
  if (decimals_ < 0) skip = numbers_.size();
  for (std::size_t i = skip; i < numbers_.size(); ++i) {
    const Number& n = numbers_[i];
    if (!n.real) continue;
    output_.append(s.substr(begin, n.begin - begin));
    appendPdfNumber(output_, valueOf(s.substr(n.begin, n.end - n.begin)), decimals_);
    begin = n.end;
  }
  output_.append(s.substr(begin, end - begin));
}

// The largest stretch of the matrix: no coordinate's error grows more than this under it.
void CoordinateRounding::concat() {
  if (numbers_.size() != 6) return;
  double m[6];
  for (std::size_t i = 0; i < 6; ++i) {
    m[i] = valueOf(std::string_view(input_).substr(numbers_[i].begin, numbers_[i].end - numbers_[i].begin));
  }
  const double sum = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3];
  const double det = m[0] * m[3] - m[1] * m[2];
  scale_ *= std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  scaleChanged();
}

// Decimals that keep a coordinate of this space within half a step of the page; none where the space is
// degenerate, whose numbers then pass as they are.
void CoordinateRounding::scaleChanged() {
  decimals_ = scale_ > 0 && std::isfinite(scale_)
                  ? std::clamp(static_cast<int>(std::ceil(std::log10(scale_ / kPageStep) - 1e-9)), 0, 8)
                  : -1;
}

void CoordinateRounding::flush() {
  if (output_.empty()) return;
  getNext()->write(reinterpret_cast<unsigned char const*>(output_.data()), output_.size());
  output_.clear();
}

}  // namespace graphics
