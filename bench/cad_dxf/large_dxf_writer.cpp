/*
 * Writes synthetic DXF text for the benchmarks as pairs of lines, a group code and its value.
 * Writer buffers those pairs in a string, flushes them to the stream in chunks of about a
 * megabyte, counts the bytes and hands out rising hexadecimal handles. writeLargeDxf and
 * writeLayoutsDxf emit the sections in the same order: header, tables, blocks, entities, objects.
 * layoutHandles runs before the block record table, and its handles are reused by the layout
 * blocks, the viewports and the LAYOUT objects. Fixed handles such as "1F" for model space and
 * "2F" for the frame block tie owners to records across sections.
 */
#include "large_dxf_writer.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The title block's attributes: tag, where in the block, and the sheet's value (%d: its number).
struct TitleField {
  const char* tag;
  double x, y;
  const char* value;
};
// Positions are in block units; sheet multiplies them by 100. A value holding a printf specifier
// gets the sheet number plus one, and snprintf ignores the extra argument for values without one.
constexpr TitleField kTitleFields[] = {
    {"PROJECT", 660, 560, "HARBOUR QUARTER, BLOCK C"}, {"CLIENT", 660, 548, "CITY HOUSING TRUST"},
    {"TITLE1", 660, 536, "GENERAL ARRANGEMENT"},       {"TITLE2", 660, 524, "FLOOR PLAN, SHEET %d"},
    {"TITLE3", 660, 512, "WALLS, ROOMS AND COLUMNS"},  {"NUMBER", 660, 40, "A-%04d"},
    {"REVISION", 800, 40, "C"},                        {"STATUS", 660, 28, "FOR CONSTRUCTION"},
    {"SCALE", 660, 16, "1:100"},                       {"PAPER", 740, 16, "A1"},
    {"DATE", 800, 16, "2026-12-01"},                   {"DRAWN", 660, 80, "J. SMITH"},
    {"CHECKED", 720, 80, "A. BROWN"},                  {"APPROVED", 780, 80, "K. LEE"},
    {"JOB", 660, 92, "24-117"},                        {"SHEET", 740, 92, "%d"},
    {"ARCHITECT", 660, 104, "NORTH YARD STUDIO"},      {"PHASE", 760, 104, "TECHNICAL DESIGN"},
    {"LEVEL", 660, 116, "LEVEL 00"},                   {"ZONE", 740, 116, "ZONE %d"},
};

class Writer {
 public:
  explicit Writer(std::ofstream& out) : out_(out) {}
  // "%3d" right-aligns the code in three columns, so code 0 becomes "  0". Once the buffer passes
  // 1 << 20 bytes it is flushed, so a large file never sits whole in memory.
  void group(int code, const std::string& value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%3d\n", code);
    text_ += buffer;
    text_ += value;
    text_ += '\n';
    if (text_.size() > (1 << 20)) flush();
  }
  void real(int code, double value) {
    char buffer[32];
    // Fixed six decimals: 420 is written as "420.000000".
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    group(code, buffer);
  }
  // Follows the DXF rule for coordinates: x at the code, y at code + 10, z at code + 20. The z is
  // always 0, so point(10, …) writes codes 10, 20 and 30.
  void point(int code, double x, double y) {
    real(code, x);
    real(code + 10, y);
    real(code + 20, 0);
  }
  // Every call uses up a handle. Counting starts at 0x100, above every fixed handle this file
  // writes ("30", "2F", "1F", "1E", "1B", "22", "1A", "C"), so generated handles never repeat one
  // of them.
  std::string handle() {
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(next_++));
    return buffer;
  }
  // The header every entity shares. Passing paper adds group 67 = 1, which marks the entity as
  // belonging to paper space.
  void entity(const char* type, const std::string& owner, const char* layer, const char* subclass, bool paper = false) {
    group(0, type);
    group(5, handle());
    group(330, owner);
    group(100, "AcDbEntity");
    if (paper) group(67, "1");
    group(8, layer);
    group(100, subclass);
  }
  void flush() {
    out_ << text_;
    written_ += text_.size();
    text_.clear();
  }
  // Includes the text still in the buffer, so the size loop in writeLargeDxf sees the true size
  // before the final flush.
  std::uintmax_t written() const { return written_ + text_.size(); }

 private:
  std::ofstream& out_;
  std::string text_;
  std::uintmax_t written_ = 0;
  unsigned long long next_ = 0x100;
};

