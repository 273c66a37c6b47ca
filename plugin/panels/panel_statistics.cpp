// The four tiles, the summary line and the diagnostics line: recomputed from the rows and the last scans at every
// change of the list; nothing is kept between updates.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/interface_text.h"
#include "foundation/format.h"
#include "foundation/transforms.h"
#include "panels/batch_print_panel_controller.h"
#include "recognition/recognition_state.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "ui/localisation.h"
#include "ui/modern_metric.h"

namespace {

// The paper a row's text names: what stands before the first bar.
std::string paperKey(const std::string& paperName) {
  // Cuts at the first full-width bar: "A3｜420×297" gives "A3", and text without a bar is kept
  // whole. An empty prefix becomes the localised automatic-match label, so such rows are still
  // tallied.
  const std::string key = paperName.substr(0, paperName.find("｜"));
  return key.empty() ? QDLT("自动匹配") : key;
}

// Narrows a counter to long to match the %ld conversions of the format strings.
long n(std::uint64_t value) { return static_cast<long>(value); }

}  // namespace

// One pass over all rows: rows with a layout name are printable, the ticked ones among them are
// selected, and each selected row adds one to its paper's tally.
void VexBatchPrintPanelController::updateWorkspaceStatistics() {
  std::uint64_t printable = 0;
  std::uint64_t selected = 0;
  std::map<std::string, std::uint64_t> tally;
  for (const auto& row : allRows_) {
    // A row without a layout name is left out of both counts and the tally, yet still counts in
    // the first tile's total through allRows_.size().
    if (row->layoutName.empty()) continue;
    ++printable;
    if (!row->selected) continue;
    ++selected;
    ++tally[paperKey(row->paperName)];
  }
  std::vector<std::pair<std::string, std::uint64_t>> papers(tally.begin(), tally.end());
  // The map orders keys byte by byte; this re-sorts them with foundation::naturalCompare for the
  // paper line.
  std::stable_sort(papers.begin(), papers.end(),
                   [](const auto& a, const auto& b) { return foundation::naturalCompare(a.first, b.first) < 0; });
  std::string lines;
  for (const auto& [paper, count] : papers) {
    if (!lines.empty()) lines += "，";
    // Two papers give, for example, "A3 × 2，A4 × 5", joined with a full-width comma.
    lines += foundation::format("%@ × %@", paper, count);
  }

  const auto removed = static_cast<std::uint64_t>(removedRows_.size());
  // Blank-filtered candidates plus manually removed rows: 3 blank and 2 removed give 5.
  const std::uint64_t excluded = blankExcludedCount_ + removed;
  struct Tile {
    std::uint64_t value;
    std::string detail;
    std::string explanation;
  };
  // Tiles follow the order of the workspace's metric views: total, printable, excluded, selected.
  // The total adds the excluded rows to allRows_, so 10 rows with 5 excluded show 15.
  const Tile tiles[] = {
      {allRows_.size() + excluded, foundation::format(QDLT("已选择 %lu 个"), selected),
       QDLT("当前空间与范围的可用页面、空白过滤候选及手动移除之和；不代表 DWG 文件数。")},
      {printable, printable != 0 ? QDLT("识别成功") : QDLT("暂无可打印图纸"),
       QDLT("当前范围内识别并保留的页面（含手动补框）")},
      {excluded, foundation::format(QDLT("空白 %lu · 移除 %lu"), blankExcludedCount_, removed),
       QDLT("当前范围内被空白矩形过滤器移除的候选（同位置去重）及手动移除；不包含未勾选、搜索隐藏或其他几何规则排除。")},
      {selected, selected != 0 ? lines : QDLT("未选择页面"),
       QDLT("按全部已勾选页面预计，不受搜索隐藏影响；合并或拆分 PDF 不改变页数，最终以打印成功结果为准。")},
  };
  const auto& metrics = workspace_->metrics();
  // Bounded by both sizes, so with fewer metric views the remaining tiles are simply not shown.
  for (std::size_t i = 0; i < metrics.size() && i < std::size(tiles); ++i) {
    QDLModernMetric& metric = *metrics[i];
    const std::string value = foundation::format("%lu", tiles[i].value);
    metric.valueLabel()->setStringValue(value);
    metric.detailLabel()->setStringValue(tiles[i].detail);
    // The tile's tooltip puts the explanation above the detail; the title's tooltip carries the
    // explanation alone.
    metric.setToolTip(foundation::format("%@\n%@", tiles[i].explanation, tiles[i].detail));
    metric.titleLabel()->setToolTip(tiles[i].explanation);
    // The spoken label joins the title's current text, the value and the detail.
    metric.setAccessibilityLabel(
        foundation::format("%@：%@，%@", metric.titleLabel()->stringValue(), value, tiles[i].detail));
  }
}

