// Plotted content is rewritten as it streams through: numbers are formatted without the C library's printf but
// to the same digits, and coordinates are rounded wherever the content happens to be cut into pieces.
#include <gtest/gtest.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "graphics/pdf_compaction.h"
#include "graphics/pdf_coordinate_rounding.h"
#include "graphics/pdf_numbers.h"
#include "pdf_fixture.h"

namespace graphics {
namespace {

// appendPdfNumber appends to the string it is given, so the result starts after an "x" to show
// that text already there is kept, and the "x" is then cut off.
std::string formatted(double value, int decimals) {
  std::string out = "x";
  appendPdfNumber(out, value, decimals);
  return out.substr(1);
}

// What the digits must be: the exact decimal value of the double, rounded, trailing zeros dropped.
std::string reference(double value, int decimals) {
  // 400 bytes hold the longest text built here: 1e300 at no decimals is 301 digits, and bulk
  // values stay under 10,000 with at most ten decimals.
  char buffer[400];
  // Fixed format with a precision rounds the double's exact binary value. 2.675 is stored a little
  // below itself, so it gives 2.67. The exact ties 0.125 and 0.375 go to the even digit, giving
  // 0.12 and 0.38.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  // Zeros are trimmed only after a dot, so 10 at no decimals keeps its zero.
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    // A value whose decimals were all zeros, such as 1.00, loses its dot as well and ends as 1.
    if (text.back() == '.') text.remove_suffix(1);
  }
  // A negative value that rounds to zero, such as -0.004 at two decimals, reads "-0.00" and then
  // "-0", and is written as 0.
  return text == "-0" ? "0" : std::string(text);
}

TEST(PdfContentNumbers, NumbersHaveTheDigitsOfTheExactValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 1.005 is stored below 1.005, so at two decimals it gives 1.00, then 1. -0.005001 lies past the
  // tie and gives -0.01.
  const Case cases[] = {
      {0, 2, "0"},
      {-0.0, 2, "0"},
      {-0.004, 2, "0"},
      {-0.005001, 2, "-0.01"},
      {1, 2, "1"},
      {10, 0, "10"},
      {-250, 3, "-250"},
      {0.5, 2, "0.5"},
      {0.05, 2, "0.05"},
      {-0.05, 2, "-0.05"},
      {123.456789, 2, "123.46"},
      {123.454999, 2, "123.45"},
      {1.005, 2, "1"},
      {2.675, 2, "2.67"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {1190.5511811, 8, "1190.5511811"},
      {841.8897637795277, 10, "841.8897637795"},
      {1e-11, 10, "0"},
      {4503599627370497.0, 2, "4503599627370497"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatted(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
  }
  // Cases too long or too odd to spell out are checked against the reference, not against a
  // literal.
  EXPECT_EQ(formatted(1e300, 0), reference(1e300, 0));
  EXPECT_EQ(formatted(std::numeric_limits<double>::quiet_NaN(), 2),
            reference(std::numeric_limits<double>::quiet_NaN(), 2));

  // Values a plot writes (coordinates up to a few thousand points, written to its decimals) and values near every
  // rounding tie, in bulk.
  std::uint64_t state = 88172645463325252u;
  // An xorshift step from a fixed seed, so every run draws the same values.
  const auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  int mismatches = 0;
  // Testing stops after ten mismatches so a broken formatter reports a few values, not thousands.
  for (int i = 0; i < 400'000 && mismatches < 10; ++i) {
    // Between 0 and 10 decimals.
    const int decimals = static_cast<int>(next() % 11);
    // Spans -10,000 up to just under 10,000 in steps of 0.00001.
    double value = static_cast<double>(next() % 2'000'000'000) / 1e5 - 10'000;
    if (i % 2 == 0) {
      // A tie at these decimals, nudged by a few units in the last place.
      double p = 1;
      for (int d = 0; d < decimals; ++d) p *= 10;
      // At two decimals, 12.3456 gives p = 100, floor(1234.56) + 0.5 = 1234.5, and so the tie
      // 12.345.
      value = (std::floor(value * p) + 0.5) / p;
      // Between four units in the last place down and four up; zero keeps the tie as computed.
      const int steps = static_cast<int>(next() % 9) - 4;
      for (int s = 0; s < std::abs(steps); ++s) value = std::nextafter(value, steps > 0 ? 1e300 : -1e300);
    }
    if (formatted(value, decimals) != reference(value, decimals)) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << value << " to " << decimals << ": " << formatted(value, decimals)
                    << " instead of " << reference(value, decimals);
    }
  }
}

// The content through the rounding, handed over in pieces of `piece` bytes.
std::string rounded(std::string_view content, std::size_t piece) {
  // Pl_String appends everything the rounding passes on to out.
  std::string out;
  Pl_String sink("rounded", nullptr, out);
  CoordinateRounding rounding(&sink);
  // substr stops at the end, so the last piece may be shorter than `piece`.
  for (std::size_t at = 0; at < content.size(); at += piece) {
    const std::string_view part = content.substr(at, piece);
    rounding.write(reinterpret_cast<const unsigned char*>(part.data()), part.size());
  }
  // Called once after the last write, so the end of the content reaches out.
  rounding.finish();
  return out;
}

TEST(PdfContentNumbers, CoordinatesAreRoundedAndEverythingElsePassesAsItCame) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // Path and rectangle operands, widths and a Tm's last two operands are rounded to two decimals.
  // A cm scaling the space adds or removes decimals: at 100 times 1.23456 keeps four and gives
  // 1.2346, at 0.001 times 1.75 keeps none and gives 2, and at 10^9 the count stops at eight.
  // After Q the two decimals apply again.
  const Case cases[] = {
      {"path operands and widths",
       "0.70866 w\n10.123456 20.987654 m 30 40.5 l\n1.001 2.002 3.003 4.004 5.0051 6.006 c\n",
       "0.71 w\n10.12 20.99 m 30 40.5 l\n1 2 3 4 5.01 6.01 c\n"},
      {"rectangles, signs and bare points", "-1.555 +2.345 .125 5. re f\n", "-1.55 2.35 0.12 5 re f\n"},
      {"only a text matrix's origin", "BT\n1.23456 0 0 1.23456 100.12345 200.98765 Tm\nET\n",
       "BT\n1.23456 0 0 1.23456 100.12 200.99 Tm\nET\n"},
      {"other operators keep their numbers", "0.123456 0.5 0.75 rg 1.23456 0 0 1 0.5 0.5 cm\n",
       "0.123456 0.5 0.75 rg 1.23456 0 0 1 0.5 0.5 cm\n"},
      {"a space scaled up by cm needs fewer decimals, and q/Q restore it",
       "q 100 0 0 100 0 0 cm 1.23456 2.34567 m Q 1.23456 2.34567 m\n",
       "q 100 0 0 100 0 0 cm 1.2346 2.3457 m Q 1.23 2.35 m\n"},
      {"a space scaled down needs none, one scaled far up eight at most",
       "q 0.001 0 0 0.001 0 0 cm 1.23456 2 m 1.75 2 l Q q 1000000000 0 0 1 0 0 cm "
       "1.23456789012 2 m Q\n",
       "q 0.001 0 0 0.001 0 0 cm 1 2 m 2 2 l Q q 1000000000 0 0 1 0 0 cm "
       "1.23456789 2 m Q\n"},
      {"a collapsed space is left alone", "q 0 0 0 0 0 0 cm 1.23456 2.34567 m Q\n",
       "q 0 0 0 0 0 0 cm 1.23456 2.34567 m Q\n"},
      {"strings, names, arrays and comments",
       "(1.23456 2.34567 m \\) 3.14159 l) Tj /F1.5 12 Tf [(a) -1.23456 (b)] TJ % 1.23456 2.34567 m\n"
       "<31 2E 32> Tj <</MCID 1.23456>> BDC 7.777 8.888 m\n",
       "(1.23456 2.34567 m \\) 3.14159 l) Tj /F1.5 12 Tf [(a) -1.23456 (b)] TJ % 1.23456 2.34567 m\n"
       "<31 2E 32> Tj <</MCID 1.23456>> BDC 7.78 8.89 m\n"},
      {"an inline image's bytes", "BI /W 1.5 /H 2 ID \x01 1.23456 2.34567 m EIx\n EI 9.876 5.432 m\n",
       "BI /W 1.5 /H 2 ID \x01 1.23456 2.34567 m EIx\n EI 9.88 5.43 m\n"},
      {"words that are no numbers", "1.2.3 4.567 m -. 1.234 2.345 l true 5.555 l\n",
       "1.2.3 4.57 m -. 1.23 2.35 l true 5.55 l\n"},
      {"an end without an operator", "1.23456 2.34567 m 3.45678 4.5", "1.23 2.35 m 3.45678 4.5"},
  };
  for (const Case& c : cases) {
    // Each case runs once whole and then in pieces of 1, 2, 3 and 7 bytes, so tokens, strings and
    // inline images are split across writes.
    for (std::size_t piece : {c.in.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(rounded(c.in, piece), c.out) << c.what << ", in pieces of " << piece;
    }
  }
}

TEST(PdfContentNumbers, WhereverTheContentIsCutTheResultIsTheSame) {
  // Content of every kind of token, and broken content (open strings, stray brackets, bare bytes), in bulk.
  const char* const words[] = {"1.23456",
                               "-0.5",
                               "+.125",
                               "42",
                               "7.",
                               "m",
                               "l",
                               "c",
                               "re",
                               "w",
                               "Tm",
                               "d0",
                               "q",
                               "Q",
                               "(a\\)b)",
                               "(1.23456 (2.5) m)",
                               "<3132>",
                               "<<",
                               ">>",
                               "[",
                               "]",
                               "/N",
                               "%c 1.23456 m\n",
                               "BI /W 1 ID \x01\x02 1.23456 m EI",
                               "(open",
                               "\\",
                               ")) ",
                               "EI",
                               "ID",
                               "true",
                               "\xff\x7f",
                               "\r\n",
                               "  "};
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::string in;
  // Tokens are drawn from the table. About one in five is glued to the next without a blank, so
  // new words and broken syntax form where they meet.
  for (int i = 0; i < 6000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    in += words[state % std::size(words)];
    in += (state >> 8) % 5 == 0 ? "" : " ";
  }
  const std::string whole = rounded(in, in.size());
  // If nothing was rounded, agreement between the cuts below would prove nothing.
  EXPECT_TRUE(whole != in) << "nothing was rounded";
  // Every piece size from 1 to 13 bytes must give the same bytes as the whole content in one
  // write.
  for (std::size_t piece = 1; piece <= 13; ++piece) {
    EXPECT_TRUE(rounded(in, piece) == whole) << "pieces of " << piece;
  }
}

TEST(PdfContentNumbers, LongContentStreamsThroughInLargePieces) {
  std::string in, out;
  // Each line has two operands of six decimals and m, and comes out at two decimals. Over 20,000
  // lines the content runs to several hundred kilobytes.
  for (int i = 0; i < 20'000; ++i) {
    in += std::to_string(i) + ".123456 " + std::to_string(i) + ".987654 m\n";
    out += std::to_string(i) + ".12 " + std::to_string(i) + ".99 m\n";
  }
  // Pieces of 4 KiB, 64 KiB and the whole content.
  for (std::size_t piece : {std::size_t{4096}, std::size_t{65536}, in.size()}) {
    EXPECT_TRUE(rounded(in, piece) == out) << "pieces of " << piece;
  }
}

// The content of the file's first `count` pages as a viewer reads it.
std::vector<std::string> pageContents(const std::string& pdf, std::size_t count) {
  QPDF document;
  // The compacted PDF is read from memory, with no file written.
  document.processMemoryFile("compacted", pdf.data(), pdf.size());
  std::vector<std::string> contents(count);
  for (std::size_t i = 0; i < count; ++i) {
    Pl_String sink("content", nullptr, contents[i]);
    // pipeContents decodes the page's streams and joins them. The first page's two streams come
    // back separated by a newline.
    QPDFPageObjectHelper(document.getAllPages().at(i)).pipeContents(&sink);
  }
  return contents;
}

TEST(PdfContentNumbers, CompactionRoundsEveryPageItCanRead) {
  // A page of two deflated streams, one of a plain stream, and one in a filter no reader here knows.
  pdf_test::PdfBuilder builder;
  const int first = builder.addStream("/Filter /FlateDecode", pdf_test::deflate("1.23456 2.34567 m"));
  const int second = builder.addStream("/Filter /FlateDecode", pdf_test::deflate("3.45678 4.56789 l S"));
  const int plain = builder.addStream("", "0.5 0 0 0.5 0 0 cm 5.55555 6.66666 m 7.7 8.8 l S");
  // JBIG2Decode is no filter for content, so this stream cannot be decoded for rounding.
  const int unknown = builder.addStream("/Filter /JBIG2Decode", "1.23456 2.34567 m");
  // The Pages number is taken first because each page names it as its Parent. Its dictionary is
  // set once the kids exist.
  const int pages = builder.reserve();
  const auto ref = [](int number) { return std::to_string(number) + " 0 R"; };
  std::string kids;
  std::string both = ref(first);
  both += ' ';
  both += ref(second);
  for (const std::string& contents : {std::string("[") + both + "]", ref(plain), ref(unknown)}) {
    std::string page = "<< /Type /Page /Parent ";
    page += ref(pages);
    page += " /MediaBox [0 0 200 100] /Contents ";
    page += contents;
    page += " >>";
    kids += ref(builder.add(page));
    kids += ' ';
  }
  builder.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>");
  std::string pdf = builder.build(builder.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));

  ASSERT_TRUE(compactPdf(pdf));
  // Only the two readable pages are compared, since the third page's content cannot be decoded.
  const std::vector<std::string> contents = pageContents(pdf, 2);
  EXPECT_EQ(contents[0], "1.23 2.35 m\n3.46 4.57 l S");
  // Under the cm at half scale the path operands still come out at two decimals.
  EXPECT_EQ(contents[1], "0.5 0 0 0.5 0 0 cm 5.56 6.67 m 7.7 8.8 l S");
  QPDF document;
  document.processMemoryFile("compacted", pdf.data(), pdf.size());
  QPDFObjectHandle left = QPDFPageDocumentHelper(document).getAllPages()[2].getObjectHandle().getKey("/Contents");
  // The undecodable stream keeps its raw bytes: its size equals the original content's length.
  EXPECT_EQ(left.getRawStreamData()->getSize(), std::string("1.23456 2.34567 m").size());
}

}  // namespace
}  // namespace graphics
