/*
 * Test fixture for a queue run inside this process. Once per suite, a Python script writes the
 * case drawings into one shared temporary folder. For each test, the module is loaded through its
 * entry point and a sample drawing is opened as the user's own; tear-down clears the run flag,
 * unloads the module and resets gFileRun. Helpers fill the panel one path at a time, pick the
 * output options, start the run and drain the main queue until it rests. The results are then read
 * from the panel's rows and status line and from gFileRun's run folder.
 */
#include "queue_run_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/entry_point.h"
#include "cad/documents/doc_manager.h"
#include "cad/runtime/app_loader.h"
#include "foundation/files.h"
#include "foundation/main_queue.h"
#include "foundation/paths.h"
#include "foundation/user_defaults.h"
#include "graphics/text_measurer.h"
#include "queue/file_queue_commands.h"
#include "queue/file_queue_panel.h"
#include "queue/queue_run.h"
#include "toolkit/application.h"
#include "toolkit/modal_responder.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/segmented_control.h"
#include "toolkit/workspace.h"
#include "ui/compact_label.h"
#include "ui/localisation.h"

namespace queue_run_test {

// Shared by every test in the suite; stays null when the script fails.
std::unique_ptr<TempFolder> QueueRunTest::cases_;

void QueueRunTest::SetUpTestSuite() {
  cases_ = std::make_unique<TempFolder>("quodl-queue-cases");
  // Both paths are single-quoted so spaces survive the shell, and the script's output is
  // discarded.
  const std::string command =
      std::string("/usr/bin/python3 '") + QUEUE_DRAWINGS_SCRIPT + "' cases '" + cases_->path() + "' > /dev/null";
  // On failure the folder is dropped, so each test's SetUp reports it instead of reading drawings
  // that do not exist.
  if (std::system(command.c_str()) != 0) cases_.reset();
}

void QueueRunTest::TearDownTestSuite() { cases_.reset(); }

void QueueRunTest::SetUp() {
  PlotJobTest::SetUp();
  ASSERT_NE(cases_, nullptr) << "make_queue_drawings.py could not write the drawings";
  foundation::UserDefaults::setRootForTesting(path("defaults"));
  // Timers wait for the test: the update check never starts, progress windows close at unload.
  foundation::MainQueue::main().setClock(std::make_shared<foundation::ManualClock>(100.0));
  toolkit::Application::shared().resetForTesting();
  toolkit::ModalResponder::shared().reset();
  toolkit::Workspace::shared().reset();
  graphics::setTextMeasurer(std::make_shared<graphics::FixedAdvanceMeasurer>());
  // The load must succeed before anything else; appId_ is handed back to the entry point again at
  // unload.
  ASSERT_EQ(acrxEntryPoint(cad::kInitAppMsg, &appId_), cad::kRetOK);
  // The module's own progress window stands aside for the fixture's, which records each controller.
  makeProgressWindowsWith([](const std::weak_ptr<VexBatchPrintProgressController>&) {
    return std::unique_ptr<VexBatchPrintProgressWindow>();
  });
  ASSERT_TRUE(QDLSetLanguagePreference("zh"));
  // The output root must exist before queue() points the panel at it.
  ASSERT_TRUE(foundation::createDirectory(path("out"), true));

  origin_ = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";
  const cad::DocManager::OpenResult opened = cad::docManager().open(origin_, false);
  ASSERT_NE(opened.document, nullptr) << opened.error;
  // Records are cleared after the user's drawing opens, so the open and close counts in tests
  // cover only the run's own documents.
  cad::docManager().clearRecords();
}

void QueueRunTest::TearDown() {
  // A test that left a run behind ends it as a quit host would see it: flags down, then the module goes.
  gBatchFileQueueRunning = false;
  EXPECT_EQ(acrxEntryPoint(cad::kUnloadAppMsg, &appId_), cad::kRetOK);
  toolkit::ModalResponder::shared().reset();
  toolkit::Workspace::shared().reset();
  toolkit::Application::shared().resetForTesting();
  graphics::setTextMeasurer(nullptr);
  foundation::UserDefaults::setRootForTesting("");
  // A fresh run record, so the next test does not see this test's run folder or settings.
  gFileRun = QDLQueueRun{};
  PlotJobTest::TearDown();
}

std::string QueueRunTest::drawing(const std::string& name) { return *cases_ / name; }

std::string QueueRunTest::copyDrawing(const std::string& drawingName, const std::string& name) const {
  const std::string copy = path(name);
  // Missing parent folders are created, so names such as "drawings/A3.dwg" work; an existing copy
  // is overwritten.
  std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
  std::filesystem::copy_file(drawing(drawingName), copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

QDLFileQueuePanel& QueueRunTest::queue(const std::vector<std::string>& paths, long outputMode, long pageOrder,
                                       bool modelSpace) {
  vexBatchPrintFilesShow();
  QDLFileQueuePanel& panel = *gBatchFilePanel;
  // One search each, so that the rows keep the order given.
  for (const std::string& path : paths) {
    panel.addURLs({path});
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // a guard against a hang
    while (panel.discovery() && std::chrono::steady_clock::now() < giveUp) {
      foundation::MainQueue::main().drain();
      if (panel.discovery()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // One row per path is expected; a path that gave no row or several shows up here.
  EXPECT_EQ(panel.items().size(), paths.size());
  // Segment 1 picks model space and 0 picks layouts.
  panel.sourceMode()->setSelectedSegment(modelSpace ? 1 : 0);
  panel.outputMode()->selectItemAtIndex(outputMode);
  panel.pageOrder()->selectItemAtIndex(pageOrder);
  // Called once all three choices are set, so the panel takes them in before the run.
  panel.optionsChanged(nullptr);
  panel.setOutputRoot(path("out"));
  return panel;
}

void QueueRunTest::start() {
  gBatchFilePanel->start();
  settle();
}

void QueueRunTest::settle() {
  // Stops at the first drain that runs nothing; the cap of 100000 rounds turns a host that never
  // settles into a failure instead of a hang.
  for (int i = 0; i < 100000; ++i) {
    if (foundation::MainQueue::main().drain() == 0) return;
  }
  ADD_FAILURE() << "the host never came to rest";
}

// at() throws on an index past the last row instead of reading beyond it.
QDLQueueItem& QueueRunTest::row(std::size_t index) { return *gBatchFilePanel->items().at(index); }

std::string QueueRunTest::status() { return gBatchFilePanel->status()->stringValue(); }

std::string QueueRunTest::runFolder() { return gFileRun.runFolder; }

}  // namespace queue_run_test
