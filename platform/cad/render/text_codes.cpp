#include "cad/render/text_codes.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace cad::render {
namespace {

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A single-line text's tab reaches the next multiple of this many characters.
constexpr std::size_t kTabCharacters = 4;
// The stretches a single-line text's toggles rule apart; more join the last of their kind.
constexpr std::size_t kMostTextRules = 64;

// "%%d" and its kin at `i`; false when there is none. `i` ends on the code's last character.
bool specialCharacter(std::wstring_view text, std::size_t& i, std::wstring& out) {
  if (text[i] != L'%' || i + 2 >= text.size() || text[i + 1] != L'%') return false;
  const wchar_t code = text[i + 2];
  if (isDigit(code)) {
    std::size_t j = i + 2;
    int value = 0;
    while (j < text.size() && j < i + 5 && isDigit(text[j])) value = value * 10 + (text[j++] - L'0');
    // The host's fonts put the degree sign, plus-minus and diameter at 127, 128 and 129.
    static constexpr wchar_t kOldSymbols[] = {L'\u00B0', L'\u00B1', L'\u2300'};
    if (value >= 127 && value <= 129) out.push_back(kOldSymbols[value - 127]);
    else if (value > 0) out.push_back(static_cast<wchar_t>(value));
    i = j - 1;
    return true;
  }
  switch (code) {
    case L'd':
    case L'D': out.push_back(L'\u00B0'); break;
    case L'p':
    case L'P': out.push_back(L'\u00B1'); break;
    case L'c':
    case L'C': out.push_back(L'\u2300'); break;
    case L'%': out.push_back(L'%'); break;
    case L'u':
    case L'U':
    case L'o':
    case L'O':
    case L'k':
    case L'K': break;
    default: return false;
  }
  i += 2;
  return true;
}

// The number at `i` ("2", "-1.5", ".5"), `i` moved past it; none, and `i` left, when no digit is there. A number
// ends where its digits end: what follows is the text's again.
std::optional<double> numberAt(std::wstring_view text, std::size_t& i) {
  std::size_t j = i;
  if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) ++j;
  const std::size_t first = j;
  while (j < text.size() && isDigit(text[j])) ++j;
  bool digits = j > first;
  if (j + 1 < text.size() && text[j] == L'.' && isDigit(text[j + 1])) {
    ++j;
    while (j < text.size() && isDigit(text[j])) ++j;
    digits = true;
  }
  if (!digits) return std::nullopt;
  const std::wstring written(text.substr(i, j - i));
  const double value = std::wcstod(written.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  i = j;
  return value;
}

// Past the ';' that may end a numeric code's value.
void skipTerminator(std::wstring_view text, std::size_t& i) {
  if (i < text.size() && text[i] == L';') ++i;
}

// Where the value of a code that runs to a ';' (a font, paragraph settings, a stack) ends, from `i`: at the ';',
// or, without one, at the group's closing brace or the text's end, so that a damaged code takes no more than
// its group. Escaped characters (\; \}) belong to the value.
std::size_t valueEnd(std::wstring_view text, std::size_t i) {
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (c == L';' || c == L'}') return i;
    i += c == L'\\' && i + 1 < text.size() ? 2 : 1;
  }
  return i;
}

// A stack's value ("1/2", "+0.1^-0.2", "3#4") as its upper and lower parts and the line between them. An
// escaped \/ \# \^ is the character itself.
TextRun stacked(std::wstring_view value) {
  TextRun run;
  run.stack = TextRun::Stack::tolerance;
  std::wstring* part = &run.text;
  bool split = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    if (c == L'\\' && i + 1 < value.size()) {
      part->push_back(value[++i]);
      continue;
    }
    if (!split && (c == L'/' || c == L'#' || c == L'^')) {
      run.stack = c == L'/' ? TextRun::Stack::bar : c == L'#' ? TextRun::Stack::diagonal : TextRun::Stack::tolerance;
      part = &run.below;
      split = true;
      continue;
    }
    part->push_back(c);
  }
  if (!split) run.stack = TextRun::Stack::none;  // nothing to stack: the text on the line
  return run;
}

bool sameLook(const TextRun& a, const TextRun& b) {
  return a.height == b.height && a.widthFactor == b.widthFactor && a.aci == b.aci && a.rgb == b.rgb &&
         a.oblique == b.oblique && a.tracking == b.tracking && a.underline == b.underline && a.overline == b.overline &&
         a.strikeThrough == b.strikeThrough;
}