// Defines block TK-A1 with fixed handles 30 and 31, owned by record 2F, which blockRecordTable
// lists under the same name. The block holds three closed rectangles (sheet edge, border, title
// box), a text and one attribute definition per title field with an empty default.
void frameBlock(Writer& w) {
  w.group(0, "BLOCK");
  w.group(5, "30");
  w.group(330, "2F");
  w.group(100, "AcDbEntity");
  w.group(8, "0");
  w.group(100, "AcDbBlockBegin");
  w.group(2, "TK-A1");
  w.group(70, "0");
  w.point(10, 0, 0);
  w.group(3, "TK-A1");
  const double rects[][4] = {{0, 0, 841, 594}, {25, 10, 831, 584}, {651, 10, 831, 66}};
  for (const auto& r : rects) {
    w.entity("LWPOLYLINE", "2F", "FRAME", "AcDbPolyline");
    w.group(90, "4");
    w.group(70, "1");
    const double corners[][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
    for (const auto& c : corners) {
      w.real(10, c[0]);
      w.real(20, c[1]);
    }
  }
  w.entity("TEXT", "2F", "TEXT", "AcDbText");
  w.point(10, 660, 50);
  w.real(40, 5);
  w.group(1, "DRAWING TITLE");
  w.group(100, "AcDbText");
  for (const TitleField& f : kTitleFields) {
    w.entity("ATTDEF", "2F", "TEXT", "AcDbText");
    w.point(10, f.x, f.y);
    w.real(40, 3.5);
    w.group(1, "");
    w.group(100, "AcDbAttributeDefinition");
    w.group(3, f.tag);
    w.group(2, f.tag);
    w.group(70, "0");
  }
  w.group(0, "ENDBLK");
  w.group(5, "31");
  w.group(330, "2F");
  w.group(100, "AcDbEntity");
  w.group(8, "0");
  w.group(100, "AcDbBlockEnd");
}

// One sheet of content around a frame at (x, y), drawn at 1:100.
void sheet(Writer& w, double x, double y, int number) {
  // Group 66 = 1 announces that attributes follow, up to the SEQEND below. Scaling by 100 on every
  // axis turns the 841 by 594 frame into 84,100 by 59,400 units.
  w.entity("INSERT", "1F", "FRAME", "AcDbBlockReference");
  w.group(66, "1");
  w.group(2, "TK-A1");
  w.point(10, x, y);
  for (int code : {41, 42, 43}) w.real(code, 100);
  for (const TitleField& f : kTitleFields) {
    char value[64];
    std::snprintf(value, sizeof value, f.value, number + 1);
    w.entity("ATTRIB", "1F", "TEXT", "AcDbText");
    // Each attribute sits at the insert point plus its block offset times 100, and its height is
    // 3.5 × 100 = 350.
    w.point(10, x + f.x * 100, y + f.y * 100);
    w.real(40, 350);
    w.group(1, value);
    w.group(100, "AcDbAttribute");
    w.group(2, f.tag);
    w.group(70, "0");
  }
  w.group(0, "SEQEND");
  w.group(5, w.handle());
  w.group(330, "1F");
  w.group(100, "AcDbEntity");
  w.group(8, "FRAME");
  for (int k = 0; k < 40; ++k) {
    w.entity("LINE", "1F", "WALLS", "AcDbLine");
    w.point(10, x + 3000 + k * 1800, y + 5000);
    w.point(11, x + 3000 + k * 1800, y + 50000 + (k % 7) * 100);
  }
  for (int k = 0; k < 6; ++k) {
    w.entity("LWPOLYLINE", "1F", "ROOMS", "AcDbPolyline");
    w.group(90, "5");
    w.group(70, "1");
    const double x0 = x + 5000 + k * 12000, y0 = y + 10000;
    // The third column is a bulge, written as group 42 only when it is nonzero, so only the edge
    // leaving the second vertex is an arc.
    const double vertices[][3] = {{x0, y0, 0}, {x0 + 10000, y0, 0.25}, {x0 + 10000, y0 + 8000, 0},
                                  {x0 + 5000, y0 + 12000, 0}, {x0, y0 + 8000, 0}};
    for (const auto& v : vertices) {
      w.real(10, v[0]);
      w.real(20, v[1]);
      if (v[2] != 0) w.real(42, v[2]);
    }
  }
  for (int k = 0; k < 8; ++k) {
    w.entity("CIRCLE", "1F", "COLUMNS", "AcDbCircle");
    w.point(10, x + 4000 + k * 9000, y + 30000);
    w.real(40, 300);
  }
  for (int k = 0; k < 6; ++k) {
    w.entity("TEXT", "1F", "TEXT", "AcDbText");
    w.point(10, x + 6000 + k * 11000, y + 45000);
    w.real(40, 350);
    w.group(1, "ROOM " + std::to_string(number) + "-" + std::to_string(k));
    w.group(100, "AcDbText");
  }
}

// Paper layouts, each of the sheet's own viewport and one to three that show parts of the plan.
constexpr int kLayouts = 12;
// Steps of 90,000 by 65,000 exceed the scaled frame, leaving gaps between frames. Forty frames
// fill a row, and later rows run downward in negative y.
constexpr double kFrameStepX = 90000, kFrameStepY = 65000;
constexpr int kFramesInARow = 40;

struct LayoutHandles {
  std::string layout, block;
};

// The first paper layout is *Paper_Space, whose entities are in the ENTITIES section; the others' are blocks.
std::vector<LayoutHandles> layoutHandles(Writer& w, std::size_t count) {
  // The first layout always uses handles 1E (layout) and 1B (block). The others draw fresh
  // handles, two per layout.
  std::vector<LayoutHandles> layouts{{"1E", "1B"}};
  while (layouts.size() < count) layouts.push_back({w.handle(), w.handle()});
  return layouts;
}

std::string paperSpaceName(std::size_t k) {
  // k = 0 gives "*Paper_Space", k = 1 gives "*Paper_Space0", k = 2 gives "*Paper_Space1".
  return k == 0 ? std::string("*Paper_Space") : "*Paper_Space" + std::to_string(k - 1);
}

// The block records: model space, `blocks` (handle, name), then each layout's.
void blockRecordTable(Writer& w, const std::vector<LayoutHandles>& layouts,
                      const std::vector<std::array<std::string, 2>>& blocks) {
  w.group(0, "TABLE");
  w.group(2, "BLOCK_RECORD");
  // Each record holds its handle, its name and, under group 340, its layout. Model space points at
  // "22", the Model LAYOUT that layoutObjects writes; plain blocks carry "0".
  std::vector<std::array<std::string, 3>> records{{"1F", "*Model_Space", "22"}};
  for (const auto& b : blocks) records.push_back({b[0], b[1], "0"});
  for (std::size_t k = 0; k < layouts.size(); ++k)
    records.push_back({layouts[k].block, paperSpaceName(k), layouts[k].layout});
  for (const auto& r : records) {
    w.group(0, "BLOCK_RECORD");
    w.group(5, r[0]);
    w.group(100, "AcDbSymbolTableRecord");
    w.group(100, "AcDbBlockTableRecord");
    w.group(2, r[1]);
    w.group(340, r[2]);
  }
  w.group(0, "ENDTAB");
}

// The blocks of the layouts after the first, each holding what `contents(owner, k)` writes.
template <typename Contents>
void layoutBlocks(Writer& w, const std::vector<LayoutHandles>& layouts, Contents contents) {
  // Starts at 1 because layout 0's entities go into the ENTITIES section, owned by 1B.
  for (std::size_t k = 1; k < layouts.size(); ++k) {
    w.group(0, "BLOCK");
    w.group(5, w.handle());
    w.group(330, layouts[k].block);
    w.group(100, "AcDbEntity");
    w.group(8, "0");
    w.group(100, "AcDbBlockBegin");
    w.group(2, paperSpaceName(k));
    w.group(70, "0");
    w.point(10, 0, 0);
    w.group(3, paperSpaceName(k));
    contents(layouts[k].block, k);
    w.group(0, "ENDBLK");
    w.group(5, w.handle());
    w.group(330, layouts[k].block);
    w.group(100, "AcDbEntity");
    w.group(8, "0");
    w.group(100, "AcDbBlockEnd");
  }
}

// The paper every layout plots on.
struct Paper {
  const char* name;
  double width, height;
};

// The OBJECTS section: the layout dictionary and a LAYOUT object for the model and each paper layout, named
// "Sheet " and its number in `digits` digits.
void layoutObjects(Writer& w, const std::vector<LayoutHandles>& layouts, int digits, const Paper& paper) {
  w.group(0, "SECTION");
  w.group(2, "OBJECTS");
  w.group(0, "DICTIONARY");
  w.group(5, "C");
  w.group(330, "0");
  w.group(100, "AcDbDictionary");
  w.group(3, "ACAD_LAYOUT");
  w.group(350, "1A");
  w.group(0, "DICTIONARY");
  w.group(5, "1A");
  w.group(330, "C");
  w.group(100, "AcDbDictionary");
  // Each entry holds the layout handle, name, tab order, owning block record and a flag. The Model
  // entry alone has tab 0 and flag 1024.
  std::vector<std::array<std::string, 5>> entries{{"22", "Model", "0", "1F", "1024"}};
  for (std::size_t k = 0; k < layouts.size(); ++k) {
    char name[32];
    // "%0*zu" pads to `digits` digits: with 2 the first layout is "Sheet 01", with 5 it is "Sheet
    // 00001".
    std::snprintf(name, sizeof name, "Sheet %0*zu", digits, k + 1);
    entries.push_back({layouts[k].layout, name, std::to_string(k + 1), layouts[k].block, "0"});
  }
  // All name and handle pairs of the dictionary come before the first LAYOUT object, which would
  // end the dictionary.
  for (const auto& l : entries) {
    w.group(3, l[1]);
    w.group(350, l[0]);
  }
  for (const auto& l : entries) {
    w.group(0, "LAYOUT");
    w.group(5, l[0]);
    w.group(330, "1A");
    w.group(100, "AcDbPlotSettings");
    w.group(2, "DWG To PDF.pc3");
    w.group(4, paper.name);
    w.real(44, paper.width);
    w.real(45, paper.height);
    w.group(70, l[4]);
    w.group(72, "1");
    w.group(100, "AcDbLayout");
    w.group(1, l[1]);
    w.group(71, l[2]);
    w.group(330, l[3]);
  }
  w.group(0, "ENDSEC");
}

void viewport(Writer& w, const std::string& owner, int id, double cx, double cy, double width, double height,
              double viewX = 0, double viewY = 0, double viewHeight = 0) {
  w.entity("VIEWPORT", owner, "0", "AcDbViewport", true);
  w.point(10, cx, cy);
  w.real(40, width);
  w.real(41, height);
  w.group(68, "1");
  w.group(69, std::to_string(id));
  // The view centre and height are written only for a positive viewHeight, so the sheet's own
  // viewport keeps the reader's defaults.
  if (viewHeight > 0) {
    w.real(12, viewX);
    w.real(22, viewY);
    w.real(45, viewHeight);
  }
}

// Layout `k`'s viewports: side by side on an A1 sheet, each showing a frame of the plan at about 1:100.
void layoutViewports(Writer& w, const std::string& owner, int k) {
  // Viewport 1 covers the whole A1 sheet, enlarged by a tenth and centred on it.
  viewport(w, owner, 1, 420.5, 297, 841 * 1.1, 594 * 1.1);
  // Layouts cycle through one, two and three viewports: k = 0 gives 1, k = 1 gives 2, k = 2 gives
  // 3.
  const int count = 1 + k % 3;
  for (int j = 0; j < count; ++j) {
    // Worked example for k = 1, j = 1: frame (3 + 1) × 97 = 388, which is column 388 % 40 = 28 and
    // row 388 / 40 = 9. The view centre is then 28 × 90,000 + 42,050 = 2,562,050 by −9 × 65,000 +
    // 29,700 = −555,300, which is half a scaled frame in from that frame's corner.
    const int frame = (k * 3 + j) * 97;
    const double width = 800.0 / count;
    viewport(w, owner, 2 + j, 20 + width * (j + 0.5), 297, width, 560,
             (frame % kFramesInARow) * kFrameStepX + 42050, -(frame / kFramesInARow) * kFrameStepY + 29700, 59400);
  }
}

}  // namespace

