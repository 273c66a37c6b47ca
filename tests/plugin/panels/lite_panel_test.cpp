// The compact panel in this process: its window and option row, the plot-style list and the saved settings
// (values out of range or of the wrong type), its actions and what they queue, the selected area kept only in
// its drawing and layout, the print-area marks of its pages, and the panel following drawing and layout
// switches.
#include <string>
#include <vector>

#include "cad/commands/layout_manager.h"
#include "core/host_bridge.h"
#include "core/panel_lifecycle.h"
#include "core/print_area_marks.h"
#include "full_panel_fixture.h"
#include "panels/lite_export.h"
#include "panels/lite_panel.h"
#include "panels/lite_panel_window.h"
#include "toolkit/button.h"
#include "toolkit/menu.h"
#include "toolkit/modal_responder.h"
#include "toolkit/pop_up_button.h"

namespace panels_test {
namespace {

// Builds on FullPanelTest's drawings and documents and adds the compact panel's globals. SetUp
// clears the folder, the selected area, the queued-export request and the modal responder, so no
// test starts with state left by another. TearDown shuts the compact panel down first, before the
// globals are cleared and before the base fixture tears down.
class LitePanelTest : public FullPanelTest {
 protected:
  void SetUp() override {
    FullPanelTest::SetUp();
    gBatchLiteOutput.clear();
    gBatchLiteRange = {};
    // A request still queued from an earlier test would make this test's first output press queue
    // nothing and beep instead.
    vexBatchLiteForgetQueuedExport();
    toolkit::ModalResponder::shared().reset();
  }
  void TearDown() override {
    // Shutdown comes before the globals are cleared and before the base fixture's teardown.
    vexBatchLiteShutdown();
    toolkit::ModalResponder::shared().reset();
    gBatchLiteOutput.clear();
    gBatchLiteRange = {};
    FullPanelTest::TearDown();
  }

  // Returns the shown compact panel held in gBatchLitePanel and records a failure when there is
  // none, so the caller must have shown or created one first.
  static QDLLitePanel& lite() {
    EXPECT_NE(gBatchLitePanel, nullptr);
    return *gBatchLitePanel;
  }
  static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

  // Collects the text of every sendStringCalls entry in call order, so a test compares the whole
  // sequence of commands queued to the host and not just the last one.
  static std::vector<std::wstring> queued() {
    std::vector<std::wstring> texts;
    for (const auto& call : cad::docManager().sendStringCalls) texts.push_back(call.text);
    return texts;
  }

  // Both helpers read the shown panel's plot-style pop-up, not a QDLLitePanel built locally in a
  // test.
  static std::vector<std::string> styleTitles() { return lite().plotStyleMode()->itemTitles(); }
  static std::string selectedStyle() { return lite().plotStyleMode()->titleOfSelectedItem(); }

