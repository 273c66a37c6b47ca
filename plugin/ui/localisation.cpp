#include "ui/localisation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "core/interface_text.h"
#include "foundation/notification_center.h"
#include "foundation/transforms.h"
#include "foundation/user_defaults.h"
#include "toolkit/application.h"
#include "ui/english_catalog.h"
#include "ui/format_pattern.h"

namespace {

constexpr std::string_view kLanguageKey = "Quodline.Language";
constexpr std::array<std::string_view, 4> kCodes = {"auto", "zh", "zh-Hant", "en"};
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kTraditionalTerms = {{
    {"打印", "列印"},
    {"設置", "設定"},
}};

bool isLanguageCode(std::string_view code) {
  return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Index of a key in the catalogue, which is sorted by key.
std::optional<std::size_t> catalogIndex(std::string_view key) {
  const std::span<const QDLCatalogEntry> catalog = QDLEnglishCatalog();
  const auto it = std::lower_bound(catalog.begin(), catalog.end(), key,
                                   [](const QDLCatalogEntry& e, std::string_view k) { return e.key < k; });
  if (it == catalog.end() || it->key != key) return std::nullopt;
  return static_cast<std::size_t>(it - catalog.begin());
}

struct Maps {
  std::map<std::string, std::size_t, std::less<>> reverse;  // English or Traditional text → entry
  std::vector<std::string> traditional;                     // by entry
};

const Maps& maps() {
  // Built once, thread-safely, on first need; later entries win, so the English "OK" reads back as "确定".
  static const Maps built = [] {
    Maps m;
    const std::span<const QDLCatalogEntry> catalog = QDLEnglishCatalog();
    m.traditional.reserve(catalog.size());
    for (std::size_t i = 0; i < catalog.size(); ++i) {
      m.reverse.insert_or_assign(std::string(catalog[i].english), i);
      m.traditional.push_back(QDLTraditional(catalog[i].key));
      m.reverse.insert_or_assign(m.traditional.back(), i);
    }
    return m;
  }();
  return built;
}

struct Formats {
  struct Entry {
    std::size_t index;                      // in the catalogue
    std::array<QDLFormatPattern, 3> forms;  // Simplified, Traditional, English
  };
  std::vector<Entry> entries;  // the most literal text first, so that a general format never wins over a fuller one
};

const Formats& formats() {
  static const Formats built = [] {
    Formats f;
    const std::span<const QDLCatalogEntry> catalog = QDLEnglishCatalog();
    for (std::size_t i = 0; i < catalog.size(); ++i) {
      QDLFormatPattern simplified = QDLFormatPatternOf(catalog[i].key);
      std::size_t literal = 0;
      for (const std::string& part : simplified.literals) literal += part.size();
      // A format that is only its values would read every text as itself.
      if (simplified.values.empty() || literal == 0) continue;
      f.entries.push_back(
          {i,
           {std::move(simplified), QDLFormatPatternOf(maps().traditional[i]), QDLFormatPatternOf(catalog[i].english)}});
    }
    std::stable_sort(f.entries.begin(), f.entries.end(), [](const Formats::Entry& a, const Formats::Entry& b) {
      std::size_t la = 0, lb = 0;
      for (const std::string& part : a.forms[0].literals) la += part.size();
      for (const std::string& part : b.forms[0].literals) lb += part.size();
      return la > lb;
    });
    return f;
  }();
  return built;
}

// The wordings call sites gave QDLL, each once, so that a text shown in one of them can be shown in another after
// a change of language. Bounded: the call sites give a fixed set of wordings.
struct OwnWording {
  std::array<std::string, 3> texts;  // Simplified, Traditional, English
  std::array<QDLFormatPattern, 3> forms;
};

struct OwnWordings {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::size_t, std::less<>> index;  // (Simplified, English)
  std::deque<OwnWording> wordings;  // added at the end only, so a wording stays where it is while it is read
};

OwnWordings& ownWordings() {
  // An object of the module, not of the heap: it goes when the plug-in is unloaded.
  static OwnWordings wordings;
  return wordings;
}

constexpr std::size_t kOwnWordingLimit = 4096;

void rememberOwnWording(std::string_view zh, std::string_view en, std::optional<std::string_view> hant) {
  OwnWordings& own = ownWordings();
  std::lock_guard lock(own.mutex);
  if (own.wordings.size() >= kOwnWordingLimit) return;
  auto [it, added] = own.index.try_emplace({std::string(zh), std::string(en)}, own.wordings.size());
  if (!added) return;
  OwnWording wording;
  wording.texts = {std::string(zh), hant ? std::string(*hant) : QDLTraditional(zh), std::string(en)};
  for (std::size_t i = 0; i < 3; ++i) wording.forms[i] = QDLFormatPatternOf(wording.texts[i]);
  own.wordings.push_back(std::move(wording));
}

// The values of `text` in one of the three forms, and the text made from them in the target form.
std::optional<std::string> remade(const std::array<QDLFormatPattern, 3>& forms, std::string_view text,
                                  std::string_view plural, std::size_t target, int depth);

// Whether the text is one the catalogue or a caller's own wording has, as it stands.
bool known(std::string_view text) {
  if (catalogIndex(text) || maps().reverse.contains(text)) return true;
  OwnWordings& own = ownWordings();
  std::lock_guard lock(own.mutex);
  for (const OwnWording& wording : own.wordings) {
    if (std::find(wording.texts.begin(), wording.texts.end(), text) != wording.texts.end()) return true;
  }
  return false;
}

std::string relocalized(std::string_view text, int depth) {
  if (text.empty()) return {};
  const Maps& m = maps();
  if (catalogIndex(text) || m.reverse.contains(text)) return QDLT(text);
  const std::string language = QDLResolvedLanguage();
  const std::size_t target = language == "en" ? 2 : language == "zh-Hant" ? 1 : 0;
  OwnWordings& own = ownWordings();
  std::size_t owned = 0;
  {
    std::lock_guard lock(own.mutex);
    owned = own.wordings.size();
  }
  for (std::size_t i = 0; i < owned; ++i) {
    for (const std::string& form : own.wordings[i].texts) {
      if (form == text) return own.wordings[i].texts[target];
    }
  }
  if (depth > 3) return std::string(text);
  const std::string plural = englishPlurals(std::string(text));
  for (const Formats::Entry& entry : formats().entries) {
    if (std::optional<std::string> made = remade(entry.forms, text, plural, target, depth)) return *made;
  }
  for (std::size_t i = 0; i < owned; ++i) {
    if (own.wordings[i].forms[0].values.empty()) continue;
    if (std::optional<std::string> made = remade(own.wordings[i].forms, text, plural, target, depth)) return *made;
  }
  return std::string(text);
}

std::optional<std::string> remade(const std::array<QDLFormatPattern, 3>& forms, std::string_view text,
                                  std::string_view plural, std::size_t target, int depth) {
  for (std::size_t form = 0; form < forms.size(); ++form) {
    const std::optional<std::vector<std::string>> values = QDLMatchFormat(forms[form], form == 2 ? plural : text);
    if (!values) continue;
    const QDLFormatPattern& out = forms[target];
    std::string made = out.literals.front();
    for (std::size_t v = 0; v < values->size() && v < out.values.size(); ++v) {
      made += out.values[v] == 's' ? relocalized((*values)[v], depth + 1) : (*values)[v];
      made += out.literals[v + 1];
    }
    return target == 2 ? englishSingulars(made) : made;
  }
  return std::nullopt;
}

// A text relocalised as a sentence: when it is not a catalogue text with its full stop, its text without the stop
// may be (a reason said as a sentence), and gets the stop of the resolved language.
std::string relocalizedSentence(std::string_view sentence, bool english) {
  const std::size_t stop = sentence.ends_with("。") ? 3 : sentence.ends_with('.') ? 1 : 0;
  if (stop > 0 && !known(sentence)) {
    // Tried first, so that a value at the end of a format does not take the stop in with it.
    const std::string_view bare = sentence.substr(0, sentence.size() - stop);
    const std::string again = relocalized(bare, 0);
    if (again != bare) return again + (english ? "." : "。");
  }
  return relocalized(sentence, 0);
}

// A line of sentences, such as a status line that says why a job stopped and then what is left of it: the
// longest runs of sentences that relocalise (a catalogue text may hold several), with the spacing of the
// resolved language between them.
std::string relocalizedSentences(std::string_view text) {
  const bool english = QDLResolvedLanguage() == "en";
  std::vector<std::pair<std::size_t, std::size_t>> sentences;  // begin, end
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = std::string_view::npos;
    if (text.compare(i, 3, "。") == 0) end = i + 3;
    else if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == ' ') end = i + 1;
    if (end == std::string_view::npos) continue;
    sentences.emplace_back(start, end);
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
    i = start - 1;
  }
  if (start < text.size()) sentences.emplace_back(start, text.size());
  if (sentences.size() < 2) return std::string(text);
  std::string line;
  bool changed = false;
  for (std::size_t i = 0; i < sentences.size();) {
    std::size_t j = sentences.size();
    std::string made;
    for (; j > i; --j) {
      const std::string_view run = text.substr(sentences[i].first, sentences[j - 1].second - sentences[i].first);
      made = relocalizedSentence(run, english);
      if (made != run || j == i + 1) break;
    }
    changed = changed || made != text.substr(sentences[i].first, sentences[j - 1].second - sentences[i].first);
    if (!line.empty() && english) line += ' ';
    line += made;
    i = j;
  }
  return changed ? line : std::string(text);
}

}  // namespace