std::uintmax_t writeLargeDxf(const std::string& path, std::uintmax_t minimumBytes) {
  // Returns 0 when the file cannot be opened for writing.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  Writer w(out);
  w.group(0, "SECTION");
  w.group(2, "HEADER");
  w.group(9, "$ACADVER");
  w.group(1, "AC1015");
  w.group(9, "$DWGCODEPAGE");
  w.group(3, "ANSI_1252");
  w.group(9, "$TILEMODE");
  w.group(70, "1");
  w.group(0, "ENDSEC");

  w.group(0, "SECTION");
  w.group(2, "TABLES");
  w.group(0, "TABLE");
  w.group(2, "LAYER");
  for (const char* layer : {"0", "FRAME", "WALLS", "ROOMS", "COLUMNS", "TEXT"}) {
    w.group(0, "LAYER");
    w.group(5, w.handle());
    w.group(100, "AcDbSymbolTableRecord");
    w.group(100, "AcDbLayerTableRecord");
    w.group(2, layer);
    w.group(70, "0");
    w.group(62, "7");
  }
  w.group(0, "ENDTAB");
  // Called only after the layer handles are drawn, so the layouts' handles come after the layers'.
  const std::vector<LayoutHandles> layouts = layoutHandles(w, kLayouts);
  blockRecordTable(w, layouts, {{"2F", "TK-A1"}});
  w.group(0, "ENDSEC");

  w.group(0, "SECTION");
  w.group(2, "BLOCKS");
  frameBlock(w);
  layoutBlocks(w, layouts,
               [&](const std::string& owner, std::size_t k) { layoutViewports(w, owner, static_cast<int>(k)); });
  w.group(0, "ENDSEC");

  w.group(0, "SECTION");
  w.group(2, "ENTITIES");
  // The size is checked before each sheet, so writing stops at the first sheet that reaches the
  // minimum. The viewports and objects that follow only add to the total, which therefore always
  // ends at or above minimumBytes.
  for (int n = 0; w.written() < minimumBytes; ++n) {
    sheet(w, (n % kFramesInARow) * kFrameStepX, -(n / kFramesInARow) * kFrameStepY, n);
  }
  // Layout 0's viewports go here, owned by 1B and flagged as paper space.
  layoutViewports(w, "1B", 0);
  w.group(0, "ENDSEC");

  layoutObjects(w, layouts, 2, {"ISO_A1_(841.00_x_594.00_MM)", 841, 594});
  w.group(0, "EOF");
  w.flush();
  out.close();
  // The stream is tested after close, so a failed final flush or close also yields 0.
  return out ? w.written() : 0;
}

