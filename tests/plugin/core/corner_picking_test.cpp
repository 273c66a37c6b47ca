// The picks of two corners: the print range for the full or the compact panel, and the manual frame handed to
// the full panel. Corners are answered in the current UCS, as a user types them.
#include <cmath>
#include <optional>

#include "cad/commands/editor_input.h"
#include "cad/commands/layout_manager.h"
#include "cad/commands/sysvars.h"
#include "cad/commands/ucs.h"
#include "core/frame_picking.h"
#include "core/panel_handoffs.h"
#include "drawing_fixture.h"
#include "foundation/user_defaults.h"
#include "recognition/recognition_state.h"

namespace {

using core_test::DrawingCommandTest;

// One call of the full panel's manual-frame handoff, as it was received.
struct ManualFrame {
  VexBatchPrintSource source;
  std::string layoutName;
  double minX, minY, maxX, maxY;
};

class CornerPickingTest : public DrawingCommandTest {
 protected:
  // Seeds designated-block mode with an old layer, an old block and a selected entity, so each
  // test can see what a pick resets and what it keeps.
  void SetUp() override {
    DrawingCommandTest::SetUp();
    gBatchFrameRecognitionMode = VexBatchFrameRecognitionDesignatedBlock;
    gBatchDesignatedFrameLayer = L"OLD-LAYER";
    gBatchDesignatedFrameBlock = L"OLD-BLOCK";
    gBatchSelectedFrameEntityIds = {cad::ObjectId{42}};
  }

  // Records the frames handed to the full panel, after the panel's own record of the call.
  void recordManualFrames() {
    // Replaces the panel handoffs. Each call is recorded first and then traced, so its trace line
    // sits in the transcript where the panel's own would.
    PanelHandoffs handoffs;
    handoffs.addManualFrame = [this](VexBatchPrintSource source, const std::string& layout, double minX, double minY,
                                     double maxX, double maxY) {
      frames.push_back({source, layout, minX, minY, maxX, maxY});
      quodlTraceCall("addManualFrameWithSource");
    };
    setPanelHandoffs(std::move(handoffs));
  }

  static std::wstring lastLine() { return lines().empty() ? L"" : lines().back(); }
  // Checks only whether the mode key was stored, whatever its value.
  static bool storedMode() { return foundation::UserDefaults::standard().hasKey("Quodline.RecognitionMode"); }
  // An untouched range is inactive and still has its default `maxX` of 0.
  static bool rangeUnchanged() { return !gBatchLayoutSelectionRange.active && gBatchLayoutSelectionRange.maxX == 0; }

  std::vector<ManualFrame> frames;
};

TEST_F(CornerPickingTest, RangeLimitsTheFullPanelToTheCornersInWorldCoordinates) {
  // The corners are given largest first. The stored range comes out ordered: min 10,20 and max
  // 310,220.
  runCommand(vexBatchPrintSelectRange, {L"310,220", L"10,20"});
  const auto& prompts = cad::editorInput().prompts;
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].prompt, L"指定打印范围第一个角点: ");
  EXPECT_EQ(prompts[1].kind, cad::PromptRecord::kCorner);
  EXPECT_EQ(prompts[1].prompt, L"指定打印范围对角点: ");
  // The second prompt is a corner request based on the first answer, 310,220.
  ASSERT_TRUE(prompts[1].base.has_value());  // the rubber band starts at the first corner
  EXPECT_EQ(prompts[1].base->x, 310);

  const VexBatchLayoutSelectionRange& range = gBatchLayoutSelectionRange;
  EXPECT_TRUE(range.active);
  EXPECT_EQ(range.kind, VexBatchPrintSourceLayout);
  EXPECT_EQ(range.layoutName, L"Layout1");
  EXPECT_EQ(range.minX, 10);
  EXPECT_EQ(range.minY, 20);
  EXPECT_EQ(range.maxX, 310);
  EXPECT_EQ(range.maxY, 220);
  // Limiting a range switches recognition to automatic and clears the selected entities and the
  // designated block. It keeps the layer and stores mode 0.
  EXPECT_EQ(gBatchFrameRecognitionMode, VexBatchFrameRecognitionAutomatic);
  EXPECT_TRUE(gBatchSelectedFrameEntityIds.empty());
  EXPECT_EQ(gBatchDesignatedFrameBlock, L"");
  EXPECT_EQ(gBatchDesignatedFrameLayer, L"OLD-LAYER");
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("Quodline.RecognitionMode"), 0);
  const std::vector<std::wstring> all = lines();
  EXPECT_EQ(std::vector<std::wstring>(all.end() - 2, all.end()),
            (std::vector<std::wstring>{L"已限定布局框选打印范围；列表只保留范围内完整包含的图框。",
                                       L"[vexBatchPrintPanelReload]"}));
}

