/*
 * Helpers for plotting that reach the host's working database and coordinate system: one finds the
 * model-space layout, one turns a world-coordinate window into a display-coordinate box, and one
 * records the drawing's file on a plot info. Each gets the database through the host application
 * services, and when there is no database it gives up, either by answering false or by changing
 * nothing.
 */
#include "plot/plot_host_steps.h"

#include <algorithm>
#include <limits>

#include "cad/base/result_buffer.h"
#include "cad/commands/ucs.h"
#include "cad/db/database.h"
#include "cad/db/tables.h"
#include "cad/plot/plot_info.h"

namespace {

// Null when the host gives no application services or has no working database. Every caller treats
// this as nothing to do.
cad::Database* workingDatabase() {
  const cad::HostApplicationServices* services = cad::acdbHostApplicationServices();
  return services == nullptr ? nullptr : services->workingDatabase();
}

// Coordinate-system codes for acedTrans, passed as RTSHORT values in the from and to result
// buffers.
constexpr short kWorldCoordinates = 0;
constexpr short kDisplayCoordinates = 2;

}  // namespace

// Walks the layout dictionary and stops at the first layout whose modelType is true. It fills the
// record's id and sheet name, using "Model" when the layout has no name or an empty one. A layout
// that cannot be opened is skipped. Both the layout and the dictionary are closed before
// returning.
bool vexBatchFindModelLayout(VexBatchPrintLayoutRecord& record) {
  cad::Database* db = workingDatabase();
  if (db == nullptr) return false;
  cad::Dictionary* layouts = nullptr;
  if (db->getLayoutDictionary(layouts, cad::kForRead) != cad::eOk || layouts == nullptr) return false;
  bool found = false;
  for (const auto& [entryName, id] : layouts->entries) {
    cad::Layout* layout = nullptr;
    if (cad::acdbOpenObject(layout, id, cad::kForRead) != cad::eOk) continue;
    if (layout->modelType()) {
      const wchar_t* name = nullptr;
      const bool named = layout->getName(name) == cad::eOk && name != nullptr && *name != L'\0';
      record.layoutId = id;
      record.sheetName = named ? name : L"Model";
      found = true;
    }
    layout->close();
    if (found) break;
  }
  layouts->close();
  return found;
}

// All four corners are transformed, not just two, because the display frame can be turned against
// the world. The answer is the axis-aligned box around the transformed corners. It is false when
// any corner fails to transform, or when the box has no width or no height.
bool vexBatchWorldWindowToDisplay(double minX, double minY, double maxX, double maxY, double& x0, double& y0,
                                  double& x1, double& y1) {
  cad::resbuf from, to;
  from.restype = to.restype = cad::RTSHORT;
  from.resval.rint = kWorldCoordinates;
  to.resval.rint = kDisplayCoordinates;
  const double corners[4][2] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
  // Starting at plus and minus infinity lets the first corner set both bounds.
  double lowX = std::numeric_limits<double>::infinity(), lowY = lowX;
  double highX = -lowX, highY = -lowX;
  for (const auto& corner : corners) {
    const cad::ads_point world = {corner[0], corner[1], 0};
    cad::ads_point display = {0, 0, 0};
    if (cad::acedTrans(world, &from, &to, 0, display) != cad::RTNORM) return false;
    lowX = std::min(lowX, display[0]);
    lowY = std::min(lowY, display[1]);
    highX = std::max(highX, display[0]);
    highY = std::max(highY, display[1]);
  }
  x0 = lowX;
  y0 = lowY;
  x1 = highX;
  y1 = highY;
  return x0 < x1 && y0 < y1;
}

// Only a drawing with a non-empty file name is recorded. The plot info of an unsaved drawing is
// left as it is.
void vexBatchSetPlotInfoOriginalPath(cad::PlotInfo* plotInfo) {
  cad::Database* db = workingDatabase();
  if (plotInfo == nullptr || db == nullptr) return;
  const wchar_t* name = nullptr;
  if (db->getFilename(name) == cad::eOk && name != nullptr && *name != L'\0') plotInfo->setOrgFilePath(name);
}