std::uintmax_t writeLayoutsDxf(const std::string& path, std::size_t layoutCount, std::size_t modelLines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A count of 0 is refused because layoutHandles would still produce one layout.
  if (!out || layoutCount == 0) return 0;
  Writer w(out);
  w.group(0, "SECTION");
  w.group(2, "HEADER");
  w.group(9, "$ACADVER");
  w.group(1, "AC1015");
  w.group(9, "$TILEMODE");
  w.group(70, "0");
  w.group(0, "ENDSEC");

  const std::vector<LayoutHandles> layouts = layoutHandles(w, layoutCount);
  w.group(0, "SECTION");
  w.group(2, "TABLES");
  blockRecordTable(w, layouts, {});
  w.group(0, "ENDSEC");

  // Each sheet: the A3 sheet's own viewport and one onto the model's lines, 200 units of it across 400 mm.
  const auto sheetViewports = [&](const std::string& owner) {
    viewport(w, owner, 1, 210, 148.5, 420 * 1.1, 297 * 1.1);
    // A view 140 units high in a 277 mm high viewport, about 202 units across its 400 mm width.
    viewport(w, owner, 2, 210, 148.5, 400, 277, 100, 70, 140);
  };
  w.group(0, "SECTION");
  w.group(2, "BLOCKS");
  layoutBlocks(w, layouts, [&](const std::string& owner, std::size_t) { sheetViewports(owner); });
  w.group(0, "ENDSEC");

  w.group(0, "SECTION");
  w.group(2, "ENTITIES");
  for (std::size_t n = 0; n < modelLines; ++n) {
    w.entity("LINE", "1F", "0", "AcDbLine");
    // Lines fill columns of 20: n = 45 starts at x = (45 / 20) × 20 = 40, y = (45 % 20) × 7 = 35.
    // Each line runs 18 across and 5 up.
    const double y = static_cast<double>(n % 20) * 7, x = static_cast<double>(n / 20) * 20;
    w.point(10, x, y);
    w.point(11, x + 18, y + 5);
  }
  sheetViewports("1B");
  w.group(0, "ENDSEC");

  layoutObjects(w, layouts, 5, {"ISO_full_bleed_A3_(420.00_x_297.00_MM)", 420, 297});
  w.group(0, "EOF");
  w.flush();
  out.close();
  return out ? w.written() : 0;
}
