#include "core/interface_text.h"

#include <array>
#include <cctype>
#include <utility>

namespace {

InterfaceText& installedText() {
  static InterfaceText instance;
  return instance;
}

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The counted nouns of the plug-in's own texts, in their English plural.
constexpr std::array<std::string_view, 11> kCountedNouns = {
    "sheets", "pages", "DWGs", "issues", "warnings", "areas", "PDFs", "files", "drawings", "Layouts", "Frames"};

}  // namespace

void setInterfaceText(InterfaceText text) { installedText() = std::move(text); }

std::string translatedText(std::string_view text) {
  return installedText().translate ? installedText().translate(text) : std::string(text);
}

std::string chosenText(std::string_view zh, std::string_view en, std::optional<std::string_view> hant) {
  return installedText().choose ? installedText().choose(zh, en, hant) : std::string(zh);
}

namespace {

// Calls `edit` with the place of the word after each count that is the number 1 itself (past "selected " or
// "more "), where it may change the text.
template <class Edit>
std::string atCountsOfOne(std::string text, Edit edit) {
  for (std::size_t at = 0; (at = text.find("1 ", at)) != std::string::npos; ++at) {
    // Only a count that is the number 1 itself, standing as a word: not 11, 0.1, 2,1, A1 or a path's "/1 pages".
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '(') continue;
    std::size_t noun = at + 2;
    for (const std::string_view between : {"selected ", "more "}) {
      if (text.compare(noun, between.size(), between) == 0) noun += between.size();
    }
    edit(text, noun);
  }
  return text;
}

// Whether `word` stands whole at `at`: a noun that runs on ("sheetsets") or a file name's ("pages.pdf") does not.
bool wordAt(const std::string& text, std::size_t at, std::string_view word) {
  const std::size_t end = at + word.size();
  if (text.compare(at, word.size(), word) != 0) return false;
  if (end < text.size() && isWordCharacter(text[end])) return false;
  return !(end + 1 < text.size() && text[end] == '.' && isWordCharacter(text[end + 1]));
}

}  // namespace

std::string englishSingulars(std::string text) {
  return atCountsOfOne(std::move(text), [](std::string& t, std::size_t noun) {
    for (const std::string_view plural : kCountedNouns) {
      if (!wordAt(t, noun, plural)) continue;
      t.erase(noun + plural.size() - 1, 1);
      return;
    }
  });
}

std::string englishPlurals(std::string text) {
  return atCountsOfOne(std::move(text), [](std::string& t, std::size_t noun) {
    for (const std::string_view plural : kCountedNouns) {
      const std::string_view singular = plural.substr(0, plural.size() - 1);
      if (!wordAt(t, noun, singular)) continue;
      t.insert(noun + singular.size(), "s");
      return;
    }
  });
}

std::string countedText(std::string text) {
  std::string singular = englishSingulars(text);
  if (singular == text) return text;
  return chosenText(text, singular, text);
}
