// The sheet table (its cells and the fit of its widths) and the list's editing, with the tiles, the summary and
// the diagnostics line agreeing with the rows after each step.

#include <map>
#include <string_view>

#include "foundation/user_defaults.h"
#include "full_panel_fixture.h"
#include "graphics/text_measurer.h"
#include "toolkit/beep.h"
#include "toolkit/button.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/scroll_view.h"
#include "ui/modern_metric.h"

namespace panels_test {
namespace {

// Widths as the worked examples give them: each named text measures its set width, every other nothing.
class GivenWidths final : public graphics::TextMeasurer {
 public:
  // Takes ownership of the text-to-width map.
  explicit GivenWidths(std::map<std::string, double> widths) : widths_(std::move(widths)) {}
  // Only exact matches count: "long name" measures 272, while "S-01" or a font change makes no
  // difference and measures 0.
  double width(std::string_view text, const graphics::Font&) const override {
    const auto it = widths_.find(std::string(text));
    return it == widths_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> widths_;
};

class FullPanelListTest : public FullPanelTest {
 protected:
  // Current and original paper start equal, with sides 297 × 420 and extents 420 × 297. The row
  // goes straight into allRows(), so rows() and the widgets only see it after refresh().
  std::shared_ptr<VexBatchPrintRow> add(const std::string& name, const std::string& paper = "A3｜297 × 420",
                                        const std::string& setup = "Layout1｜实际图框", bool selected = true) {
    auto row = std::make_shared<VexBatchPrintRow>();
    row->layoutName = name;
    row->setupName = setup;
    row->paperName = paper;
    row->originalPaperName = paper;
    row->paperShortSide = row->originalPaperShortSide = 297;
    row->paperLongSide = row->originalPaperLongSide = 420;
    row->maxX = 420;
    row->maxY = 297;
    row->selected = selected;
    panel().allRows().push_back(row);
    return row;
  }
  // Rebuilds rows() from allRows() under the current filter and sort mode; the tiles and summary
  // read from this pass.
  static void refresh() { panel().applyFilterAndSort(); }

