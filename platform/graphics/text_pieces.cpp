#include "graphics/text_pieces.h"

#include <fribidi.h>
#include <glib.h>

#include "foundation/text.h"
#include "graphics/text_measurer.h"

namespace graphics {

namespace {

enum class Strong : unsigned char { none, left, right };

Strong strongOf(char32_t c) {
  const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
  if (type == FRIBIDI_TYPE_LTR) return Strong::left;
  if (type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL) return Strong::right;
  return Strong::none;
}

bool isExplicitControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Whether a character continues the cluster before it, so that a cut may not come just before it.
bool continuesCluster(char32_t c) {
  return g_unichar_ismark(static_cast<gunichar>(c)) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         (c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// Whether two neighbours are laid out apart from each other, so that a line cut between them loses nothing:
// wide (CJK) characters and pictographs, which neither join, kern nor form ligatures with their neighbours. A
// blank between letters is a cut too (above); its neighbours must be letters, or Pango may set the blank in the
// font of a pictograph or figure beside it, whose blank is of another width.
bool apart(char32_t a, char32_t b) {
  const auto alone = [](char32_t c) { return isWideCharacter(c) || (c >= 0x2190 && c <= 0x2BFF) || c >= 0x1F000; };
  return alone(a) && alone(b) && a != 0x3000 && b != 0x3000;
}

}  // namespace

TextPieces textPieces(std::string_view line, std::size_t bytes) {
  TextPieces out;
  if (bytes == 0) bytes = 1;
  if (line.size() <= bytes || !foundation::isValidUtf8(line)) {
    out.pieces.push_back(line);
    return out;
  }
  std::vector<char32_t> chars;
  std::vector<std::size_t> at;  // each character's byte offset, and the end
  chars.reserve(line.size());
  at.reserve(line.size() + 1);
  foundation::Utf8Cursor cursor{line};
  char32_t c;
  std::size_t length;
  Strong first = Strong::none;
  while (cursor.next(c, length)) {
    if (isExplicitControl(c)) {
      out.pieces.push_back(line);
      return out;
    }
    if (first == Strong::none) first = strongOf(c);
    at.push_back(cursor.offset - length);
    chars.push_back(c);
  }
  at.push_back(line.size());
  const std::size_t count = chars.size();
  out.rightToLeft = first == Strong::right;
  const Strong own = out.rightToLeft ? Strong::right : Strong::left;

  // A cut before character i is sound where the strong characters nearest on both sides run the line's way
  // (a piece of a right-to-left line must also hold one, or it would be laid out left to right), and i starts
  // a cluster.
  std::vector<Strong> nextStrong(count + 1, Strong::none);
  for (std::size_t i = count; i-- > 0;) {
    const Strong s = strongOf(chars[i]);
    nextStrong[i] = s != Strong::none ? s : nextStrong[i + 1];
  }
  std::vector<unsigned char> cut(count, 0);  // 1: sound; 2: sound and after a blank
  Strong before = Strong::none;
  std::size_t flags = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (const Strong s = strongOf(chars[i - 1]); s != Strong::none) before = s;
    const bool directions = out.rightToLeft ? before == own && nextStrong[i] == own
                                            : before != Strong::right && nextStrong[i] != Strong::right;
    flags = isRegionalIndicator(chars[i - 1]) ? flags + 1 : 0;
    // Regional indicators pair into flags from the first of a row.
    const bool cluster = !continuesCluster(chars[i]) && chars[i - 1] != 0x200D &&
                         !(isRegionalIndicator(chars[i]) && flags % 2 == 1);
    if (!directions || !cluster) continue;
    std::size_t letter = i - 1;  // the blank's letter before it, past that letter's marks
    while (letter > 0 && continuesCluster(chars[letter - 1])) --letter;
    if (chars[i - 1] == U' ' && letter > 0 && strongOf(chars[letter - 1]) == own && strongOf(chars[i]) == own) {
      cut[i] = 2;
    } else if (apart(chars[i - 1], chars[i])) {
      cut[i] = 1;
    }
  }

  std::size_t start = 0;
  while (start < count) {
    std::size_t blank = 0, any = 0, beyond = 0;
    for (std::size_t i = start + 1; i < count; ++i) {
      if (cut[i] == 0) continue;
      if (at[i] - at[start] > bytes) {
        beyond = i;
        break;
      }
      any = i;
      if (cut[i] == 2) blank = i;
    }
    std::size_t end = blank != 0 ? blank : any != 0 ? any : beyond != 0 ? beyond : count;
    if (at[count] - at[start] <= bytes) end = count;
    out.pieces.push_back(line.substr(at[start], at[end] - at[start]));
    start = end;
  }
  return out;
}

}  // namespace graphics
