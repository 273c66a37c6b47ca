/*
 * Tests the XML reader on text and on files, and the bundle identifier lookup that reads a plist
 * through it. parseXml turns text into an XmlResult whose rootElement answers names, attributes,
 * children and text; readXmlFile first checks the file (missing, a pipe, too big), then parses it
 * the same way. bundleIdentifier reads a bundle's Contents/Info.plist through the reader. Failures
 * are checked by their errno code and by words the message must hold, with the file's name
 * leading.
 */
#include "foundation/xml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "foundation/bundle.h"
#include "foundation/files.h"
#include "test_support.h"

namespace foundation {
namespace {

using foundation_test::writeText;

TEST(Xml, ElementsAndAttributesAsWritten) {
  XmlElement root;
  {
    const XmlResult parsed = parseXml(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- note -->\n"
        "<Package Name=\"图纸 &amp; PDF\" Empty=\"\"><Part n=\"1\"/>text<Other/>"
        "<Part n=\"2\"><Part n=\"inner\"/></Part>"
        "</Package>");
    ASSERT_TRUE(parsed) << parsed.error;
    // Copied out of the inner scope, so every check below runs after parsed has been destroyed.
    root = parsed.rootElement;
  }
  // The element keeps its document alive after the result is gone.
  EXPECT_EQ(root.name(), "Package");
  // The &amp; reference becomes "&", and the Chinese characters come through as the same UTF-8
  // bytes.
  EXPECT_EQ(root.attribute("Name"), "图纸 & PDF");
  EXPECT_EQ(root.attribute("Empty"), "");
  EXPECT_EQ(root.attribute("name"), std::nullopt);  // names are exact
  // Only direct children with that name count: the Part nested in the second one is left out, and
  // the text and Other between them do not break the order.
  const std::vector<XmlElement> parts = root.children("Part");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].attribute("n"), "1");
  EXPECT_EQ(parts[1].attribute("n"), "2");
  // child answers the first match in document order.
  EXPECT_EQ(root.child("Part").attribute("n"), "1");
  // A missing child is a false element, and asking it for a child or an attribute answers false or
  // nullopt again rather than failing, so lookups can be chained.
  EXPECT_FALSE(root.child("Missing"));
  EXPECT_FALSE(root.child("Missing").child("Part"));
  EXPECT_EQ(root.child("Missing").attribute("n"), std::nullopt);
}

TEST(Xml, ReferencesAreResolvedAndEveryKindOfNodeIsRead) {
  // Around the root are a DOCTYPE with an external identifier, a processing instruction and
  // comments before and after; none of them may stop the parse.
  const XmlResult parsed = parseXml(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE Package PUBLIC \"-//Example//DTD 1.0//EN\" \"http://example.com/x.dtd\">\n"
      "<?note a?><!-- a - note -->"
      "<Package Name=\"&lt;&#x56FE;&#32440;&gt; &quot;&apos;\" Lines=\"a&#10;b\tc\">&amp;text&#13;"
      "<![CDATA[&bogus; <raw>]]></Package>\n<!-- after -->\n");
  ASSERT_TRUE(parsed) << parsed.error;
  // Hex and decimal references give the two characters, and &quot; and &apos; give the quote
  // marks.
  EXPECT_EQ(parsed.rootElement.attribute("Name"), "<图纸> \"'");
  // A referenced line break is kept; a written one is a blank, as in any attribute.
  EXPECT_EQ(parsed.rootElement.attribute("Lines"), "a\nb c");
  // The referenced carriage return is kept. The CDATA section's content is not part of text(), and
  // its &bogus; is no error.
  EXPECT_EQ(parsed.rootElement.text(), "&text\r");
}

