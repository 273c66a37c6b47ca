/*
 * Builds DXF drawing text for tests, either as group code and value pairs through dxftest::Groups
 * or as raw text. clippedReferencesDrawing defines a block PAD that is a closed 10 × 10 square and
 * inserts it on a grid; each reference points through dictionaries A1 and A2 to a spatial filter
 * A3 whose boundary is a regular polygon. drawOrderDrawing writes short lines and spreads
 * sort-table entries for them over several tables. multilineTextDrawing writes one MTEXT made of
 * many equal pieces.
 */
#include "bound_drawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "dxf_groups.h"

namespace {

// Uppercase hexadecimal without a prefix, the form the handles are written in.
std::string hex(long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lX", value);
  return text;
}

std::string number(double value) {
  char text[40];
  // Seventeen significant digits give back the same double when read.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string clippedReferencesDrawing(int references, int vertices, int rows, int columns, double radius) {
  dxftest::Groups g;
  g(0, "SECTION")(2, "BLOCKS")(0, "BLOCK")(2, "PAD")(70, "0")(10, "0")(20, "0");
  g(0, "LWPOLYLINE")(5, "90")(8, "0")(90, "4")(70, "1");
  g(10, "-5")(20, "-5")(10, "5")(20, "-5")(10, "5")(20, "5")(10, "-5")(20, "5");
  g(0, "ENDBLK")(0, "ENDSEC");
  g(0, "SECTION")(2, "ENTITIES");
  for (int k = 0; k < references; ++k) {
    const bool array = rows > 1 || columns > 1;
    g(0, "INSERT")(5, hex(0x1000 + k))(8, "0")(102, "{ACAD_XDICTIONARY")(360, "A1")(102, "}");
    // Fifty references per row at a pitch of 20, so reference 51 sits at (20, 20).
    g(2, "PAD")(10, number(20.0 * (k % 50)))(20, number(20.0 * (k / 50)));
    // Array counts are written only when rows or columns exceed 1, and every reference gets the
    // same counts.
    if (array) g(70, std::to_string(columns))(71, std::to_string(rows))(44, "12")(45, "12");
  }
  g(0, "ENDSEC");
  g(0, "SECTION")(2, "OBJECTS");
  g(0, "DICTIONARY")(5, "A1")(3, "ACAD_FILTER")(360, "A2");
  g(0, "DICTIONARY")(5, "A2")(3, "SPATIAL")(360, "A3");
  g(0, "SPATIAL_FILTER")(5, "A3")(100, "AcDbFilter")(100, "AcDbSpatialFilter")(70, std::to_string(vertices));
  for (int v = 0; v < vertices; ++v) {
    const double a = 2 * std::numbers::pi * v / vertices;
    g(10, number(radius * std::cos(a)))(20, number(radius * std::sin(a)));
  }
  g(71, "1")(72, "0")(73, "0");
  // Two 3 × 4 identity matrices, each written as twelve code-40 values.
  for (int m = 0; m < 2; ++m) {
    for (const char* v : {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"}) g(40, v);
  }
  g(0, "ENDSEC")(0, "EOF");
  return g.text();
}

std::string drawOrderDrawing(int lines, int tables) {
  dxftest::Groups g;
  g(0, "SECTION")(2, "TABLES")(0, "TABLE")(2, "BLOCK_RECORD");
  g(0, "BLOCK_RECORD")(5, "1F")(100, "AcDbSymbolTableRecord")(100, "AcDbBlockTableRecord")(2, "*Model_Space");
  g(0, "ENDTAB")(0, "ENDSEC");
  g(0, "SECTION")(2, "ENTITIES");
  for (int k = 0; k < lines; ++k) {
    g(0, "LINE")(5, hex(0x10000 + k))(8, "0")(10, std::to_string(k % 100))(20, std::to_string(k / 100));
    g(11, std::to_string(k % 100) + ".5")(21, std::to_string(k / 100));
  }
  g(0, "ENDSEC")(0, "SECTION")(2, "OBJECTS");
  const int each = (lines + tables - 1) / tables;
  for (int t = 0; t < tables; ++t) {
    g(0, "SORTENTSTABLE")(5, hex(0x100 + t))(100, "AcDbSortentsTable")(330, "1F");
    for (int k = t * each; k < std::min(lines, (t + 1) * each); ++k) {
      // The sort handle falls as k rises, so the stored order runs against the order of the lines.
      g(331, hex(0x10000 + k))(5, hex(0x10000000L + lines - k));
    }
  }
  g(0, "ENDSEC")(0, "EOF");
  return g.text();
}

std::string multilineTextDrawing(long pieces, int pieceBytes) {
  std::string out = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n41\n200\n";
  const std::string piece = "3\n" + std::string(static_cast<std::size_t>(pieceBytes), 'W') + "\n";
  // Reserving the full size up front means the loop appends without growing the string again.
  out.reserve(out.size() + static_cast<std::size_t>(pieces) * piece.size() + 64);
  for (long k = 0; k < pieces; ++k) out += piece;
  out += "1\nEND\n0\nENDSEC\n0\nEOF\n";
  return out;
}