std::string QDLRelocalized(std::string_view text) {
  const std::string whole = relocalizedSentence(text, QDLResolvedLanguage() == "en");
  return whole != text ? whole : relocalizedSentences(text);
}

std::string QDLLanguagePreference() {
  const std::optional<std::string> stored = foundation::UserDefaults::standard().stringForKey(kLanguageKey);
  return stored && isLanguageCode(*stored) ? *stored : std::string("auto");
}

bool QDLSetLanguagePreference(const std::optional<std::string>& code) {
  if (!code || !isLanguageCode(*code)) return false;
  // A value the file cannot take stays in memory, which is all the language needs for this run.
  foundation::UserDefaults::standard().setString(*code, kLanguageKey);
  foundation::NotificationCenter::defaultCenter().post(QDLLanguageChanged);
  return true;
}

std::string QDLResolvedLanguage() {
  std::string code = QDLLanguagePreference();
  if (code == "auto") {
    const std::vector<std::string>& preferred = toolkit::Application::shared().preferredLanguages();
    code = preferred.empty() ? std::string("en") : preferred.front();
  }
  code = asciiLowercased(code);
  if (!code.starts_with("zh")) return "en";
  // An explicit script subtag decides before any region: zh-Hans-HK is Simplified.
  constexpr std::string_view separators = "-_";
  for (std::size_t start = code.find_first_of(separators); start != std::string::npos;) {
    const std::size_t end = code.find_first_of(separators, start + 1);
    const std::string_view subtag = std::string_view(code).substr(start + 1, end - (start + 1));
    if (subtag == "hant") return "zh-Hant";
    if (subtag == "hans") return "zh";
    start = end;
  }
  for (const char* mark : {"hant", "tw", "hk"}) {
    if (code.find(mark) != std::string::npos) return "zh-Hant";
  }
  return "zh";
}

