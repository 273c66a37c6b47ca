// The full panel's rows from the sample drawings (both sources, both scopes, a range, manual rows, a change of
// drawing), the plot-style refill, and the panel following the drawing and layout the user works in.

#include <algorithm>

#include "cad/base/command_line.h"
#include "core/panel_lifecycle.h"
#include "foundation/user_defaults.h"
#include "full_panel_fixture.h"
#include "toolkit/menu.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/table_view.h"
#include "toolkit/text_field.h"
#include "toolkit/user_actions.h"
#include "ui/application_panel.h"

namespace panels_test {
namespace {

// Each helper flips a segmented control on the shared panel without a click, so the change only
// shows at the next load (shown() or reloadFromActiveDrawing()), which is why callers set it
// before loading; setCurrentLayout changes the drawing's CTAB variable instead.
class FullPanelRowsTest : public FullPanelTest {
 protected:
  // Segment 1 of the scope is every layout; segment 0, the default, is the current layout only.
  static void allLayouts() { panel().layoutScope()->setSelectedSegment(1); }
  // Segment 1 of the source lists model-space frames instead of layout frames.
  static void modelFrames() { panel().sourceMode()->setSelectedSegment(1); }
  static void setCurrentLayout(const std::wstring& name) {
    cad::resbuf value;
    value.restype = cad::RTSTR;
    // The resbuf borrows the caller's string buffer, so `name` must outlive the call; rstring is
    // not const, hence the cast.
    value.resval.rstring = const_cast<wchar_t*>(name.c_str());
    // A fatal assertion here returns from this helper only, not from the calling test.
    ASSERT_EQ(cad::acedSetVar(L"CTAB", value), cad::RTNORM);
  }
};

TEST_F(FullPanelRowsTest, LayoutsGiveOneRowPerSheetWithItsNamesAndPaper) {
  open(kLayoutsSample);
  allLayouts();
  VexBatchPrintPanelController& p = shown();
  ASSERT_EQ(names(p.rows()), (std::vector<std::string>{"A3 Block 图框 01", "A3 Polylines 图框 01", "A4 Portrait 图框 01"}));
  EXPECT_EQ(papers(p.rows()), (std::vector<std::string>{"A3｜420 × 297", "A3｜420 × 297", "A4｜210 × 297"}));
  const VexBatchPrintRow& first = *p.rows()[0];
  EXPECT_TRUE(first.selected);
  EXPECT_EQ(first.sourceName, "A3 Block");
  EXPECT_TRUE(first.setupName.starts_with("A3 Block｜实际图框")) << first.setupName;
  // The first row comes from a frame actually drawn on the layout, so its paper is exact (297 ×
  // 420) and not overridden.
  EXPECT_TRUE(first.layoutWindow);
  EXPECT_TRUE(first.exactPaperFrame);
  EXPECT_EQ(first.paperShortSide, 297);
  EXPECT_EQ(first.paperLongSide, 420);
  EXPECT_EQ(first.originalPaperName, first.paperName);
  EXPECT_FALSE(first.paperOverridden);
  EXPECT_EQ(first.contentScalePercent, 100);
  EXPECT_EQ(p.headingLabel()->stringValue(), "当前图纸：全部布局 / 布局图框");
  EXPECT_TRUE(p.layoutScope()->isEnabled());
  // The drawing key is the document's path, here the sample's own.
  EXPECT_EQ(p.drawingKey(), kLayoutsSample);
}

// A change of language remakes the cells from the rows: the evidence and the manual rows' own texts follow, with
// every edit of the user kept (a rename, a check, a paper, a scale, the order and the highlight).
TEST_F(FullPanelRowsTest, TheTableFollowsAChangeOfLanguageKeepingTheUsersEdits) {
  open(kLayoutsSample);
  allLayouts();
  VexBatchPrintPanelController& p = shown();
  addManualFrameToFullPanel(VexBatchPrintSourceLayout, "A3 Block", 0, 0, 420, 297);
  addManualFrameToFullPanel(VexBatchPrintSourceLayout, "A3 Block", 0, 0, 420, 297);
  // The two manual frames land after the three detected rows, at indexes 3 and 4.
  ASSERT_EQ(p.rows().size(), 5u);
  auto cell = [&](const char* column, long row) {
    auto* field =
        dynamic_cast<toolkit::TextField*>(p.table()->viewAtColumn(p.table()->columnWithIdentifier(column), row, true));
    return field != nullptr ? std::vector<std::string>{field->stringValue(), field->toolTip()}
                            : std::vector<std::string>{"<none>"};
  };
  // Renames only the second manual row, so row 3 keeps its default name and must follow the
  // language.
  type(dynamic_cast<toolkit::TextField&>(*p.table()->viewAtColumn(p.table()->columnWithIdentifier("layout"), 4, true)),
       "我的图框");
  p.rows()[1]->selected = false;
  p.rows()[2]->contentScalePercent = 50;
  highlight({0});
  // Moves row 0 down a place: the order becomes Polylines, Block, A4, so the row unchecked above
  // is now row 0 (checked at 495) and the 50% scale stays on row 2 (A4 Portrait).
  p.moveDown();
  highlight({2, 3});

  // Per language: the prefix of a detected row's setup text, and a manual row's default name and
  // setup text.
  const struct {
    const char* language;
    std::string evidence, manualName, manualSetup;
  } languages[] = {{"en", "A3 Block｜Detected frame", "Manual frame 01", "A3 Block | Manual frame"},
                   {"zh-Hant", "A3 Block｜實際圖框", "手動圖框 01", "A3 Block｜手動補框"},
                   {"zh", "A3 Block｜实际图框", "手动图框 01", "A3 Block｜手动补框"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.language);
    useLanguage(language.language);
    ASSERT_EQ(names(p.rows()), (std::vector<std::string>{"A3 Polylines 图框 01", "A3 Block 图框 01",
                                                         "A4 Portrait 图框 01", language.manualName, "我的图框"}));
    const std::string setup = cell("setup", 1)[0];
    EXPECT_TRUE(setup.starts_with(language.evidence)) << setup;
    // A detected row's tooltip holds its setup text whole.
    EXPECT_EQ(cell("setup", 1)[1], setup);
    EXPECT_EQ(cell("setup", 3), (std::vector<std::string>{language.manualSetup, language.manualSetup}));
    // The renamed manual row keeps the user's name but its setup text still follows the language.
    EXPECT_EQ(cell("setup", 4)[0], language.manualSetup);
    EXPECT_EQ(cell("layout", 3)[0], language.manualName);
    EXPECT_EQ(cell("layout", 4)[0], "我的图框");
    EXPECT_EQ(cell("scale", 2)[0], "50%");
    EXPECT_FALSE(p.rows()[0]->selected);
    EXPECT_EQ(p.table()->selectedRowIndexes(), (std::set<long>{2, 3}));
  }
}

TEST_F(FullPanelRowsTest, TheCurrentLayoutScopeKeepsOnlyItsRows) {
  open(kLayoutsSample);
  VexBatchPrintPanelController& p = shown();
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"A3 Block 图框 01"}));
  EXPECT_EQ(p.headingLabel()->stringValue(), "当前布局：A3 Block");
  // Choosing the scope reloads at once and is saved.
  choose(*p.layoutScope(), 1);
  EXPECT_EQ(p.rows().size(), 3u);
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.LayoutScope"), 1);
}