class Paragraphs {
 public:
  explicit Paragraphs(const TextRun& format) : format_(format) { out_.emplace_back(); }

  void put(wchar_t c) {
    std::vector<TextRun>& runs = out_.back().runs;
    if (runs.empty() || runs.back().stack != TextRun::Stack::none || !sameLook(runs.back(), format_)) {
      runs.push_back(format_);
    }
    runs.back().text.push_back(c);
  }
  void put(std::wstring_view text) {
    for (wchar_t c : text) put(c);
  }
  void putStack(TextRun stack) {
    if (stack.stack == TextRun::Stack::none) return put(stack.text);
    TextRun run = format_;
    run.text = std::move(stack.text);
    run.below = std::move(stack.below);
    run.stack = stack.stack;
    out_.back().runs.push_back(std::move(run));
  }
  void breakParagraph(bool column) {
    out_.emplace_back();
    out_.back().newColumn = column;
    out_.back().alignment = alignment_;
  }
  // A paragraph's alignment holds for the whole of it and for those that follow, until one sets another.
  void align(ParagraphAlignment alignment) { out_.back().alignment = alignment_ = alignment; }
  TextRun& format() { return format_; }
  std::vector<TextParagraph> take() { return std::move(out_); }

 private:
  TextRun format_;  // the look of what comes next; its text stays empty
  std::optional<ParagraphAlignment> alignment_;
  std::vector<TextParagraph> out_;
};

}  // namespace

std::wstring withSpecialCharacters(std::wstring_view text, std::vector<TextRule>* rules) {
  std::wstring out;
  out.reserve(text.size());
  // Where each toggle that is on turned on, in characters shown.
  std::optional<std::size_t> on[3];
  const auto toggle = [&](TextRule::Kind kind) {
    std::optional<std::size_t>& from = on[static_cast<int>(kind)];
    if (!from) {
      from = out.size();
      return;
    }
    if (out.size() > *from) {
      // A stretch that meets the last of its kind lengthens it; past a text's share of stretches, each lengthens
      // the last of its kind over the gap, so that toggles around every character cost no more than a few rules.
      const auto last = std::find_if(rules->rbegin(), rules->rend(), [&](const TextRule& r) { return r.kind == kind; });
      if (last != rules->rend() && (last->end == *from || rules->size() >= kMostTextRules)) {
        last->end = out.size();
      } else {
        rules->push_back({kind, *from, out.size()});
      }
    }
    from.reset();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (rules != nullptr && text[i] == L'%' && i + 2 < text.size() && text[i + 1] == L'%') {
      const wchar_t code = text[i + 2] | 0x20;  // either case
      if (code == L'u' || code == L'o' || code == L'k') {
        toggle(code == L'u'   ? TextRule::Kind::underline
               : code == L'o' ? TextRule::Kind::overline
                              : TextRule::Kind::strikeThrough);
        i += 2;
        continue;
      }
    }
    if (specialCharacter(text, i, out)) continue;
    const wchar_t c = text[i];
    if (c == L'\t') {
      do out.push_back(L' ');
      while (out.size() % kTabCharacters != 0);
    } else if (c >= 0x20) {
      out.push_back(c);
    }
  }
  // A toggle left on rules to the end.
  for (int kind = 0; kind < 3; ++kind) {
    if (on[kind]) toggle(static_cast<TextRule::Kind>(kind));
  }
  return out;
}

// A run's height (\H) and width factor (\W) stay within this factor of the text's own.
constexpr double kMostHeightFactor = 1000;

