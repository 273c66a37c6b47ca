// The recognition choices of the full panel and its requests that need the drawing: each writes what the host
// command is to do, says so in the status line, steps out of the way and queues the command, whose result
// comes back to the panel (a rescan, or the return window after locating and marking).

#include "core/focus_target.h"
#include "core/frame_picking.h"
#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "core/print_area_marks.h"
#include "core/sheet_locate.h"
#include "foundation/format.h"
#include "foundation/user_defaults.h"
#include "panels/batch_print_panel_controller.h"
#include "recognition/recognition_state.h"
#include "toolkit/button.h"
#include "toolkit/segmented_control.h"
#include "ui/application_panel.h"
#include "ui/localisation.h"

namespace {

// Segment 0 means layouts; any other segment means model space, so segment 1 gives
// VexBatchPrintSourceModel.
VexBatchPrintSource sourceOf(const toolkit::SegmentedControl& sourceMode) {
  return sourceMode.selectedSegment() != 0 ? VexBatchPrintSourceModel : VexBatchPrintSourceLayout;
}

// layoutName receives the row's sourceName, which for layout rows is the layout the frame lies on,
// not the sheet name shown in the table; pending is always set.
VexBatchFocusTarget targetOf(const VexBatchPrintRow& row) {
  VexBatchFocusTarget target;
  target.source = row.source;
  target.layoutName = vexBatchWideString(row.sourceName);
  target.minX = row.minX;
  target.minY = row.minY;
  target.maxX = row.maxX;
  target.maxY = row.maxY;
  target.pending = true;
  return target;
}

}  // namespace

// Returns false and changes nothing when plotting does not refuse. Otherwise it sets the source,
// the scope and both option checkboxes back to what the current rows were loaded with, so the
// controls never show a choice the rows do not reflect.
bool VexBatchPrintPanelController::choiceRefusedWhilePlotting() {
  if (!refusedWhilePlotting()) return false;
  const auto state = [](bool on) { return on ? toolkit::control_state::on : toolkit::control_state::off; };
  sourceMode_->setSelectedSegment(loadedSource_);
  layoutScope_->setSelectedSegment(loadedScope_);
  includeNonPlottableButton_->setState(state(gBatchIncludeNonPlottableLayers));
  excludeBlankRectanglesButton_->setState(state(gBatchExcludeBlankRectangles));
  return true;
}

void VexBatchPrintPanelController::refreshRecognition() {
  if (refusedWhilePlotting()) return;
  static_cast<void>(queueCommand("DUZOZAREDREFRESH"));
}

// Drops picked entities and any designated block, stores mode 0 as the default, then rescans with
// the automatic mode.
void VexBatchPrintPanelController::automaticRecognition() {
  if (refusedWhilePlotting()) return;
  gBatchFrameRecognitionMode = VexBatchFrameRecognitionAutomatic;
  gBatchSelectedFrameEntityIds.clear();
  gBatchDesignatedFrameBlock.clear();
  foundation::UserDefaults::standard().setInteger(0, "Quodline.RecognitionMode");
  static_cast<void>(queueCommand("DUZOZAREDREFRESH"));
}

// The panel steps aside for the pick and comes back when the command is done; it comes back at once when the
// command cannot be started, rather than staying out of sight.
void VexBatchPrintPanelController::handOff(const std::string& prompt, const char* command) {
  showStatus(prompt);
  panel_->orderOut();
  if (!queueCommand(command)) panel_->makeKeyAndOrderFront();
}

void VexBatchPrintPanelController::pickFrameLayer() {
  if (refusedWhilePlotting()) return;
  // The source comes from the segmented control as it is now, not from loadedSource_, and the
  // requested flag is set before handOff queues the command.
  gBatchInteractionSource = sourceOf(*sourceMode_);
  gBatchInteractionSourceRequested = true;
  handOff(QDLT("请在 CAD 图面点选一个图形，以它所在的图层识别图框。"), "DUZOZAREDPICKLAYER");
}

void VexBatchPrintPanelController::pickFrames() {
  if (refusedWhilePlotting()) return;
  gBatchInteractionSource = sourceOf(*sourceMode_);
  gBatchInteractionSourceRequested = true;
  handOff(QDLT("请在 CAD 图面框选或逐个选择需要打印的图块、矩形。"), "DUZOZAREDPICKFRAMES");
}

void VexBatchPrintPanelController::pickFrameBlock() {
  if (refusedWhilePlotting()) return;
  gBatchInteractionSource = sourceOf(*sourceMode_);
  gBatchInteractionSourceRequested = true;
  handOff(QDLT("请在 CAD 图面点选一个图块；将打印全部同名图块。"), "DUZOZAREDPICKBLOCK");
}

