/*
 * Tests the text transforms: simplified-to-traditional conversion, NFC normalisation, lowercasing,
 * case folding, case-insensitive search, whitespace trimming and a natural sort order. The last
 * test starts this same program again with ICU hidden. It checks that ASCII text is still
 * transformed in full, that other text comes back only partly transformed, and that the checked
 * case fold returns nullopt when it cannot give the full answer. The natural-order checks are
 * plain functions so that both runs share them.
 */
#include "foundation/transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/icu_library.h"
#include "foundation/text.h"
#include "no_icu.h"

namespace foundation {
namespace {

TEST(Transforms, SimplifiedToTraditional) {
  EXPECT_EQ(simplifiedToTraditional("设置"), "設置");
  EXPECT_EQ(simplifiedToTraditional("图纸列表"), "圖紙列表");
  EXPECT_EQ(simplifiedToTraditional("取消"), "取消");
  EXPECT_EQ(simplifiedToTraditional("点击“定位”。"), "點擊「定位」。");
  EXPECT_EQ(simplifiedToTraditional("A3 %@ 100%"), "A3 %@ 100%");
  EXPECT_EQ(simplifiedToTraditional(""), "");
  // An invalid byte comes back as U+FFFD instead of failing the whole conversion.
  EXPECT_EQ(simplifiedToTraditional("图\xFF"), "圖\xEF\xBF\xBD");
}

TEST(Transforms, NormalisationAndCase) {
  EXPECT_EQ(normalizedNFC("e\xCC\x81"), "\xC3\xA9");  // e + combining acute → é
  EXPECT_EQ(normalizedNFC("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(lowercased("ÄBC Sheet İ"), "äbc sheet i\xCC\x87");  // full mapping: İ → i + dot above
  EXPECT_EQ(lowercased("ΣΑΣ"), "σας");                          // final sigma
  // Full folding expands ß to "ss", which is what lets "straße" be found in "STRASSE" below.
  EXPECT_EQ(caseFolded("Straße"), "strasse");
  EXPECT_TRUE(containsIgnoringCase("Layout1 ｜ A3 STRASSE", "straße"));
  EXPECT_TRUE(containsIgnoringCase("图框 Frame", "FRAME"));
  // An empty needle is found in any text; a needle longer than the text never is.
  EXPECT_TRUE(containsIgnoringCase("x", ""));
  EXPECT_FALSE(containsIgnoringCase("Frame", "frames"));
  // Trimming covers the ideographic and no-break spaces as well as ASCII white space, at both
  // ends. Text that is all white space trims to empty.
  EXPECT_EQ(trimmedWhitespace("\u3000 \t图纸\n\u00A0"), "图纸");
  EXPECT_EQ(trimmedWhitespace(" \n "), "");
}

// The natural order as a file browser shows it, with the library or without it.
void expectNaturalCompare() {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"Sheet 2", "Sheet 10", -1}, {"Sheet 10", "Sheet 2", 1}, {"a", "A", 0},     {"A2", "a10", -1},
      {"file9.pdf", "file09.pdf", 0}, {"", "a", -1},           {"abc", "abd", -1}, {"e", "é", -1},
      {"Layout1", "Layout1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(naturalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// std::stable_sort needs a strict weak ordering. The names mix case variants, equal numbers
// written differently, CJK text and invalid bytes. The fixed seed of 7 makes every run shuffle the
// same way.
void expectNaturalOrderIsAStrictWeakOrdering() {
  std::vector<std::string> names = {"Sheet 10", "sheet 2", "Sheet 1", "SHEET 2", "Sheet 02", "图纸 3", "图纸 21",
                                    "a", "A", "b", "", "10", "9", "\xFF", "x\xFE", "Ä", "ä1", "a1"};
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(names.begin(), names.end(), random);
    std::stable_sort(names.begin(), names.end(), naturalLess);
    ASSERT_TRUE(std::is_sorted(names.begin(), names.end(), naturalLess));
  }
  // Irreflexive, antisymmetric and transitive over every triple.
  for (const auto& a : names) {
    EXPECT_FALSE(naturalLess(a, a));
    for (const auto& b : names) {
      // Antisymmetry, checked through the three-way result for every pair.
      EXPECT_EQ(naturalCompare(a, b), -naturalCompare(b, a));
      for (const auto& c : names) {
        if (naturalLess(a, b) && naturalLess(b, c)) {
          EXPECT_TRUE(naturalLess(a, c));
        }
        // Equivalence must be transitive too, or names that compare equal could be split apart by
        // other names.
        if (naturalCompare(a, b) == 0 && naturalCompare(b, c) == 0) {
          EXPECT_EQ(naturalCompare(a, c), 0);
        }
      }
    }
  }
  // The position of a name after the last sort, so relative order can be checked.
  const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("Sheet 1"), at("sheet 2"));
  EXPECT_LT(at("sheet 2"), at("Sheet 10"));
  EXPECT_LT(at("9"), at("10"));
}

TEST(Transforms, NaturalOrder) {
  expectNaturalCompare();
  expectNaturalOrderIsAStrictWeakOrdering();
}

// Trimming knows Unicode's white space by itself, exactly as the library does.
TEST(Transforms, TrimmingNeedsNoLibrary) {
  const IcuLibrary* icu = icuLibrary();
  ASSERT_NE(icu, nullptr);
  std::string differ;
  // Walks the basic plane, skipping surrogates. A single character must trim to empty exactly when
  // ICU calls it white space. Any code points that disagree are gathered in decimal so that a
  // failure names them.
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (!isScalarValue(c)) continue;
    std::string text;
    appendUtf8(text, c);
    if (trimmedWhitespace(text).empty() != (icu->isUWhiteSpace(static_cast<UChar32>(c)) != 0)) {
      differ += " " + std::to_string(c);
    }
  }
  EXPECT_EQ(differ, "");
}

// The test below runs in earnest in this same program started again on a machine without ICU.
constexpr char kWithoutIcu[] = "QUODL_TEST_TRANSFORMS_WITHOUT_ICU";

TEST(Transforms, WithoutTheLibraryAsciiTextIsTransformedInFullAndTheRestCanBeToldApart) {
  // Without the variable this is the outer run. It relaunches its own binary, limited to this
  // test, with ICU hidden and the variable set. It then requires both a zero exit and gtest's
  // report of one passed test, because a filter that matched nothing would also exit with zero.
  if (std::getenv(kWithoutIcu) == nullptr) {
    RunOptions options = withoutIcu({});
    options.environment.emplace_back(kWithoutIcu, "1");
    const CadhostRun run =
        runProgram(std::filesystem::read_symlink("/proc/self/exe"),
                   {"--gtest_filter=Transforms.WithoutTheLibraryAsciiTextIsTransformedInFullAndTheRestCanBeToldApart"},
                   "", options);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
    return;
  }
  // Confirms that the library really is absent in the inner run, so that ICU cannot be what
  // satisfies the checks below.
  ASSERT_FALSE(textTransformsAvailable());
  // ASCII text is whole without the library.
  EXPECT_EQ(checkedCaseFolded("COM.Autodesk.AutoCAD2026"), "com.autodesk.autocad2026");
  EXPECT_EQ(caseFolded("AutoCAD 2026"), "autocad 2026");
  EXPECT_EQ(lowercased("Sheet A.PDF"), "sheet a.pdf");
  EXPECT_TRUE(containsIgnoringCase("Layout1 PDF", "pdf"));
  EXPECT_FALSE(containsIgnoringCase("Layout1", "pdf"));
  EXPECT_EQ(normalizedNFC("Sheet 1"), "Sheet 1");
  EXPECT_EQ(simplifiedToTraditional("A3 %@ 100%"), "A3 %@ 100%");
  EXPECT_EQ(trimmedWhitespace("\u3000 \tAutoCAD 2026\n\u00A0\u2028"), "AutoCAD 2026");
  // Trimming still replaces the invalid byte, even without the library.
  EXPECT_EQ(trimmedWhitespace(" \xFF "), "\uFFFD");
  // Other text is as much as can be done without it, and the checked form says that it cannot be done.
  EXPECT_EQ(checkedCaseFolded("Straße"), std::nullopt);
  EXPECT_EQ(checkedCaseFolded("\u212A"), std::nullopt);  // the Kelvin sign, which folds to "k"
  EXPECT_EQ(caseFolded("Straße"), "straße");
  // ASCII letters are lowered and non-ASCII letters are left as they are.
  EXPECT_EQ(lowercased("ÄBC\xFF"), "Äbc\uFFFD");
  EXPECT_TRUE(containsIgnoringCase("图框 FRAME", "frame"));
  EXPECT_EQ(simplifiedToTraditional("设置"), "设置");
  EXPECT_EQ(normalizedNFC("e\xCC\x81"), "e\xCC\x81");
  // The natural order needs no library: the same cases and ordering rules hold in this run.
  expectNaturalCompare();
  expectNaturalOrderIsAStrictWeakOrdering();
}

}  // namespace
}  // namespace foundation