std::vector<TextParagraph> mtextParagraphs(std::wstring_view text, double height, double widthFactor, double oblique) {
  TextRun start;
  start.height = height;
  start.widthFactor = widthFactor;
  start.oblique = oblique;
  Paragraphs paragraphs(start);
  std::vector<TextRun> groups;
  std::wstring special;
  std::size_t i = 0;
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (c == L'{') {
      groups.push_back(paragraphs.format());
      ++i;
      continue;
    }
    if (c == L'}') {
      if (!groups.empty()) {
        paragraphs.format() = std::move(groups.back());
        groups.pop_back();
      }
      ++i;
      continue;
    }
    special.clear();
    if (specialCharacter(text, i, special)) {
      paragraphs.put(special);
      ++i;
      continue;
    }
    if (c != L'\\' || i + 1 >= text.size()) {
      // Control characters as the file's ^J ^M ^I leave them: a line feed breaks the paragraph, a tab is a gap.
      if (c == L'\n') paragraphs.breakParagraph(false);
      else if (c == L'\t' || c >= 0x20) paragraphs.put(c);
      ++i;
      continue;
    }
    const wchar_t code = text[i + 1];
    i += 2;
    TextRun& format = paragraphs.format();
    switch (code) {
      case L'P':
      case L'X': paragraphs.breakParagraph(false); break;
      case L'N': paragraphs.breakParagraph(true); break;
      case L'~': paragraphs.put(L'\u00A0'); break;
      case L'\\':
      case L'{':
      case L'}': paragraphs.put(code); break;
      case L'H': {
        const std::optional<double> value = numberAt(text, i);
        const bool relative = value && i < text.size() && (text[i] == L'x' || text[i] == L'X');
        if (relative) ++i;
        skipTerminator(text, i);
        // Values that are not positive, or past what a number holds, leave the height; the rest stay within
        // what the host shows beside the text's own height.
        const double h = value && *value > 0 ? (relative ? format.height * *value : *value) : 0;
        if (h > 0 && std::isfinite(h))
          format.height = std::clamp(h, height / kMostHeightFactor, height * kMostHeightFactor);
        break;
      }
      case L'W': {
        const std::optional<double> value = numberAt(text, i);
        skipTerminator(text, i);
        if (value && *value > 0) format.widthFactor = std::clamp(*value, 1 / kMostHeightFactor, kMostHeightFactor);
        break;
      }
      case L'Q': {
        const std::optional<double> value = numberAt(text, i);
        skipTerminator(text, i);
        if (value) format.oblique = std::clamp(*value, -85.0, 85.0);
        break;
      }
      case L'T': {
        const std::optional<double> value = numberAt(text, i);
        skipTerminator(text, i);
        if (value) format.tracking = std::clamp(*value, 0.75, 4.0);
        break;
      }
      case L'A': {
        (void)numberAt(text, i);  // a line's vertical alignment: the runs stand on one baseline
        skipTerminator(text, i);
        break;
      }
      case L'C': {
        const std::optional<double> index = numberAt(text, i);
        skipTerminator(text, i);
        if (!index) break;
        // 0 (by block) and 256 (by layer) go back to the entity's own colour.
        format.aci = *index >= 1 && *index <= 255 ? std::optional<int>(static_cast<int>(*index)) : std::nullopt;
        format.rgb.reset();
        break;
      }
      case L'c': {
        const std::optional<double> value = numberAt(text, i);
        skipTerminator(text, i);
        if (value && *value >= 0 && *value <= 0xFFFFFF) {
          // Stored red first from the low byte.
          const auto v = static_cast<std::uint32_t>(*value);
          format.rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
          format.aci.reset();
        }
        break;
      }
      case L'S': {
        const std::size_t end = valueEnd(text, i);
        TextRun stack = stacked(text.substr(i, end - i));
        stack.text = withSpecialCharacters(stack.text);
        stack.below = withSpecialCharacters(stack.below);
        paragraphs.putStack(std::move(stack));
        i = end;
        skipTerminator(text, i);
        break;
      }
      case L'p': {
        const std::size_t end = valueEnd(text, i);
        if (const auto alignment = paragraphAlignment(text.substr(i, end - i))) paragraphs.align(*alignment);
        i = end;
        skipTerminator(text, i);
        break;
      }
      case L'f':
      case L'F':
        i = valueEnd(text, i);
        skipTerminator(text, i);
        break;
      case L'L': format.underline = true; break;
      case L'l': format.underline = false; break;
      case L'O': format.overline = true; break;
      case L'o': format.overline = false; break;
      case L'K': format.strikeThrough = true; break;
      case L'k': format.strikeThrough = false; break;
      default:
        // A code the host does not know shows as it is written.
        paragraphs.put(L'\\');
        i -= 1;
        break;
    }
  }
  std::vector<TextParagraph> out = paragraphs.take();
  for (TextParagraph& p : out) {
    std::erase_if(p.runs, [](const TextRun& r) { return r.text.empty() && r.below.empty(); });
  }
  return out;
}

}  // namespace cad::render
