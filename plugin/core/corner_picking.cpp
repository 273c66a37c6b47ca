// The picks of two opposite corners: the print range and the manual frame.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "cad/base/command_line.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/sysvars.h"
#include "core/frame_picking.h"
#include "core/host_bridge.h"
#include "core/panel_handoffs.h"
#include "core/panel_lifecycle.h"
#include "core/pick_outcome.h"
#include "core/picked_range.h"
#include "core/recognition_link.h"
#include "core/view_points.h"
#include "core/work_active.h"

namespace {

// Holds two opposite corners in the order they were picked, not sorted. Callers sort them with min
// and max where they need a box.
struct Corners {
  cad::Point3d first, second;  // world coordinates, as picked
};

// kCancelled covers any answer other than RTNORM from either prompt. kNotConverted means
// worldPointOfPick gave no world point for a corner.
enum class CornerPick { kPicked, kCancelled, kNotConverted };

// Asks for a corner and the opposite one (a rubber band from the first) and takes both to world coordinates.
CornerPick pickCorners(const wchar_t* firstPrompt, const wchar_t* secondPrompt, Corners& corners) {
  cad::ads_point first, second;
  if (cad::acedGetPoint(nullptr, firstPrompt, first) != cad::RTNORM) return CornerPick::kCancelled;
  if (cad::acedGetCorner(first, secondPrompt, second) != cad::RTNORM) return CornerPick::kCancelled;
  const std::optional<cad::Point3d> a = worldPointOfPick(first);
  const std::optional<cad::Point3d> b = worldPointOfPick(second);
  // On every failure path corners is left untouched; it is written only when both points have
  // converted.
  if (!a || !b) return CornerPick::kNotConverted;
  corners = {*a, *b};
  return CornerPick::kPicked;
}

// Both sides longer than one drawing unit. Sides beyond the range of numbers count as unconvertible corners.
enum class Extent { kUsable, kTooSmall, kOverflow };

Extent extentOf(const Corners& c) {
  // Sides are measured from sorted coordinates, so any corner order gives a positive size. For
  // example, (10,5) and (2,20) give w=8 and h=15.
  const double w = std::max(c.first.x, c.second.x) - std::min(c.first.x, c.second.x);
  const double h = std::max(c.first.y, c.second.y) - std::min(c.first.y, c.second.y);
  // Infinite or NaN sides from huge coordinates are reported as a conversion failure. A NaN would
  // otherwise fail both tests below and be reported as too small.
  if (!std::isfinite(w) || !std::isfinite(h)) return Extent::kOverflow;
  // The test is strict: a side of exactly 1.0 counts as too small.
  return w > 1.0 && h > 1.0 ? Extent::kUsable : Extent::kTooSmall;
}

}  // namespace

void vexBatchPrintSelectRange() {
  // While a print runs, the command returns at once and prints no message.
  if (vexBatchPrintWorkActive()) return;
  const bool lite = vexBatchWantsLite();
  // The compact panel takes its range from the space the user is in. TILEMODE 1 means model; 0 or
  // an unreadable -1 means layout. The panel is hidden during the picks.
  if (lite) {
    gBatchRangeSource =
        vexBatchPrintSourceForCurrentSpace() == 1 ? VexBatchPrintSourceModel : VexBatchPrintSourceLayout;
    hideLitePanel();
  }
  const VexBatchPrintSource source = gBatchRangeSource;
  // Model switches to the Model tab. Layout needs a layout that is already current and never
  // switches to another one.
  if (!vexBatchActivateInteractionSpace(source)) {
    return reportPickFailure(L"框选打印范围失败：无法进入当前选择的布局或模型空间。",
                             "Print area failed: cannot enter the chosen layout or model space.");
  }
  Corners corners;
  switch (pickCorners(L"指定打印范围第一个角点: ", L"指定打印范围对角点: ", corners)) {
    case CornerPick::kCancelled: return reportPickFailure(L"已取消框选打印范围。", "Print area cancelled.");
    case CornerPick::kNotConverted:
      return reportPickFailure(L"框选打印范围失败：无法转换角点坐标。",
                               "Print area failed: cannot convert the corner points.");
    case CornerPick::kPicked: break;
  }
  switch (extentOf(corners)) {
    case Extent::kOverflow:
      return reportPickFailure(L"框选打印范围失败：无法转换角点坐标。",
                               "Print area failed: cannot convert the corner points.");
    case Extent::kTooSmall:
      return reportPickFailure(L"框选打印范围失败：所选范围过小。", "Print area failed: the area is too small.");
    case Extent::kUsable: break;
  }
  const bool model = source == VexBatchPrintSourceModel;
  PickedRange range;
  range.source = model ? VexBatchPrintSourceModel : VexBatchPrintSourceLayout;
  // A model range always carries the fixed name Model.
  range.layoutName = model ? L"Model" : vexBatchCurrentLayoutName();
  // A range must say which layout it belongs to: a guessed one could be another sheet.
  if (range.layoutName.empty())
    return reportPickFailure(L"框选打印范围失败：无法读取当前布局名称。",
                             "Print area failed: cannot read the current layout's name.");
  // The range is stored normalised, with min at or below max in each axis.
  range.minX = std::min(corners.first.x, corners.second.x);
  range.minY = std::min(corners.first.y, corners.second.y);
  range.maxX = std::max(corners.first.x, corners.second.x);
  range.maxY = std::max(corners.first.y, corners.second.y);

  // The compact panel receives the range directly and is shown again. The full panel's recognition
  // settings stay as they were.
  if (lite) {
    saveLiteRange(range);
    showLitePanel();
    return;
  }
  // In the full panel the range becomes the selection filter and recognition mode 0 is stored. The
  // panel then reloads.
  chooseSelectionRange(range);
  storeRecognitionMode(0);
  cad::acutPrintf(L"\n已限定%ls框选打印范围；列表只保留范围内完整包含的图框。", model ? L"模型" : L"布局");
  vexBatchPrintPanelReload();
}

