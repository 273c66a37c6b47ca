// File names of a split job's pages and free paths beside existing files: what the template makes, what the
// file system takes, and what is never overwritten without being asked.

#include "plot/output_naming.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds a page spec in which only the name, the source and the output index are set; every other
// field keeps its default, so the naming tests depend on nothing else in the spec.
VexBatchPrintPageSpec pageNamed(std::wstring name, VexBatchPrintSource source = VexBatchPrintSourceLayout,
                                std::uint64_t outputIndex = 0) {
  VexBatchPrintPageSpec page;
  page.name = std::move(name);
  page.source = source;
  page.outputIndex = outputIndex;
  return page;
}

// Name limits are counted in UTF-8 bytes, as the file system stores them, not in wide characters:
// one 图 is three bytes and one 😀 is four, although each is a single wchar_t.
std::size_t utf8Bytes(const std::wstring& text) { return foundation::utf8FromWideLossy(text).size(); }

// Creates an empty file, or truncates one that already exists. ASSERT_NE inside a void helper
// returns only from this helper, so the calling test goes on after a failed open.
void touch(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fclose(file);
}

// vexBatchUniqueOutputPath takes and returns wide paths, so paths built from UTF-8 folder names
// are widened before they are compared.
std::wstring wide(const std::string& text) { return foundation::wideFromUtf8Lossy(text); }