  // As the user switches, through the host's layout tabs.
  static void setLayout(const std::wstring& name) {
    // This is the user's switch through the layout manager; vexBatchActivateLayout in the last
    // test is the plug-in's own switch, which the panel has to tell apart from this one.
    ASSERT_EQ(cad::layoutManager()->setCurrentLayout(name.c_str()), cad::eOk);
  }
};

// The content starts at 380 by 420 with the option row hidden. Showing the row adds 76 points (420
// to 496) and keeps the top edge where it was, so the window grows downward and the buttons move
// down by the same 76 (y 250 to 326). Hiding the row again gives back 420 with the same top.
TEST_F(LitePanelTest, TheWindowGrowsByItsOptionRowAtTheFirstShowKeepingItsTopEdge) {
  QDLLitePanel created;
  QDLApplicationPanel& window = *created.panel();
  EXPECT_EQ(window.contentRect().size, (toolkit::Size{380, 420}));
  EXPECT_FALSE(created.proOptionsVisible());
  EXPECT_TRUE(created.paperMode()->isHidden());
  EXPECT_FALSE(created.mergePDF()->isEnabled());
  EXPECT_EQ(created.button("automatic")->frame().origin.y, 250);
  // Top edge as origin plus height, in coordinates where y grows upward; comparing it after each
  // resize shows the extra height was added below.
  const double top = window.frame().origin.y + window.frame().size.height;

  created.setProOptionsVisible(true);
  EXPECT_EQ(window.contentRect().size, (toolkit::Size{380, 496}));
  EXPECT_DOUBLE_EQ(window.frame().origin.y + window.frame().size.height, top);
  EXPECT_EQ(created.button("automatic")->frame(), (toolkit::Rect{20, 326, 108, 28}));
  EXPECT_EQ(created.button("range")->frame(), (toolkit::Rect{136, 326, 108, 28}));
  EXPECT_EQ(created.button("showRanges")->frame(), (toolkit::Rect{252, 326, 108, 28}));
  EXPECT_EQ(created.output()->frame(), (toolkit::Rect{20, 367, 340, 38}));
  EXPECT_EQ(created.button("pro")->frame(), (toolkit::Rect{20, 421, 340, 28}));
  EXPECT_EQ(created.button("settings")->frame(), (toolkit::Rect{322, 40, 36, 30}));
  // The paper pop-up ends 24 points before the check box, which ends at 360.
  const toolkit::Rect box = created.mergePDF()->frame();
  EXPECT_DOUBLE_EQ(box.origin.x + box.size.width, 360);
  EXPECT_DOUBLE_EQ(created.paperMode()->frame().origin.x + created.paperMode()->frame().size.width, box.origin.x - 24);
  // The window is centred once, at its first show.
  EXPECT_EQ(window.centerCount(), 1);

  // Hiding the row again gives back the 76 points; nothing moves when the height is already right.
  created.setProOptionsVisible(false);
  EXPECT_EQ(window.contentRect().size, (toolkit::Size{380, 420}));
  EXPECT_DOUBLE_EQ(window.frame().origin.y + window.frame().size.height, top);
}

// Worked cases for the stored paper mode: 9 clamps to 5, -1 clamps to 0 and 3 stays 3. The string
// "A2" and a list fall back to 0, 2.9 gives 2 and true gives 1. The new panel's pop-up and
// QDLLiteSavedPaperMode must agree on every case.
TEST_F(LitePanelTest, StoredPaperModesAreClampedAndOtherTypesFallBackToAutomatic) {
  const struct {
    foundation::DefaultsValue stored;
    long selected;
  } cases[] = {{std::int64_t{9}, 5}, {std::int64_t{-1}, 0}, {std::int64_t{3}, 3},        {std::string("A2"), 0},
               {2.9, 2},             {true, 1},            {std::vector<std::string>{"x"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    ASSERT_TRUE(defaults().setObject(c.stored, "Quodline.LitePaperMode"));
    QDLLitePanel created;
    EXPECT_EQ(created.paperMode()->indexOfSelectedItem(), c.selected);
    EXPECT_EQ(QDLLiteSavedPaperMode(), c.selected);
  }
  ASSERT_TRUE(defaults().removeObjectForKey("Quodline.LitePaperMode"));
  EXPECT_EQ(QDLLiteSavedPaperMode(), 0);
  // Merged output needs both a true argument and a stored value that reads as true; with the key
  // removed it is false, and the string "YES" counts as true.
  EXPECT_FALSE(QDLLiteWantsMergedOutput(true));
  ASSERT_TRUE(defaults().setString("YES", "Quodline.LiteMergePDF"));
  EXPECT_TRUE(QDLLiteWantsMergedOutput(true));
  EXPECT_FALSE(QDLLiteWantsMergedOutput(false));
}

// A colour-dependent drawing (named false) gets the monochrome item first, then layout settings,
// then its styles. A named-style drawing gets no monochrome item, so a stored monochrome choice
// shows as an unavailable item and stays selected. A stored name missing from the list is added as
// an unavailable entry, and an empty stored value picks layout settings.
TEST_F(LitePanelTest, ThePlotStyleListOffersTheMonochromeStyleOnlyForColourDependentDrawings) {
  const std::vector<std::string> ctb = {"acad.ctb", "monochrome.ctb"};
  const struct {
    bool named;
    std::optional<std::string> stored;
    std::vector<std::string> styles;
    std::vector<std::string> titles;
    std::string selected;
  } cases[] = {
      {false, std::nullopt, ctb, {"黑白 · 0.05 mm", "按布局设置", "acad.ctb", "monochrome.ctb"}, "黑白 · 0.05 mm"},
      {true, std::nullopt, {"acad.stb"}, {"按布局设置", "acad.stb"}, "按布局设置"},
      {true, "__lite_mono__", {"acad.stb"}, {"按布局设置", "acad.stb", "不可用：Mono · 0.05 mm"},
       "不可用：Mono · 0.05 mm"},
      {false, "", ctb, {"黑白 · 0.05 mm", "按布局设置", "acad.ctb", "monochrome.ctb"}, "按布局设置"},
      {false, "monochrome.ctb", ctb, {"黑白 · 0.05 mm", "按布局设置", "acad.ctb", "monochrome.ctb"}, "monochrome.ctb"},
      {false, "gone.ctb", ctb, {"黑白 · 0.05 mm", "按布局设置", "acad.ctb", "monochrome.ctb", "不可用：gone.ctb"},
       "不可用：gone.ctb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    // Each case either stores its value or removes the key. The removal's result is ignored
    // because the key may already be absent.
    if (c.stored) {
      ASSERT_TRUE(defaults().setString(*c.stored, "Quodline.LitePlotStyle"));
    } else {
      static_cast<void>(defaults().removeObjectForKey("Quodline.LitePlotStyle"));
    }
    QDLLitePanel created;
    created.reloadPlotStyles(c.styles, c.named);
    EXPECT_EQ(created.plotStyleMode()->itemTitles(), c.titles);
    EXPECT_EQ(created.plotStyleMode()->titleOfSelectedItem(), c.selected);
    // The tool tip repeats the selected title in every case.
    EXPECT_EQ(created.plotStyleMode()->toolTip(), c.selected);
  }

  // A name listed twice shows once, as pop-up buttons keep one item a title, and is the one chosen.
  ASSERT_TRUE(defaults().setString("acad.ctb", "Quodline.LitePlotStyle"));
  // "acad.ctb" listed twice gives three items, not four, and the stored "acad.ctb" selects the one
  // that is kept.
  QDLLitePanel twice;
  twice.reloadPlotStyles({"acad.ctb", "acad.ctb"}, false);
  EXPECT_EQ(twice.plotStyleMode()->itemTitles(), (std::vector<std::string>{"黑白 · 0.05 mm", "按布局设置", "acad.ctb"}));
  EXPECT_EQ(twice.plotStyleMode()->titleOfSelectedItem(), "acad.ctb");

  // In English the monochrome name and the unavailable item follow; the choice stays selected.
  ASSERT_TRUE(defaults().setString("__lite_mono__", "Quodline.LitePlotStyle"));
  // The styles are loaded before the language changes. The switch then re-titles the existing
  // items, and index 2, the unavailable monochrome entry, stays selected.
  twice.reloadPlotStyles({"acad.stb"}, true);
  useLanguage("en");
  EXPECT_EQ(twice.plotStyleMode()->itemTitles(),
            (std::vector<std::string>{"Layout settings", "acad.stb", "Unavailable: Mono · 0.05 mm"}));
  EXPECT_EQ(twice.plotStyleMode()->indexOfSelectedItem(), 2);
  EXPECT_EQ(twice.paperLabel()->stringValue(), "Paper");
  EXPECT_EQ(twice.output()->title(), "Export PDF");
}

// With the option row hidden, a merge change saves nothing. Once the row shows, paper index 2 is
// saved as 2 with the tool tip "A3". Style index 2 saves "acad.ctb", because index 0 is monochrome
// and 1 is layout settings, while index 1 saves an empty string. The merge click both saves true
// and reports "mergeMode" to the handler.
TEST_F(LitePanelTest, ChangesAreSavedOnlyWhileTheOptionRowShowsAndTheMergeReportsItself) {
  std::vector<std::string> reported;
  QDLLitePanel created;
  created.setActionHandler([&reported](const std::string& key) { reported.push_back(key); });
  created.reloadPlotStyles({"acad.ctb"}, false);
  // Hidden row: the controls are disabled and nothing is saved.
  created.mergeChanged(*created.mergePDF());
  EXPECT_FALSE(defaults().hasKey("Quodline.LiteMergePDF"));

  created.setProOptionsVisible(true);
  ASSERT_TRUE(created.paperMode()->userSelectItem(2));
  EXPECT_EQ(defaults().integerForKey("Quodline.LitePaperMode"), 2);
  EXPECT_EQ(created.paperMode()->toolTip(), "A3");
  ASSERT_TRUE(created.plotStyleMode()->userSelectItem(2));
  EXPECT_EQ(defaults().stringForKey("Quodline.LitePlotStyle"), "acad.ctb");
  ASSERT_TRUE(created.plotStyleMode()->userSelectItem(1));
  EXPECT_EQ(defaults().stringForKey("Quodline.LitePlotStyle"), "");
  created.mergePDF()->performClick();
  EXPECT_TRUE(defaults().boolForKey("Quodline.LiteMergePDF"));
  EXPECT_EQ(reported, std::vector<std::string>{"mergeMode"});

  // Each button reports its own key, appended after "mergeMode" in click order.
  for (const char* key : {"automatic", "range", "showRanges", "output", "pro", "settings"}) {
    created.button(key)->performClick();
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"mergeMode", "automatic", "range", "showRanges", "output", "pro",
                                                "settings"}));
}

// Picking the output item opens a folder-only panel that may create folders, and the chosen folder
// lands in gBatchLiteOutput. The menu shows exactly two items. A cancelled panel leaves the folder
// as it was. Choosing English re-titles the window, the status, the selection and the
// accessibility labels while the chosen plot style keeps its index.
TEST_F(LitePanelTest, TheSettingsMenuChoosesTheFolderAndTheLanguage) {
  ASSERT_NE(open(kLayoutsSample), nullptr);
  vexBatchPrintLiteShow();
  toolkit::ModalResponder& responder = toolkit::ModalResponder::shared();

  responder.pickNextMenuItem({"输出位置…"});
  responder.answerNextFilePanel({true, {folder_.path()}});
  lite().button("settings")->performClick();
  EXPECT_EQ(gBatchLiteOutput, folder_.path());
  ASSERT_EQ(responder.filePanels().size(), 1u);
  EXPECT_TRUE(responder.filePanels()[0].canChooseDirectories);
  EXPECT_FALSE(responder.filePanels()[0].canChooseFiles);
  EXPECT_TRUE(responder.filePanels()[0].canCreateDirectories);
  ASSERT_EQ(responder.menus().size(), 1u);
  EXPECT_EQ(responder.menus()[0].itemTitles, (std::vector<std::string>{"输出位置…", "语言"}));

  // A cancelled choice keeps the folder.
  responder.pickNextMenuItem({"输出位置…"});
  responder.answerNextFilePanel(toolkit::FilePanelAnswer::cancel());
  lite().button("settings")->performClick();
  EXPECT_EQ(gBatchLiteOutput, folder_.path());

  // English: every line again, the choice kept, the check mark on the new preference.
  ASSERT_TRUE(lite().plotStyleMode()->userSelectItem(2));
  const long style = lite().plotStyleMode()->indexOfSelectedItem();
  responder.pickNextMenuItem({"语言", "English"});
  lite().button("settings")->performClick();
  EXPECT_EQ(QDLLanguagePreference(), "en");
  EXPECT_EQ(lite().panel()->title(), "Ferrolin Duzoz Ared · Lite");
  EXPECT_EQ(lite().status()->stringValue(), "Separate PDFs");
  EXPECT_EQ(lite().selection()->stringValue(), "Automatic frame detection");
  EXPECT_EQ(lite().button("range")->accessibilityLabel(), "Select print area");
  EXPECT_EQ(lite().plotStyleMode()->indexOfSelectedItem(), style);
  // State 1 is the check mark the test expects on the item for the newly chosen language.
  EXPECT_EQ(lite().settingsMenu()->items()[2]->submenu()->items()[3]->state(), 1);
}

// Each key is run twice, first idle and then with gBatchLitePrinting set. Idle, "range" and
// "showRanges" queue their command and hide the panel. "output" and "pro" queue theirs and keep it
// shown, while "automatic", "mergeMode" and an unknown key queue nothing. While an export runs, no
// key queues anything and the panel stays visible.
TEST_F(LitePanelTest, EachActionQueuesItsCommandAndNothingHappensWhileAnExportRuns) {
  ASSERT_NE(open(kLayoutsSample), nullptr);
  const struct {
    const char* key;
    std::vector<std::wstring> queued;
    bool visibleAfter;
  } cases[] = {
      {"output", {L"\x1B\x1B_DUZOZAREDLITEEXEC "}, true},
      {"pro", {L"\x1B\x1B_DUZOZAREDPRO "}, true},
      {"range", {L"\x1B\x1B_DUZOZAREDSELECTRANGE "}, false},
      {"showRanges", {L"\x1B\x1B_DUZOZAREDSHOWRANGES "}, false},
      {"automatic", {}, true},
      {"mergeMode", {}, true},
      {"unknown", {}, true},
  };
  for (const bool exporting : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.key << " exporting=" << exporting);
      // Each case starts from a fresh show, no queued request and no recorded calls, so only this
      // action's commands are compared.
      vexBatchLiteForgetQueuedExport();
      vexBatchPrintLiteShow();
      cad::docManager().sendStringCalls.clear();
      gBatchLitePrinting = exporting;
      vexBatchLiteHandleAction(c.key);
      // The flag is cleared at once so the next case starts idle.
      gBatchLitePrinting = false;
      EXPECT_EQ(queued(), exporting ? std::vector<std::wstring>{} : c.queued);
      EXPECT_EQ(vexBatchLiteVisible(), exporting || c.visibleAfter);
    }
  }
  // Running these actions leaves the compact mode stored as on.
  EXPECT_TRUE(defaults().boolForKey("Quodline.LiteMode"));
}

// The first press queues one command and disables the output button. The next two presses queue
// nothing and beep once each, giving beeps + 2.
TEST_F(LitePanelTest, ASecondPressWhileTheExportIsQueuedQueuesNothing) {
  ASSERT_NE(open(kLayoutsSample), nullptr);
  vexBatchPrintLiteShow();
  const long beeps = toolkit::beepCount();
  vexBatchLiteHandleAction("output");
  EXPECT_FALSE(lite().output()->isEnabled());
  vexBatchLiteHandleAction("output");
  vexBatchLiteHandleAction("output");
  EXPECT_EQ(queued(), std::vector<std::wstring>{L"\x1B\x1B_DUZOZAREDLITEEXEC "});
  EXPECT_EQ(toolkit::beepCount(), beeps + 2);
  // The command takes the request when it starts (here it finds no folder and stops).
  static_cast<void>(vexBatchPrintLiteExecute());
  EXPECT_FALSE(vexBatchLiteExportQueued());
  EXPECT_TRUE(lite().output()->isEnabled());
}

// An area saved for "A3 Block" shows as a limited area, next to the drawing's file name. Switching
// to "A4 Portrait" drops it. Going to another drawing and back drops it too, but keeps the folder.
// "automatic" drops an area of the current layout.
TEST_F(LitePanelTest, TheSelectedAreaBelongsToItsDrawingAndLayout) {
  const VexBatchLayoutSelectionRange area{VexBatchPrintSourceLayout, L"A3 Block", 0, 0, 100, 100, true};
  cad::Document* a = open(kLayoutsSample);
  ASSERT_NE(a, nullptr);
  setLayout(L"A3 Block");
  vexBatchLiteSaveRange(area);
  vexBatchPrintLiteShow();
  EXPECT_EQ(lite().selection()->stringValue(), "已限定框选范围");
  EXPECT_EQ(lite().filename()->stringValue(), "layouts-frames.dxf");

  // Another layout forgets it.
  setLayout(L"A4 Portrait");
  vexBatchPrintLiteShow();
  EXPECT_EQ(lite().selection()->stringValue(), "自动识别图框");

  // Another drawing and back forgets it too; the folder stays.
  setLayout(L"A3 Block");
  vexBatchLiteSaveRange(area);
  gBatchLiteOutput = "/somewhere";
  cad::Document* b = open(kModelSample);
  ASSERT_NE(b, nullptr);
  // The sync runs while the other drawing is in front; activating the first drawing again
  // afterwards does not bring the area back.
  vexBatchLiteSyncContext();
  ASSERT_EQ(cad::docManager().activateDocument(a), cad::eOk);
  vexBatchPrintLiteShow();
  EXPECT_FALSE(gBatchLiteRange.active);
  EXPECT_EQ(gBatchLiteOutput, "/somewhere");

  // "automatic" forgets an area of this very layout.
  vexBatchLiteSaveRange(area);
  vexBatchLiteHandleAction("automatic");
  EXPECT_FALSE(gBatchLiteRange.active);
  EXPECT_EQ(lite().selection()->stringValue(), "自动识别图框");
}

// Both unsaved drawings carry the name "Drawing1.dwg", yet an area saved in one is not active
// after syncing to the other, so the shared name alone does not carry it across.
TEST_F(LitePanelTest, TwoUnsavedDrawingsKeepTheirAreasApart) {
  auto first = cad::Database::createDefault();
  auto second = cad::Database::createDefault();
  cad::Document* a = cad::docManager().addDocument(std::move(first), L"Drawing1.dwg");
  cad::Document* b = cad::docManager().addDocument(std::move(second), L"Drawing1.dwg");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  ASSERT_EQ(cad::docManager().activateDocument(a), cad::eOk);
  vexBatchLiteSaveRange({VexBatchPrintSourceModel, L"Model", 0, 0, 10, 10, true});
  ASSERT_EQ(cad::docManager().activateDocument(b), cad::eOk);
  vexBatchLiteSyncContext();
  EXPECT_FALSE(gBatchLiteRange.active);
}

// TILEMODE 1 makes model space current. Without an area, the targets are numbered 1 to n in order,
// are all pending and are all from model space.
TEST_F(LitePanelTest, ThePrintAreaMarksAreThePagesOfTheSelectedAreaNumberedInExportOrder) {
  ASSERT_NE(open(kModelSample), nullptr);
  cad::resbuf model;
  model.restype = cad::RTSHORT;
  model.resval.rint = 1;
  ASSERT_EQ(cad::acedSetVar(L"TILEMODE", model), cad::RTNORM);
  vexBatchLitePrepareRangeTargets();
  const std::vector<VexBatchFocusTarget> all = gBatchPrintRangeTargets;
  ASSERT_GE(all.size(), 2u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].number, i + 1);
    EXPECT_TRUE(all[i].pending);
    EXPECT_EQ(all[i].source, VexBatchPrintSourceModel);
  }
  // An area around the second frame only, just 0.5 units short of it on every side: that frame alone, number 1.
  const VexBatchFocusTarget& second = all[1];
  // The area sits 0.5 inside the second frame on every side and still takes that frame alone,
  // numbered 1 and with the frame's own bounds, not the area's.
  vexBatchLiteSaveRange({VexBatchPrintSourceModel, L"Model", second.minX + 0.5, second.minY + 0.5, second.maxX - 0.5,
                         second.maxY - 0.5, true});
  vexBatchLitePrepareRangeTargets();
  ASSERT_EQ(gBatchPrintRangeTargets.size(), 1u);
  EXPECT_EQ(gBatchPrintRangeTargets[0].number, 1u);
  EXPECT_DOUBLE_EQ(gBatchPrintRangeTargets[0].minX, second.minX);
  // Beyond the tolerance it is out.
  gBatchLiteRange.minX += 0.01;
  vexBatchLitePrepareRangeTargets();
  EXPECT_TRUE(gBatchPrintRangeTargets.empty());
}