TEST_F(FullPanelRowsTest, OnTheModelTabTheCurrentLayoutScopeListsEveryLayout) {
  open(kLayoutsSample);
  // On the Model tab there is no current layout, so the current-layout scope falls back to listing
  // every layout.
  setCurrentLayout(L"Model");
  VexBatchPrintPanelController& p = panel();
  p.reloadFromActiveDrawing();  // layouts chosen, current layout scope
  EXPECT_EQ(p.rows().size(), 3u);
  EXPECT_EQ(p.headingLabel()->stringValue(), "当前图纸：全部布局 / 布局图框");
}

TEST_F(FullPanelRowsTest, ModelSpaceFramesAt1To100) {
  open(kModelSample);
  modelFrames();
  VexBatchPrintPanelController& p = panel();
  p.reloadFromActiveDrawing();
  ASSERT_EQ(p.rows().size(), 7u);
  for (const auto& row : p.rows()) {
    EXPECT_TRUE(row->layoutName.starts_with("模型图框 ")) << row->layoutName;
    // Model frames have no layout, so each row's source name is its own frame name and its tab
    // order is 0.
    EXPECT_EQ(row->sourceName, row->layoutName);
    EXPECT_EQ(row->source, VexBatchPrintSourceModel);
    EXPECT_EQ(row->sourceTabOrder, 0);
    EXPECT_FALSE(row->setupName.empty());
  }
  // Paper recognition of the panel's rows works on the drawing's units: a frame drawn at 1:100 is larger than
  // any sheet and reads as A3, its text giving the frame's size.
  EXPECT_EQ(p.rows()[0]->paperName, "A3｜84100 × 59400");
  EXPECT_EQ(p.headingLabel()->stringValue(), "模型空间图框");
  EXPECT_EQ(p.statusLabel()->stringValue(), "模型图框复用布局物理边界规则，不依赖视口；DWG 不修改、不保存。");
  // The layout scope means nothing for model frames and is disabled, while the paper choice stays
  // usable.
  EXPECT_FALSE(p.layoutScope()->isEnabled());
  EXPECT_TRUE(p.paperMode()->isEnabled());
}