std::string QDLTraditional(std::string_view text) {
  std::string traditional = foundation::simplifiedToTraditional(text);
  if (!foundation::textTransformsAvailable()) return traditional;
  // The transform changes characters, not words: the terms the hand-written Traditional texts use take the
  // place of the mainland ones it leaves, so that one window never says both.
  for (const auto& [mainland, local] : kTraditionalTerms) {
    for (std::size_t at = traditional.find(mainland); at != std::string::npos;
         at = traditional.find(mainland, at + local.size())) {
      traditional.replace(at, mainland.size(), local);
    }
  }
  return traditional;
}

std::string QDLT(std::string_view text) {
  if (text.empty()) return {};
  const Maps& m = maps();
  std::optional<std::size_t> entry = catalogIndex(text);
  if (!entry) {
    if (const auto it = m.reverse.find(text); it != m.reverse.end()) entry = it->second;
  }
  const std::string language = QDLResolvedLanguage();
  if (!entry) return std::string(text);
  if (language == "en") return std::string(QDLEnglishCatalog()[*entry].english);
  if (language == "zh-Hant") return m.traditional[*entry];
  return std::string(QDLEnglishCatalog()[*entry].key);
}

std::string QDLL(std::string_view zh, std::string_view en, std::optional<std::string_view> hant) {
  rememberOwnWording(zh, en, hant);
  const std::string language = QDLResolvedLanguage();
  if (language == "en") return std::string(en);
  if (language == "zh-Hant") return hant ? std::string(*hant) : QDLTraditional(zh);
  return std::string(zh);
}
