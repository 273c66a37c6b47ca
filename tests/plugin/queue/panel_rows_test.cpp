// The queue panel's rows: cells, the rows' own styles, ordering, removing, starting and revealing.
#include <string>
#include <tuple>
#include <vector>

#include "core/interface_text.h"
#include "foundation/format.h"
#include "foundation/user_defaults.h"
#include "queue_fixture.h"
#include "toolkit/button.h"
#include "toolkit/text_field.h"
#include "toolkit/user_actions.h"
#include "ui/application_panel.h"
#include "ui/compact_label.h"
#include "ui/localisation.h"

namespace queue_test {
namespace {

// A missing label gives "(no cell)" instead of a null dereference, so a failed check shows that
// text.
std::string cellText(QDLFileQueuePanel& panel, const char* column, long row) {
  toolkit::TextField* cell = QueueTest::cellLabel(panel, column, row);
  return cell != nullptr ? cell->stringValue() : "(no cell)";
}

QDLQueueStylePopup& styleCell(QDLFileQueuePanel& panel, long row) {
  // Column 2 is the style column, the third of the headers checked below; a missing or differently
  // typed view throws, so the test fails instead of using a null cell.
  auto* cell = dynamic_cast<QDLQueueStylePopup*>(panel.table()->viewAtColumn(2, row, true));
  if (cell == nullptr) throw std::runtime_error("no style cell");
  return *cell;
}

TEST_F(QueueTest, CellsShowOrderNameStyleStateAndMessage) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  add(panel, {tree.file("x/a.dwg"), tree.file("x/b.dwg"), tree.file("x/很长的图纸名称.dwg")});
  std::vector<std::string> titles;
  for (const auto& column : panel.table()->tableColumns()) titles.push_back(column->headerTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"顺序", "DWG 文件", "打印样式", "状态", "详情"}));
  // The order column counts from 1, so row index 2 shows "3".
  EXPECT_EQ(cellText(panel, "order", 2), "3");
  EXPECT_EQ(cellText(panel, "name", 2), "很长的图纸名称.dwg");
  EXPECT_EQ(cellText(panel, "state", 0), "待处理");
  // A path is shown untranslated and gives way in its middle.
  EXPECT_EQ(cellText(panel, "message", 1), tree / "x/b.dwg");
  toolkit::TextField* message = cellLabel(panel, "message", 1);
  EXPECT_EQ(message->lineBreakMode(), graphics::LineBreakMode::truncatingMiddle);
  toolkit::TextField* name = cellLabel(panel, "name", 1);
  EXPECT_EQ(name->toolTip(), tree / "x/b.dwg");

  // Stored in one language, shown in the current one.
  panel.items()[0]->state = QDLT("部分完成");
  panel.items()[0]->message = "未找到匹配图框；未改用其他识别规则";
  useLanguage("en");
  EXPECT_EQ(cellText(panel, "state", 0), "Partial");
  EXPECT_EQ(cellText(panel, "message", 0), "No matching frames; no fallback rules were used");
  EXPECT_TRUE(QDLQueueStateIs(*panel.items()[0], qdl_queue_state::partial));

  // A message made from counts, a path and a reason of the catalogue's is made again from its values, and so is
  // its tooltip; a reason the catalogue does not know stays as it was said.
  useLanguage("zh");
  // The message is stored in Chinese with its count and path filled in, yet the loop below shows
  // it in each language with the same values, and the tooltip of row 2 follows the language the
  // same way.
  panel.items()[1]->message = countedText(foundation::format(QDLT("已输出 %lu 页：%@"), 1UL, tree / "out"));
  panel.items()[2]->message = foundation::format(QDLT("已输出 %@ / %@ 页；%@"), "1", "3", QDLT("打印停止"));
  panel.refresh();
  EXPECT_EQ(cellText(panel, "message", 1), "已输出 1 页：" + tree / "out");
  for (const auto& [language, exported, stopped] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"en", "Exported 1 page: ", "Exported 1 / 3 pages; Plotting stopped"},
           {"zh-Hant", "已輸出 1 頁：", "已輸出 1 / 3 頁；列印停止"},
           {"zh", "已输出 1 页：", "已输出 1 / 3 页；打印停止"}}) {
    SCOPED_TRACE(language);
    useLanguage(language);
    EXPECT_EQ(cellText(panel, "message", 1), exported + tree / "out");
    EXPECT_EQ(cellLabel(panel, "message", 2)->toolTip(), stopped);
  }
}