TEST_F(FullPanelRowsTest, AModelRangeKeepsFramesWithinHalfAUnit) {
  open(kModelSample);
  modelFrames();
  VexBatchPrintPanelController& p = panel();
  p.reloadFromActiveDrawing();
  ASSERT_FALSE(p.rows().empty());
  const VexBatchPrintRow frame = *p.rows()[0];
  // Reloads with a range whose left edge lies `by` units right of the first frame's, and reports
  // whether that frame (matched by minX) survived: 0.4 is within half a unit and kept, 0.6 is not.
  const auto keeps = [&](double by) {
    gBatchLayoutSelectionRange = {VexBatchPrintSourceModel, L"Model", frame.minX + by, frame.minY,
                                  frame.maxX,               frame.maxY, true};
    p.reloadFromActiveDrawing();
    return std::any_of(p.rows().begin(), p.rows().end(), [&](const auto& r) { return r->minX == frame.minX; });
  };
  EXPECT_TRUE(keeps(0.4));
  EXPECT_FALSE(keeps(0.6));
  EXPECT_NE(p.recognitionStatusLabel()->stringValue().find("已限定模型框选范围"), std::string::npos);
}

TEST_F(FullPanelRowsTest, ALayoutRangeDropsWholeLayoutsAndOtherLayouts) {
  open(kLayoutsSample);
  allLayouts();
  VexBatchPrintPanelController& p = panel();
  p.reloadFromActiveDrawing();
  const VexBatchPrintRow a4 = *p.rows()[2];
  // A range one unit larger than the A4 frame on every side, in its own layout, drops the frames
  // of every other layout even with all layouts chosen.
  gBatchLayoutSelectionRange = {VexBatchPrintSourceLayout, L"A4 Portrait", a4.minX - 1, a4.minY - 1, a4.maxX + 1,
                                a4.maxY + 1, true};
  p.reloadFromActiveDrawing();
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"A4 Portrait 图框 01"}));
}

