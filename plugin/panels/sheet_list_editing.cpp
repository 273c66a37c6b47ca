// Ordering, filtering and editing the sheet list: each action works on the rows the table highlights or on the
// row a cell belongs to, and refuses with a status line and the beep when there is nothing to act on.

#include <algorithm>
#include <set>
#include <string>

#include "core/interface_text.h"
#include "foundation/format.h"
#include "foundation/string_values.h"
#include "foundation/transforms.h"
#include "foundation/user_defaults.h"
#include "panels/batch_print_panel_controller.h"
#include "recognition/paper.h"
#include "toolkit/beep.h"
#include "toolkit/button.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "ui/localisation.h"

namespace {

// Indexes are signed, so -1 from an empty selection is rejected as well as any index at or past
// the end.
bool validIndex(long index, const VexBatchPrintRows& rows) {
  return index >= 0 && index < static_cast<long>(rows.size());
}

// Removes the first entry holding the same row object, compared by pointer; when the row is
// absent, nothing happens.
void eraseRow(VexBatchPrintRows& rows, const std::shared_ptr<VexBatchPrintRow>& row) {
  const auto it = std::find(rows.begin(), rows.end(), row);
  if (it != rows.end()) rows.erase(it);
}

}  // namespace

// Works on a copy of allRows_, so sorting never changes the natural order that moves and removals
// rely on. Segment 1 reverses that order, segment 2 sorts by name, and every other segment keeps
// it as it is.
VexBatchPrintRows VexBatchPrintPanelController::orderedOutputRows() const {
  VexBatchPrintRows ordered = allRows_;
  switch (sortMode_->selectedSegment()) {
    case 1:
      std::reverse(ordered.begin(), ordered.end());
      break;
    case 2:
      // Stable, so that rows of one name keep their order wherever the list is walked.
      std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return foundation::naturalCompare(a->layoutName, b->layoutName) < 0;
      });
      break;
    default:
      break;
  }
  return ordered;
}

// rows_ is rebuilt from scratch each time, so the table indexes used by the actions below always
// refer to this new list.
void VexBatchPrintPanelController::applyFilterAndSort() {
  rows_.clear();
  const std::string filter = foundation::trimmedWhitespace(filterField_->stringValue());
  if (filter.empty()) {
    rows_ = orderedOutputRows();
  } else {
    // The filter and each row's name, setup and paper are case-folded, so the match ignores case.
    // Because the three fields are joined with spaces, a filter can also match across a field
    // boundary, for example the end of the name plus the start of the setup.
    const std::string folded = foundation::caseFolded(filter);
    std::string haystack;
    for (const auto& row : orderedOutputRows()) {
      haystack.clear();
      haystack.append(row->layoutName).append(" ").append(row->setupName).append(" ").append(row->paperName);
      if (foundation::caseFolded(haystack).find(folded) != std::string::npos) rows_.push_back(row);
    }
  }
  // After the rebuild, the table, its column widths and the summary are refreshed together, so the
  // counts match the visible rows.
  table_->reloadData();
  updateTableColumnWidths();
  updateSummary();
}

void VexBatchPrintPanelController::sortModeChanged() {
  foundation::UserDefaults::standard().setInteger(sortMode_->selectedSegment(), "Quodline.SortMode");
  applyFilterAndSort();
}

void VexBatchPrintPanelController::filterChanged() { applyFilterAndSort(); }

void VexBatchPrintPanelController::paperModeChanged() {
  // Only the choice is saved; no row's paper changes until applyPaperToSelectedRows runs.
  foundation::UserDefaults::standard().setInteger(paperMode_->indexOfSelectedItem(), "Quodline.PaperMode");
}

std::int64_t VexBatchPrintPanelController::validatedContentScalePercent() {
  // A text the field's formatter refuses is still being edited and is no scale: the field keeps its last value,
  // which is the one applied and shown again.
  const toolkit::TextField& field = *contentScalePercentField_;
  // Whatever is typed, the result is clamped to 1–100 and written back to both the field and the
  // defaults: "250" becomes 100 and "0" becomes 1.
  std::string text = field.stringValue();
  if (field.isEditing() && field.formatter() && field.formatter()->refusal(text)) text = field.committedStringValue();
  const std::int64_t scale = std::clamp<std::int64_t>(foundation::integerValue(text), 1, 100);
  contentScalePercentField_->setIntegerValue(scale);
  foundation::UserDefaults::standard().setInteger(scale, "Quodline.ContentScalePercent");
  return scale;
}

void VexBatchPrintPanelController::contentScalePercentChanged() { static_cast<void>(validatedContentScalePercent()); }