TEST_F(CornerPickingTest, AModelSpaceRangeIsTakenOnTheModelTabUnderTheCurrentUcs) {
  gBatchRangeSource = VexBatchPrintSourceModel;
  cad::ucsState().current.origin = {1000, 500, 0};
  // With the UCS origin at 1000,500, "0,0" is 1000,500 in world coordinates. "@200,100" is
  // relative to that point, giving 1200,600, so minX is 1000 and maxY is 600.
  runCommand(vexBatchPrintSelectRange, {L"0,0", L"@200,100"});
  // A model-space range switches the current tab to Model before asking.
  EXPECT_EQ(ctab(), L"Model");
  EXPECT_EQ(gBatchLayoutSelectionRange.kind, VexBatchPrintSourceModel);
  EXPECT_EQ(gBatchLayoutSelectionRange.layoutName, L"Model");
  EXPECT_EQ(gBatchLayoutSelectionRange.minX, 1000);
  EXPECT_EQ(gBatchLayoutSelectionRange.maxY, 600);
  EXPECT_NE(transcript().find(L"已限定模型框选打印范围"), std::wstring::npos);
}

TEST_F(CornerPickingTest, RangesOfOneUnitOrLessAreTooSmall) {
  const struct {
    const wchar_t* opposite;
    bool accepted;
  } cases[] = {{L"1,5", false}, {L"5,1", false}, {L"1.0001,1.0001", true}, {L"-0.5,-0.5", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.opposite)));
    gBatchLayoutSelectionRange = VexBatchLayoutSelectionRange();
    runCommand(vexBatchPrintSelectRange, {L"0,0", c.opposite});
    EXPECT_EQ(gBatchLayoutSelectionRange.active, c.accepted);
    if (!c.accepted) {
      const std::vector<std::wstring> all = lines();
      // The reason is the second-to-last line; the panel show follows it.
      EXPECT_EQ(all.at(all.size() - 2), L"框选打印范围失败：所选范围过小。");
    }
  }
}

TEST_F(CornerPickingTest, EveryFailedRangeSaysWhyAndChangesNothing) {
  const std::wstring cancelled = L"已取消框选打印范围。";
  const std::wstring unconverted = L"框选打印范围失败：无法转换角点坐标。";
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::wstring> answers;
    std::wstring message;
  } cases[] = {
      {"on the Model tab",
       [] { ASSERT_TRUE(vexBatchActivateLayout(L"Model")); },
       {},
       L"框选打印范围失败：无法进入当前选择的布局或模型空间。"},
      {"first corner escaped", [] {}, {L"*CANCEL*"}, cancelled},
      {"second corner escaped", [] {}, {L"0,0", L"\x1b"}, cancelled},
      {"second corner entered empty", [] {}, {L"0,0", L""}, cancelled},
      // The host itself refuses what is no point and asks again; the user then gives up.
      {"non-finite and overflowing corners", [] {}, {L"nan,0", L"1e999,0", L"*CANCEL*"}, cancelled},
      {"corners the host cannot convert", [] { cad::ucsState().faults.trans = true; }, {L"0,0", L"50,50"}, unconverted},
      {"corners beyond the range of numbers",
       [] {
         // Origin 1.5e308 plus the typed 1e308 exceeds the double range when the corner is
         // converted, so the conversion itself fails.
         cad::ucsState().current.origin = {1.5e308, 0, 0};
       },
       {L"1e308,0", L"0,50"},
       unconverted},
      {"a range whose sides overflow", [] {}, {L"-1.5e308,0", L"1.5e308,50"}, unconverted},
      {"the layout name unreadable",
       [] { cad::layoutManager()->faults.activeName = true; },
       {L"0,0", L"50,50"},
       L"框选打印范围失败：无法读取当前布局名称。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on Layout1 before its own arrangement, whatever tab the previous case left.
    ASSERT_TRUE(vexBatchActivateLayout(L"Layout1"));
    c.arrange();
    runCommand(vexBatchPrintSelectRange, c.answers);
    const std::vector<std::wstring> all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(std::vector<std::wstring>(all.end() - 2, all.end()),
              (std::vector<std::wstring>{c.message, L"[vexBatchPrintPanelShow]"}));
    // A failed pick leaves the range, the recognition mode, the block and the stored mode as SetUp
    // made them.
    EXPECT_TRUE(rangeUnchanged());
    EXPECT_EQ(gBatchFrameRecognitionMode, VexBatchFrameRecognitionDesignatedBlock);
    EXPECT_EQ(gBatchDesignatedFrameBlock, L"OLD-BLOCK");
    EXPECT_FALSE(storedMode());
    // Clearing the UCS and layout faults keeps one case's fault from leaking into the next.
    cad::ucsState().reset();
    cad::layoutManager()->faults = {};
  }
}

