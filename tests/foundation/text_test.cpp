/*
 * Tests the conversions between UTF-8, wide strings, UTF-16 and little-endian UTF-32 bytes. Valid
 * text survives every round trip. For ill-formed input, the checked forms return an empty optional
 * and the lossy forms put U+FFFD in its place. A parameterised suite runs the same checks over a
 * table of malformed UTF-8, and a cursor test shows how a walk over the bytes reports each
 * character with its byte length.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Texts in several scripts, including characters outside the basic plane.
const std::string kMixed = "A3｜297 × 420 图框 \xF0\x9F\x93\x84 ä";

TEST(Text, ValidTextRoundTripsThroughEveryEncoding) {
  const auto wide = wideFromUtf8(kMixed);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), 19u);  // one wide character per scalar value
  EXPECT_EQ(utf8FromWide(*wide), kMixed);

  const auto utf16 = utf16FromUtf8(kMixed);
  ASSERT_TRUE(utf16);
  EXPECT_EQ(utf16->size(), 20u);  // the document emoji takes a surrogate pair
  EXPECT_EQ(utf16Length(kMixed), 20u);
  EXPECT_EQ(utf8FromUtf16(*utf16), kMixed);

  const auto bytes = utf32leFromUtf8(kMixed);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 19u * 4);
  EXPECT_EQ(utf8FromUtf32le(*bytes), kMixed);
  // Converting directly between the wide and UTF-32 forms gives the same results as going through
  // UTF-8, so all four forms agree with one another.
  EXPECT_EQ(utf32leFromWide(*wide), bytes);
  EXPECT_EQ(wideFromUtf32le(*bytes), wide);
}

TEST(Text, Utf32leIsLittleEndianWithoutByteOrderMark) {
  const auto bytes = utf32leFromUtf8("A\xE5\x9B\xBE");  // "A图" (U+56FE)
  ASSERT_TRUE(bytes);
  // The explicit length of 8 is needed because the literal holds NUL bytes, where a plain char*
  // constructor would stop.
  EXPECT_EQ(*bytes, std::string("A\0\0\0\xFE\x56\0\0", 8));
}

struct IllFormed {
  const char* what;
  std::string bytes;
  std::string lossy;  // the expected replacement
};

// The bytes, each beyond ASCII as \xHH: what a test's name shows of its case (ctest lists it beside the name).
void PrintTo(const IllFormed& c, std::ostream* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : c.bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    // Printable ASCII is shown as it is. Any other byte is shown as two hex digits, high half
    // first, so the byte 0xC0 prints as \xC0.
    if (byte >= 0x20 && byte < 0x7F) *out << ch;
    else *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
  }
}

class IllFormedUtf8 : public ::testing::TestWithParam<IllFormed> {};

TEST_P(IllFormedUtf8, CheckedFormsRefuseLossyFormsReplace) {
  const IllFormed& c = GetParam();
  EXPECT_FALSE(isValidUtf8(c.bytes));
  EXPECT_FALSE(wideFromUtf8(c.bytes));
  EXPECT_FALSE(utf16FromUtf8(c.bytes));
  EXPECT_FALSE(utf32leFromUtf8(c.bytes));
  EXPECT_EQ(sanitizedUtf8(c.bytes), c.lossy);
  // The wide lossy route must make the same replacements as sanitizedUtf8, so the two lossy paths
  // cannot disagree.
  EXPECT_EQ(utf8FromWide(wideFromUtf8Lossy(c.bytes)), c.lossy);
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// A byte that cannot start or continue a valid sequence gets a replacement of its own: the
// overlong four-byte case gives four. A valid prefix that is cut short gives just one: the two
// bytes left at the end of "truncated at end" give one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IllFormedUtf8,
    ::testing::Values(
        IllFormed{"overlong slash", "a\xC0\xAF" "b", "a" + R + R + "b"},
        IllFormed{"overlong three-byte NUL", "\xE0\x80\x80", R + R + R},
        IllFormed{"overlong four-byte", "\xF0\x8F\xBF\xBF", R + R + R + R},
        IllFormed{"encoded high surrogate", "x\xED\xA0\x80", "x" + R + R + R},
        IllFormed{"encoded low surrogate", "\xED\xBF\xBF", R + R + R},
        IllFormed{"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        IllFormed{"F5 lead byte", "\xF5\x80", R + R},
        IllFormed{"lone continuation", "\x80" "a", R + "a"},
        IllFormed{"truncated at end", "ab\xE5\x9B", "ab" + R},
        IllFormed{"truncated before ASCII", "\xF0\x9F\x93" "z", R + "z"}),
    [](const ::testing::TestParamInfo<IllFormed>& info) {
      // Parameter names may hold only letters, digits and underscores, so "F5 lead byte" becomes
      // "F5_lead_byte".
      std::string name = info.param.what;
      for (char& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Text, WideCharactersThatAreNotScalarValuesAreRefused) {
  // The two ends of the surrogate range, one past the largest scalar value, and a negative value.
  // Each must be refused and replaced by a single U+FFFD.
  for (wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF), static_cast<wchar_t>(0x110000),
                      static_cast<wchar_t>(-1)}) {
    const std::wstring text = std::wstring(L"ok") + bad;
    EXPECT_FALSE(utf8FromWide(text)) << static_cast<long>(bad);
    EXPECT_FALSE(utf32leFromWide(text)) << static_cast<long>(bad);
    EXPECT_EQ(utf8FromWideLossy(text), "ok" + R);
  }
  // The largest scalar value and the values beside the surrogates are fine.
  EXPECT_TRUE(utf8FromWide(std::wstring{static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(0xD7FF),
                                        static_cast<wchar_t>(0xE000)}));
}

TEST(Text, UnpairedUtf16SurrogatesAreRefused) {
  EXPECT_FALSE(utf8FromUtf16(u"a\xD83D"));              // high at the end
  EXPECT_FALSE(utf8FromUtf16(std::u16string{0xDC00}));  // low alone
  EXPECT_FALSE(utf8FromUtf16(std::u16string{0xD83D, u'x'}));
  EXPECT_EQ(utf8FromUtf16(std::u16string{0xD83D, 0xDCC4}), "\xF0\x9F\x93\x84");
}

TEST(Text, Utf32leBytesAreChecked) {
  EXPECT_FALSE(utf8FromUtf32le(std::string("A\0\0", 3)));             // not a whole unit
  EXPECT_FALSE(utf8FromUtf32le(std::string("\x00\xD8\x00\x00", 4)));  // surrogate
  EXPECT_FALSE(utf8FromUtf32le(std::string("\x00\x00\x11\x00", 4)));  // above U+10FFFF
  EXPECT_FALSE(wideFromUtf32le(std::string("\x00\x00\x00\x80", 4)));  // would be negative
  // Empty input is valid and gives empty output, not an empty optional.
  EXPECT_EQ(utf8FromUtf32le(""), "");
  EXPECT_EQ(wideFromUtf32le(""), L"");
}

TEST(Text, CursorCountsEachIllFormedRunOnce) {
  Utf8Cursor cursor{"a\xE5\x9B\xBE\xFF"};
  char32_t c = 0;
  std::size_t length = 0;
  std::u32string seen;
  std::size_t bytes = 0;
  while (cursor.next(c, length)) {
    seen.push_back(c);
    bytes += length;
  }
  EXPECT_EQ(seen, (std::u32string{U'a', 0x56FE, 0xFFFD}));
  // The lengths add up to all five bytes, so a caller that advances by length neither skips nor
  // rereads a byte, even over the bad tail.
  EXPECT_EQ(bytes, 5u);
}

}  // namespace
}  // namespace foundation
