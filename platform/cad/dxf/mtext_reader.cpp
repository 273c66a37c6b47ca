// Multiline texts as files store them: the entity's own groups, and its columns in whichever of the three forms
// the writer used.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/db/entities.h"
#include "loader.h"
#include "scanner.h"
#include "text.h"

namespace cad::dxf {
namespace {

// Column heights past this many are a damaged file's.
constexpr std::size_t kMostColumns = 1000;

MText::ColumnType columnType(long long value) {
  return value == 1 ? MText::ColumnType::fixed : value == 2 ? MText::ColumnType::dynamic : MText::ColumnType::none;
}

// With `leadingCount`, the first may be the count of those after it (as some writers give them in the entity):
// then it is dropped.
void setHeights(MText::Columns& columns, std::vector<double> heights, bool leadingCount) {
  if (leadingCount && !heights.empty() && heights[0] == static_cast<double>(heights.size() - 1)) {
    heights.erase(heights.begin());
  }
  for (double& h : heights) {
    if (!(h > 0) || !std::isfinite(h)) h = 0;
  }
  if (heights.size() > kMostColumns) heights.resize(kMostColumns);
  columns.heights = std::move(heights);
}

// The R2007 form: an embedded object after the entity's own groups, its column settings in its own codes.
bool embeddedColumns(const std::vector<Group>& groups, Scanner& s, MText& text) {
  auto at = std::find_if(groups.begin(), groups.end(),
                         [](const Group& g) { return g.code == 101 && sameWord(trim(g.value), "Embedded Object"); });
  if (at == groups.end()) return false;
  MText::Columns columns;
  std::vector<double> heights;
  double definedHeight = 0;
  for (++at; at != groups.end() && at->code != 1001 && at->code != 101; ++at) {
    const Group& g = *at;
    switch (g.code) {
      case 41: definedHeight = s.real(g); break;
      case 71: columns.type = columnType(s.integer(g)); break;
      case 72: columns.count = s.integer(g); break;
      case 44: columns.width = s.real(g); break;
      case 45: columns.gutter = s.real(g); break;
      case 73: columns.autoHeight = s.integer(g) != 0; break;
      case 74: columns.flowReversed = s.integer(g) != 0; break;
      case 46:
        if (heights.size() <= kMostColumns) heights.push_back(s.real(g));
        break;
      default: break;
    }
  }
  if (columns.type == MText::ColumnType::none) return false;
  setHeights(columns, std::move(heights), false);
  text.columns = std::move(columns);
  if (definedHeight > 0) text.definedHeight = definedHeight;
  return true;
}

// The older form: pairs of a code (1070) and its value (1070 or 1040) between ACAD_MTEXT_COLUMN_INFO_BEGIN and
// _END in the extended data of ACAD, and the defined height between ACAD_MTEXT_DEFINED_HEIGHT_BEGIN and _END.
// The other columns' texts are MTEXT entities of their own, which draw themselves.
void extendedDataColumns(const std::vector<Group>& groups, Scanner& s, MText& text) {
  bool inAcad = false;
  enum class Part { none, info, height } part = Part::none;
  MText::Columns columns;
  std::vector<double> heights;
  int pending = -1;  // the code whose value comes next
  bool inHeights = false, seen = false;
  for (const Group& g : groups) {
    if (g.code == 1001) {
      inAcad = trim(g.value) == "ACAD";
      part = Part::none;
      continue;
    }
    if (!inAcad) continue;
    if (g.code == 1000) {
      const std::string_view marker = trim(g.value);
      part = marker == "ACAD_MTEXT_COLUMN_INFO_BEGIN"      ? Part::info
             : marker == "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN" ? Part::height
                                                           : Part::none;
      pending = -1;
      inHeights = false;
      continue;
    }
    if (part == Part::none) continue;
    if (pending < 0) {
      if (g.code == 1070) pending = s.integer(g);
      else if (inHeights && g.code == 1040 && heights.size() <= kMostColumns) heights.push_back(s.real(g));
      continue;
    }
    const int code = pending;
    pending = -1;
    if (part == Part::height) {
      if (code == 46 && g.code == 1040) text.definedHeight = s.real(g);
      continue;
    }
    seen = true;
    switch (code) {
      case 75: columns.type = columnType(s.integer(g)); break;
      case 76: columns.count = s.integer(g); break;
      case 78: columns.flowReversed = s.integer(g) != 0; break;
      case 79: columns.autoHeight = s.integer(g) != 0; break;
      case 48: columns.width = s.real(g); break;
      case 49: columns.gutter = s.real(g); break;
      case 50: inHeights = true; break;  // the count; the heights follow as 1040 groups
      default: break;
    }
  }
  if (!seen || columns.type == MText::ColumnType::none) return;
  setHeights(columns, std::move(heights), false);
  text.columns = std::move(columns);
}

}  // namespace

std::unique_ptr<Entity> readMText(const std::vector<Group>& groups, const std::vector<Group>& fields, Scanner& s,
                                  TextDecoder& decoder) {
  auto text = std::make_unique<MText>();
  std::string contents;
  std::string_view style;
  Vector3d direction;
  bool hasDirection = false;
  // From the column type (75) on, the entity's groups are its column data (R2018): 48 and 50 there are the
  // columns' width and heights, not the linetype scale and the rotation.
  bool inColumns = false;
  std::vector<double> heights;
  for (const Group& g : fields) {
    if (inColumns) {
      switch (g.code) {
        case 76: text->columns.count = s.integer(g); continue;
        case 78: text->columns.flowReversed = s.integer(g) != 0; continue;
        case 79: text->columns.autoHeight = s.integer(g) != 0; continue;
        case 48: text->columns.width = s.real(g); continue;
        case 49: text->columns.gutter = s.real(g); continue;
        case 50:
          if (heights.size() <= kMostColumns) heights.push_back(s.real(g));
          continue;
        default: break;
      }
    }
    switch (g.code) {
      case 1:
      case 3:  // 3 carries the leading chunks, 1 the last; past what a text holds (a byte more) they are let go
        if (contents.size() <= kMostTextBytes) contents += g.value.substr(0, kMostTextBytes + 1 - contents.size());
        break;
      case 7: style = g.value; break;
      case 40: text->textHeight = s.real(g); break;
      case 41: text->width = s.real(g); break;
      case 46: text->definedHeight = s.real(g); break;
      case 50: text->rotation = s.real(g) * kDegrees; break;
      case 71: text->attachment = s.integer(g); break;
      case 44: text->lineSpacingFactor = s.real(g); break;
      case 73: text->lineSpacingStyle = s.integer(g); break;
      case 75:
        text->columns.type = columnType(s.integer(g));
        inColumns = true;
        break;
      case 90: {
        const int flags = s.integer(g);
        text->backgroundFill = (flags & 1) != 0;
        text->useBackgroundColor = (flags & 2) != 0;
        break;
      }
      case 63: text->backgroundAci = s.integer(g); break;
      case 421: text->backgroundRgb = static_cast<unsigned>(s.integer(g)) & 0xFFFFFFu; break;
      case 45: text->backgroundScaleFactor = s.real(g); break;
      default:
        if (coordinate(g, 11, direction, s)) hasDirection = true;
        else coordinate(g, 10, text->location, s) || coordinate(g, 210, text->normal, s);
        break;
    }
  }
  if (text->columns.type != MText::ColumnType::none) {
    setHeights(text->columns, std::move(heights), true);
  } else if (&groups != &fields && !embeddedColumns(groups, s, *text)) {
    extendedDataColumns(groups, s, *text);
  }
  text->contents = decoder.contents(contents);
  if (!style.empty()) text->styleName = decoder.name(style);
  if (hasDirection && (direction.x != 0 || direction.y != 0 || direction.z != 0)) {
    // The direction is in world coordinates; the rotation is measured in the text's plane.
    const Matrix3d plane = Matrix3d::planeToWorld(text->normal);
    const double x = direction.x * plane.m[0][0] + direction.y * plane.m[1][0] + direction.z * plane.m[2][0];
    const double y = direction.x * plane.m[0][1] + direction.y * plane.m[1][1] + direction.z * plane.m[2][1];
    text->rotation = std::atan2(y, x);
  }
  return text;
}

}  // namespace cad::dxf