// A paper-space area takes a page only when the page is a window (layoutWindow) of the same
// layout. A whole layout and a window of "A4 Portrait" are both out, and with the range inactive
// every page is in.
TEST_F(LitePanelTest, APaperSpaceAreaTakesOnlyWindowsOfItsLayout) {
  VexBatchPrintPageSpec page;
  page.layoutName = L"A3 Block";
  page.maxX = page.maxY = 10;
  gBatchLiteRange = {VexBatchPrintSourceLayout, L"A3 Block", 0, 0, 10, 10, true};
  EXPECT_FALSE(vexBatchLitePageInsideRange(page));  // a whole layout
  page.layoutWindow = true;
  EXPECT_TRUE(vexBatchLitePageInsideRange(page));
  page.layoutName = L"A4 Portrait";
  EXPECT_FALSE(vexBatchLitePageInsideRange(page));
  gBatchLiteRange.active = false;
  EXPECT_TRUE(vexBatchLitePageInsideRange(page));
}

// The plug-in's own layout switch and its restore leave the status and the selection as they were.
// The user's switch to "A4 Portrait" drops the area and resets the status to the separate-PDF
// text. Opening another drawing shows its file name with both panels visible. After every drawing
// is closed, the panel reports that none is open with output and paper off, but "pro" stays
// enabled.
TEST_F(LitePanelTest, TheShownPanelFollowsDrawingAndLayoutSwitches) {
  cad::Document* a = open(kLayoutsSample);
  ASSERT_NE(a, nullptr);
  setLayout(L"A3 Block");
  vexBatchPrintLiteShow();
  vexBatchLiteSaveRange({VexBatchPrintSourceLayout, L"A3 Block", 0, 0, 500, 500, true});
  vexBatchPrintLiteShow();
  EXPECT_EQ(lite().selection()->stringValue(), "已限定框选范围");

  // The plug-in's own switch and its restore, as a compact export makes them, change nothing shown.
  vexBatchLiteSetStatus("输出已取消");
  ASSERT_TRUE(vexBatchActivateLayout(L"A4 Portrait"));
  ASSERT_TRUE(vexBatchActivateLayout(L"A3 Block"));
  after(0);
  EXPECT_EQ(lite().status()->stringValue(), "输出已取消");
  EXPECT_EQ(lite().selection()->stringValue(), "已限定框选范围");

  setLayout(L"A4 Portrait");
  after(0);
  EXPECT_EQ(lite().selection()->stringValue(), "自动识别图框");
  EXPECT_EQ(lite().status()->stringValue(), "独立 PDF");

  ASSERT_NE(open(kModelSample, L"/drawings/总图.dxf"), nullptr);
  after(0);
  EXPECT_EQ(lite().filename()->stringValue(), "总图.dxf");
  EXPECT_TRUE(vexBatchLiteVisible());
  EXPECT_TRUE(vexBatchPrintPanelIsVisible());

  // Closing every drawing leaves the panel saying so, its controls off.
  for (cad::Document* doc : cad::docManager().documents()) ASSERT_EQ(cad::docManager().closeDocument(doc), cad::eOk);
  after(0);
  EXPECT_EQ(lite().filename()->stringValue(), "未打开图纸");
  EXPECT_FALSE(lite().output()->isEnabled());
  EXPECT_FALSE(lite().paperMode()->isEnabled());
  EXPECT_TRUE(lite().button("pro")->isEnabled());
}

}  // namespace
}  // namespace panels_test