void VexBatchPrintPanelController::selectPrintRange() {
  if (refusedWhilePlotting()) return;
  // The range's source is stored before the command is queued, and the prompt names model space or
  // the current layout to match it.
  gBatchRangeSource = sourceOf(*sourceMode_);
  handOff(gBatchRangeSource == VexBatchPrintSourceModel ? QDLT("请在模型空间指定打印范围的两个对角点。")
                                                        : QDLT("请在当前布局指定打印范围的两个对角点。"),
          "DUZOZAREDSELECTRANGE");
}

void VexBatchPrintPanelController::clearPrintRange() {
  if (refusedWhilePlotting()) return;
  // Resets to a default-constructed range and rebuilds the rows at once, with no host command.
  gBatchLayoutSelectionRange = VexBatchLayoutSelectionRange();
  reloadFromActiveDrawing();
}

void VexBatchPrintPanelController::recognitionOptionChanged() {
  // A refusal puts both checkboxes back; otherwise their states become the globals and are saved
  // before the rescan.
  if (choiceRefusedWhilePlotting()) return;
  gBatchIncludeNonPlottableLayers = includeNonPlottableButton_->state() == toolkit::control_state::on;
  gBatchExcludeBlankRectangles = excludeBlankRectanglesButton_->state() == toolkit::control_state::on;
  foundation::UserDefaults& defaults = foundation::UserDefaults::standard();
  defaults.setBool(gBatchIncludeNonPlottableLayers, "Quodline.IncludeNonPlottableLayers");
  defaults.setBool(gBatchExcludeBlankRectangles, "Quodline.ExcludeBlankRectangles");
  showStatus(QDLT("识别选项已更新，正在重新扫描…"));
  static_cast<void>(queueCommand("DUZOZAREDREFRESH"));
}

void VexBatchPrintPanelController::focusSelected() {
  if (refusedWhilePlotting()) return;
  // selectedRow() of -1, meaning nothing is highlighted, fails the same bounds check as an index
  // past the end.
  const long highlighted = table_->selectedRow();
  if (highlighted < 0 || highlighted >= static_cast<long>(rows_.size())) {
    return refuse(QDLT("请先在列表中选中一个页面，再点击“定位”。"));
  }
  // Checked after the selection, so an empty selection gets its own message first.
  if (refusedForOtherDrawing()) return;
  const VexBatchPrintRow& row = *rows_[static_cast<std::size_t>(highlighted)];
  gBatchFocusTarget = targetOf(row);
  handOff(foundation::format(QDLT("正在定位并高亮：%@"), row.layoutName), "DUZOZAREDFOCUS");
}

void VexBatchPrintPanelController::showPrintRanges() {
  if (refusedWhilePlotting()) return;
  if (refusedForOtherDrawing()) return;
  // The targets are rebuilt every time and numbered in output order over all rows, not the
  // filtered table: with checked rows A (a whole layout), B and C, B is marked 2 and C is marked
  // 3.
  gBatchPrintRangeTargets.clear();
  std::uint64_t number = 0;
  for (const auto& row : orderedOutputRows()) {
    // Unchecked or unnamed rows are not plotted, so they take no number.
    if (!row->selected || row->layoutName.empty()) continue;
    ++number;
    // A whole layout has no box to mark, but keeps its place in the numbering.
    if (!(row->maxX > row->minX && row->maxY > row->minY)) continue;
    VexBatchFocusTarget target = targetOf(*row);
    target.number = number;
    gBatchPrintRangeTargets.push_back(target);
  }
  if (gBatchPrintRangeTargets.empty()) {
    // Nothing is queued when no row has a box, so the panel stays in front.
    return refuse(QDLT("当前没有可标记的已勾选图框；普通整张布局无需框选范围。"));
  }
  handOff(countedText(
              foundation::format(QDLT("正在标记 %ld 个打印区域…"), static_cast<long>(gBatchPrintRangeTargets.size()))),
          "DUZOZAREDSHOWRANGES");
}

void VexBatchPrintPanelController::addManualFrame() {
  if (refusedWhilePlotting()) return;
  if (refusedForOtherDrawing()) return;
  // Manual frames record the source the control shows now, before the corners are picked.
  gBatchManualSource = sourceOf(*sourceMode_);
  handOff(QDLT("请在图面上依次指定图框的两个对角点。"), "DUZOZAREDADDFRAME");
}