  static std::vector<double> widths() {
    std::vector<double> out;
    for (const auto& column : panel().table()->tableColumns()) out.push_back(column->width());
    return out;
  }
  // The table's superview must be a ClipView. Only its width matters to the fit, which
  // updateTableColumnWidths recomputes from it.
  static void clipWidth(double width) {
    auto* clip = dynamic_cast<toolkit::ClipView*>(panel().table()->superview());
    ASSERT_NE(clip, nullptr);
    clip->setFrame({0, 0, width, 300});
    panel().updateTableColumnWidths();
  }
  static std::string cellText(const char* column, long row) {
    auto* view = panel().table()->viewAtColumn(panel().table()->columnWithIdentifier(column), row, true);
    auto* field = dynamic_cast<toolkit::TextField*>(view);
    return field != nullptr ? field->stringValue() : "<none>";
  }
  // The reference dynamic_cast throws std::bad_cast if the name cell is not a TextField.
  static toolkit::TextField& nameCell(long row) {
    return dynamic_cast<toolkit::TextField&>(
        *panel().table()->viewAtColumn(panel().table()->columnWithIdentifier("layout"), row, true));
  }
  // Index i picks the metric tile in workspace order; tile 0 holds the totals and tile 3 the
  // ticked papers.
  static std::vector<std::string> tile(std::size_t i) {
    const QDLModernMetric& m = *panel().workspace()->metrics()[i];
    return {m.valueLabel()->stringValue(), m.detailLabel()->stringValue()};
  }
};

TEST_F(FullPanelListTest, TheTableHasSixColumnsAndEachCellShowsItsRow) {
  // Empty paper and setup show their placeholder texts, order is 1-based, and the scale cell adds
  // a percent sign.
  auto row = add("S-01", "", "");
  row->contentScalePercent = 55;
  refresh();
  toolkit::TableView& table = *panel().table();
  ASSERT_EQ(table.numberOfColumns(), 6);
  const char* titles[] = {"打印", "顺序", "页面名称", "来源 / 图层", "纸张", "比例"};
  for (long i = 0; i < 6; ++i) EXPECT_EQ(table.tableColumns()[i]->headerTitle(), titles[i]);
  EXPECT_TRUE(table.allowsMultipleSelection());
  EXPECT_EQ(cellText("order", 0), "1");
  EXPECT_EQ(cellText("layout", 0), "S-01");
  EXPECT_EQ(cellText("setup", 0), "未设置");
  EXPECT_EQ(cellText("paper", 0), "自动匹配");
  EXPECT_EQ(cellText("scale", 0), "55%");
  auto* check = dynamic_cast<toolkit::Button*>(table.viewAtColumn(0, 0, true));
  ASSERT_NE(check, nullptr);
  // The box is on because add ticks rows by default.
  EXPECT_EQ(check->state(), toolkit::control_state::on);
  // With one row, both row 1 and row -1 are out of range and give no view.
  EXPECT_EQ(panel().viewForTableColumn(table, table.tableColumns()[1].get(), 1), nullptr);
  EXPECT_EQ(panel().viewForTableColumn(table, table.tableColumns()[1].get(), -1), nullptr);
}

TEST_F(FullPanelListTest, TheColumnWidthsFollowTheWorkedExamples) {
  panel();  // made with the fixed measurer; the fit below measures with the given widths
  // From here on every fit measures with these widths.
  graphics::setTextMeasurer(std::make_shared<GivenWidths>(
      std::map<std::string, double>{{"long name", 272}, {"long setup", 222}, {"long paper", 172}}));
  clipWidth(700);
  // With no rows the columns sum to 495, well under 700.
  EXPECT_EQ(widths(), (std::vector<double>{44, 52, 105, 105, 125, 64}));
  add("long name", "long paper", "long setup");
  refresh();
  clipWidth(606);
  // At 606 the columns sum to 585; the long name, setup and paper texts widen the three text
  // columns unevenly.
  EXPECT_EQ(widths(), (std::vector<double>{44, 52, 122, 113, 190, 64}));
  clipWidth(456);
  // At 456 the sum is 440, and 425 keeps exactly these widths.
  EXPECT_EQ(widths(), (std::vector<double>{44, 52, 100, 80, 100, 64}));
  clipWidth(425);  // below the least width: nothing moves
  EXPECT_EQ(widths(), (std::vector<double>{44, 52, 100, 80, 100, 64}));
}

TEST_F(FullPanelListTest, SortingFilteringAndTheTilesAgree) {
  add("S-10", "A10｜26 × 37");
  add("S-2");
  // S-1 is unticked, and its setup text is the only one containing the filter text used below.
  add("S-1", "A3｜297 × 420", "Layout1｜视口推算", false);
  refresh();
  VexBatchPrintPanelController& p = panel();
  EXPECT_EQ(tile(0), (std::vector<std::string>{"3", "已选择 2 个"}));
  EXPECT_EQ(tile(1), (std::vector<std::string>{"3", "识别成功"}));
  EXPECT_EQ(tile(2), (std::vector<std::string>{"0", "空白 0 · 移除 0"}));
  // Tile 3 counts only ticked rows by paper, so unticked S-1 is left out: A3 comes from S-2 and
  // A10 from S-10.
  EXPECT_EQ(tile(3), (std::vector<std::string>{"2", "A3 × 1，A10 × 1"}));
  EXPECT_EQ(p.summaryLabel()->stringValue(), "共 3 个布局，已选 2 个；当前显示 3 个；手动 0 个；暂时移除 0 个；自动识别");

  choose(*p.sortMode(), 2);
  // Segment 2 compares the numbers within names, putting S-2 before S-10, and the choice is saved
  // under Quodline.SortMode.
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-1", "S-2", "S-10"}));
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.SortMode"), 2);
  choose(*p.sortMode(), 1);
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-1", "S-2", "S-10"}));
  // Segment 0 is the natural order that the move test below requires.
  choose(*p.sortMode(), 0);

  // Name, source and paper are searched, ignoring case; hidden rows still count everywhere but "shown".
  type(*p.filterField(), "  视口 ");
  // The surrounding spaces are trimmed before matching, so only S-1's setup matches.
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-1"}));
  // "a10" finds the paper "A10｜26 × 37" regardless of case.
  type(*p.filterField(), "a10");
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-10"}));
  // Tile 3 still shows 2 ticked rows while only one is shown.
  EXPECT_EQ(tile(3)[0], "2");
  EXPECT_EQ(p.summaryLabel()->stringValue(), "共 3 个布局，已选 2 个；当前显示 1 个；手动 0 个；暂时移除 0 个；自动识别");
  // An all-blank filter shows every row again.
  type(*p.filterField(), "   ");
  EXPECT_EQ(p.rows().size(), 3u);
}

TEST_F(FullPanelListTest, TickingAllNoneAndOneRow) {
  add("S-1");
  add("", "", "", true);  // a row without a name counts in the summary but not in the tiles
  refresh();
  VexBatchPrintPanelController& p = panel();
  EXPECT_EQ(tile(3)[0], "1");
  EXPECT_NE(p.summaryLabel()->stringValue().find("已选 2 个"), std::string::npos);
  p.selectNone();
  // With nothing ticked, tile 3 shows 0 and swaps its paper list for the empty text.
  EXPECT_EQ(tile(3), (std::vector<std::string>{"0", "未选择页面"}));
  auto& check = dynamic_cast<toolkit::Button&>(*p.table()->viewAtColumn(0, 0, true));
  // Clicking the check box ticks the row through the button's own action and updates tile 3.
  check.performClick();
  EXPECT_TRUE(p.rows()[0]->selected);
  EXPECT_EQ(tile(3), (std::vector<std::string>{"1", "A3 × 1"}));
  p.selectAll();
  EXPECT_NE(p.summaryLabel()->stringValue().find("已选 2 个"), std::string::npos);
}

TEST_F(FullPanelListTest, RenamingTakesTheTrimmedTextAndRefusesABlankOne) {
  add("S-1");
  refresh();
  struct Case {
    std::string typed;
    // The next case starts from whatever name the last accepted case left.
    std::string kept;  // empty: refused, the old name stays
  };
  std::string cjk300;
  for (int i = 0; i < 300; ++i) cjk300 += "图";
  // These cases show that 300 CJK characters are kept whole, slashes and colons stay, and only the
  // ends are trimmed, so the inner \x01 and \x7f remain. Emoji with modifiers survive, while text
  // made only of an ideographic space counts as blank, just like empty text.
  const Case cases[] = {
      {cjk300, cjk300},
      {"A/B\\C:1", "A/B\\C:1"},
      {"\t 首层\x01平面\x7f \n", "首层\x01平面\x7f"},
      {"🏗️ 平面 👷🏽", "🏗️ 平面 👷🏽"},
      {"\xE3\x80\x80 ", ""},  // an ideographic space
      {"", ""},
  };
  std::string name = "S-1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const long beeps = toolkit::beepCount();
    toolkit::TextField& cell = nameCell(0);
    type(cell, c.typed);
    if (c.kept.empty()) {
      // A refusal beeps exactly once and the cell shows the previous name again.
      EXPECT_EQ(toolkit::beepCount(), beeps + 1);
      EXPECT_EQ(cell.stringValue(), name);
    } else {
      name = c.kept;
      EXPECT_EQ(toolkit::beepCount(), beeps);
    }
    EXPECT_EQ(panel().rows()[0]->layoutName, name);
    // Laying out and drawing a cell of such a name works.
    panel().table()->reloadData();
    EXPECT_EQ(cellText("layout", 0), name);
  }
}

TEST_F(FullPanelListTest, MovingIsRefusedUnlessTheListIsInNaturalOrderWithoutFilter) {
  add("S-1");
  add("S-2");
  add("S-3");
  refresh();
  VexBatchPrintPanelController& p = panel();
  highlight({0});
  p.moveDown();
  EXPECT_EQ(names(p.allRows()), (std::vector<std::string>{"S-2", "S-1", "S-3"}));
  // The highlight follows the moved row to index 1.
  EXPECT_EQ(p.table()->selectedRow(), 1);
  p.moveDown();
  p.moveDown();  // at the end: nothing
  // The first of these two moves takes S-1 to the end; the second finds no row below and changes
  // nothing.
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-2", "S-3", "S-1"}));
  p.moveUp();
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-2", "S-1", "S-3"}));

  // The unary + turns both capture-less lambdas into plain function pointers of one type. Each
  // sets up one blocking condition: a filter of a single space (which still shows all rows) or
  // sort mode 1.
  for (auto setUp : {+[] { type(*panel().filterField(), " "); }, +[] { choose(*panel().sortMode(), 1); }}) {
    setUp();
    const long beeps = toolkit::beepCount();
    highlight({1});
    p.moveUp();
    // A refused move beeps once and leaves allRows() untouched.
    EXPECT_EQ(toolkit::beepCount(), beeps + 1);
    EXPECT_EQ(p.statusLabel()->stringValue(), "请清空筛选并切换到“自然顺序”后再手动调序。");
    EXPECT_EQ(names(p.allRows()), (std::vector<std::string>{"S-2", "S-1", "S-3"}));
    // The filter is cleared and natural order restored, so the next pass meets only its own
    // condition.
    type(*panel().filterField(), "");
    choose(*panel().sortMode(), 0);
  }
}

TEST_F(FullPanelListTest, RepaperingAndRescalingTheHighlightedRows) {
  add("S-1");
  add("S-2", "A10｜26 × 37");
  add("S-3", "");
  refresh();
  VexBatchPrintPanelController& p = panel();
  const long beeps = toolkit::beepCount();
  // With nothing highlighted both calls beep, and the status shown is the scale call's, since it
  // ran last.
  p.applyPaperToSelectedRows();
  p.applyScaleToSelectedRows();
  EXPECT_EQ(toolkit::beepCount(), beeps + 2);
  EXPECT_EQ(p.statusLabel()->stringValue(), "请先高亮选中要修改比例的页面。");

  highlight({0, 1});
  ASSERT_TRUE(p.paperMode()->userSelectItem(5));  // A0
  // The chosen paper item is saved under Quodline.PaperMode.
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.PaperMode"), 5);
  p.applyPaperToSelectedRows();
  // Only the highlighted rows change; S-3, not highlighted, keeps its empty paper, which tile 3
  // counts as auto-matched.
  EXPECT_EQ(papers(p.rows()), (std::vector<std::string>{"A0｜1189 × 841", "A0｜1189 × 841", ""}));
  EXPECT_TRUE(p.rows()[0]->paperOverridden);
  EXPECT_EQ(p.rows()[0]->paperLongSide, 1189);
  EXPECT_EQ(p.statusLabel()->stringValue(), "已将 2 个选中页面改为 A0；其他页面保持原纸张。");
  EXPECT_EQ(tile(3)[1], "A0 × 2，自动匹配 × 1");

  // With row 1's original paper name cleared, restoring gives row 1 back its original sides (long
  // side 420) and clears its override, but leaves its paper text as A0. Row 0 returns to A3.
  p.rows()[1]->originalPaperName.clear();
  ASSERT_TRUE(p.paperMode()->userSelectItem(0));
  p.applyPaperToSelectedRows();
  EXPECT_EQ(papers(p.rows()), (std::vector<std::string>{"A3｜297 × 420", "A0｜1189 × 841", ""}));
  EXPECT_EQ(p.rows()[1]->paperLongSide, 420);
  EXPECT_FALSE(p.rows()[1]->paperOverridden);
  EXPECT_EQ(p.statusLabel()->stringValue(), "已将 2 个选中页面恢复为各自原始纸张；其他页面未改变。");

  // Typed scales are kept between 1 and 100: 0, -5 and non-numbers become 1, and 250 becomes 100.
  // Each time the field is rewritten with the kept value and that value is saved under
  // Quodline.ContentScalePercent.
  for (const auto& [typed, scale] : std::vector<std::pair<std::string, long>>{{"0", 1}, {"-5", 1}, {"abc", 1},
                                                                              {"250", 100}, {"55", 55}}) {
    p.contentScalePercentField()->setStringValue(typed);
    p.applyScaleToSelectedRows();
    EXPECT_EQ(p.rows()[0]->contentScalePercent, scale) << typed;
    // S-3 is never highlighted, so it keeps the row's default of 100.
    EXPECT_EQ(p.rows()[2]->contentScalePercent, 100);
    EXPECT_EQ(p.contentScalePercentField()->stringValue(), std::to_string(scale));
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.ContentScalePercent"), scale);
  }
  // Applying a scale leaves the highlight as it was.
  EXPECT_EQ(p.table()->selectedRowIndexes(), (std::set<long>{0, 1}));
  EXPECT_EQ(p.statusLabel()->stringValue(), "已将 2 张选中图纸设为 55%；其他图纸未改变。");
  EXPECT_EQ(cellText("scale", 1), "55%");
}

TEST_F(FullPanelListTest, RemovingAndRestoringRows) {
  add("S-1");
  add("S-2");
  add("S-3");
  refresh();
  VexBatchPrintPanelController& p = panel();
  long beeps = toolkit::beepCount();
  // With nothing highlighted and nothing removed, both calls beep; the status comes from the
  // restore call.
  p.removeSelected();
  p.restoreRemoved();
  EXPECT_EQ(toolkit::beepCount(), beeps + 2);
  EXPECT_EQ(p.statusLabel()->stringValue(), "当前没有可恢复的页面。");

  addManualFrameToFullPanel(VexBatchPrintSourceLayout, "Layout1", 0, 0, 420, 297);
  // The manual frame is appended after S-3, at index 3.
  ASSERT_EQ(names(p.rows()).back(), "手动图框 01");
  highlight({0, 3});
  p.removeSelected();
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-2", "S-3"}));
  // Removing the manual frame also takes it out of manualRows().
  EXPECT_TRUE(p.manualRows().empty());
  EXPECT_EQ(p.statusLabel()->stringValue(), "已暂时移除 2 个页面；可点击“恢复”。");
  // Removed rows still count in the total tile and appear in tile 2's removed count.
  EXPECT_EQ(tile(0)[0], "4");
  EXPECT_EQ(tile(2), (std::vector<std::string>{"2", "空白 0 · 移除 2"}));
  EXPECT_NE(p.summaryLabel()->stringValue().find("手动 0 个；暂时移除 2 个"), std::string::npos);

  p.restoreRemoved();
  // Restoring returns S-1 to the front and the manual frame to the end, and puts the frame back in
  // manualRows().
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-1", "S-2", "S-3", "手动图框 01"}));
  EXPECT_EQ(p.manualRows().size(), 1u);
  EXPECT_TRUE(p.removedRows().empty());
  EXPECT_EQ(p.statusLabel()->stringValue(), "已恢复 2 个页面。");
}

// Rows removed one at a time, with a move between, come back where each was, so the export order and the numbers
// in the files' names stay as the user left them; the status agrees with a count of one in every language.
TEST_F(FullPanelListTest, RestoredRowsComeBackWhereTheyWere) {
  for (const char* name : {"S-1", "S-2", "S-3", "S-4", "S-5"}) add(name);
  refresh();
  VexBatchPrintPanelController& p = panel();
  const struct {
    const char* language;
    const char* removed;
  } languages[] = {{"en", "Removed 1 sheet; Restore brings it back."},
                   {"zh", "已暂时移除 1 个页面；可点击“恢复”。"},
                   {"zh-Hant", "已暫時移除 1 個頁面；可點擊「恢復」。"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.language);
    useLanguage(language.language);
    // Index 1 is S-2. Each pass ends in the starting order, so every language sees the same five
    // rows.
    highlight({1});
    p.removeSelected();
    EXPECT_EQ(p.statusLabel()->stringValue(), language.removed);
    highlight({2});  // S-4
    p.moveUp();
    EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-1", "S-4", "S-3", "S-5"}));
    // Indexes 0 and 3 are S-1 and S-5.
    highlight({0, 3});
    p.removeSelected();
    EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-4", "S-3"}));
    p.restoreRemoved();
    // S-1, S-2 and S-5 each return next to the neighbours they had, while the move of S-4 above
    // S-3 is kept.
    EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"S-1", "S-2", "S-4", "S-3", "S-5"}));
    highlight({2});
    p.moveDown();
    ASSERT_EQ(names(p.rows()), (std::vector<std::string>{"S-1", "S-2", "S-3", "S-4", "S-5"}));
  }
  // Two rows test the English plural, in both the removal and the restore messages.
  useLanguage("en");
  highlight({0, 1});
  p.removeSelected();
  EXPECT_EQ(p.statusLabel()->stringValue(), "Removed 2 sheets; Restore brings them back.");
  p.restoreRemoved();
  EXPECT_EQ(p.statusLabel()->stringValue(), "Restored 2 sheets.");
}