// Unlike the range selection, this command has no work-active guard, and its space comes only from
// gBatchManualSource.
void vexBatchPrintAddManualFrame() {
  const VexBatchPrintSource source = gBatchManualSource;
  const bool model = source == VexBatchPrintSourceModel;
  if (model) {
    if (!vexBatchActivateLayout(L"Model"))
      return reportPickFailure(L"手动补框失败：无法切换到模型空间。",
                               "Add frame failed: cannot switch to model space.");
  } else {
    // A layout frame needs a layout already current; this code never switches layouts. acedPspace
    // then leaves any active viewport.
    if (vexBatchPrintSourceForCurrentSpace() != VexBatchPrintSourceLayout) {
      return reportPickFailure(L"手动补框失败：请先切换到目标布局，再从“布局”列表操作。",
                               "Add frame failed: switch to the layout first, then use the Layouts list.");
    }
    cad::acedPspace();
  }
  Corners corners;
  switch (pickCorners(L"指定图框第一个角点: ", L"指定图框对角点: ", corners)) {
    case CornerPick::kCancelled: return reportPickFailure(L"已取消手动补框。", "Add frame cancelled.");
    case CornerPick::kNotConverted:
      return reportPickFailure(L"手动补框失败：无法转换角点坐标。",
                               "Add frame failed: cannot convert the corner points.");
    case CornerPick::kPicked: break;
  }
  // A frame too small to plot is refused as a too-small range is.
  switch (extentOf(corners)) {
    case Extent::kOverflow:
      return reportPickFailure(L"手动补框失败：无法转换角点坐标。",
                               "Add frame failed: cannot convert the corner points.");
    case Extent::kTooSmall:
      return reportPickFailure(L"手动补框失败：所选图框过小。", "Add frame failed: the frame is too small.");
    case Extent::kUsable: break;
  }
  // A model frame carries an empty layout name.
  const std::wstring layoutName = model ? std::wstring() : vexBatchCurrentLayoutName();
  // The panel would put a frame without its layout on a layout of its own guessing.
  if (!model && layoutName.empty())
    return reportPickFailure(L"手动补框失败：无法读取当前布局名称。",
                             "Add frame failed: cannot read the current layout's name.");

  const VexBatchPrintSource frameSource = model ? VexBatchPrintSourceModel : VexBatchPrintSourceLayout;
  // The lambda captures the source, the converted name and both corners by value, because it is
  // queued and may run after this function returns. The corners go over in pick order.
  runOnMainThread([frameSource, name = vexBatchNSString(layoutName), corners] {
    addManualFrameToPanel(frameSource, name, corners.first.x, corners.first.y, corners.second.x, corners.second.y);
  });
  cad::acutPrintf(L"\n手动图框已加入当前批打任务；DWG 未修改、未保存。");
}