TEST_F(FullPanelRowsTest, ManualRowsStayWithTheirSourceAndGoWithTheDrawing) {
  open(kLayoutsSample, L"/drawings/one.dwg");
  VexBatchPrintPanelController& p = shown();
  addManualFrameToFullPanel(VexBatchPrintSourceModel, "", 100, 50, 0, 0);
  ASSERT_EQ(p.manualRows().size(), 1u);
  const VexBatchPrintRow& manual = *p.manualRows()[0];
  EXPECT_EQ(manual.layoutName, "手动图框 01");
  EXPECT_EQ(manual.setupName, "模型空间｜手动补框");
  EXPECT_EQ(manual.minX, 0);
  EXPECT_EQ(manual.maxY, 50);
  // The largest tab order puts manual rows after every detected row.
  EXPECT_EQ(manual.sourceTabOrder, INT64_MAX);
  // Shown with the layouts until the next reload, which lists only the source's own.
  p.reloadFromActiveDrawing();
  EXPECT_TRUE(std::none_of(p.allRows().begin(), p.allRows().end(), [](const auto& r) { return r->manuallyAdded; }));
  modelFrames();
  p.reloadFromActiveDrawing();
  EXPECT_EQ(std::count_if(p.allRows().begin(), p.allRows().end(), [](const auto& r) { return r->manuallyAdded; }), 1);

  // Another drawing: the manual rows, picked frames, block and range go; a designated layer stays.
  gBatchFrameRecognitionMode = VexBatchFrameRecognitionDesignatedBlock;
  gBatchDesignatedFrameBlock = L"TK";
  gBatchLayoutSelectionRange.active = true;
  open(kModelSample, L"/drawings/two.dwg");
  p.reloadFromActiveDrawing();
  EXPECT_TRUE(p.manualRows().empty());
  EXPECT_EQ(gBatchFrameRecognitionMode, VexBatchFrameRecognitionAutomatic);
  EXPECT_TRUE(gBatchDesignatedFrameBlock.empty());
  EXPECT_FALSE(gBatchLayoutSelectionRange.active);
  // A designated layer, unlike a designated block, survives the change of drawing.
  gBatchFrameRecognitionMode = VexBatchFrameRecognitionDesignatedLayer;
  gBatchDesignatedFrameLayer = L"0";
  open(kLayoutsSample, L"/drawings/three.dwg");
  p.reloadFromActiveDrawing();
  EXPECT_EQ(gBatchFrameRecognitionMode, VexBatchFrameRecognitionDesignatedLayer);
}

TEST_F(FullPanelRowsTest, SwitchingTheDrawingOrLayoutReloadsAShownPanel) {
  open(kLayoutsSample, L"/drawings/one.dwg");
  cad::Document* model = open(kModelSample, L"/drawings/two.dwg");
  cad::Document* layouts = cad::docManager().documents().front();
  cad::docManager().activateDocument(layouts);
  // The panel follows the switch through work queued on the main queue, so the queue is drained
  // before each check.
  foundation::MainQueue::main().drain();
  VexBatchPrintPanelController& p = shown();
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"A3 Block 图框 01"}));

  setCurrentLayout(L"A4 Portrait");
  foundation::MainQueue::main().drain();
  // With the current-layout scope, changing CTAB alone swaps the row for the new layout's frame.
  EXPECT_EQ(names(p.rows()), (std::vector<std::string>{"A4 Portrait 图框 01"}));

  modelFrames();
  cad::docManager().activateDocument(model);
  foundation::MainQueue::main().drain();
  EXPECT_EQ(p.rows().size(), 7u);
  EXPECT_EQ(p.drawingKey(), "/drawings/two.dwg");

  // Closed under the panel: the other drawing's rows; with none left, an empty list that still works.
  cad::docManager().closeDocument(model);
  foundation::MainQueue::main().drain();
  // Closing the shown drawing falls back to the one still open.
  EXPECT_EQ(p.drawingKey(), "/drawings/one.dwg");
  cad::docManager().closeDocument(cad::docManager().documents().front());
  foundation::MainQueue::main().drain();
  EXPECT_TRUE(p.rows().empty());
  EXPECT_EQ(p.drawingKey(), "no-drawing");
  EXPECT_EQ(p.statusLabel()->stringValue(), "打开图纸后即可输出。");
  EXPECT_EQ(p.headingLabel()->stringValue(), "当前图纸：全部布局 / 布局图框");
  // Selecting and restoring on an empty list must neither fail nor close the panel.
  p.selectAll();
  p.restoreRemoved();
  EXPECT_TRUE(p.panel()->isVisible());
}

