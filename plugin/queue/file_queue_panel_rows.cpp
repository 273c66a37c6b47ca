// The queue panel's table: its columns and cells, the rows' own plot styles, ordering by name or by hand,
// removing rows, starting from the panel and revealing a row's outputs.
#include <algorithm>
#include <array>

#include "core/interface_text.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "queue/file_queue_panel.h"
#include "toolkit/scroll_view.h"
#include "toolkit/text_field.h"
#include "toolkit/workspace.h"
#include "ui/application_panel.h"
#include "ui/compact_label.h"
#include "ui/localisation.h"

namespace {

// One table column: the identifier decides which kind of cell viewForTableColumn builds, the title
// goes through QDLT for the header, and the width is the starting width in points.
struct Column {
  const char* identifier;
  const char* title;
  double width;
};
// Order here is the on-screen column order, and buildTable recomputes the width of the last entry,
// so the message column must stay last.
constexpr std::array<Column, 5> kColumns{{
    {"order", "顺序", 48},
    {"name", "DWG 文件", 220},
    {"style", "打印样式", 170},
    // Wider than 80 points, so that the longest state ("Awaiting merge") shows whole.
    {"state", "状态", 104},
    {"message", "详情", 253},
}};

// Titles of the style pop-up's first two items; the first carries no represented object, while the
// second represents an empty string.
constexpr char kFollowShared[] = "跟随统一设置";
constexpr char kOwnStyles[] = "使用图纸原打印样式";

}  // namespace

void QDLFileQueuePanel::buildTable() {
  scrollView_ = std::make_shared<toolkit::ScrollView>(toolkit::Rect{20, 156, 810, 230});
  scrollView_->setIdentifier("queueScroll");
  scrollView_->setHasVerticalScroller(true);
  scrollView_->setBorderType(toolkit::BorderType::bezelBorder);
  table_ = std::make_shared<toolkit::TableView>(toolkit::Rect{0, 0, 810, 230});
  table_->setIdentifier("queueTable");
  table_->setAllowsMultipleSelection(true);
  table_->setRowHeight(32);
  table_->setColumnAutoresizingStyle(toolkit::ColumnAutoresizingStyle::lastColumnOnly);
  for (const Column& c : kColumns) {
    auto column = std::make_shared<toolkit::TableColumn>(c.identifier);
    column->setHeaderTitle(QDLT(c.title));
    column->setWidth(c.width);
    table_->addTableColumn(column);
  }
  // The panel serves both roles, so the row count and every cell come from items_ as it stands at
  // each reload.
  table_->setDataSource(this);
  table_->setDelegate(this);
  table_->setDoubleAction([this](toolkit::Control&) { revealOutputs(); });
  scrollView_->setDocumentView(table_);
  panel_->contentView()->addSubview(scrollView_);
  // The last column takes what the others leave of the visible width.
  scrollView_->tile();
  // Sums every column but the last, each with one intercell gap. With a gap of 3 that is
  // 48+220+170+104+12 = 554; a content width of 795 then leaves 795-554-3 = 238 for the message
  // column.
  double used = 0;
  for (std::size_t i = 0; i + 1 < kColumns.size(); ++i) used += kColumns[i].width + table_->intercellSpacing().width;
  toolkit::TableColumn& last = *table_->tableColumns().back();
  // minWidth keeps the last column usable when the scroll view is narrower than the other columns
  // need.
  last.setWidth(std::max(last.minWidth(), scrollView_->contentSize().width - used - table_->intercellSpacing().width));
}

long QDLFileQueuePanel::numberOfRowsInTableView(toolkit::TableView&) { return static_cast<long>(items_.size()); }

std::shared_ptr<toolkit::View> QDLFileQueuePanel::viewForTableColumn(toolkit::TableView&, toolkit::TableColumn* column,
                                                                     long row) {
  // Out-of-range rows or a missing column yield no view rather than indexing past the end of
  // items_.
  if (column == nullptr || row < 0 || row >= static_cast<long>(items_.size())) return nullptr;
  if (column->identifier() == "style") return styleCell(row);
  return textCell(column->identifier(), row);
}