TEST_F(QueueTest, ARowsStylePopupStoresItsOwnChoice) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  panel.panel()->makeKeyAndOrderFront();
  // The uniform style is chosen before the row is added, so the row's tooltip reports it as the
  // followed style.
  ASSERT_EQ(toolkit::chooseItem(*panel.plotStyleMode(), "acad.ctb"), "");
  add(panel, {tree.file("a.dwg")});
  const QDLQueueRow row = panel.items()[0];
  QDLQueueStylePopup& popup = styleCell(panel, 0);
  EXPECT_EQ(popup.itemTitles(),
            (std::vector<std::string>{"跟随统一设置", "使用图纸原打印样式", "acad.ctb", "monochrome.ctb"}));
  EXPECT_EQ(popup.toolTip(), "跟随统一：acad.ctb");
  // The pop-up is tied to the same row handle the test holds, so a choice made in it shows up in
  // row.
  EXPECT_EQ(popup.queueItem, row);

  ASSERT_EQ(toolkit::chooseItem(popup, "使用图纸原打印样式"), "");
  // "Use the drawing's own style" is stored as an empty string, which differs from no override at
  // all; choosing "follow" below clears the optional.
  EXPECT_EQ(row->styleOverride, std::optional<std::string>(""));
  EXPECT_EQ(QDLQueueEffectiveStyle(*row, panel.uniformStyle()), "");
  EXPECT_EQ(popup.toolTip(), "单独设置：使用图纸原打印样式");
  ASSERT_EQ(toolkit::chooseItem(popup, "跟随统一设置"), "");
  EXPECT_FALSE(row->styleOverride);

  // A style the list no longer holds is still listed for the row that has it.
  row->styleOverride = "gone.stb";
  panel.refresh();
  EXPECT_EQ(styleCell(panel, 0).titleOfSelectedItem(), "gone.stb");
  // Busy: the row's pop-up is disabled; a pop-up whose row went changes nothing.
  panel.setBusy(true);
  EXPECT_FALSE(styleCell(panel, 0).isEnabled());
  panel.setBusy(false);
  // The pop-up is kept after its row is removed; a later change made through it must leave the
  // removed row's override as it was.
  QDLQueueStylePopup& stale = styleCell(panel, 0);
  panel.table()->selectRowIndexes({0}, false);
  panel.remove();
  stale.selectItemAtIndex(1);
  panel.fileStyleChanged(stale);
  EXPECT_EQ(row->styleOverride, std::optional<std::string>("gone.stb"));
}

TEST_F(QueueTest, FileOrderSortsTheRowsAndAManualMoveSwitchesItBack) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  add(panel, {tree.file("b10.dwg"), tree.file("B2.dwg"), tree.file("a.dwg")});
  // Found paths come sorted by bytes; manual order keeps them so.
  EXPECT_EQ(rowPaths(panel), (std::vector<std::string>{tree / "B2.dwg", tree / "a.dwg", tree / "b10.dwg"}));
  panel.panel()->makeKeyAndOrderFront();
  panel.table()->selectRowIndexes({1}, false);
  ASSERT_EQ(toolkit::chooseItem(*panel.fileOrder(), "文件名降序"), "");
  // Descending name order is not byte order: b10 comes before B2, and a comes last.
  EXPECT_EQ(rowPaths(panel), (std::vector<std::string>{tree / "b10.dwg", tree / "B2.dwg", tree / "a.dwg"}));
  // The selected row a moves from index 1 to 2, and the selection moves with it.
  EXPECT_EQ(panel.table()->selectedRowIndexes(), std::set<long>{2}) << "the selected row is followed";
  // New rows go by the file order.
  add(panel, {tree.file("c.dwg")});
  EXPECT_EQ(rowPaths(panel).front(), tree / "c.dwg");

  // Rows 2 and 3 (B2 and a) each move up one, giving c, B2, a, b10 with the selection at 1 and 2;
  // the file order falls back to index 0, and that index is saved to the defaults.
  panel.table()->selectRowIndexes({2, 3}, false);
  ASSERT_EQ(toolkit::clickView(*panel.moveUpButton()), "");
  EXPECT_EQ(rowPaths(panel),
            (std::vector<std::string>{tree / "c.dwg", tree / "B2.dwg", tree / "a.dwg", tree / "b10.dwg"}));
  EXPECT_EQ(panel.table()->selectedRowIndexes(), (std::set<long>{1, 2}));
  EXPECT_EQ(panel.fileOrder()->indexOfSelectedItem(), 0);
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.Queue.FileOrder"), 0);
}

