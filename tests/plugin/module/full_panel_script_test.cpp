// The full panel in cadhost, driven by a script as a person drives it: QUODL opens it on the samples, "@" lines
// sort, filter, tick, rename, reorder, re-paper, rescale, remove and restore rows, each state rendered into the
// build tree and its tiles and summary read back; switching and closing drawings reloads it; its settings
// survive a restart, and damaged ones fall back to their defaults.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/json.h"
#include "panel_script_fixture.h"
#include "test_files.h"

namespace {

const std::string kLayouts = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";
const std::string kModel = std::string(QUODL_SAMPLES) + "/model-a1-grid-1to100.dxf";

// Each test starts cadhost with a Simplified Chinese defaults file and the panel's module, so
// every expected text below is Chinese.
class FullPanelScriptTest : public PanelScriptTest {
 protected:
  void SetUp() override {
    // The defaults folder has to exist before writeDefaults writes the settings file into it.
    createFolders({".config/quodline/defaults", "tmp"});
    // Simplified Chinese, whatever this machine's languages are.
    writeDefaults(R"({"Quodline.Language": "zh"})");
    modules_ = {QUODL_MODULE};
    failures_ = {"is covered", "refused"};
  }
};

// The whole script is built first and run in one cadhost session. Each "@wait" line holds the
// script until a view shows its text, and each rendering is checked only after the run ends.
TEST_F(FullPanelScriptTest, AScriptEditsTheListAndRendersEachState) {
  const std::string out = std::string(QUODL_RENDERINGS_DIR) + "/full-panel";
  ASSERT_TRUE(foundation::createDirectory(out, true));
  std::vector<std::string> states;
  std::string script = "QUODL\n";
  // Keeps each PNG path in states so that every rendering can be checked for its 1000 × 680 size
  // once cadhost has quit.
  const auto render = [&](const std::string& state) {
    states.push_back(out + "/" + state + ".png");
    script += "@render batchPrintPanel \"" + states.back() + "\"\n";
  };
  const auto expect = [&](const std::string& view, const std::string& text) {
    script += "@wait batchPrintPanel " + view + " \"" + text + "\"\n";
  };
  // The panel opens scoped to the current layout, so it lists one layout.
  expect("summary", "共 1 个布局，已选 1 个；当前显示 1 个；手动 0 个；暂时移除 0 个；自动识别");
  expect("heading", "当前布局：A3 Block");
  render("01-open");
  // Choices are picked by position: "#2" is the scope's second entry, which lists all three
  // layouts.
  script += "@choose batchPrintPanel scope \"#2\"\n";
  expect("summary", "共 3 个布局，已选 3 个；当前显示 3 个");
  expect("tile1Value", "3");
  expect("tile4Detail", "A3 × 2，A4 × 1");
  expect("layout-1", "A3 Block 图框 01");
  expect("paper-1", "A3｜420 × 297");
  render("02-all-layouts");
  script += "@choose batchPrintPanel sort \"#2\"\n";
  expect("layout-1", "A4 Portrait 图框 01");
  render("03-reversed");
  script += "@choose batchPrintPanel sort \"#1\"\n";
  // The lowercase "a4" still matches "A4 Portrait". tile1Value stays at 3 because the tile counts
  // every layout, not only the shown ones.
  script += "@type batchPrintPanel filter a4\n";
  expect("summary", "当前显示 1 个");
  expect("layout-1", "A4 Portrait 图框 01");
  expect("tile1Value", "3");
  render("04-filtered");
  // Typing no text clears the filter.
  script += "@type batchPrintPanel filter\n";
  expect("summary", "当前显示 3 个");
  // Unticking row 2 (A3 Polylines) leaves one A3 and one A4 page selected, and tile 4 counts them
  // by paper.
  script += "@click batchPrintPanel check-2\n";
  expect("summary", "已选 2 个");
  expect("tile4Value", "2");
  expect("tile4Detail", "A3 × 1，A4 × 1");
  render("05-unticked");
  // The surrounding spaces are dropped from the name and the emoji is kept.
  script += "@type batchPrintPanel layout-1 \"  首层/平面 🏗️ \"\n";
  expect("layout-1", "首层/平面 🏗️");
  script += "@type batchPrintPanel layout-2\n";  // an empty name is refused
  expect("layout-2", "A3 Polylines 图框 01");
  render("06-renamed");
  // Selects row 1, then moves it down one place, so rows 1 and 2 swap.
  script += "@click batchPrintPanel order-1\n@click batchPrintPanel down\n";
  expect("layout-1", "A3 Polylines 图框 01");
  expect("layout-2", "首层/平面 🏗️");
  render("07-moved");
  script += "@click batchPrintPanel moreSettings\n";
  // The cmd click adds row 3 to row 2's selection. The new paper goes to those two ticked pages
  // only, so tile 4 then shows A0 × 2.
  script += "@click batchPrintPanel order-2\n@click batchPrintPanel order-3 cmd\n";
  script += "@choose batchPrintPanel paper A0\n@click batchPrintPanel applyPaper\n";
  expect("status", "已将 2 个选中页面改为 A0；其他页面保持原纸张。");
  expect("paper-2", "A0｜1189 × 841");
  expect("tile4Detail", "A0 × 2");
  render("08-repapered");
  script += "@scroll batchPrintPanel paperLabel -200\n";
  // The scale goes only to the selected rows 2 and 3. The unticked row 1 keeps 100%.
  script += "@type batchPrintPanel scale 55\n@click batchPrintPanel applyScale\n";
  expect("status", "已将 2 张选中图纸设为 55%；其他图纸未改变。");
  expect("scale-3", "55%");
  expect("scale-1", "100%");
  render("09-rescaled");
  // Removes the two selected rows. Only the unticked row is left, so none is selected, while
  // tile1Value still counts all 3 layouts.
  script += "@click batchPrintPanel remove\n";
  expect("summary", "共 1 个布局，已选 0 个；当前显示 1 个；手动 0 个；暂时移除 2 个");
  expect("tile3Value", "2");
  expect("tile3Detail", "空白 0 · 移除 2");
  expect("tile1Value", "3");
  render("10-removed");
  // The restored rows come back ticked, so 2 are selected again.
  script += "@click batchPrintPanel restore\n";
  expect("status", "已恢复 2 个页面。");
  expect("summary", "共 3 个布局，已选 2 个；当前显示 3 个；手动 0 个；暂时移除 0 个");
  render("11-restored");
  // Under name order, the attempt to move a row up is answered with a status line and the rows
  // keep their order.
  script += "@choose batchPrintPanel sort \"#3\"\n@click batchPrintPanel order-1\n@click batchPrintPanel up\n";
  expect("status", "请清空筛选并切换到“自然顺序”后再手动调序。");
  expect("layout-1", "A3 Polylines 图框 01");
  render("12-by-name");
  // The status command prints the panel's visibility and plot-style mode that the checks below
  // look for.
  script += "DUZOZAREDSTATUS\nQUIT\n";

  const CadhostRun r = run(script, {kLayouts});
  expectEveryLineWorked(r);
  EXPECT_NE(r.output.find("Ferrolin 批打工具面板已打开。"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" visible=YES "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("DUZOZAREDPLOTSTYLEMODE mode=CTB required=.ctb selected="), std::string::npos);
  for (const std::string& png : states) {
    EXPECT_EQ(pngSize(foundation::readFile(png).data), (std::pair<unsigned, unsigned>{1000, 680})) << png;
    std::cout << "[ full panel ] " << png << "\n";
  }
}

// Frames that were found and left out as empty are what the tiles count as excluded, and the status says so
// rather than that none were found; unticking "Skip empty" lists them.
TEST_F(FullPanelScriptTest, EmptyFramesAreCountedAsExcludedAndTheStatusSaysWhy) {
  std::string script = "QUODL\n";
  const auto expect = [&](const std::string& view, const std::string& text) {
    script += "@wait batchPrintPanel " + view + " \"" + text + "\"\n";
  };
  // The three frames found empty are counted as excluded (tile 3), and none is listed (tile 2).
  expect("status", "已跳过 3 个空白图框；取消勾选“排除空白矩形”即可列出。");
  expect("tile1Value", "3");
  expect("tile2Value", "0");
  expect("tile3Value", "3");
  expect("tile3Detail", "空白 3 · 移除 0");
  // Unticking the empty-frame option lists the three frames and empties tile 3.
  script += "@click batchPrintPanel blank\n";
  expect("tile2Value", "3");
  expect("tile3Value", "0");
  expect("status", "模型图框复用布局物理边界规则，不依赖视口；DWG 不修改、不保存。");
  script += "QUIT\n";
  const CadhostRun r = run(script, {std::string(QUODL_PLOT_DATA) + "/empty-frames.dxf"});
  expectEveryLineWorked(r);
}

TEST_F(FullPanelScriptTest, SwitchingOrClosingTheDrawingReloadsThePanel) {
  std::string script = "QUODL\n";
  // The panel starts on the model drawing's seven frames, the last of the two drawings opened.
  script += "@wait batchPrintPanel heading 模型空间图框\n@wait batchPrintPanel summary \"共 7 个图框\"\n";
  script += "@activate layouts-frames.dxf\n";
  script += "@wait batchPrintPanel layout-1 \"A3 Block 图框 01\"\n";
  // Changing the current layout through CTAB also reloads the panel.
  script += "CTAB\nA4 Portrait\n";
  script += "@wait batchPrintPanel layout-1 \"A4 Portrait 图框 01\"\n";
  script += "@close layouts-frames.dxf\n";
  script += "@wait batchPrintPanel summary \"共 7 个图框\"\n";
  // With no drawing left the panel lists nothing, and a restore finds no removed page to bring
  // back.
  script += "@close model-a1-grid-1to100.dxf\n";
  script += "@wait batchPrintPanel summary \"共 0 个\"\n";
  script += "@choose batchPrintPanel scope \"#2\"\n@click batchPrintPanel all\n@click batchPrintPanel restore\n";
  script += "@wait batchPrintPanel status 当前没有可恢复的页面。\n";
  script += "DUZOZAREDSTATUS\nQUIT\n";
  const CadhostRun r = run(script, {kLayouts, kModel});
  expectEveryLineWorked(r);
}

TEST_F(FullPanelScriptTest, SettingsSurviveARestartAndDamagedOnesFallBack) {
  // These choices are never applied or confirmed, yet they are kept for the next start.
  std::string first = "QUODL\n@choose batchPrintPanel scope \"#2\"\n@choose batchPrintPanel sort \"#2\"\n";
  first += "@click batchPrintPanel moreSettings\n";
  first += "@choose batchPrintPanel paper A2\n@type batchPrintPanel scale 40\nQUIT\n";
  expectEveryLineWorked(run(first, {kLayouts}));

  // The second start shows scale 40, the reversed order and all three layouts.
  std::string second = "QUODL\n@wait batchPrintPanel scale 40\n@wait batchPrintPanel layout-1 \"A4 Portrait 图框 01\"\n";
  second += "@wait batchPrintPanel summary \"共 3 个布局\"\nQUIT\n";
  expectEveryLineWorked(run(second, {kLayouts}));

  // Every stored value here has the wrong type or lies outside its range, so each one falls back:
  // scale 100, the current-layout scope, natural order and automatic recognition.
  writeDefaults(R"({"Quodline.Language": "zh", "Quodline.SortMode": "by name", "Quodline.ContentScalePercent": [5],
                   "Quodline.LayoutScope": {"x": 1}, "Quodline.PaperMode": 99, "Quodline.RecognitionMode": "2",
                   "Quodline.FrameLayer": "TK", "Quodline.IncludeNonPlottableLayers": "maybe"})");
  std::string damaged = "QUODL\n@wait batchPrintPanel scale 100\n@wait batchPrintPanel layout-1 \"A3 Block 图框 01\"\n";
  damaged += "@wait batchPrintPanel summary \"共 1 个布局\"\n@wait batchPrintPanel recognitionStatus 自动识别\n";
  damaged += "@wait batchPrintPanel tile1Value 1\nQUIT\n";
  expectEveryLineWorked(run(damaged, {kLayouts}));

  // A settings file that is no JSON at all is set aside; the panel opens on its defaults.
  writeDefaults("{ damaged");
  expectEveryLineWorked(run("QUODL\n@wait batchPrintPanel scale 100\nQUIT\n", {kLayouts}));
}

}  // namespace
