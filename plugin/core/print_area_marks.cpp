/*
 * Marks the pending print areas held in gBatchPrintRangeTargets. It takes the list, switches to
 * the space of one area, keeps the areas of that space, zooms around them, hands them to the
 * overlay and reports through the return window. In the compact mode, the compact panel is hidden
 * first and fills the list itself. Each failure prints its reason and reopens the panel.
 */
#include "core/print_area_marks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "cad/base/command_line.h"
#include "cad/commands/sysvars.h"
#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "core/panel_handoffs.h"
#include "core/panel_lifecycle.h"
#include "core/range_overlay.h"
#include "core/view_points.h"
#include "core/work_active.h"
#include "foundation/format.h"

// Swapped out by each run that finds it non-empty, so a list is used for one marking only.
std::vector<VexBatchFocusTarget> gBatchPrintRangeTargets;

namespace {

// Whose mark can be drawn: a pending box of positive, finite size.
bool markable(const VexBatchFocusTarget& t) {
  const double w = t.maxX - t.minX;
  const double h = t.maxY - t.minY;
  // NaN corners fail as well, since every comparison with NaN is false. So do sizes that overflow,
  // such as minX -1e308 with maxX 1e308, whose width is infinite.
  return t.pending && t.minX < t.maxX && t.minY < t.maxY && std::isfinite(w) && std::isfinite(h);
}

// Model space is a single space, so layout names are compared only between layout areas.
bool sameSpace(const VexBatchFocusTarget& area, const VexBatchFocusTarget& chosen) {
  if (area.source != chosen.source) return false;
  return chosen.source == VexBatchPrintSourceModel || area.layoutName == chosen.layoutName;
}

void fail(const wchar_t* message) {
  cad::acutPrintf(L"\n%ls", message);
  vexBatchPrintPanelShow();
}

}  // namespace

void vexBatchPrintShowRanges() {
  if (vexBatchPrintWorkActive()) return;
  const bool lite = vexBatchWantsLite();
  if (lite) {
    hideLitePanel();
    prepareLiteRangeTargets();
  }
  // The message depends on the mode: the compact one says the range has no frames to show, the
  // full one asks for frames to be checked in the list.
  if (gBatchPrintRangeTargets.empty()) {
    return fail(lite ? L"当前范围没有可显示的图框；整张布局无需标记图框。"
                     : L"没有待标记的打印范围，请先在批打列表中勾选图框。");
  }
  std::vector<VexBatchFocusTarget> areas;
  // Taken out of the global before any switch, so the list is consumed whatever happens next.
  areas.swap(gBatchPrintRangeTargets);

  const std::wstring current = vexBatchCurrentLayoutName();
  // A layout area on the current layout is preferred, so no switch is needed; otherwise the first
  // area decides the space, model or a layout.
  auto chosen = std::find_if(areas.begin(), areas.end(), [&](const VexBatchFocusTarget& a) {
    return a.source == VexBatchPrintSourceLayout && a.layoutName == current;
  });
  if (chosen == areas.end()) chosen = areas.begin();
  const VexBatchFocusTarget space = *chosen;
  const bool model = space.source == VexBatchPrintSourceModel;
  if (!vexBatchActivateLayout(model ? L"Model" : space.layoutName)) {
    return fail(L"打印范围标记失败：无法切换到目标布局。");
  }
  // In a layout, paper space is made active, so the zoom and the marks use the layout's
  // coordinates rather than a viewport's.
  if (!model) cad::acedPspace();

  std::vector<VexBatchFocusTarget> kept;
  std::copy_if(areas.begin(), areas.end(), std::back_inserter(kept),
               [&](const VexBatchFocusTarget& a) { return sameSpace(a, space) && markable(a); });
  // Areas of other spaces and unmarkable ones drop out here; all of them are counted as hidden
  // below.
  if (kept.empty()) return fail(L"打印范围标记失败：当前空间没有有效图框。");

  double minX = kept.front().minX, minY = kept.front().minY, maxX = kept.front().maxX, maxY = kept.front().maxY;
  for (const VexBatchFocusTarget& a : kept) {
    minX = std::min(minX, a.minX);
    minY = std::min(minY, a.minY);
    maxX = std::max(maxX, a.maxX);
    maxY = std::max(maxY, a.maxY);
  }
  // Margin: 5% of the union's size but at least one unit. A 200×100 union gets mx 10 and my 5; a
  // 10×10 union gets 1 on each side.
  const double mx = std::max(0.05 * (maxX - minX), 1.0);
  const double my = std::max(0.05 * (maxY - minY), 1.0);
  const double window[] = {minX - mx, minY - my, maxX + mx, maxY + my};
  // Areas spread beyond the range of numbers leave the view as it is; each can still be marked.
  if (std::all_of(std::begin(window), std::end(window), [](double v) { return std::isfinite(v); })) {
    zoomToWorldWindow(window[0], window[1], window[2], window[3]);
  }

  // On failure the overlay has already erased any partial marks.
  if (!gBatchRangeOverlay.show(kept)) return fail(L"无法创建打印范围标记，请返回批打界面重试。");

  const long shown = static_cast<long>(kept.size());
  // Five areas with three kept give shown 3 and hidden 2.
  const long hidden = static_cast<long>(areas.size()) - shown;
  // The compact mode gets fixed texts without counts; the full mode gets the counted message
  // below.
  if (lite) {
    vexBatchShowReturnPanelWithMessage(
        chosenText("打印范围已标记", "Print areas marked", "列印範圍已標記"),
        chosenText("编号对应输出顺序，标记不会写入 DWG。", "Numbers follow export order; the DWG is unchanged.",
                   "編號對應輸出順序，標記不會寫入 DWG。"));
    return;
  }
  // With nothing hidden, only the shown count is given; otherwise both counts are given.
  const std::string message =
      hidden == 0 ? countedText(foundation::format(
                        translatedText("已标出 %ld 个区域；编号对应输出顺序，不会写入 DWG。"), shown))
                  : foundation::format(translatedText("当前布局标出 %ld 个；另有 %ld 个位于其他布局。"), shown, hidden);
  vexBatchShowReturnPanelWithMessage(translatedText("打印范围已标记"), message);
  cad::acutPrintf(L"\nDUZOZAREDSHOWRANGES shown=%ld hidden=%ld；返回批打界面后清除标记。", shown, hidden);
}