std::shared_ptr<toolkit::View> QDLFileQueuePanel::textCell(const std::string& column, long row) {
  const QDLQueueItem& item = *items_[static_cast<std::size_t>(row)];
  std::string text;
  // The order number is the row's position plus one, not a stored value, so it renumbers after any
  // sort, move or removal. An unknown identifier leaves the text empty.
  if (column == "order") text = foundation::format("%ld", row + 1);
  else if (column == "name") text = foundation::lastPathComponent(item.path);
  else if (column == "state") text = item.state;
  else if (column == "message") text = item.message;
  // A state or message that is itself an absolute path is shown as it is, truncated in the middle
  // so that both the folder and the file name stay visible.
  const bool path = foundation::isAbsolutePath(text);
  // States and messages follow the language of the moment, whichever one they were made in.
  const std::string shown = column == "name" || path ? text : QDLRelocalized(text);
  auto label = QDLCompactText(shown);
  label->setLineBreakMode(column == "name" || path ? graphics::LineBreakMode::truncatingMiddle
                                                   : graphics::LineBreakMode::truncatingTail);
  // The name cell's tooltip gives the full path, since the cell shows only its last component.
  label->setToolTip(column == "name" ? item.path : shown);
  // The line sits in the middle of its row, level with the style pop-up beside it.
  const double width = table_->tableColumnWithIdentifier(column)->width();
  const double height = label->intrinsicContentSize().height;
  auto cell = std::make_shared<toolkit::View>(toolkit::Rect{0, 0, width, table_->rowHeight()});
  cell->setIdentifier(column);
  // With a row height of 32 and a label height of 16, the label sits at y = 8, so 8 points remain
  // above and below it.
  label->setFrame({0, (table_->rowHeight() - height) / 2, width, height});
  label->setAutoresizingMask(toolkit::autoresizing::widthSizable | toolkit::autoresizing::minYMargin |
                             toolkit::autoresizing::maxYMargin);
  cell->addSubview(label);
  return cell;
}

std::shared_ptr<toolkit::View> QDLFileQueuePanel::styleCell(long row) {
  const QDLQueueRow& item = items_[static_cast<std::size_t>(row)];
  const double width = table_->tableColumnWithIdentifier("style")->width();
  auto popup = std::make_shared<QDLQueueStylePopup>(toolkit::Rect{0, 0, width, 28}, false);
  popup->setIdentifier("style");
  // The pop-up keeps the row's shared pointer, not its index. fileStyleChanged finds the row by
  // identity, so sorting or moving rows cannot send a change to the wrong row.
  popup->queueItem = item;
  popup->setFont(graphics::Font::system(12));
  popup->addItemWithTitle(QDLT(kFollowShared));
  popup->addItemWithTitle(QDLT(kOwnStyles));
  popup->lastItem()->setRepresentedObject(std::string());
  // An override that is no longer among the available styles is appended, so the pop-up can still
  // show and keep it.
  std::vector<std::string> names = availableStyles_;
  if (item->styleOverride && !item->styleOverride->empty() &&
      std::find(names.begin(), names.end(), *item->styleOverride) == names.end()) {
    names.push_back(*item->styleOverride);
  }
  for (const std::string& name : names) {
    popup->addItemWithTitle(name);
    popup->lastItem()->setRepresentedObject(name);
  }
  // An empty override matches the own-styles item through its empty represented object. No
  // override, or no match, selects the first item, which follows the shared setting.
  if (!item->styleOverride || !popup->selectItemWithRepresentedObject(*item->styleOverride))
    popup->selectItemAtIndex(0);
  popup->setToolTip(styleToolTip(*item));
  popup->setAction([this](toolkit::Control& c) { fileStyleChanged(static_cast<QDLQueueStylePopup&>(c)); });
  // While a run is busy the pop-up cannot be changed; fileStyleChanged checks isBusy again as
  // well.
  popup->setEnabled(!isBusy());
  return popup;
}

void QDLFileQueuePanel::selectionDidChange(toolkit::TableView&) { updateControls(); }

void QDLFileQueuePanel::fileStyleChanged(QDLQueueStylePopup& popup) {
  if (isBusy()) return;
  const auto it = std::find(items_.begin(), items_.end(), popup.queueItem);
  if (it == items_.end()) return;
  const toolkit::MenuItem* item = popup.selectedItem();
  // Any represented object, an empty one included, becomes the override. The first item has none,
  // so choosing it resets the override and the row follows the shared style again.
  if (item != nullptr && item->representedObject()) (*it)->styleOverride = *item->representedObject();
  else (*it)->styleOverride.reset();
  // The cell is brought up to date in place rather than made again: it is the control whose action runs now.
  popup.setToolTip(styleToolTip(**it));
}

std::string QDLFileQueuePanel::styleToolTip(const QDLQueueItem& item) const {
  const std::string effective = QDLQueueEffectiveStyle(item, uniformStyle());
  // An empty effective style means the drawing plots with its own styles, so the tooltip names
  // that choice instead of an empty string.
  const std::string named = effective.empty() ? QDLT(kOwnStyles) : effective;
  return foundation::format(QDLT(item.styleOverride ? "单独设置：%@" : "跟随统一：%@"), named);
}

