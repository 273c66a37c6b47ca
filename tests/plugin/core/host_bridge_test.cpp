// The host bridge against the stand-in host: queuing commands, switching layouts through CTAB, the current
// drawing and space, and work handed to the main thread.
#include <thread>

#include "cad/commands/layout_manager.h"
#include "cad/commands/sysvars.h"
#include "cad/db/database.h"
#include "cad/db/entities.h"
#include "cad/db/tables.h"
#include "cad/documents/doc_manager.h"
#include "core/host_bridge.h"
#include "host_fixture.h"
#include "panels/batch_print_panel_controller.h"

namespace {

// The prefix every queued command text starts with: two escape characters and then an underscore.
// Each expected text below is this prefix, the command name and one trailing blank.
const std::wstring kEscEsc = L"\x1B\x1B_";

// Fixture helpers that build a saved drawing and read CTAB straight from the host, so the bridge's
// answers can be checked against the host's own state.
class HostBridgeTest : public HostTest {
 protected:
  // A saved drawing with the Model tab, "Layout1" and "布局2" (which has a viewport); model space is current.
  cad::Document* openDrawing(const std::wstring& path = L"/drawings/plan.dwg") {
    auto db = cad::Database::createDefault();
    db->filename = path;
    // The layout must exist before addViewport looks it up by name.
    db->addLayout(L"布局2", 2);
    addViewport(*db, L"布局2");
    // The document manager takes the database. The drawing opened last becomes the active
    // document, which the first test relies on.
    return cad::docManager().addDocument(std::move(db), path);
  }

  static void addViewport(cad::Database& db, const std::wstring& layoutName) {
    // A failed ASSERT inside this void helper returns only from the helper. The calling test goes
    // on, but it is already marked as failed.
    cad::Object* object = db.objectAt(db.layoutId(layoutName));
    auto* layout = dynamic_cast<cad::Layout*>(object);
    ASSERT_NE(layout, nullptr);
    for (int i = 0; i < 2; ++i) {  // the layout's own viewport, then one onto model space
      auto viewport = std::make_unique<cad::Viewport>();
      viewport->center = {100, 100, 0};
      viewport->width_ = 150;
      viewport->height_ = 100;
      viewport->viewHeight = 100;
      // Both viewports go into the layout's block table record, in order.
      db.appendEntity(layout->getBlockTableRecordId(), std::move(viewport));
    }
    // Numbering runs once, after both viewports are in place.
    db.renumberViewports();
  }

