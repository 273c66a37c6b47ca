/*
 * Sums a linetype's absolute dash lengths and registers the linetype table and record class names.
 */
#include "cad/db/linetype_table.h"

#include <cmath>

#include "cad/db/rx_class_definition.h"

namespace cad {

double LinetypeTableRecord::patternLength() const {
  double length = 0;
  for (double d : dashes) length += std::fabs(d);
  return length;
}

QUODL_RX_CLASS(LinetypeTableRecord, L"AcDbLinetypeTableRecord")
QUODL_RX_CLASS(LinetypeTable, L"AcDbLinetypeTable")

}  // namespace cad