TEST_F(CornerPickingTest, WithTheCompactPanelTheRangeGoesToItQuietly) {
  foundation::UserDefaults::standard().setBool(true, "Quodline.LiteMode");
  // The source is set to Model, but the current tab, Layout1, decides, so the source becomes
  // Layout.
  gBatchRangeSource = VexBatchPrintSourceModel;  // the current space decides
  runCommand(vexBatchPrintSelectRange, {L"0,0", L"100,100"});
  EXPECT_EQ(gBatchRangeSource, VexBatchPrintSourceLayout);
  EXPECT_EQ(ctab(), L"Layout1");
  const std::vector<std::wstring> all = lines();
  // In compact mode the compact panel is hidden first, the range is saved to it and it is shown
  // again. The full panel's range and recognition settings stay untouched.
  EXPECT_EQ(all.front(), L"[vexBatchLiteHide]");
  EXPECT_EQ(std::vector<std::wstring>(all.end() - 2, all.end()),
            (std::vector<std::wstring>{L"[vexBatchLiteSaveRange]", L"[vexBatchPrintLiteShow]"}));
  EXPECT_TRUE(rangeUnchanged());
  EXPECT_EQ(gBatchFrameRecognitionMode, VexBatchFrameRecognitionDesignatedBlock);
  EXPECT_FALSE(storedMode());

  ASSERT_TRUE(vexBatchActivateLayout(L"Model"));
  // Cancelling on the Model tab still records Model as the source, then shows the panel through
  // the compact one.
  runCommand(vexBatchPrintSelectRange, {L"*CANCEL*"});
  EXPECT_EQ(gBatchRangeSource, VexBatchPrintSourceModel);
  // The panel shown again is the compact one.
  const std::vector<std::wstring> after = lines();
  EXPECT_EQ(std::vector<std::wstring>(after.end() - 2, after.end()),
            (std::vector<std::wstring>{L"[vexBatchPrintPanelShow]", L"[vexBatchPrintLiteShow]"}));
}