TEST_F(FullPanelRowsTest, AHiddenPanelDoesNotFollow) {
  open(kLayoutsSample, L"/drawings/one.dwg");
  VexBatchPrintPanelController& p = shown();
  // Hidden with orderOut, the panel keeps the old drawing's key even after the queue is drained.
  p.panel()->orderOut();
  open(kModelSample, L"/drawings/two.dwg");
  foundation::MainQueue::main().drain();
  EXPECT_EQ(p.drawingKey(), "/drawings/one.dwg");
}

TEST_F(FullPanelRowsTest, ThePlotStyleFollowsTheDrawingsKindOfStyles) {
  // A saved style, whether the drawing uses named styles, and the item the panel should then
  // select ("" being the layout's own setting).
  struct Case {
    const char* saved;
    bool named;
    const char* selected;
  };
  const Case cases[] = {
      {"monochrome.ctb", false, "monochrome.ctb"},  // kept
      {"monochrome.ctb", true, "monochrome.stb"},   // the named style of the same base name
      {"Grayscale.ctb", true, ""},                  // none of that name: the layout's own
      {"missing.ctb", false, ""},                   // not listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    cad::Document* doc = open(kLayoutsSample);
    // A header value of "0" marks named (.stb) plot styles and "1" colour-dependent (.ctb) ones,
    // as the trace below expects.
    doc->database()->headerVariables[L"$PSTYLEMODE"] = c.named ? L"0" : L"1";
    foundation::UserDefaults::standard().setString(c.saved, "Quodline.PlotStyle");
    // Cleared so the trace searched below can only come from this case's panel.
    cad::commandLine().clearTranscript();
    VexBatchPrintPanelController& p = panel();
    EXPECT_EQ(p.plotStyleMode()->itemAtIndex(0)->title(), "按布局设置");
    // value_or("?") tells an item without a represented object apart from the layout-default item,
    // whose object is "".
    EXPECT_EQ(p.plotStyleMode()->selectedItem()->representedObject().value_or("?"), c.selected);
    // The saved style is rewritten to what was selected, so a style that was not kept is also
    // forgotten.
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("Quodline.PlotStyle"), c.selected);
    const std::wstring trace = std::wstring(L"\nDUZOZAREDPLOTSTYLEMODE mode=") + (c.named ? L"STB" : L"CTB") +
                               L" required=" + (c.named ? L".stb" : L".ctb") + L" selected=" +
                               (*c.selected ? foundation::wideFromUtf8Lossy(c.selected) : L"layout-default");
    EXPECT_NE(transcript().find(trace), std::wstring::npos) << foundation::utf8FromWideLossy(transcript());
    // Shut down and closed so that the next case builds its panel and plot-style list afresh.
    vexBatchFullPanelShutdown();
    cad::docManager().closeDocument(doc);
  }
}

TEST_F(FullPanelRowsTest, WithoutADrawingTheSavedStyleStays) {
  foundation::UserDefaults::standard().setString("monochrome.ctb", "Quodline.PlotStyle");
  VexBatchPrintPanelController& p = panel();
  // With no drawing open only the layout-default item is listed, yet the saved style is not
  // overwritten.
  EXPECT_EQ(p.plotStyleMode()->numberOfItems(), 1);
  EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("Quodline.PlotStyle"), "monochrome.ctb");
}

}  // namespace
}  // namespace panels_test