// Table indexes point into rows_, the filtered list; an index outside it is skipped, so the result
// can be shorter than the selection.
VexBatchPrintRows VexBatchPrintPanelController::highlightedRows() const {
  VexBatchPrintRows highlighted;
  for (long index : table_->selectedRowIndexes()) {
    if (validIndex(index, rows_)) highlighted.push_back(rows_[static_cast<std::size_t>(index)]);
  }
  return highlighted;
}

void VexBatchPrintPanelController::applyScaleToSelectedRows() {
  if (table_->numberOfSelectedRows() == 0) {
    refuse(QDLL("请先高亮选中要修改比例的页面。", "Highlight sheets to change their scale.",
                "請先反白選取要修改比例的頁面。"));
    return;
  }
  // The scale is validated first, which also corrects and saves the field before any row takes the
  // value.
  const std::int64_t scale = validatedContentScalePercent();
  const std::set<long> highlighted = table_->selectedRowIndexes();
  const VexBatchPrintRows changed = highlightedRows();
  for (const auto& row : changed) row->contentScalePercent = scale;
  table_->reloadData();
  // The highlight read before reloadData is set again afterwards, so the same rows stay
  // highlighted for a further change.
  table_->selectRowIndexes(highlighted, false);
  showStatus(countedText(foundation::format(QDLL("已将 %lu 张选中图纸设为 %ld%%；其他图纸未改变。",
                                                 "Set %lu selected sheets to %ld%%; other sheets unchanged.",
                                                 "已將 %lu 張選取圖紙設為 %ld%%；其他圖紙未改變。"),
                                            static_cast<std::uint64_t>(changed.size()), scale)));
}

void VexBatchPrintPanelController::applyPaperToSelectedRows() {
  if (table_->numberOfSelectedRows() == 0) {
    refuse(QDLT("请先在表格中高亮选中要修改纸张的页面，可按住 Shift 或 Command 多选。"));
    return;
  }
  const VexBatchPrintRows changed = highlightedRows();
  const long mode = paperMode_->indexOfSelectedItem();
  for (const auto& row : changed) {
    // Modes 1 to 5 derive a paper from the row's own box size and name it long side by short side.
    // Any other mode puts back the paper saved when the row was built.
    if (mode >= 1 && mode <= 5) {
      const VexBatchPrintPaperSpec paper = vexBatchPaperForMode(static_cast<VexBatchPrintPaperMode>(mode),
                                                                row->maxX - row->minX, row->maxY - row->minY);
      row->paperShortSide = paper.shortSide;
      row->paperLongSide = paper.longSide;
      row->paperName = foundation::format("%@｜%.0f × %.0f", paper.name, paper.longSide, paper.shortSide);
      row->paperOverridden = true;
    } else {
      // An empty original name leaves the current name in place, but the sizes are still restored
      // and the override flag is cleared.
      if (!row->originalPaperName.empty()) row->paperName = row->originalPaperName;
      row->paperShortSide = row->originalPaperShortSide;
      row->paperLongSide = row->originalPaperLongSide;
      row->paperOverridden = false;
    }
  }
  table_->reloadData();
  updateSummary();
  const auto count = static_cast<long>(changed.size());
  showStatus(
      countedText(mode >= 1 && mode <= 5
                      ? foundation::format(QDLT("已将 %ld 个选中页面改为 %@；其他页面保持原纸张。"), count,
                                           paperMode_->titleOfSelectedItem())
                      : foundation::format(QDLT("已将 %ld 个选中页面恢复为各自原始纸张；其他页面未改变。"), count)));
}

void VexBatchPrintPanelController::selectAll() {
  // Runs over allRows_, so rows the filter hides are checked too; selectNone below clears them the
  // same way.
  for (const auto& row : allRows_) row->selected = true;
  table_->reloadData();
  updateSummary();
}

void VexBatchPrintPanelController::selectNone() {
  for (const auto& row : allRows_) row->selected = false;
  table_->reloadData();
  updateSummary();
}

void VexBatchPrintPanelController::toggleRow(toolkit::Control& sender) {
  // The control's tag carries the row's index in rows_; a sender that is not a button unchecks the
  // row.
  const long index = sender.tag();
  if (!validIndex(index, rows_)) return;
  const auto* box = dynamic_cast<const toolkit::Button*>(&sender);
  rows_[static_cast<std::size_t>(index)]->selected = box != nullptr && box->state() == toolkit::control_state::on;
  updateSummary();
}

void VexBatchPrintPanelController::renameRow(toolkit::Control& sender) {
  const long index = sender.tag();
  auto* field = dynamic_cast<toolkit::TextField*>(&sender);
  if (field == nullptr || !validIndex(index, rows_)) return;
  VexBatchPrintRow& row = *rows_[static_cast<std::size_t>(index)];
  const std::string name = foundation::trimmedWhitespace(field->stringValue());
  // An empty name is refused: the old name goes back into the field and the row is left unchanged.
  if (name.empty()) {
    field->setStringValue(row.layoutName);
    toolkit::beep();
    return;
  }
  // renamed is set only by a real change, so a manual row whose name was never edited keeps its
  // generated number name when the texts are composed again.
  if (name != row.layoutName) row.renamed = true;
  row.layoutName = name;
  field->setToolTip(name);
  updateSummary();
}

