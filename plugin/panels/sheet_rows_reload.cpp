// The rows from recognition: a reload rebuilds them for the selected source and scope, keeps the manual rows
// while the drawing stays, and refills the plot-style choice for the drawing's kind of plot styles.

#include <algorithm>
#include <climits>
#include <string>

#include "cad/base/command_line.h"
#include "core/host_bridge.h"
#include "core/recognition_link.h"
#include "foundation/format.h"
#include "foundation/transforms.h"
#include "foundation/user_defaults.h"
#include "panels/batch_print_panel_controller.h"
#include "panels/lite_panel.h"
#include "plot/plot_style_queries.h"
#include "recognition/blank_frames.h"
#include "recognition/layout_scan.h"
#include "recognition/model_scan.h"
#include "recognition/paper.h"
#include "recognition/recognition_state.h"
#include "toolkit/application.h"
#include "toolkit/menu.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/segmented_control.h"
#include "toolkit/table_view.h"
#include "toolkit/text_field.h"
#include "ui/application_panel.h"
#include "ui/localisation.h"

namespace {

constexpr double kRangeMargin = 0.5;

// A frame counts only when it lies wholly inside the range, widened by the margin; a frame that
// only overlaps the range is left out.
bool insideRange(double minX, double minY, double maxX, double maxY, const VexBatchLayoutSelectionRange& range) {
  return minX >= range.minX - kRangeMargin && minY >= range.minY - kRangeMargin &&
         maxX <= range.maxX + kRangeMargin && maxY <= range.maxY + kRangeMargin;
}

std::string text(const std::wstring& wide) { return vexBatchNSString(wide); }

// Sizes are rounded to whole units: "A3" with 420.4 and 297 gives "A3｜420 × 297".
std::string paperText(const std::wstring& name, double a, double b) {
  return foundation::format("%@｜%.0f × %.0f", name, a, b);
}

// Saves the paper the row was built with, which applyPaperToSelectedRows puts back when the
// automatic mode is chosen.
void keepOriginalPaper(VexBatchPrintRow& row) {
  row.originalPaperName = row.paperName;
  row.originalPaperShortSide = row.paperShortSide;
  row.originalPaperLongSide = row.paperLongSide;
  row.paperOverridden = false;
}

// Without extension, and lower-cased for comparison.
std::string baseName(const std::string& name) {
  // "Mono.ctb" gives "mono", "a.b.ctb" gives "a.b", and ".stb", whose only dot is at 0, is kept
  // whole as ".stb".
  const auto dot = name.find_last_of('.');
  return foundation::lowercased(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

bool endsWith(const std::string& s, const std::string& suffix) {
  // Case-sensitive; the caller lowercases the name it checks.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Fills the display texts from the row's data. A manual row that was never renamed gets a
// two-digit number, so manualNumber 3 gives "手动图框 03". setupName is derived only from a non-empty
// setupEvidence, and any frame layer is appended last. With no evidence, setupName is left as it
// was set.
void vexBatchComposeRowTexts(VexBatchPrintRow& row) {
  const bool layout = row.source == VexBatchPrintSourceLayout;
  if (row.manuallyAdded && !layout) row.sourceName = QDLT("模型空间");
  if (row.manuallyAdded && !row.renamed) {
    row.layoutName = foundation::format(QDLT("手动图框 %02ld"), static_cast<long>(row.manualNumber));
  }
  if (row.setupEvidence == "手动补框") {
    row.setupName = layout ? foundation::format(QDLT("%@｜手动补框"), row.sourceName) : QDLT("模型空间｜手动补框");
  } else if (row.setupEvidence == "模型空间") {
    row.setupName = QDLT("模型空间");
  } else if (!row.setupEvidence.empty()) {
    row.setupName = foundation::format("%@｜%@", row.sourceName, QDLT(row.setupEvidence));
    if (!row.frameLayer.empty()) row.setupName += foundation::format("｜%@", row.frameLayer);
  }
}

void VexBatchPrintPanelController::reloadFromActiveDrawing() {
  reloadPlotStylesForActiveDrawing();
  refreshResolvedOutputPath();

  // The new drawing's key is taken before anything is cleared, so the comparison below can tell
  // whether the drawing has changed.
  const std::string key = vexBatchCurrentDrawingKey();
  // Before its first load the panel has no drawing of its own: frames, a block or a range picked before it stay
  // only when they were picked on this drawing.
  const std::string earlier = drawingKey_.empty() ? pickedChoicesDrawingKey() : drawingKey_;
  drawingKey_ = key;
  // Only a real change of drawing clears manual rows, removed rows, picked frames, the range and
  // the block; the picking modes then fall back to automatic. An unknown earlier drawing counts as
  // no change.
  if (!earlier.empty() && earlier != key) {
    manualRows_.clear();
    removedRows_.clear();
    gBatchSelectedFrameEntityIds.clear();
    gBatchLayoutSelectionRange = VexBatchLayoutSelectionRange();
    gBatchDesignatedFrameBlock.clear();
    if (gBatchFrameRecognitionMode == VexBatchFrameRecognitionPickedEntities ||
        gBatchFrameRecognitionMode == VexBatchFrameRecognitionDesignatedBlock) {
      gBatchFrameRecognitionMode = VexBatchFrameRecognitionAutomatic;
    }
  }

  updateRecognitionStatus();
  allRows_.clear();
  rows_.clear();

  // These are the values choiceRefusedWhilePlotting puts back into the controls during a plot.
  loadedSource_ = sourceMode_->selectedSegment();
  loadedScope_ = layoutScope_->selectedSegment();
  const VexBatchPrintSource source = loadedSource_ == 0 ? VexBatchPrintSourceLayout : VexBatchPrintSourceModel;
  std::wstring currentLayout;
  bool currentOnly = false;
  if (source == VexBatchPrintSourceModel) {
    reloadModelRows();
  } else {
    currentLayout = vexBatchCurrentLayoutName();
    // On the Model tab, or with no drawing, there is no current layout to narrow the list to: every layout is
    // listed.
    currentOnly = layoutScope_->selectedSegment() == 0 && !currentLayout.empty() && currentLayout != L"Model";
    reloadLayoutRows(currentLayout, currentOnly);
  }
  // Manual rows of the other source are not shown but stay in manualRows_, and they come back when
  // the source is switched again.
  for (const auto& row : manualRows_) {
    if (row->source == source) allRows_.push_back(row);
  }
  // The rebuilt rows are new objects, so removed rows from the earlier scan are forgotten and
  // Restore has nothing to bring back.
  removedRows_.clear();
  countBlankFrames(currentLayout, currentOnly);
  // Frames were found, every one empty: the tiles count them as excluded, and the status says so.
  if (allRows_.empty() && blankExcludedCount_ > 0) {
    // This replaces the status line the reload set, and the no-drawing text below replaces it in
    // turn.
    statusLabel_->setStringValue(foundation::format(
        QDLT("已跳过 %lu 个空白图框；取消勾选“排除空白矩形”即可列出。"), blankExcludedCount_));
  }
  // Without a drawing there is nothing to scan, which the status says as the compact panel says it.
  if (!vexBatchHasActiveDocument()) statusLabel_->setStringValue(vexBatchLiteNoDrawingText());
  // Filtering runs last, over the complete allRows_, so rows_ and the table reflect this reload.
  applyFilterAndSort();
  refreshRecoveryState();
}

void VexBatchPrintPanelController::reloadModelRows() {
  const VexBatchLayoutSelectionRange& range = gBatchLayoutSelectionRange;
  // A range drawn for layouts does not narrow model frames.
  const bool ranged = range.active && range.kind == VexBatchPrintSourceModel;
  for (const VexBatchPrintFrameRecord& frame : vexCollectModelFrames()) {
    if (ranged && !insideRange(frame.minX, frame.minY, frame.maxX, frame.maxY, range)) continue;
    auto row = std::make_shared<VexBatchPrintRow>();
    row->selected = true;
    row->source = VexBatchPrintSourceModel;
    row->layoutName = text(frame.name);
    row->sourceName = row->layoutName;
    // A frame with no layer gets the model-space setup text through vexBatchComposeRowTexts; a
    // frame with a layer shows that layer as its setup, which the compose step leaves alone.
    if (frame.layer.empty()) row->setupEvidence = "模型空间";
    else row->setupName = text(frame.layer);
    vexBatchComposeRowTexts(*row);
    row->minX = frame.minX;
    row->minY = frame.minY;
    row->maxX = frame.maxX;
    row->maxY = frame.maxY;
    const double w = frame.maxX - frame.minX;
    const double h = frame.maxY - frame.minY;
    // The paper is chosen from the frame's size, but the label shows the frame's own size: an 841
    // by 594 frame reads "name｜841 × 594".
    const VexBatchPrintPaperSpec paper = vexBatchPaperForMode(VexBatchPrintPaperModeAutomatic, w, h);
    row->paperShortSide = paper.shortSide;
    row->paperLongSide = paper.longSide;
    row->paperName = paperText(paper.name, w, h);
    keepOriginalPaper(*row);
    allRows_.push_back(row);
  }
  headingLabel_->setStringValue(QDLT("模型空间图框"));
  statusLabel_->setStringValue(
      allRows_.empty() ? QDLT("未识别到图框。自动识别当前空间直接放置的矩形和标准图块图框。")
                       : QDLT("模型图框复用布局物理边界规则，不依赖视口；DWG 不修改、不保存。"));
  paperMode_->setEnabled(true);
  layoutScope_->setEnabled(false);
}

void VexBatchPrintPanelController::reloadLayoutRows(const std::wstring& currentLayout, bool currentOnly) {
  const VexBatchLayoutSelectionRange& range = gBatchLayoutSelectionRange;
  const bool ranged = range.active && range.kind == VexBatchPrintSourceLayout;
  for (const VexBatchPrintLayoutRecord& record : vexCollectPaperLayouts()) {
    if (currentOnly && !currentLayout.empty() && record.layoutName != currentLayout) continue;
    // A range keeps only frame windows on the range's layout that lie wholly inside it, so whole
    // layouts are dropped while a range is active.
    if (ranged && (!record.layoutWindow || record.layoutName != range.layoutName ||
                   !insideRange(record.minX, record.minY, record.maxX, record.maxY, range))) {
      continue;
    }
    // A record that is neither a frame window nor a whole layout does not become a row.
    if (!record.layoutWindow && !record.wholeLayout) continue;
    auto row = std::make_shared<VexBatchPrintRow>();
    row->selected = true;
    row->source = VexBatchPrintSourceLayout;
    row->layoutName = text(record.sheetName);
    row->sourceName = text(record.layoutName);
    row->setupName = text(record.plotConfigName);
    row->layoutWindow = record.layoutWindow;
    row->exactPaperFrame = record.exactPaperFrame;
    row->minX = record.minX;
    row->minY = record.minY;
    row->maxX = record.maxX;
    row->maxY = record.maxY;
    row->enclosedViewportCount = record.enclosedViewportCount;
    row->activeViewportCount = record.activeViewportCount;
    // Frame windows use the paper the scan found and are labelled with their paper size. Whole
    // layouts get an automatic paper; their label is the media name, or else the paper name, with
    // no sizes. Only frame windows go through vexBatchComposeRowTexts, so a whole layout's setup
    // stays the plot configuration name.
    if (record.layoutWindow) {
      row->paperShortSide = record.paper.shortSide;
      row->paperLongSide = record.paper.longSide;
      row->paperName = paperText(record.paper.name, record.paperWidth, record.paperHeight);
      row->setupEvidence = record.exactPaperFrame ? "实际图框" : "视口推算";
      row->frameLayer = text(record.frameLayer);
      vexBatchComposeRowTexts(*row);
    } else {
      const VexBatchPrintPaperSpec paper =
          vexBatchPaperForMode(VexBatchPrintPaperModeAutomatic, record.paperWidth, record.paperHeight);
      row->paperShortSide = paper.shortSide;
      row->paperLongSide = paper.longSide;
      row->paperName = text(record.canonicalMediaName.empty() ? paper.name : record.canonicalMediaName);
    }
    keepOriginalPaper(*row);
    row->sourceTabOrder = record.tabOrder;
    allRows_.push_back(row);
  }
  headingLabel_->setStringValue(currentOnly ? foundation::format(QDLT("当前布局：%@"), currentLayout)
                                            : QDLT("当前图纸：全部布局 / 布局图框"));
  statusLabel_->setStringValue(allRows_.empty()
                                   ? QDLT("当前图纸没有可打印布局。")
                                   : QDLT("超大布局会按其中的图框视口逐张输出；普通布局仍按整张输出。DWG 不修改、不保存。"));
  paperMode_->setEnabled(true);
  layoutScope_->setEnabled(true);
}

void VexBatchPrintPanelController::countBlankFrames(const std::wstring& currentLayout, bool currentOnly) {
  // Reads the control rather than loadedSource_; during a reload the two agree, because
  // loadedSource_ was just set from it.
  const bool layouts = sourceMode_->selectedSegment() == 0;
  const VexBatchScanDiagnostics& diagnostics = layouts ? gBatchLayoutDiagnostics : gBatchModelDiagnostics;
  // Only layouts limited to the current one are filtered by name; every other case counts blank
  // frames across the whole scan.
  const std::wstring layoutFilter = layouts && currentOnly ? currentLayout : std::wstring();
  const VexBatchLayoutSelectionRange& range = gBatchLayoutSelectionRange;
  const VexBatchPrintSource source = layouts ? VexBatchPrintSourceLayout : VexBatchPrintSourceModel;
  if (range.active && range.kind == source) {
    // Model-space blank frames carry no layout name.
    const QDLExcludedBlankFrame window(layouts ? range.layoutName : std::wstring(), range.minX, range.minY,
                                       range.maxX, range.maxY);
    blankExcludedCount_ = QDLCountExcludedBlankFrames(diagnostics.excludedBlankFrames, layoutFilter, &window);
  } else {
    blankExcludedCount_ = QDLCountExcludedBlankFrames(diagnostics.excludedBlankFrames, layoutFilter, nullptr);
  }
}

void VexBatchPrintPanelController::reloadPlotStylesForActiveDrawing() {
  // Nothing happens while the plot-style control does not exist.
  if (!plotStyleMode_) return;
  std::string preferred;
  // The style picked now wins over the saved one; an empty represented object means the per-layout
  // entry, which then falls back to the default.
  if (const toolkit::MenuItem* item = plotStyleMode_->selectedItem()) {
    preferred = item->representedObject().value_or("");
  }
  if (preferred.empty()) {
    preferred = foundation::UserDefaults::standard().stringForKey("Quodline.PlotStyle").value_or("");
  }
  const std::string suffix = vexBatchNSString(vexBatchRequiredPlotStyleSuffix());
  const std::vector<std::string> styles = vexBatchAvailablePlotStyles(false);

  plotStyleMode_->removeAllItems();
  plotStyleMode_->addItemWithTitle(QDLT("按布局设置"));
  // Item 0 stands for the layout's own setting, with an empty style, and it is also the fallback
  // selection.
  plotStyleMode_->lastItem()->setRepresentedObject(std::string());
  for (const std::string& style : styles) {
    plotStyleMode_->addItemWithTitle(style);
    plotStyleMode_->lastItem()->setRepresentedObject(style);
  }

  std::string target;
  // A preferred style that already has the required suffix is kept. Otherwise a style with the
  // same base name is searched for: "Mono.ctb" finds "mono.stb" in the list, because both reduce
  // to "mono".
  if (endsWith(foundation::lowercased(preferred), suffix)) {
    target = preferred;
  } else if (preferred.size() > 4) {
    const auto same = std::find_if(styles.begin(), styles.end(),
                                   [&](const std::string& style) { return baseName(style) == baseName(preferred); });
    if (same != styles.end()) target = *same;
  }
  long chosen = 0;
  const std::string wanted = foundation::lowercased(target);
  // Matching ignores case and starts at 1; when the target is empty or missing, item 0 stays
  // selected.
  for (long i = 1; i < plotStyleMode_->numberOfItems(); ++i) {
    if (foundation::lowercased(plotStyleMode_->itemAtIndex(i)->representedObject().value_or("")) == wanted) {
      chosen = i;
      break;
    }
  }
  plotStyleMode_->selectItemAtIndex(chosen);
  const std::string selected = plotStyleMode_->selectedItem()->representedObject().value_or("");
  // Without a drawing the list is empty only for want of one: the saved choice stays for the next drawing.
  if (vexBatchHasActiveDocument()) foundation::UserDefaults::standard().setString(selected, "Quodline.PlotStyle");
  // Writes the plot-style kind, the required suffix and the selection to the command line, with
  // "layout-default" for item 0.
  cad::acutPrintf(L"\nDUZOZAREDPLOTSTYLEMODE mode=%ls required=%ls selected=%ls",
                  vexBatchUsesNamedPlotStyles() ? L"STB" : L"CTB", vexBatchRequiredPlotStyleSuffix().c_str(),
                  selected.empty() ? L"layout-default" : vexBatchWideString(selected).c_str());
}

void VexBatchPrintPanelController::sourceModeChanged() {
  if (choiceRefusedWhilePlotting()) return;
  foundation::UserDefaults::standard().setInteger(sourceMode_->selectedSegment(), "Quodline.SourceMode");
  // A range belongs to one source, so changing the source clears it, and picked or block modes
  // fall back to automatic.
  gBatchLayoutSelectionRange = VexBatchLayoutSelectionRange();
  if (gBatchFrameRecognitionMode == VexBatchFrameRecognitionPickedEntities ||
      gBatchFrameRecognitionMode == VexBatchFrameRecognitionDesignatedBlock) {
    gBatchFrameRecognitionMode = VexBatchFrameRecognitionAutomatic;
    gBatchSelectedFrameEntityIds.clear();
    gBatchDesignatedFrameBlock.clear();
  }
  // A refusal beeps and says so on the command line.
  static_cast<void>(queueCommand("DUZOZAREDREFRESH"));
}

void VexBatchPrintPanelController::layoutScopeChanged() {
  if (choiceRefusedWhilePlotting()) return;
  foundation::UserDefaults::standard().setInteger(layoutScope_->selectedSegment(), "Quodline.LayoutScope");
  // Unlike a source change, a scope change reloads at once, without queuing a command.
  reloadFromActiveDrawing();
}

void addManualFrameToFullPanel(VexBatchPrintSource source, const std::string& layoutName, double x1, double y1,
                               double x2, double y2) {
  VexBatchPrintPanelController& panel = ensureBatchPrintPanel();
  auto row = std::make_shared<VexBatchPrintRow>();
  row->selected = true;
  row->manuallyAdded = true;
  row->source = source;
  const bool layout = source == VexBatchPrintSourceLayout;
  // A layout frame with no layout name is put on "Layout1"; model frames get their source name
  // from vexBatchComposeRowTexts.
  row->sourceName = layout ? (layoutName.empty() ? std::string("Layout1") : layoutName) : std::string();
  // Numbered after the rows already in manualRows_: with two there, the new frame is 3 and reads
  // "手动图框 03".
  row->manualNumber = static_cast<std::int64_t>(panel.manualRows().size() + 1);
  row->setupEvidence = "手动补框";
  vexBatchComposeRowTexts(*row);
  // The largest tab order this type can hold.
  row->sourceTabOrder = INT64_MAX;
  row->layoutWindow = layout;
  row->exactPaperFrame = true;
  // The corners may come in any order; (10, 50) and (0, 20) give a box from 0 to 10 by 20 to 50,
  // which is 10 wide and 30 high.
  row->minX = std::min(x1, x2);
  row->minY = std::min(y1, y2);
  row->maxX = std::max(x1, x2);
  row->maxY = std::max(y1, y2);
  const double w = row->maxX - row->minX;
  const double h = row->maxY - row->minY;
  const VexBatchPrintPaperSpec paper = vexBatchPaperForMode(VexBatchPrintPaperModeAutomatic, w, h);
  row->paperShortSide = paper.shortSide;
  row->paperLongSide = paper.longSide;
  row->paperName = paperText(paper.name, w, h);
  keepOriginalPaper(*row);
  panel.manualRows().push_back(row);
  panel.allRows().push_back(row);
  panel.applyFilterAndSort();
  // The current filter may hide the new row; in that case nothing is highlighted or scrolled.
  const auto shown = std::find(panel.rows().begin(), panel.rows().end(), row);
  if (shown != panel.rows().end()) {
    const long index = shown - panel.rows().begin();
    panel.table()->selectRowIndexes({index}, false);
    panel.table()->scrollRowToVisible(index);
  }
  panel.statusLabel()->setStringValue(QDLT("手动图框已加入当前任务，不会写入或保存 DWG。"));
  // No reload: it would take the highlight off the new row.
  toolkit::Application::shared().activateIgnoringOtherApps(true);
  panel.panel()->makeKeyAndOrderFront();
}