// Documents that are not well-formed, and those that one reader could read otherwise than another.
TEST(Xml, DamagedOrAmbiguousDocumentsAreErrors) {
  // Each case pairs damaged text with words its error must hold, so one message can be checked
  // without fixing its whole wording.
  const struct {
    std::string text;
    const char* problem;  // part of the error
  } cases[] = {
      {"<Package><Part></Package>", "mismatch"},
      {"", "no root element"},
      {"<!-- only a comment -->", "no root element"},
      {"<One/><Two/>", "more than one root element"},
      {"<Package Name=\"Quodline\" Name=\"Other\"/>", "the attribute Name is given twice on Package"},
      {"<Package><Part n=\"1\" n=\"2\"/></Package>", "given twice on Part"},
      {"<Package Name=\"&bogus;\"/>", "the entity &bogus; in the attribute Name of Package"},
      {"<Package>&bogus;</Package>", "the entity &bogus; in the text of Package, which is not declared"},
      // Only a general entity's declaration declares it, not a parameter entity's, a comment or a literal.
      {"<!DOCTYPE Package [<!ENTITY % bogus \"x\"><!-- <!ENTITY bogus \"x\"> -->"
       "<!ENTITY other \"<!ENTITY bogus 'x'>\">]><Package>&bogus;</Package>",
       "the entity &bogus;"},
      {"<Package>\x01</Package>", "U+0001, a character XML does not allow, in the text of Package"},
      {"<Package Name=\"\x1F\"/>", "U+001F"},
      {"<Package>&#1;</Package>", "the character reference &#1;"},
      {"<Package>&#x110000;</Package>", "the character reference &#x110000;"},
      {"<Package>&#xD800;</Package>", "the character reference &#xD800;"},
      {"<Package>&#12a;</Package>", "the character reference &#12a;"},
      {"<Package>\xEF\xBF\xBE</Package>", "U+FFFE"},
      {"<Package>\xFF</Package>", "bytes that are not UTF-8 in the text of Package"},
      {std::string("<Package/>\0<Other/>", 19), "U+0000"},
      {"<Package>a & b</Package>", "an \"&\" that begins no reference"},
      {"<Package>&amp</Package>", "an \"&\" that begins no reference"},
      {"<Package Name=\"a<b\"/>", "\"<\" in the attribute Name of Package"},
      {"<Package>]]></Package>", "\"]]>\" in the text of Package"},
      {"<Package/>trailing", "text outside the root element"},
      {"leading<Package/>", "text outside the root element"},
      {"<!-- a -- b --><Package/>", "\"--\" inside a comment"},
      {"<Package/><?xml version=\"1.0\"?>", "an XML declaration after the start"},
      {"<Package/><!DOCTYPE Package>", "a DOCTYPE"},
      {"<!-- \x02 --><Package/>", "U+0002, a character XML does not allow, in a comment"},
  };
  // Each case is parsed under a file name. The error must begin with that name and "is damaged (",
  // and a failed result carries no root element.
  for (const auto& c : cases) {
    const XmlResult parsed = parseXml(c.text, "PackageContents.xml");
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error.rfind("PackageContents.xml is damaged (", 0), 0u) << parsed.error;
    EXPECT_NE(parsed.error.find(c.problem), std::string::npos) << parsed.error;
    EXPECT_FALSE(parsed.rootElement);
  }
}

TEST(Xml, EntitiesFromOutsideTheDocumentAreNeverLoaded) {
  TempFolder dir;
  // A reader that opened the pipe would wait for a writer forever.
  const std::string pipe = dir / "entity.fifo";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  writeText(dir / "code.txt", "secret");
  const std::string code = "file://" + (dir / "code.txt");
  const std::string text = "<!DOCTYPE Package [\n  <!ENTITY code SYSTEM \"" + code + "\">\n" +
                           "  <!ENTITY pipe SYSTEM \"" + pipe + "\">\n  <!ENTITY inner \"expanded\">\n]>\n" +
                           "<Package Code=\"&code;\" Inner=\"&inner;\">&pipe;</Package>";
  writeText(dir / "PackageContents.xml", text);
  const XmlResult read = readXmlFile(dir / "PackageContents.xml");
  ASSERT_TRUE(read) << read.error;
  // Declared in the internal subset, the reference is no error as an undeclared one is in the
  // cases above, but it is not expanded either: it stays as written.
  EXPECT_EQ(read.rootElement.attribute("Code"), "&code;");
  EXPECT_EQ(read.rootElement.attribute("Inner"), "&inner;");  // no DTD is read at all
  EXPECT_EQ(read.rootElement.text(), "&pipe;");
}

