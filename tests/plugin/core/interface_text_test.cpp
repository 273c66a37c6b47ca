// English counts agree with their nouns; the Chinese texts, which have no plural, are left as they are.
#include "core/interface_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A noun is made singular only when it directly follows a count that is exactly 1 and stands
// alone. A preceding path segment, as in "/out/1 pages.pdf", leaves it plural. Counts such as 11,
// 21, 0.1, 2,1 or A1 leave it plural. Words that merely start with a noun, such as sheetsets and
// pagesize, are left alone. An empty string stays empty.
TEST(CountedText, OnlyACountOfOneMakesItsNounSingular) {
  const struct {
    const char* text;
    const char* english;
  } cases[] = {
      {"1 DWGs; open drawings are checked before printing.", "1 DWG; open drawings are checked before printing."},
      {"Set 1 selected sheets to 80%; other sheets unchanged.", "Set 1 selected sheet to 80%; other sheets unchanged."},
      {"Export complete: 1 sheets, 1 pages; /out/1 pages.pdf", "Export complete: 1 sheet, 1 page; /out/1 pages.pdf"},
      {"Exported 1 pages: /out/site/1 sheets", "Exported 1 page: /out/site/1 sheets"},
      {"Preflight failed: x. 1 more issues must be fixed.", "Preflight failed: x. 1 more issue must be fixed."},
      {"Marked 1 areas in export order", "Marked 1 area in export order"},
      // Other numbers, numbers that only end in 1, and words that only begin like a noun stay.
      {"Exported 1 / 3 pages", "Exported 1 / 3 pages"},
      {"11 sheets, 21 pages, 0.1 pages, 2,1 pages, A1 sheets", "11 sheets, 21 pages, 0.1 pages, 2,1 pages, A1 sheets"},
      {"1 sheetsets, 1 pagesize", "1 sheetsets, 1 pagesize"},
      {"(1 issues)", "(1 issue)"},
      {"1 Layouts, 1 selected; 1 shown", "1 Layout, 1 selected; 1 shown"},
      {"1 sheets", "1 sheet"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(englishSingulars(c.text), c.english);
  }
}

// The installed text function picks the zh or en argument and ignores the third one. countedText
// singularises only when the English text was chosen, and Chinese text passes through unchanged
// either way.
TEST(CountedText, TheInterfaceLanguageDecides) {
  for (const char* language : {"zh", "en"}) {
    SCOPED_TRACE(language);
    const std::string chosen = language;
    setInterfaceText({nullptr, [chosen](std::string_view zh, std::string_view en, std::optional<std::string_view>) {
                        return std::string(chosen == "en" ? en : zh);
                      }});
    EXPECT_EQ(countedText("Restored 1 sheets."), chosen == "en" ? "Restored 1 sheet." : "Restored 1 sheets.");
    EXPECT_EQ(countedText("已恢复 1 个页面。"), "已恢复 1 个页面。");
  }
  // Resetting to the default text function keeps this language choice out of later tests.
  setInterfaceText({});
}

}  // namespace