void VexBatchPrintPanelController::updateSummary() {
  // The tiles are refreshed first, so they and the summary line are computed from the same rows.
  updateWorkspaceStatistics();

  // Counts ticked rows across all rows, including rows without a layout name, which the tiles
  // leave out.
  const auto selected = std::count_if(allRows_.begin(), allRows_.end(), [](const auto& row) { return row->selected; });
  // Segment 0 of the source control is the layout source; otherwise the rows are model-space
  // frames.
  const bool layouts = sourceMode_->selectedSegment() == 0;
  std::string status = recognitionStatusLabel_->stringValue();
  // An empty recognition status reads as the automatic-recognition label.
  if (status.empty()) status = QDLT("自动识别");
  summaryLabel_->setStringValue(countedText(
      foundation::format(QDLT("共 %ld 个%@，已选 %ld 个；当前显示 %ld 个；手动 %ld 个；暂时移除 %ld 个；%@"),
                         static_cast<long>(allRows_.size()), layouts ? QDLT("布局") : QDLT("图框"),
                         static_cast<long>(selected), static_cast<long>(rows_.size()),
                         static_cast<long>(manualRows_.size()), static_cast<long>(removedRows_.size()), status)));

  // Both diagnostics lines come from the global diagnostics of the last scan of the chosen source,
  // not from the rows.
  std::string first;
  std::string second;
  if (layouts) {
    const VexBatchScanDiagnostics& d = gBatchLayoutDiagnostics;
    first = foundation::format(
        QDLT("识别诊断｜原始图框 %ld，多视口外框 %ld→%ld，单视口外框 %ld→%ld，纸空间外框 %ld→%ld，图块优先排除外框 %ld，"
             "内部小框排除 %ld，几何闭合 %ld，旧式曲线矩形 %ld，规则排除 %ld"),
        n(d.rawCandidates), n(d.enclosingCandidates), n(d.promotedEnclosures), n(d.singleViewportCandidates),
        n(d.promotedSingleViewportFrames), n(d.contentOnlyCandidates), n(d.promotedContentOnlyFrames),
        n(d.lowerPriorityOuterExcluded), n(d.nestedChildExcluded), n(d.geometryClosedRectangles),
        n(d.legacyCurveRectangles), n(d.filteredOut));
    // Ends with the scan's final count next to allRows_.size(), so the whole-scan figure and the
    // current range can be compared.
    second = foundation::format(
        QDLT("图框视口｜无 %ld，单个 %ld，多个 %ld；编号视口 %ld，辅助配对 %ld，最终图框 %ld，视口回退排除 %ld，重复排除 "
             "%ld，全部扫描 %ld，当前范围 %ld"),
        n(d.acceptedWithoutViewport), n(d.acceptedSingleViewport), n(d.acceptedMultipleViewports), n(d.viewports),
        n(d.matched), n(d.outerFrameGroups), n(d.suppressedFallbackViewports), n(d.duplicates), n(d.finalCount),
        static_cast<long>(allRows_.size()));
  } else {
    const VexBatchScanDiagnostics& d = gBatchModelDiagnostics;
    first = foundation::format(QDLT("识别诊断｜原始候选 %ld，旋转待适配 %ld，动态块 %ld，Xref %ld，非等比块 %ld"),
                               n(d.rawCandidates), n(d.rotatedCandidates), n(d.dynamicBlockReferences),
                               n(d.externalReferenceBlocks), n(d.nonUniformScaleReferences));
    second = foundation::format(QDLT("规则排除 %ld，重复排除 %ld，内部小框排除 %ld，图块优先排除外框 %ld，最终图框 %ld"),
                                n(d.filteredOut), n(d.duplicates), n(d.nestedChildExcluded),
                                n(d.lowerPriorityOuterExcluded), n(d.finalCount));
  }
  // The label and its tooltip get the same two lines, joined by a newline.
  const std::string diagnostics = foundation::format("%@\n%@", first, second);
  diagnosticsLabel_->setStringValue(diagnostics);
  diagnosticsLabel_->setToolTip(diagnostics);
}