TEST_F(CornerPickingTest, ManualFrameGoesToTheFullPanelWithItsCornersAsPicked) {
  recordManualFrames();
  // Lite mode is on, yet a manual frame goes to the full panel.
  foundation::UserDefaults::standard().setBool(true, "Quodline.LiteMode");  // the full panel all the same
  ASSERT_EQ(cad::acedMspace(), cad::RTNORM);
  runCommand(vexBatchPrintAddManualFrame, {L"420,297", L"0,0"});
  // The command starts from model space inside a layout viewport, and afterwards the current
  // viewport reads 1.
  EXPECT_EQ(cad::systemVariables().currentViewport(&db()), 1);
  EXPECT_EQ(cad::editorInput().prompts.at(0).prompt, L"指定图框第一个角点: ");
  EXPECT_EQ(cad::editorInput().prompts.at(1).prompt, L"指定图框对角点: ");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].source, VexBatchPrintSourceLayout);
  EXPECT_EQ(frames[0].layoutName, "Layout1");
  // Unlike a range, a manual frame keeps its corners in the order picked: the first corner,
  // 420,297, arrives as min and 0,0 as max.
  EXPECT_EQ(frames[0].minX, 420);
  EXPECT_EQ(frames[0].minY, 297);
  EXPECT_EQ(frames[0].maxX, 0);
  EXPECT_EQ(frames[0].maxY, 0);
  const std::vector<std::wstring> all = lines();
  EXPECT_EQ(
      std::vector<std::wstring>(all.end() - 2, all.end()),
      (std::vector<std::wstring>{L"[addManualFrameWithSource]", L"手动图框已加入当前批打任务；DWG 未修改、未保存。"}));
  // A manual frame chooses no recognition setting.
  EXPECT_EQ(gBatchFrameRecognitionMode, VexBatchFrameRecognitionDesignatedBlock);
  EXPECT_FALSE(storedMode());

  gBatchManualSource = VexBatchPrintSourceModel;
  // With a model source, the command switches to the Model tab and hands on an empty layout name.
  runCommand(vexBatchPrintAddManualFrame, {L"0,0", L"500,300"});
  EXPECT_EQ(ctab(), L"Model");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].source, VexBatchPrintSourceModel);
  EXPECT_EQ(frames[1].layoutName, "");
}

TEST_F(CornerPickingTest, EveryFailedManualFrameSaysWhyAndHandsNothingOn) {
  recordManualFrames();
  const struct {
    const char* what;
    VexBatchPrintSource source;
    std::function<void()> arrange;
    std::vector<std::wstring> answers;
    std::wstring message;
  } cases[] = {
      {"a layout frame from the Model tab",
       VexBatchPrintSourceLayout,
       [] { ASSERT_TRUE(vexBatchActivateLayout(L"Model")); },
       {},
       L"手动补框失败：请先切换到目标布局，再从“布局”列表操作。"},
      {"TILEMODE unreadable",
       VexBatchPrintSourceLayout,
       [] { cad::systemVariables().faults.get.insert(L"TILEMODE"); },
       {},
       L"手动补框失败：请先切换到目标布局，再从“布局”列表操作。"},
      {"model space out of reach",
       VexBatchPrintSourceModel,
       [] { cad::systemVariables().faults.set.insert(L"CTAB"); },
       {},
       L"手动补框失败：无法切换到模型空间。"},
      {"escaped", VexBatchPrintSourceLayout, [] {}, {L"0,0", L"*CANCEL*"}, L"已取消手动补框。"},
      {"unconvertible corners",
       VexBatchPrintSourceLayout,
       [] { cad::ucsState().faults.trans = true; },
       {L"0,0", L"50,50"},
       L"手动补框失败：无法转换角点坐标。"},
      {"the same point twice", VexBatchPrintSourceLayout, [] {}, {L"10,10", L"10,10"}, L"手动补框失败：所选图框过小。"},
      {"a side of one unit", VexBatchPrintSourceLayout, [] {}, {L"10,10", L"11,200"}, L"手动补框失败：所选图框过小。"},
      {"the layout name unreadable",
       VexBatchPrintSourceLayout,
       [] { cad::layoutManager()->faults.activeName = true; },
       {L"0,0", L"50,50"},
       L"手动补框失败：无法读取当前布局名称。"},
  };
  // TILEMODE being unreadable gives the same message as being on the Model tab. A refused CTAB
  // means model space cannot be reached. Equal points, or a side of exactly one unit, are too
  // small.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vexBatchActivateLayout(L"Layout1"));
    gBatchManualSource = c.source;
    c.arrange();
    runCommand(vexBatchPrintAddManualFrame, c.answers);
    const std::vector<std::wstring> all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(std::vector<std::wstring>(all.end() - 2, all.end()),
              (std::vector<std::wstring>{c.message, L"[vexBatchPrintPanelShow]"}));
    // The variable, UCS and layout faults are cleared after each case, so every case meets only
    // its own fault.
    cad::systemVariables().faults = {};
    cad::ucsState().reset();
    cad::layoutManager()->faults = {};
  }
  // No failed case reached the handoff, so no frame was recorded.
  EXPECT_TRUE(frames.empty());
}

}  // namespace