TEST(NameTemplate, TokensTheirOrderAndTheIndex) {
  struct Case {
    const wchar_t* nameTemplate;
    VexBatchPrintPageSpec page;
    unsigned long runningIndex;
    const wchar_t* expected;
  };
  // A page's own output index wins over the running index: 7 with running index 1 gives "007",
  // while an output index of 0 falls back to the running index (12 gives "012"). The empty
  // template yields index, dash and name. In "Plan: 1/2" the ':' and the '/' each become '_'.
  const Case cases[] = {
      {L"", pageNamed(L"A-101", VexBatchPrintSourceLayout, 7), 1, L"007-A-101"},
      {L"{index}_{source}_{page}", pageNamed(L"Plan: 1/2", VexBatchPrintSourceModel), 12, L"012_Model_Plan_ 1_2"},
      {L"{序号}_{来源}_{页面}", pageNamed(L"首层平面", VexBatchPrintSourceLayout, 3), 9, L"003_布局_首层平面"},
      {L"{来源}-{source}", pageNamed(L"x", VexBatchPrintSourceModel), 1, L"模型图框-Model"},
      // The Traditional interface's tokens, as its default template and its hint show them.
      {L"{序號}-{頁面}-{來源}", pageNamed(L"立面", VexBatchPrintSourceLayout, 2), 1, L"002-立面-佈局"},
      {L"{index}{index}", pageNamed(L"x", VexBatchPrintSourceLayout, 1000), 1, L"10001000"},
      // A token in the sheet's name that comes later in the order is replaced too; an earlier one stays.
      {L"{页面}", pageNamed(L"{source}-{序号}"), 4, L"Layout-{序号}"},
      {L"{date}-{index}", pageNamed(L"x"), 2, L"{date}-002"},
      // The result is a safe name.
      {L"{page}", pageNamed(L"../../etc/passwd"), 1, L"___.._etc_passwd"},
      {L"{page}", pageNamed(L" . "), 1, L"Layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(foundation::utf8FromWideLossy(c.nameTemplate) + " / " + foundation::utf8FromWideLossy(c.page.name));
    EXPECT_EQ(vexBatchApplyNameTemplate(c.nameTemplate, c.page, c.runningIndex), c.expected);
  }
}

// The index is padded to three digits but never cut, so the largest unsigned 64-bit value keeps
// all twenty of its digits.
TEST(NameTemplate, IndexTextHasAtLeastThreeDigits) {
  EXPECT_EQ(vexBatchFormatIndex(0), L"000");
  EXPECT_EQ(vexBatchFormatIndex(1), L"001");
  EXPECT_EQ(vexBatchFormatIndex(12), L"012");
  EXPECT_EQ(vexBatchFormatIndex(123), L"123");
  EXPECT_EQ(vexBatchFormatIndex(1000), L"1000");
  EXPECT_EQ(vexBatchFormatIndex(18446744073709551615ul), L"18446744073709551615");
}

// Searching resumes after the inserted text, so replacing {x} with {x}{x} ends after one pass
// instead of growing without end. An empty pattern leaves the text alone, and an empty replacement
// deletes every match.
TEST(NameTemplate, ReplaceAllGoesOnBehindWhatItInserted) {
  std::wstring text = L"a-{x}-{x}";
  vexBatchReplaceAll(text, L"{x}", L"{x}{x}");
  EXPECT_EQ(text, L"a-{x}{x}-{x}{x}");
  vexBatchReplaceAll(text, L"", L"never");
  EXPECT_EQ(text, L"a-{x}{x}-{x}{x}");
  vexBatchReplaceAll(text, L"{x}", L"");
  EXPECT_EQ(text, L"a--");
}

TEST(SafeFileName, HostileCharactersDotsAndEmptyNames) {
  // The length is passed explicitly so that the embedded NUL stays in the string; a plain literal
  // would end at it.
  const std::wstring withNul(L"a\0b", 3);
  // 0xD800 is a lone surrogate and 0x110000 lies beyond Unicode; each becomes one '_', which gives
  // "x__".
  const std::wstring notACharacter{L'x', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
  struct Case {
    std::wstring name;
    std::wstring expected;
  };
  // Trailing dots and spaces go and leading spaces stay, while each leading dot becomes '_'. A
  // name left empty by these rules falls back to "Layout", and control characters such as tab,
  // newline and DEL become '_'.
  const Case cases[] = {
      {L"a/b\\c:d*e?f\"g<h>i|j", L"a_b_c_d_e_f_g_h_i_j"},
      {L"图框 01（首层）", L"图框 01（首层）"},
      {L"Plan. . ", L"Plan"},
      {L"  leading spaces stay", L"  leading spaces stay"},
      {L"", L"Layout"},
      {L". . ..", L"Layout"},
      {L".hidden", L"_hidden"},
      {L"..a.b.", L"__a.b"},
      {L". a", L"_ a"},
      {withNul, L"a_b"},
      {L"tab\there\nline\x7f", L"tab_here_line_"},
      {notACharacter, L"x__"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(foundation::utf8FromWideLossy(c.name));
    EXPECT_EQ(vexBatchSafeFileName(c.name), c.expected);
  }
}

TEST(SafeFileName, LongNamesLeaveRoomForTheExtensionAndAFreePathSuffix) {
  // The room is the byte limit less the longest suffix a free path can add: a dash, a UUID and
  // ".pdf".
  const std::size_t room = kVexBatchFileNameMaxBytes - std::string("-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.pdf").size();
  // ASCII, three-byte and four-byte characters; the last name puts its cut inside the run of
  // spaces.
  const std::wstring cases[] = {std::wstring(1000, L'a'), std::wstring(300, L'图'), std::wstring(100, L'😀'),
                                std::wstring(213, L'a') + std::wstring(40, L' ') + L"tail"};
  for (const std::wstring& name : cases) {
    const std::wstring safe = vexBatchSafeFileName(name);
    SCOPED_TRACE(foundation::utf8FromWideLossy(safe));
    EXPECT_LE(utf8Bytes(safe), room);
    EXPECT_GT(utf8Bytes(safe), room - 4);  // cut at a whole character, not earlier
    // The safe name is a prefix of the original: long plain names are cut, with nothing replaced.
    EXPECT_EQ(name.compare(0, safe.size(), safe), 0);
  }
  // A cut that ends in spaces drops them like any name's end.
  EXPECT_EQ(vexBatchSafeFileName(std::wstring(213, L'a') + std::wstring(40, L' ') + L"tail"), std::wstring(213, L'a'));
}

TEST(SafeFileName, AVeryLongSheetNameStillGivesFilesThatCanBeWritten) {
  TempFolder folder("quodl-naming");
  // 600 bytes of 图 plus "/?" pass through the default template, so the name is both sanitised and
  // cut before it becomes part of a path.
  const std::wstring name = vexBatchApplyNameTemplate(L"", pageNamed(std::wstring(200, L'图') + L"/?"), 1);
  const std::wstring first = wide(folder.path()) + L"/" + name + L".pdf";
  touch(foundation::utf8FromWideLossy(first));
  // False asks for a free path; with true the path comes back as given even where a file already
  // stands, as FreePath shows.
  const std::wstring second = vexBatchUniqueOutputPath(first, false);
  EXPECT_EQ(second, wide(folder.path()) + L"/" + name + L"-2.pdf");
  touch(foundation::utf8FromWideLossy(second));
  EXPECT_TRUE(foundation::isRegularFile(foundation::utf8FromWideLossy(second)));
}

// The check ignores case only for ASCII letters: full-width ｐｄｆ is not an extension, and a bare
// "pdf" with no dot still gets ".pdf" added.
TEST(PdfExtension, EndsInPdfWhateverTheCase) {
  EXPECT_EQ(vexBatchEnsurePdfExtension(L"x.Pdf"), L"x.Pdf");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L"A.PDF"), L"A.PDF");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L"x.pd"), L"x.pd.pdf");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L"pdf"), L"pdf.pdf");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L".pdf"), L".pdf");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L"/out/Sheets"), L"/out/Sheets.pdf");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L"/out/图纸.ｐｄｆ"), L"/out/图纸.ｐｄｆ.pdf");
  EXPECT_EQ(vexBatchEnsurePdfExtension(L""), L".pdf");
}

