// The sizes of dimension styles (DIMSTYLE) that leaders take their arrows from and feature control frames their
// text height, and the overrides an entity carries in its extended data.
#include <cmath>

#include "loader.h"

namespace cad::dxf {
namespace {

// DIMSCALE 0 scales by the viewport a dimension is drawn in; outside one that is 1.
double scaleOf(double dimscale) { return dimscale > 0 ? dimscale : 1; }

}  // namespace

void Loader::readDimStyle(const Record& record) {
  ownFields(record.groups, fields_);
  std::string_view name;
  DimSizes sizes;
  for (const Group& g : fields_) {
    switch (g.code) {
      case 2: name = g.value; break;
      case 40: sizes.scale = scanner_.real(g); break;
      case 41: sizes.arrow = scanner_.real(g); break;
      case 140: sizes.text = scanner_.real(g); break;
      default: break;
    }
  }
  if (scanner_.failed() || trim(name).empty()) return;
  dimStyles_.try_emplace(foldedName(decoder_.decode(name)), sizes);
}

Loader::DimSizes Loader::dimStyle(const std::wstring& styleName) const {
  // The entity's style, else the drawing's standard one; a style the drawing lacks has the format's defaults.
  auto style = dimStyles_.find(foldedName(styleName.empty() ? std::wstring(L"Standard") : styleName));
  return style != dimStyles_.end() ? style->second : DimSizes{};
}

double Loader::dimensionTextHeight(const std::wstring& styleName) const {
  const DimSizes sizes = dimStyle(styleName);
  const double height = sizes.text * scaleOf(sizes.scale);
  return std::isfinite(height) && height > 0 ? height : DimSizes{}.text;
}

double Loader::arrowSize(std::string_view styleName, const std::vector<Group>& groups) {
  DimSizes sizes = dimStyle(trim(styleName).empty() ? std::wstring() : decoder_.decode(styleName));
  // Overrides: after "DSTYLE" and "{", pairs of a variable's group code (1070) and its value, to "}".
  bool inAcad = false, inStyle = false;
  int variable = 0;
  for (const Group& g : groups) {
    if (g.code == 1001) {
      inAcad = trim(g.value) == "ACAD";
      inStyle = false;
      continue;
    }
    if (!inAcad) continue;
    if (g.code == 1000) {
      inStyle = trim(g.value) == "DSTYLE";
      variable = 0;
    } else if (inStyle && g.code == 1002 && trim(g.value) == "}") {
      inStyle = false;
    } else if (inStyle && g.code == 1070 && variable == 0) {
      double code = 0;
      variable = parseReal(trim(g.value), code) ? static_cast<int>(code) : -1;
    } else if (inStyle && (g.code == 1040 || g.code == 1070) && variable != 0) {
      double value = 0;
      if (parseReal(trim(g.value), value)) {
        if (variable == 40) sizes.scale = value;
        else if (variable == 41) sizes.arrow = value;
      }
      variable = 0;
    }
  }
  const double size = sizes.arrow * scaleOf(sizes.scale);
  return std::isfinite(size) && size > 0 ? size : 0;
}

}  // namespace cad::dxf