// Rows are found by identity, so rows that are no longer in items_ are skipped.
void QDLFileQueuePanel::selectRows(const std::vector<QDLQueueRow>& rows) {
  std::set<long> indexes;
  for (const QDLQueueRow& row : rows) {
    const auto it = std::find(items_.begin(), items_.end(), row);
    if (it != items_.end()) indexes.insert(static_cast<long>(it - items_.begin()));
  }
  table_->selectRowIndexes(indexes, false);
}

void QDLFileQueuePanel::sortFiles() {
  // Only choices 1 and 2 sort. Choice 0 is the hand-made order that moveSelected sets, and it
  // leaves items_ untouched.
  const long order = fileOrder_->indexOfSelectedItem();
  if (order != 1 && order != 2) return;
  std::vector<QDLQueueRow> selected;
  // The selection is kept as row pointers before sorting, because the indexes are stale once the
  // rows move.
  for (const long i : table_->selectedRowIndexes()) selected.push_back(items_[static_cast<std::size_t>(i)]);
  QDLQueueSortRows(items_, order);
  table_->reloadData();
  selectRows(selected);
  updateControls();
}

void QDLFileQueuePanel::moveSelected(bool down) {
  if (isBusy() || table_->selectedRowIndexes().empty()) return;
  const std::set<long> moved = QDLQueueMoveRows(items_, table_->selectedRowIndexes(), down);
  // A hand move breaks any name order, so the order pop-up returns to choice 0 and optionsChanged
  // records that.
  fileOrder_->selectItemAtIndex(0);
  optionsChanged(nullptr);
  table_->reloadData();
  table_->selectRowIndexes(moved, false);
  // The view scrolls to the moved block's leading edge: its last row when moving down, its first
  // row when moving up.
  table_->scrollRowToVisible(down ? *moved.rbegin() : *moved.begin());
  updateControls();
}

void QDLFileQueuePanel::showQueueCount() {
  setStatus(countedText(
      foundation::format(QDLT("%lu 个 DWG；开始前检查已打开图纸。"), static_cast<unsigned long>(items_.size()))));
}

void QDLFileQueuePanel::remove() {
  if (isBusy() || table_->selectedRowIndexes().empty()) return;
  const std::set<long> selected = table_->selectedRowIndexes();
  std::vector<QDLQueueRow> kept;
  for (long i = 0; i < static_cast<long>(items_.size()); ++i) {
    // Paths of removed rows go into removedPaths_, while the kept rows keep their relative order.
    if (selected.count(i) != 0) removedPaths_.insert(items_[static_cast<std::size_t>(i)]->path);
    else kept.push_back(items_[static_cast<std::size_t>(i)]);
  }
  items_ = std::move(kept);
  table_->deselectAll();
  refresh();
  showQueueCount();
}

void QDLFileQueuePanel::start() {
  if (isBusy()) return;
  if (items_.empty()) {
    setStatus(QDLT("请先添加 DWG。"));
    return;
  }
  // The scale is checked before optionsChanged, so an invalid entry leaves the stored options as
  // they were.
  if (!QDLQueueParseScale(scaleField_->stringValue())) {
    setStatus(QDLT("缩放比例请输入 1–100 的整数。"));
    return;
  }
  optionsChanged(nullptr);
  // chooseOutput may leave outputRoot_ empty, for example when no folder is picked, and the second
  // check then stops the start.
  if (outputRoot_.empty()) chooseOutput();
  if (outputRoot_.empty()) return;
  if (startHandler_) startHandler_();
}

void QDLFileQueuePanel::revealOutputs() {
  std::vector<std::string> found;
  for (const long i : table_->selectedRowIndexes()) {
    if (i < 0 || i >= static_cast<long>(items_.size())) continue;
    for (const std::string& output : items_[static_cast<std::size_t>(i)]->outputs) {
      // Only outputs still on disk are revealed. If none of the selected rows has one, the view
      // falls back to the last run's folder.
      if (foundation::fileExists(output)) found.push_back(output);
    }
  }
  if (!found.empty()) {
    toolkit::Workspace::shared().activateFileViewerSelectingURLs(found);
  } else if (!lastOutputRoot_.empty() && foundation::fileExists(lastOutputRoot_)) {
    static_cast<void>(toolkit::Workspace::shared().openURL(lastOutputRoot_));
  } else if (!isBusy()) {
    // Said rather than nothing done; a run's status line stays while it runs.
    setStatus(QDLT("没有可显示的输出。"));
  }
}