  // The read goes through acedGetVar rather than the bridge, so it can check the bridge
  // independently. A failed read yields an empty name instead of stopping the test. The returned
  // string is copied before it is freed, and a null string counts as empty.
  static std::wstring ctab() {
    cad::resbuf value;
    EXPECT_EQ(cad::acedGetVar(L"CTAB", &value), cad::RTNORM);
    std::wstring name = value.resval.rstring != nullptr ? value.resval.rstring : L"";
    // Every string read back must be freed; TearDown checks this.
    cad::acutDelString(value.resval.rstring);
    return name;
  }
};

TEST_F(HostBridgeTest, QueueCommandSendsEscEscUnderscoreNameBlankToTheActiveDocument) {
  openDrawing(L"/drawings/a.dwg");
  cad::Document* active = openDrawing(L"/drawings/b.dwg");
  ASSERT_EQ(cad::docManager().mdiActiveDocument(), active);
  // The beep count is captured so the test can show that a successful queue does not beep.
  const long beeps = toolkit::beepCount();

  EXPECT_TRUE(queueCommand("DUZOZAREDEXEC"));

  ASSERT_EQ(cad::docManager().sendStringCalls.size(), 1u);
  const auto& call = cad::docManager().sendStringCalls[0];
  EXPECT_EQ(call.document, active);
  // The text goes to the active document, not to the first one opened.
  EXPECT_EQ(call.text, kEscEsc + L"DUZOZAREDEXEC ");
  // 17 characters: 2 escapes, 1 underscore, the 13 letters of DUZOZAREDEXEC and 1 blank.
  EXPECT_EQ(call.text.size(), 17u);
  EXPECT_TRUE(call.activate);
  EXPECT_FALSE(call.wrapUpInactiveDoc);
  EXPECT_FALSE(call.echo);
  EXPECT_EQ(toolkit::beepCount(), beeps);
  EXPECT_EQ(transcript(), L"");
}

// Each refused name costs exactly one beep, and none of them reaches the host. Underscores,
// hyphens and digits are accepted.
TEST_F(HostBridgeTest, QueueCommandRefusesWithABeepWhatItCannotSend) {
  openDrawing();
  // Names that are empty or would type something other than one command word at the prompt.
  for (const std::string name : {"", " ", "DUZOZARED EXEC", "DUZOZARED\n", "A;B", "命令", "DUZOZARED\x1B"}) {
    SCOPED_TRACE(name);
    const long beeps = toolkit::beepCount();
    EXPECT_FALSE(queueCommand(name));
    EXPECT_EQ(toolkit::beepCount(), beeps + 1);
  }
  // No refused name produced a send call.
  EXPECT_TRUE(cad::docManager().sendStringCalls.empty());
  EXPECT_TRUE(queueCommand("DUZOZARED_PICK-2"));
  EXPECT_EQ(transcript(), L"");
}

// Two ways to have no document: the manager exists with nothing open, or the manager itself is
// absent. Each way beeps once and sends nothing.
TEST_F(HostBridgeTest, QueueCommandWithoutADocumentOnlyBeeps) {
  long beeps = toolkit::beepCount();
  EXPECT_FALSE(queueCommand("DUZOZAREDEXEC"));
  EXPECT_EQ(toolkit::beepCount(), ++beeps);

  cad::setDocManagerAbsent(true);
  EXPECT_FALSE(queueCommand("DUZOZAREDEXEC"));
  EXPECT_EQ(toolkit::beepCount(), ++beeps);
  // Restored so that the rest of the test finds the manager again.
  cad::setDocManagerAbsent(false);

  EXPECT_TRUE(cad::docManager().sendStringCalls.empty());
  EXPECT_EQ(transcript(), L"");
}

// When the host refuses the send, the bridge returns false, beeps once, and writes the full text
// it tried to send, escapes and trailing blank included, on a new transcript line.
TEST_F(HostBridgeTest, QueueCommandReportsARefusedSendWithTheWholeCommandText) {
  openDrawing();
  cad::docManager().faults.sendString = true;
  const long beeps = toolkit::beepCount();
  EXPECT_FALSE(queueCommand("DUZOZAREDFOCUS"));
  EXPECT_EQ(toolkit::beepCount(), beeps + 1);
  EXPECT_EQ(transcript(), L"\nFerrolin 批打工具无法启动命令：" + kEscEsc + L"DUZOZAREDFOCUS ");
}

TEST_F(HostBridgeTest, QueuedCommandRunsOnceTheHostReadsItsCommandLine) {
  openDrawing();
  int runs = 0;
  // The probe command counts its runs, so the test can tell when the host actually executes the
  // queued text.
  cad::commandStack().addCommand(L"TEST", L"QDLPROBE", L"QDLPROBE", 0, [&runs] { ++runs; });
  ASSERT_TRUE(queueCommand("QDLPROBE"));
  EXPECT_EQ(runs, 0);  // never synchronous
  // Draining the main queue is when the host reads its command line and runs the command.
  foundation::MainQueue::main().drain();
  EXPECT_EQ(runs, 1);
}

// Each row starts again from Model, so that CTAB before the switch is always known. A switch is
// confirmed only when the name read back equals the requested name exactly. The source is 0 on a
// layout and 1 in model space.
TEST_F(HostBridgeTest, ActivateLayoutConfirmsTheExactNameReadBack) {
  openDrawing();
  const struct {
    std::wstring name;
    bool confirmed;
    std::wstring ctabAfter;
    std::int64_t source;
  } cases[] = {
      {L"Layout1", true, L"Layout1", 0},
      {L"布局2", true, L"布局2", 0},
      {L"Model", true, L"Model", 1},
      // The host switches ignoring case, but what it reads back is not the name asked for.
      {L"LAYOUT1", false, L"Layout1", 0},
      {L"model", false, L"Model", 1},
      // An unknown layout changes nothing.
      {L"Layout9", false, L"Model", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(foundation::utf8FromWideLossy(c.name));
    ASSERT_TRUE(vexBatchActivateLayout(L"Model"));
    EXPECT_EQ(vexBatchActivateLayout(c.name), c.confirmed);
    EXPECT_EQ(ctab(), c.ctabAfter);
    // The bridge's current layout name always agrees with CTAB, whether or not the switch was
    // confirmed.
    EXPECT_EQ(vexBatchCurrentLayoutName(), c.ctabAfter);
    EXPECT_EQ(vexBatchPrintSourceForCurrentSpace(), c.source);
  }
  // Every read-back string was freed, confirmed or not (checked in TearDown).
}

TEST_F(HostBridgeTest, ActivateLayoutFailsWhenCtabCannotBeSetOrReadOrNameIsEmpty) {
  openDrawing();
  ASSERT_TRUE(vexBatchActivateLayout(L"Layout1"));

  // An empty name is rejected without touching CTAB.
  EXPECT_FALSE(vexBatchActivateLayout(L""));
  EXPECT_EQ(ctab(), L"Layout1");

  // With setting CTAB made to fail, the switch is refused and the current layout stays.
  cad::systemVariables().faults.set = {L"CTAB"};
  EXPECT_FALSE(vexBatchActivateLayout(L"Model"));
  EXPECT_EQ(ctab(), L"Layout1");
  cad::systemVariables().faults = {};

  // With reading CTAB made to fail, the switch cannot be confirmed, so it reports false even
  // though the set may have gone through.
  cad::systemVariables().faults.get = {L"CTAB"};
  EXPECT_FALSE(vexBatchActivateLayout(L"布局2"));
  cad::systemVariables().faults = {};

  cad::docManager().reset();  // no drawing: CTAB has nothing to switch
  EXPECT_FALSE(vexBatchActivateLayout(L"Model"));
}

// The space is 1 in model space and 0 on a layout, including while a viewport is active there. It
// is -1 when TILEMODE cannot be read or when no drawing is open.
TEST_F(HostBridgeTest, SpaceIsLayoutOnPaperSpaceEvenInsideAViewport) {
  openDrawing();
  EXPECT_EQ(vexBatchPrintSourceForCurrentSpace(), 1);
  ASSERT_TRUE(vexBatchActivateLayout(L"布局2"));
  EXPECT_EQ(vexBatchPrintSourceForCurrentSpace(), 0);
  ASSERT_EQ(cad::acedMspace(), cad::RTNORM);
  EXPECT_EQ(vexBatchPrintSourceForCurrentSpace(), 0);

  cad::systemVariables().faults.get = {L"TILEMODE"};
  EXPECT_EQ(vexBatchPrintSourceForCurrentSpace(), -1);
  cad::systemVariables().faults = {};
  cad::docManager().reset();
  EXPECT_EQ(vexBatchPrintSourceForCurrentSpace(), -1);
}

// With no drawing, the path and layout are empty and the key is "no-drawing". With a drawing, its
// path is returned verbatim, spaces and non-ASCII included, and the key is its UTF-8 form.
// Failures in the layout manager or the document manager give empty answers, not errors.
TEST_F(HostBridgeTest, CurrentDrawingPathKeyAndLayoutWithAndWithoutADrawing) {
  EXPECT_EQ(vexBatchCurrentDrawingPath(), L"");
  EXPECT_FALSE(vexBatchHasActiveDocument());
  EXPECT_EQ(vexBatchCurrentDrawingKey(), "no-drawing");
  EXPECT_EQ(vexBatchCurrentLayoutName(), L"");

  openDrawing(L"/drawings/图纸 A.dwg");
  EXPECT_EQ(vexBatchCurrentDrawingPath(), L"/drawings/图纸 A.dwg");
  EXPECT_TRUE(vexBatchHasActiveDocument());
  EXPECT_EQ(vexBatchCurrentDrawingKey(), "/drawings/图纸 A.dwg");
  EXPECT_EQ(vexBatchCurrentLayoutName(), L"Model");

  cad::layoutManager()->faults.activeName = true;
  EXPECT_EQ(vexBatchCurrentLayoutName(), L"");
  cad::layoutManager()->faults = {};
  // An absent layout manager reads the same as a failed one: an empty name.
  cad::setLayoutManagerAbsent(true);
  EXPECT_EQ(vexBatchCurrentLayoutName(), L"");
  cad::setLayoutManagerAbsent(false);

  // Even with a drawing open, an absent document manager means no path and no active document.
  cad::setDocManagerAbsent(true);
  EXPECT_EQ(vexBatchCurrentDrawingPath(), L"");
  EXPECT_FALSE(vexBatchHasActiveDocument());
  cad::setDocManagerAbsent(false);
}

// Databases without a file, set directly as the working database, get a key of "unsaved-0x" plus
// an identifier. Two different databases get different keys.
TEST_F(HostBridgeTest, UnsavedDrawingsAreKeyedByTheirDatabase) {
  auto first = cad::Database::createDefault();
  auto second = cad::Database::createDefault();
  auto* services = cad::acdbHostApplicationServices();
  services->setWorkingDatabase(first.get());
  const std::string firstKey = vexBatchCurrentDrawingKey();
  services->setWorkingDatabase(second.get());
  const std::string secondKey = vexBatchCurrentDrawingKey();
  // Cleared before first and second are destroyed at the end of the scope, so the services are not
  // left holding a freed database.
  services->setWorkingDatabase(nullptr);

  EXPECT_EQ(firstKey.rfind("unsaved-0x", 0), 0u) << firstKey;
  EXPECT_EQ(secondKey.rfind("unsaved-0x", 0), 0u) << secondKey;
  EXPECT_NE(firstKey, secondKey);
}

// On the main thread the block runs at once. From a worker it is queued and runs only when the
// main queue is drained, which reports one block run.
TEST_F(HostBridgeTest, RunOnMainThreadRunsAtOnceOnMainAndLaterFromElsewhere) {
  int runs = 0;
  runOnMainThread([&runs] { ++runs; });
  EXPECT_EQ(runs, 1);

  std::thread worker([&runs] { runOnMainThread([&runs] { ++runs; }); });
  worker.join();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(foundation::MainQueue::main().drain(), 1u);
  EXPECT_EQ(runs, 2);

  runOnMainThread({});  // an empty block is nothing to run
}

// Called from a worker before any panel exists. The empty status queues nothing, the real status
// queues one block, and running that block creates no panel controller.
TEST_F(HostBridgeTest, PanelStatusBeforeThePanelExistsChangesNothing) {
  std::thread worker([] {
    vexBatchUpdatePanelStatus("");
    vexBatchUpdatePanelStatus("正在打印第 1 页");
  });
  worker.join();
  EXPECT_EQ(foundation::MainQueue::main().pendingCount(), 1u);  // the empty text went nowhere
  foundation::MainQueue::main().drain();
  EXPECT_EQ(gBatchPrintPanelController, nullptr);
}

}  // namespace
