// Binary DXF: each drawing reads exactly as its ASCII twin, and damage is named by its byte offset, never read
// past the file's end.
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "cad/db/linetype_table.h"
#include "test_support.h"

using namespace cad;
using namespace cadtest;

namespace {

// What a drawing holds, as text: header variables, layers, layouts and each block's entities with their kind,
// layer, colour, texts and extents written out in full precision.
std::string summary(const Database& db) {
  std::ostringstream out;
  out.precision(17);
  // Header values are kept as the file writes them: numbers are compared by value ("0.0" in ASCII is 0).
  for (const auto& [name, value] : db.headerVariables) {
    out << utf8(name) << " =";
    std::wistringstream parts(value);
    for (std::wstring part; std::getline(parts, part, L',');) {
      wchar_t* end = nullptr;
      const double number = std::wcstod(part.c_str(), &end);
      if (!part.empty() && *end == 0) out << ' ' << number;
      else out << ' ' << utf8(part);
    }
    out << '\n';
  }
  for (ObjectId id : as<SymbolTable>(db, db.layerTableId())->recordIds) {
    const auto* layer = as<LayerTableRecord>(db, id);
    const auto* linetype = as<LinetypeTableRecord>(db, layer->linetypeId);
    out << "layer " << utf8(layer->name) << ' ' << layer->colorIndex << (layer->isOff() ? " off " : " on ")
        << (linetype == nullptr ? "continuous" : utf8(linetype->name)) << '\n';
  }
  for (const std::wstring& name : layoutNames(db)) out << "layout " << utf8(name) << '\n';
  for (ObjectId record : as<SymbolTable>(db, db.blockTableId())->recordIds) {
    out << "block " << utf8(as<BlockTableRecord>(db, record)->name) << '\n';
    for (const Entity* e : entitiesOf(db, record)) {
      out << "  " << typeid(*e).name() << ' ' << utf8(e->layer()) << ' ' << e->colorIndex();
      if (const auto* text = dynamic_cast<const Text*>(e)) out << " \"" << utf8(text->contents) << '"';
      if (const auto* text = dynamic_cast<const MText*>(e)) out << " \"" << utf8(text->contents) << '"';
      Extents3d box;
      if (e->getGeomExtents(box) == eOk) {
        out << " (" << box.minPoint.x << ' ' << box.minPoint.y << ") (" << box.maxPoint.x << ' ' << box.maxPoint.y
            << ')';
      }
      out << '\n';
    }
  }
  return out.str();
}

// Binary DXF from R13 on, written pair by pair.
struct Binary {
  std::string bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22);
  Binary& code(int c) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
    return *this;
  }
  Binary& text(int c, const std::string& value) {
    code(c);
    bytes += value;
    bytes += '\0';
    return *this;
  }
  Binary& real(int c, double value) {
    code(c);
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes += static_cast<char>(bits & 0xFF);
    return *this;
  }
  Binary& chunk(int c, const std::string& data) {
    code(c);
    bytes += static_cast<char>(data.size());
    bytes += data;
    return *this;
  }
  Binary& short16(int c, int value) {
    code(c);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
};

// 0 SECTION 2 ENTITIES 0 LINE 8 A 62 -3 10 1 20 2 11 3 21 4.5 0 ENDSEC 0 EOF, the pairs at bytes 22, 32, 43, 50,
// 54, 58, 68, 78, 88, 98 and 107.
Binary oneLine() {
  Binary b;
  b.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").text(8, "A").short16(62, -3);
  b.real(10, 1).real(20, 2).real(11, 3).real(21, 4.5);
  b.text(0, "ENDSEC").text(0, "EOF");
  return b;
}

}  // namespace

