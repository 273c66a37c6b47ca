/*
 * Gives each host test its own temporary folder with private config and data locations, and resets
 * the host and the main queue on both sides of every test. drawing() builds a fresh database with
 * two viewports on one paper layout and two model-space entities. rectangleId and lineId find
 * those entities by their position in model space. openDrawing hands such a database to the
 * document manager. CommandStartLog records the names of starting commands through an editor
 * reactor until stop() is called.
 */
#include "host_fixture.h"

#include <cstdlib>
#include <fstream>

#include "cad/commands/environment.h"
#include "cad/runtime/host_reset.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/main_queue.h"

namespace cadtest {

void HostTest::SetUp() {
  // The queue is emptied first so that work left by an earlier test cannot run while this test is
  // being set up.
  foundation::MainQueue::main().resetForTesting();
  std::string pattern = foundation::temporaryDirectory() + "/cad-host-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place inside the string's buffer, so afterwards pattern holds
  // the path of the folder it created.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  // The overwrite flag 1 replaces any value the process already had, so per-user settings land
  // under this test's folder in config/ and data/.
  setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
  cad::resetHostForTesting();
}

void HostTest::TearDown() {
  // The host is reset before the folder is removed and the variables are unset.
  cad::resetHostForTesting();
  foundation::MainQueue::main().resetForTesting();
  foundation::removeItem(folder_);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}

CommandStartLog::CommandStartLog() { cad::editor().addReactor(this); }

CommandStartLog::~CommandStartLog() { stop(); }

// listening_ makes a second call do nothing, so the destructor after an explicit stop() does not
// remove the reactor twice.
void CommandStartLog::stop() {
  if (listening_) cad::editor().removeReactor(this);
  listening_ = false;
}

// Each name is copied into a std::wstring, so the log does not depend on the caller's buffer after
// the call.
void CommandStartLog::commandWillStart(const wchar_t* name) { started.push_back(name); }

void HostTest::drain() { foundation::MainQueue::main().drain(); }

std::unique_ptr<cad::Database> HostTest::drawing() {
  auto db = cad::Database::createDefault();
  const cad::ObjectId sheet = db->addLayout(L"Sheet A", 2);
  // The viewports below go into the block record of the layout, not into the layout object itself.
  const cad::ObjectId sheetRecord = dynamic_cast<cad::Layout*>(db->objectAt(sheet))->blockRecordId;
  for (int i = 0; i < 2; ++i) {
    auto viewport = std::make_unique<cad::Viewport>();
    viewport->center = {200, 150, 0};
    viewport->width_ = 400;
    viewport->height_ = 300;
    viewport->viewTarget = {1000, 500, 0};
    // The second viewport is turned a quarter turn (π/2 radians) and the first is not turned.
    viewport->twistAngle = i == 1 ? 1.5707963267948966 : 0;
    db->appendEntity(sheetRecord, std::move(viewport));
  }
  db->renumberViewports();

  auto rectangle = std::make_unique<cad::Polyline>();
  // The four corners span 100 along x and 50 along y. closed adds the side from the last corner
  // back to the first.
  rectangle->vertices = {{{0, 0}}, {{100, 0}}, {{100, 50}}, {{0, 50}}};
  rectangle->closed = true;
  db->appendEntity(db->modelSpaceId(), std::move(rectangle));
  auto line = std::make_unique<cad::Line>();
  line->start = {200, 200, 0};
  line->end = {300, 260, 0};
  db->appendEntity(db->modelSpaceId(), std::move(line));
  return db;
}

// Relies on the order used by drawing(): the rectangle is appended first (index 0) and the line
// second (index 1). .at throws std::out_of_range when model space holds fewer entities.
cad::ObjectId HostTest::rectangleId(const cad::Database& db) {
  auto* record = dynamic_cast<cad::BlockTableRecord*>(db.objectAt(db.modelSpaceId()));
  return record->entityIds.at(0);
}

cad::ObjectId HostTest::lineId(const cad::Database& db) {
  auto* record = dynamic_cast<cad::BlockTableRecord*>(db.objectAt(db.modelSpaceId()));
  return record->entityIds.at(1);
}

cad::Document* HostTest::openDrawing(const std::wstring& name) {
  return cad::docManager().addDocument(drawing(), name);
}

std::string HostTest::writeFile(const std::string& name, const std::string& content) {
  const std::string path = folder_ + "/" + name;
  // Binary mode writes the bytes of content unchanged, with no newline translation.
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

// Holds only an ENTITIES section with one LINE on layer 0 from (0,0,0) to (10,10,0). Group codes
// and values alternate line by line.
std::string minimalDxf() {
  return "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n10.0\n 31\n0.0\n"
         "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace cadtest
