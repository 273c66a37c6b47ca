/*
 * Builds a fresh drawing and shared test state for each command test, and provides helpers that
 * add entities, run a command with scripted answers and read the transcript back. SetUp redirects
 * user defaults to the test folder, resets the shared batch requests and recognition state, and
 * links the recognition and panel subsystems. Only then does it build the database and hand it to
 * the document manager. TearDown closes the panels and resets the same globals before
 * HostTest::TearDown, and clears the defaults root last. All entity helpers append through
 * space(), so every entity lands in the paper space of a named layout or in model space.
 */
#include "drawing_fixture.h"

#include <memory>

#include "cad/commands/command_loop.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/sysvars.h"
#include "cad/db/entities.h"
#include "cad/db/layouts.h"
#include "core/frame_picking.h"
#include "core/panel_handoffs.h"
#include "core/print_area_marks.h"
#include "core/range_overlay.h"
#include "core/sheet_locate.h"
#include "core/work_active.h"
#include "foundation/user_defaults.h"
#include "panels/core_link.h"
#include "panels/lite_panel.h"
#include "recognition/core_link.h"
#include "recognition/recognition_state.h"

namespace core_test {

namespace {

// Puts every shared request back to its starting value. The range overlay is shut down and the
// recognition state reset. The interaction, range and manual sources all become the layout source
// with the panel's request flag raised. The focus target and the range targets are emptied, so no
// test inherits another's state.
void resetRequests() {
  gBatchRangeOverlay.shutdown();
  vexBatchResetRecognitionStateForTesting();
  gBatchInteractionSource = VexBatchPrintSourceLayout;
  gBatchInteractionSourceRequested = true;  // as the panel asks; a test of a typed pick says otherwise
  gBatchRangeSource = VexBatchPrintSourceLayout;
  gBatchManualSource = VexBatchPrintSourceLayout;
  gBatchFocusTarget = VexBatchFocusTarget();
  gBatchPrintRangeTargets.clear();
}

// Appends two viewports to the layout's paper-space block, both centred at (150, 100) with a view
// height of 100. renumberViewports runs only after both are appended.
void addViewports(cad::Database& db, const std::wstring& layoutName) {
  const auto* layout = dynamic_cast<const cad::Layout*>(db.objectAt(db.layoutId(layoutName)));
  for (int i = 0; i < 2; ++i) {  // the layout's own viewport, then one onto model space
    auto viewport = std::make_unique<cad::Viewport>();
    viewport->center = {150, 100, 0};
    // Index 0 gives the 400 × 300 viewport and index 1 the 200 × 150 one.
    viewport->width_ = i == 0 ? 400 : 200;
    viewport->height_ = i == 0 ? 300 : 150;
    viewport->viewHeight = 100;
    db.appendEntity(layout->getBlockTableRecordId(), std::move(viewport));
  }
  db.renumberViewports();
}

}  // namespace

// User defaults point at the test's own folder before the globals are reset and the subsystems
// linked, so anything stored during the test goes to that folder.
void DrawingCommandTest::SetUp() {
  HostTest::SetUp();
  foundation::UserDefaults::setRootForTesting(folder_ / "defaults");
  resetRequests();
  linkRecognitionIntoCore();
  linkPanelsIntoCore();

  // The document manager takes ownership of the database, and the fixture keeps only the raw
  // document pointer that addDocument returns.
  auto database = cad::Database::createDefault();
  database->filename = L"/drawings/sheets.dwg";
  database->addLayer(L"FRAME");
  // The false argument adds NOPLOT as a layer that does not plot, which the frame tests rely on.
  database->addLayer(L"NOPLOT", false);
  database->addLayout(L"Sheet B", 2);
  addViewports(*database, L"Layout1");
  addViewports(*database, L"Sheet B");
  // TK-A3 holds a single closed outline running from (0,0) to (420,297).
  const cad::ObjectId border = database->addBlock(L"TK-A3");
  auto outline = std::make_unique<cad::Polyline>();
  for (const Point p : {Point{0, 0}, Point{420, 0}, Point{420, 297}, Point{0, 297}}) {
    outline->vertices.push_back({{p.x, p.y}});
  }
  outline->closed = true;
  database->appendEntity(border, std::move(outline));
  database->addBlock(L"TK-DYN");
  database->addBlock(L"*U1");  // an anonymous representation of TK-DYN (see insert)
  // Layout1 is made current before the document is added, so every test starts on it.
  database->setCurrentLayoutId(database->layoutId(L"Layout1"));
  document_ = cad::docManager().addDocument(std::move(database), L"/drawings/sheets.dwg");
}

void DrawingCommandTest::TearDown() {
  closeFullPanel();
  vexBatchLiteShutdown();  // a compact panel shown by a command goes with the test's host
  resetRequests();
  // Removes any work-active check a test installed, so the next test sees no active work.
  vexBatchInstallWorkActiveTest(nullptr);
  HostTest::TearDown();
  foundation::UserDefaults::setRootForTesting("");
}

// "Model" maps to model space. Any other name is looked up as a layout, and its paper-space block
// table record is returned.
cad::ObjectId DrawingCommandTest::space(const std::wstring& layout) {
  if (layout == L"Model") return db().modelSpaceId();
  return dynamic_cast<const cad::Layout*>(db().objectAt(db().layoutId(layout)))->getBlockTableRecordId();
}

cad::ObjectId DrawingCommandTest::polyline(const std::wstring& layout, const std::vector<Point>& points, bool closed,
                                           const std::wstring& layer) {
  auto entity = std::make_unique<cad::Polyline>();
  // Each point becomes a vertex with x and y only. The layer is set both by name and by the id
  // db().layerId returns for it.
  for (const Point& p : points) entity->vertices.push_back({{p.x, p.y}});
  entity->closed = closed;
  entity->setLayer(layer, db().layerId(layer));
  return db().appendEntity(space(layout), std::move(entity));
}

cad::ObjectId DrawingCommandTest::rectangle(const std::wstring& layout, double minX, double minY, double maxX,
                                            double maxY, const std::wstring& layer) {
  // Vertices run counter-clockwise from the minimum corner. For example, 0, 0, 420, 297 gives
  // (0,0), (420,0), (420,297), (0,297), closed.
  return polyline(layout, {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}, true, layer);
}

cad::ObjectId DrawingCommandTest::circle(const std::wstring& layout, double x, double y, double radius) {
  auto entity = std::make_unique<cad::Circle>();
  entity->center = {x, y, 0};
  entity->radius = radius;
  // Circles and lines always go on FRAME, since neither helper takes a layer.
  entity->setLayer(L"FRAME", db().layerId(L"FRAME"));
  return db().appendEntity(space(layout), std::move(entity));
}

cad::ObjectId DrawingCommandTest::line(const std::wstring& layout, double x1, double y1, double x2, double y2) {
  auto entity = std::make_unique<cad::Line>();
  entity->start = {x1, y1, 0};
  entity->end = {x2, y2, 0};
  entity->setLayer(L"FRAME", db().layerId(L"FRAME"));
  return db().appendEntity(space(layout), std::move(entity));
}

cad::ObjectId DrawingCommandTest::insert(const std::wstring& layout, const std::wstring& block, double x, double y,
                                         const std::wstring& layer) {
  auto entity = std::make_unique<cad::BlockReference>();
  entity->blockId = db().blockId(block);
  // A *U1 reference also records TK-DYN as its dynamic block, so the reference carries both the
  // anonymous block and TK-DYN.
  if (block == L"*U1") entity->dynamicBlockId = db().blockId(L"TK-DYN");
  entity->position_ = {x, y, 0};
  entity->setLayer(layer, db().layerId(layer));
  return db().appendEntity(space(layout), std::move(entity));
}

std::wstring DrawingCommandTest::handle(cad::ObjectId id) { return db().objectAt(id)->handle(); }

// Answers are queued before the command is typed, so each prompt the work issues takes the next
// one in order. The command lives in its own group, and removing the group afterwards lets the
// next call register it again. Clearing the transcript first means lines() sees only this run. The
// three checks fail the test if the work left answers unused, a selection set unfreed or an object
// open.
void DrawingCommandTest::runCommand(const std::function<void()>& work, const std::vector<std::wstring>& answers) {
  for (const std::wstring& answer : answers) cad::editorInput().push(answer);
  cad::commandStack().addCommand(L"QDLCORETEST", L"QDLCORERUN", L"QDLCORERUN", 0, work);
  cad::commandLine().clearTranscript();
  cad::commandLoop().type(L"QDLCORERUN\n", false);
  cad::commandStack().removeGroup(L"QDLCORETEST");
  EXPECT_EQ(cad::editorInput().pendingAnswers(), 0u) << "answers left over";
  EXPECT_EQ(cad::editorInput().liveSelectionSets(), 0u) << "a selection set was not freed";
  EXPECT_TRUE(db().openObjects().empty()) << "objects left open";
}

std::vector<std::wstring> DrawingCommandTest::lines() {
  std::vector<std::wstring> out;
  const std::wstring& text = transcript();
  std::size_t start = 0;
  // The transcript splits at each newline. A trailing newline or a run of newlines yields empty
  // pieces, which are dropped. The loop stops after the piece with no newline after it, so a last
  // line without a final newline is still kept.
  while (start <= text.size()) {
    const auto end = text.find(L'\n', start);
    const std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // The full panel's plot-style line comes with each load of its rows, not from the commands tested here.
    if (!line.empty() && !line.starts_with(L"DUZOZAREDPLOTSTYLEMODE")) out.push_back(line);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return out;
}

std::wstring DrawingCommandTest::ctab() {
  cad::resbuf value;
  // A failed read returns "?" rather than an empty name.
  if (cad::acedGetVar(L"CTAB", &value) != cad::RTNORM) return L"?";
  std::wstring name = value.resval.rstring != nullptr ? value.resval.rstring : L"";
  // The string in the resbuf is released here once it has been copied into name.
  cad::acutDelString(value.resval.rstring);
  return name;
}

}  // namespace core_test