TEST(DxfBinary, ReadsAsItsAsciiTwin) {
  // The twins' model spaces: R12 with blocks, polylines and extended data; R2000 adds the later kinds, R2018
  // writes its strings in UTF-8.
  for (const auto& [name, modelEntities] :
       {std::pair{"twin-r12", 8u}, std::pair{"twin-r2000", 14u}, std::pair{"twin-r2018", 14u}}) {
    SCOPED_TRACE(name);
    auto ascii = load(dataPath(std::string(name) + ".dxf"));
    auto binary = load(dataPath(std::string(name) + "-binary.dxf"));
    ASSERT_TRUE(ascii.database && binary.database);
    EXPECT_EQ(layoutEntities(*ascii.database, L"Model").size(), modelEntities);
    EXPECT_EQ(summary(*binary.database), summary(*ascii.database));
    // The same warnings, each placed by byte instead of line.
    ASSERT_EQ(binary.warnings.size(), ascii.warnings.size());
    for (std::size_t i = 0; i < ascii.warnings.size(); ++i) {
      EXPECT_EQ(binary.warnings[i].substr(binary.warnings[i].find(':')),
                ascii.warnings[i].substr(ascii.warnings[i].find(':')));
      EXPECT_EQ(binary.warnings[i].rfind("byte ", 0), 0u);
    }
    // Doubles arrive exactly as stored, and names in the file's code page decode as in the ASCII file.
    const auto lines = ofKind<Line>(layoutEntities(*binary.database, L"Model"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->endPoint().x, 1000.125);
    EXPECT_EQ(lines[0]->endPoint().y, 333.3333333333333);
    EXPECT_NE(summary(*binary.database).find("Größe Ø 12"), std::string::npos);
  }
}

TEST(DxfBinary, ValuesOfEachWidthAndDamageNamedByOffset) {
  const Binary whole = oneLine();
  {
    auto read = readDxfText(whole.bytes);
    ASSERT_TRUE(read.database) << read.error;
    const auto lines = ofKind<Line>(layoutEntities(*read.database, L"Model"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->colorIndex(), -3);  // 16-bit integers are signed
    EXPECT_EQ(lines[0]->endPoint().y, 4.5);
  }
  struct Case {
    const char* name;
    std::string bytes;
    std::string said;  // the error, or the one warning of a drawing that opens
  };
  Binary farCode = oneLine();
  farCode.bytes.insert(68, std::string("\x88\x13"
                                       "x\0",
                                       4));  // code 5000 before the line's 20
  Binary notFinite;
  notFinite.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").real(10, std::numeric_limits<double>::infinity());
  const Case cases[] = {
      {"cut inside a double", whole.bytes.substr(0, 75),
       "byte 70: the file ends inside the value of group code 20 (8 bytes, 5 left)"},
      {"cut inside a group code", whole.bytes.substr(0, 69), "byte 68: the file ends inside a group code"},
      {"cut inside a 16-bit integer", whole.bytes.substr(0, 57),
       "byte 56: the file ends inside the value of group code 62 (2 bytes, 1 left)"},
      {"cut inside a text", whole.bytes.substr(0, 40),
       "byte 34: the file ends inside the text of group code 2 (it has no end)"},
      {"no group code", farCode.bytes, "byte 68: group code 5000 is not a DXF group code"},
      {"not finite", notFinite.bytes, "byte 50: \"inf\" is not a finite number (group code 10)"},
      {"cut after a section", whole.bytes.substr(0, whole.bytes.size() - 6),
       "byte 107: the file ends after the ENTITIES section without EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = readDxfText(c.bytes);
    if (read.database) {
      EXPECT_EQ(read.warnings, std::vector<std::string>{c.said});
    } else {
      EXPECT_EQ(read.error, c.said);
    }
  }
}

// Numbers and binary chunks are written out as text in the reader's own buffers: the first such value may be a
// chunk of no bytes at all, before any buffer exists.
TEST(DxfBinary, AnEmptyChunkAsTheFirstValueWrittenOutReads) {
  for (const int code : {310, 319, 1004}) {
    SCOPED_TRACE(code);
    Binary b;
    b.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").text(8, "A").chunk(code, "");
    b.real(10, 1).real(20, 2).real(11, 3).real(21, 4.5).chunk(code, "\x01\xAB");
    b.text(0, "ENDSEC").text(0, "EOF");
    auto read = readDxfText(b.bytes);
    ASSERT_TRUE(read.database) << read.error;
    const auto lines = ofKind<Line>(layoutEntities(*read.database, L"Model"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->endPoint().y, 4.5);
  }
}

TEST(DxfBinary, CutAnywhereGivesAnErrorAtItsOffsetNeverMore) {
  // Strides prime to the values' widths, so that the cuts fall at every place within a value of each kind.
  const std::string line = oneLine().bytes;
  for (const auto& [name, stride] :
       {std::pair{"", 1}, std::pair{"twin-r12-binary.dxf", 13}, std::pair{"twin-r2000-binary.dxf", 29}}) {
    const std::string bytes = *name == 0 ? line : readFile(dataPath(name));
    ASSERT_GT(bytes.size(), 100u);
    for (std::size_t cut = 22; cut < bytes.size(); cut += stride) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      // A copy of just the bytes kept, without a string's NUL after them, so that reading past them is caught.
      const auto kept = std::make_unique<char[]>(cut);
      std::memcpy(kept.get(), bytes.data(), cut);
      auto read = readDxfText(std::string_view(kept.get(), cut));
      if (read.database) {
        // Only a drawing without objects cut after its last section but before EOF is complete enough to open.
        ASSERT_EQ(read.warnings.size(), 1u);
        EXPECT_NE(read.warnings[0].find("without EOF"), std::string::npos) << read.warnings[0];
        continue;
      }
      ASSERT_EQ(read.error.rfind("byte ", 0), 0u) << read.error;
      EXPECT_LE(std::stoul(read.error.substr(5)), cut) << read.error;
    }
  }
}