class FreePath : public ::testing::Test {
 protected:
  // Resetting the UUID generator after each test keeps one test's fixed UUID from leaking into the
  // next.
  void TearDown() override { foundation::setUuidGeneratorForTesting({}); }
  // Joins a file name to this test's own temporary folder and returns the result in wide form.
  std::wstring at(const std::string& name) const { return wide(folder_ / name); }
  TempFolder folder_{"quodl-naming"};
};

// The bare name counts as number one, so numbering starts at -2: with Plan and Plan-2 present the
// result is Plan-3.
TEST_F(FreePath, NumbersTheNameUntilNothingStandsThere) {
  EXPECT_EQ(vexBatchUniqueOutputPath(at("Plan.pdf"), false), at("Plan.pdf"));
  touch(folder_ / "Plan.pdf");
  touch(folder_ / "Plan-2.pdf");
  EXPECT_EQ(vexBatchUniqueOutputPath(at("Plan.pdf"), false), at("Plan-3.pdf"));
  EXPECT_EQ(vexBatchUniqueOutputPath(at("Plan.pdf"), true), at("Plan.pdf"));
  // Folders and links take a name too, even a link that points nowhere.
  fs::create_directory(folder_ / "Sheets");
  EXPECT_EQ(vexBatchUniqueOutputPath(at("Sheets"), false), at("Sheets-2"));
  fs::create_symlink(folder_ / "nowhere", folder_ / "Link.pdf");
  EXPECT_EQ(vexBatchUniqueOutputPath(at("Link.pdf"), false), at("Link-2.pdf"));
  // Only the last extension is kept apart.
  touch(folder_ / "a.b.PDF");
  EXPECT_EQ(vexBatchUniqueOutputPath(at("a.b.PDF"), false), at("a.b-2.PDF"));
}

TEST_F(FreePath, AfterAllNumbersAUuid) {
  touch(folder_ / "Plan.pdf");
  // Takes every number from 2 to 9999, so only the UUID fallback is left; the fixed generator
  // makes its result predictable.
  for (int n = 2; n <= 9999; ++n) touch(folder_ / ("Plan-" + std::to_string(n) + ".pdf"));
  foundation::setUuidGeneratorForTesting([] { return std::string("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"); });
  EXPECT_EQ(vexBatchUniqueOutputPath(at("Plan.pdf"), false), at("Plan-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.pdf"));
}

TEST_F(FreePath, ANameThatFillsTheFileSystemsLimitIsShortenedToTakeItsNumber) {
  // (max − 7) bytes of 'x', then 3 for 图 and 4 for ".pdf", make exactly the limit. Adding "-2"
  // needs two more bytes, so the stem must shrink by two.
  const std::string name = std::string(kVexBatchFileNameMaxBytes - 7, 'x') + "图.pdf";
  ASSERT_EQ(name.size(), kVexBatchFileNameMaxBytes);
  touch(folder_ / name);
  const std::wstring free = vexBatchUniqueOutputPath(at(name), false);
  // The limit applies to each path component, so only the file name is measured.
  const std::string freeName = fs::path(foundation::utf8FromWideLossy(free)).filename().string();
  EXPECT_LE(freeName.size(), kVexBatchFileNameMaxBytes);
  // The cut falls inside 图, so the whole character goes.
  EXPECT_EQ(freeName, std::string(kVexBatchFileNameMaxBytes - 7, 'x') + "-2.pdf");
  touch(foundation::utf8FromWideLossy(free));
}

}  // namespace
