/*
 * Locates the single pending target in gBatchFocusTarget. It consumes the target, switches to its
 * space, zooms with an 8% margin, draws a red outline with temporary vectors and shows the return
 * window. Each failure prints one line and stops without reopening any panel.
 */
#include "core/sheet_locate.h"

#include <algorithm>
#include <cmath>

#include "cad/base/command_line.h"
#include "cad/commands/sysvars.h"
#include "cad/documents/temporary_vectors.h"
#include "core/host_bridge.h"
#include "core/panel_lifecycle.h"
#include "core/view_points.h"

VexBatchFocusTarget gBatchFocusTarget;

namespace {

constexpr int kRed = 1;

// The world corners are turned into UCS points, since acedGrDraw takes prompt coordinates. The
// last argument draws the edge highlighted.
void drawEdge(const cad::Point3d& from, const cad::Point3d& to) {
  const cad::Point3d a = ucsPointOf(from), b = ucsPointOf(to);
  const cad::ads_point start = {a.x, a.y, a.z}, end = {b.x, b.y, b.z};
  cad::acedGrDraw(start, end, kRed, 1);
}

}  // namespace

void vexBatchPrintFocusPending() {
  if (!gBatchFocusTarget.pending) {
    cad::acutPrintf(L"\n没有待定位的图框，请先在批打面板中选择一项。");
    return;
  }
  // Consumed whatever happens next.
  const VexBatchFocusTarget target = gBatchFocusTarget;
  gBatchFocusTarget.pending = false;

  const bool model = target.source == VexBatchPrintSourceModel;
  if (!vexBatchActivateLayout(model ? L"Model" : target.layoutName)) {
    cad::acutPrintf(L"\n定位失败：无法切换到目标布局。");
    return;
  }
  if (!model) cad::acedPspace();

  const double w = target.maxX - target.minX;
  const double h = target.maxY - target.minY;
  // Margin: 8% of each side but at least one unit. A 420×297 box gets 33.6 and 23.76; a 5×5 box
  // gets 1 on each side.
  const double mx = std::max(0.08 * w, 1.0);
  const double my = std::max(0.08 * h, 1.0);
  const double window[] = {target.minX - mx, target.minY - my, target.maxX + mx, target.maxY + my};
  // Also refuses what no panel could mean: a box, or a view around it, beyond the range of numbers.
  if (!(w > 1e-9) || !(h > 1e-9) ||
      !std::all_of(std::begin(window), std::end(window), [](double v) { return std::isfinite(v); })) {
    cad::acutPrintf(L"\n定位失败：目标图框尺寸无效。");
    return;
  }
  zoomToWorldWindow(window[0], window[1], window[2], window[3]);

  // On the new view; the next regeneration or redraw takes it away.
  const cad::Point3d corners[] = {{target.minX, target.minY, 0},
                                  {target.maxX, target.minY, 0},
                                  {target.maxX, target.maxY, 0},
                                  {target.minX, target.maxY, 0}};
  // (i + 1) % 4 closes the outline: the fourth edge runs from the last corner back to the first.
  for (int i = 0; i < 4; ++i) drawEdge(corners[i], corners[(i + 1) % 4]);

  vexBatchShowReturnPanel();
  cad::acutPrintf(L"\n已定位并用红框临时高亮；执行 REGEN 后高亮会消失。");
}