bool VexBatchPrintPanelController::listIsReorderable() const {
  // Manual moves are allowed only while rows_ and allRows_ line up one to one.
  return filterField_->stringValue().empty() && sortMode_->selectedSegment() == 0;
}

void VexBatchPrintPanelController::moveSelectedRow(long by) {
  if (!listIsReorderable()) {
    refuse(QDLT("请清空筛选并切换到“自然顺序”后再手动调序。"));
    return;
  }
  const long i = table_->selectedRow();
  // by is -1 for up and +1 for down; moving the first row up gives j = -1, so nothing happens, and
  // the same goes for moving the last row down.
  const long j = i + by;
  if (!validIndex(i, rows_) || !validIndex(j, rows_)) return;
  std::swap(rows_[static_cast<std::size_t>(i)], rows_[static_cast<std::size_t>(j)]);
  // With no filter and natural order both lists hold the same rows in the same order.
  if (validIndex(i, allRows_) && validIndex(j, allRows_)) {
    std::swap(allRows_[static_cast<std::size_t>(i)], allRows_[static_cast<std::size_t>(j)]);
  }
  table_->reloadData();
  // The highlight follows the moved row, so repeated clicks keep moving it.
  table_->selectRowIndexes({j}, false);
}

void VexBatchPrintPanelController::moveUp() { moveSelectedRow(-1); }

void VexBatchPrintPanelController::moveDown() { moveSelectedRow(1); }

// The list as it was before anything was removed: each removed row back at its place, the earliest first, so that
// the places of those after it still count it.
VexBatchPrintRows VexBatchPrintPanelController::listWithRemovedRows() const {
  // Example: from A B C D, B is removed at place 1, then D at place 3 of the whole list A B C D.
  // allRows_ is then A C; inserting B at 1 gives A B C, then D at 3 gives A B C D.
  VexBatchPrintRows removed = removedRows_;
  std::stable_sort(removed.begin(), removed.end(),
                   [](const auto& a, const auto& b) { return a->removedAt < b->removedAt; });
  VexBatchPrintRows list = allRows_;
  for (const auto& row : removed) {
    // std::min keeps the insert inside the list when allRows_ is shorter than it was when the
    // place was recorded.
    list.insert(list.begin() + static_cast<long>(std::min(row->removedAt, list.size())), row);
  }
  return list;
}

void VexBatchPrintPanelController::removeSelected() {
  if (table_->numberOfSelectedRows() == 0) {
    refuse(QDLT("请先选中要暂时移除的页面，可多选。"));
    return;
  }
  const VexBatchPrintRows removed = highlightedRows();
  const VexBatchPrintRows whole = listWithRemovedRows();
  for (const auto& row : removed) {
    // Each place is measured in the whole list with the earlier removals put back, so it stays
    // right whatever order rows are removed and restored in.
    row->removedAt = static_cast<std::size_t>(std::find(whole.begin(), whole.end(), row) - whole.begin());
    eraseRow(allRows_, row);
    removedRows_.push_back(row);
    // A removed manual row also leaves manualRows_, so a reload made through
    // reloadFromActiveDrawing does not bring it back.
    if (row->manuallyAdded) eraseRow(manualRows_, row);
  }
  table_->deselectAll();
  const long count = static_cast<long>(removed.size());
  // The pronoun agrees with the count as well as the noun.
  showStatus(count == 1 ? QDLL("已暂时移除 1 个页面；可点击“恢复”。", "Removed 1 sheet; Restore brings it back.")
                        : foundation::format(QDLT("已暂时移除 %ld 个页面；可点击“恢复”。"), count));
  applyFilterAndSort();
}

void VexBatchPrintPanelController::restoreRemoved() {
  if (removedRows_.empty()) {
    refuse(QDLT("当前没有可恢复的页面。"));
    return;
  }
  // Every removed row goes back at its recorded place, and manual rows rejoin manualRows_, each
  // only once.
  allRows_ = listWithRemovedRows();
  for (const auto& row : removedRows_) {
    if (row->manuallyAdded && std::find(manualRows_.begin(), manualRows_.end(), row) == manualRows_.end()) {
      manualRows_.push_back(row);
    }
  }
  const auto count = static_cast<long>(removedRows_.size());
  removedRows_.clear();
  showStatus(countedText(foundation::format(QDLT("已恢复 %ld 个页面。"), count)));
  applyFilterAndSort();
}