TEST_F(QueueTest, RemovedRowsStayOutOfRescansUntilAddedAgain) {
  FileTree tree;
  tree.file("top/a.dwg");
  tree.file("top/b.dwg");
  tree.file("top/sub/c.dwg");
  QDLFileQueuePanel& panel = makePanel();
  add(panel, {tree / "top"});
  // Without the recursive box, sub/c.dwg is not found.
  EXPECT_EQ(rowPaths(panel), (std::vector<std::string>{tree / "top/a.dwg", tree / "top/b.dwg"}));
  EXPECT_EQ(panel.folderRoots(), std::vector<std::string>{tree / "top"});
  panel.table()->selectRowIndexes({0}, false);
  panel.remove();
  EXPECT_EQ(panel.status()->stringValue(), "1 个 DWG；开始前检查已打开图纸。");
  // The removal is remembered by path so that rescans of the folder root skip it.
  EXPECT_EQ(panel.removedPaths(), std::set<std::string>{tree / "top/a.dwg"});

  // The box rescans the folders with their subfolders and keeps the removal.
  panel.panel()->makeKeyAndOrderFront();
  // Turning the box on rescans the folder roots with their subfolders, which adds c.dwg but not
  // the removed a.dwg.
  ASSERT_EQ(toolkit::clickView(*panel.recursive()), "");
  waitForScan(panel);
  EXPECT_EQ(rowPaths(panel), (std::vector<std::string>{tree / "top/b.dwg", tree / "top/sub/c.dwg"}));
  // Switching it off adds and removes nothing.
  ASSERT_EQ(toolkit::clickView(*panel.recursive()), "");
  EXPECT_EQ(panel.discovery(), nullptr);

  // An explicit add brings it back for good.
  add(panel, {tree / "top/a.dwg"});
  EXPECT_EQ(rowPaths(panel).back(), tree / "top/a.dwg");
  EXPECT_TRUE(panel.removedPaths().empty());
  EXPECT_EQ(panel.status()->stringValue(), "3 个 DWG；开始前检查已打开图纸。");
}

TEST_F(QueueTest, StartChecksTheQueueAndTheScaleThenAsksForAFolderAndCallsTheHandler) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  int starts = 0;
  panel.setStartHandler([&] { ++starts; });
  panel.start();
  EXPECT_EQ(panel.status()->stringValue(), "请先添加 DWG。");
  add(panel, {tree.file("a.dwg")});
  // The scale must be a whole number from 1 to 100, so zero, 101, a percent sign, a decimal and an
  // empty field are each refused, and nothing is saved to the defaults.
  for (const char* bad : {"0", "101", "25%", "2.5", ""}) {
    panel.scaleField()->setStringValue(bad);
    panel.start();
    EXPECT_EQ(panel.status()->stringValue(), "缩放比例请输入 1–100 的整数。") << bad;
  }
  EXPECT_FALSE(foundation::UserDefaults::standard().hasKey("Quodline.Queue.Scale"));
  // Spaces and a plus sign are accepted; the value 25 is saved before the folder is asked for, so
  // it stays saved even though the chooser is cancelled and the handler does not run.
  panel.scaleField()->setStringValue(" +25 ");
  toolkit::ModalResponder::shared().answerNextFilePanel(toolkit::FilePanelAnswer::cancel());
  panel.start();
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.Queue.Scale"), 25);
  toolkit::ModalResponder::shared().answerNextFilePanel({true, {tree.folder("out")}});
  panel.start();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(panel.outputRoot(), tree / "out");
  // Once an output root is set, start runs the handler without opening another chooser.
  panel.start();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(toolkit::ModalResponder::shared().filePanels().size(), 2u) << "the folder is asked for once";
}

TEST_F(QueueTest, RevealShowsTheSelectedRowsOutputsThatExistElseTheLastRunFolder) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  add(panel, {tree.file("a.dwg"), tree.file("b.dwg")});
  // gone.pdf does not exist, so reveal lists only existing outputs of the selected rows, in row
  // order, in a single record.
  panel.items()[0]->outputs = {tree.file("out/a/0001.pdf"), tree / "out/a/gone.pdf"};
  panel.items()[1]->outputs = {tree.file("out/b.pdf")};
  panel.table()->selectRowIndexes({0, 1}, false);
  panel.revealOutputs();
  const auto& records = toolkit::Workspace::shared().records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, toolkit::WorkspaceRecord::Kind::revealInFileViewer);
  EXPECT_EQ(records[0].targets, (std::vector<std::string>{tree / "out/a/0001.pdf", tree / "out/b.pdf"}));

  panel.table()->deselectAll();
  // With no selection and no last run folder, no record is added and only the status changes.
  panel.revealOutputs();
  EXPECT_EQ(records.size(), 1u) << "no outputs and no last run folder: nothing to open";
  EXPECT_EQ(panel.status()->stringValue(), "没有可显示的输出。");
  panel.setLastOutputRoot(tree / "out");
  // Revealing is allowed while busy; with nothing selected it opens the last run folder.
  panel.setBusy(true);
  panel.revealOutputs();
  ASSERT_EQ(records.size(), 2u) << "allowed while busy";
  EXPECT_EQ(records[1].targets, std::vector<std::string>{tree / "out"});
}

}  // namespace
}  // namespace queue_test