TEST_F(FullPanelListTest, TheDiagnosticsLineFollowsTheSource) {
  // The diagnostics come from these globals, one set for each source, which are written here
  // directly without any drawing being recognised.
  gBatchLayoutDiagnostics.rawCandidates = 11;
  gBatchLayoutDiagnostics.finalCount = 4;
  gBatchModelDiagnostics.rawCandidates = 22;
  gBatchModelDiagnostics.finalCount = 7;
  refresh();
  VexBatchPrintPanelController& p = panel();
  EXPECT_TRUE(p.diagnosticsLabel()->stringValue().starts_with("识别诊断｜原始图框 11，"));
  EXPECT_NE(p.diagnosticsLabel()->stringValue().find("\n图框视口｜"), std::string::npos);
  // The layout line reports the final count of 4 as the full-scan figure.
  EXPECT_NE(p.diagnosticsLabel()->stringValue().find("全部扫描 4，当前范围 0"), std::string::npos);
  EXPECT_EQ(p.diagnosticsLabel()->toolTip(), p.diagnosticsLabel()->stringValue());
  // Setting the segment directly bypasses the user path, so refresh() is what updates the line to
  // the model source's counters.
  p.sourceMode()->setSelectedSegment(1);
  refresh();
  EXPECT_EQ(p.diagnosticsLabel()->stringValue(),
            "识别诊断｜原始候选 22，旋转待适配 0，动态块 0，Xref 0，非等比块 0\n"
            "规则排除 0，重复排除 0，内部小框排除 0，图块优先排除外框 0，最终图框 7");
  EXPECT_NE(p.summaryLabel()->stringValue().find("个图框"), std::string::npos);
  const QDLModernMetric& total = *p.workspace()->metrics()[0];
  // No rows were added, so the total tile reports 0 both to accessibility and in its tooltip.
  EXPECT_EQ(total.accessibilityLabel(), "图纸总数：0，已选择 0 个");
  EXPECT_TRUE(total.toolTip().ends_with("\n已选择 0 个"));
}

}  // namespace
}  // namespace panels_test