TEST(Xml, FilesThatCannotBeReadAreErrorsNamingThem) {
  TempFolder dir;
  // A missing file answers ENOENT, and the message names the full path.
  const XmlResult missing = readXmlFile(dir / "PackageContents.xml");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_NE(missing.error.find(dir / "PackageContents.xml"), std::string::npos) << missing.error;

  const std::string pipe = dir / "pipe.xml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(readXmlFile(pipe).code, EINVAL);  // refused without waiting for a writer

  // Two thousand characters and the tags go past the limit of 1000 given as the second argument,
  // so the file is refused with EFBIG.
  writeText(dir / "big.xml", "<a>" + std::string(2000, 'x') + "</a>");
  EXPECT_EQ(readXmlFile(dir / "big.xml", 1000).code, EFBIG);

  // The file reads but its text is damaged, so the code is 0. The message starts with the file's
  // name alone, not its folder.
  writeText(dir / "broken.xml", "<a><b></a>");
  const XmlResult broken = readXmlFile(dir / "broken.xml");
  EXPECT_EQ(broken.code, 0);
  EXPECT_EQ(broken.error.rfind("broken.xml is damaged (", 0), 0u) << broken.error;
}

// A bundle's identifier is what its Info.plist declares, read only from a well-formed dictionary entry.
TEST(Bundle, TheIdentifierIsReadFromTheInfoPropertyList) {
  TempFolder dir;
  // Wraps the entries in a plist dict under a DOCTYPE that names an external DTD, which must never
  // be fetched.
  const auto info = [](const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"http://example.com/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           entries + "</dict></plist>";
  };
  // An identifier is found only as a string that follows its key in a dict directly under plist.
  // An integer value, a key with nothing after it, pairs out of step, a damaged file, a dict with
  // no plist around it, or the name inside an array each answer nullopt.
  const struct {
    const char* name;
    std::optional<std::string> plist;  // nullopt: the bundle folder has no Contents/Info.plist
    std::optional<std::string> identifier;
  } cases[] = {
      {"Good.app",
       info("<key>CFBundleName</key><string>Good</string><key>CFBundleIdentifier</key>"
            "<string>com.example.good</string><key>LSUIElement</key><true/>"),
       "com.example.good"},
      {"Comment.app", info("<!-- first --><key>CFBundleIdentifier</key><string>com.example.x</string>"),
       "com.example.x"},
      {"Missing.app", std::nullopt, std::nullopt},
      {"NoIdentifier.app", info("<key>CFBundleName</key><string>x</string>"), std::nullopt},
      {"Number.app", info("<key>CFBundleIdentifier</key><integer>7</integer>"), std::nullopt},
      {"KeyLast.app", info("<key>CFBundleIdentifier</key>"), std::nullopt},
      {"OutOfStep.app", info("<string>x</string><key>CFBundleIdentifier</key><string>com.example.x</string>"),
       std::nullopt},
      {"Damaged.app", std::string("<plist><dict><key>CFBundleIdentifier</key>"), std::nullopt},
      {"NotAPlist.app", std::string("<dict><key>CFBundleIdentifier</key><string>com.example.x</string></dict>"),
       std::nullopt},
      {"Array.app", std::string("<plist><array><string>CFBundleIdentifier</string></array></plist>"), std::nullopt},
  };
  // Each bundle folder gets a Contents folder; Info.plist is written only when the case gives its
  // text.
  for (const auto& c : cases) {
    const std::string bundle = dir / c.name;
    ASSERT_TRUE(createDirectory(bundle + "/Contents", true));
    if (c.plist) writeText(bundle + "/Contents/Info.plist", *c.plist);
    EXPECT_EQ(bundleIdentifier(bundle), c.identifier) << c.name;
  }
  // A file, however it reads, is no bundle; nor is a path that does not exist.
  writeText(dir / "File.app", info("<key>CFBundleIdentifier</key><string>com.example.x</string>"));
  EXPECT_EQ(bundleIdentifier(dir / "File.app"), std::nullopt);
  EXPECT_EQ(bundleIdentifier(dir / "Nothing.app"), std::nullopt);
}

}  // namespace
}  // namespace foundation
