// Gathering drawings in the queue panel: the search in the background, its limits, cancelling and closing
// during it, and unload with a search running.
#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "queue_fixture.h"
#include "toolkit/button.h"
#include "toolkit/user_actions.h"
#include "ui/application_panel.h"
#include "ui/compact_label.h"

namespace queue_test {
namespace {

// The threads of this process.
int threadCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
  }
  return count;
}

// Holds a search inside its first folder until the test lets it go.
class GatedFileSystem : public QDLQueueFileSystem {
 public:
  QDLQueueFolderListing readFolder(const std::string& path) const override {
    // Every call marks the gate entered and then blocks until open() is called, so the worker
    // stops inside its first folder; after open_ is set, any later reads pass straight through.
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return QDLQueueFileSystem::readFolder(path);
  }
  // Blocks the test thread until a worker is inside readFolder, so checks of the busy panel cannot
  // run before the search has really started.
  void waitUntilEntered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return entered_; });
  }
  // open_ is set under the mutex, so a worker between its predicate check and its wait cannot miss
  // the wake-up.
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  // These are mutable because readFolder is a const override that still has to lock, wait and
  // record entered_; open_ is only changed by the non-const open().
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable bool entered_ = false;
  bool open_ = false;
};

// Names start at 1000 so every name has four digits and byte order matches number order; for
// example, a count of 3 in "f" gives f/1000.dwg, f/1001.dwg and f/1002.dwg.
std::vector<std::string> makeDrawings(const FileTree& tree, const std::string& folder, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back(tree.file(folder + "/" + std::to_string(1000 + i) + ".dwg", ""));
  return paths;
}

TEST_F(QueueTest, WhileASearchRunsThePanelIsBusyAndTheQueueUnchanged) {
  FileTree tree;
  auto gate = std::make_shared<GatedFileSystem>();
  QDLQueueInstallFileSystem(gate);
  QDLFileQueuePanel& panel = makePanel();
  panel.panel()->makeKeyAndOrderFront();
  // The chooser's answer is queued before the click, and the drawings are made before the click,
  // so they exist by the time the gated worker reads the folder.
  toolkit::ModalResponder::shared().answerNextFilePanel({true, {tree.folder("f")}});
  makeDrawings(tree, "f", 3);
  // The test requires clickView to return an empty string; index 1 of editingControls is the
  // add-folder control.
  ASSERT_EQ(toolkit::clickView(*panel.editingControls()[1]), "");  // add folder
  gate->waitUntilEntered();
  EXPECT_NE(panel.discovery(), nullptr);
  EXPECT_EQ(panel.status()->stringValue(), "正在扫描文件，可取消；原队列保持不变。");
  EXPECT_EQ(panel.cancelButton()->title(), "取消扫描");
  EXPECT_TRUE(panel.cancelButton()->isEnabled());
  EXPECT_FALSE(panel.startButton()->isEnabled());
  EXPECT_TRUE(panel.revealButton()->isEnabled());
  // The identifier is streamed so a failure names the control that stayed enabled.
  for (const auto& control : panel.editingControls()) EXPECT_FALSE(control->isEnabled()) << control->identifier();
  EXPECT_TRUE(panel.items().empty());
  // A second scan does not start; the main thread goes on with its own work meanwhile.
  panel.scanURLs({tree / "f"}, false);
  // Draining runs the main thread's queued work; the refused second scan must leave exactly one
  // worker.
  foundation::MainQueue::main().drain();
  EXPECT_EQ(panel.scanWorkers().count(), 1u);
  // The last recorded file panel is the one opened by the add-folder click, and it must choose
  // folders only.
  const toolkit::FilePanelRecord& chooser = toolkit::ModalResponder::shared().filePanels().back();
  EXPECT_TRUE(chooser.canChooseDirectories);
  EXPECT_FALSE(chooser.canChooseFiles);

  gate->open();
  waitForScan(panel);
  EXPECT_EQ(panel.items().size(), 3u);
  EXPECT_EQ(panel.cancelButton()->title(), "停止队列");
  EXPECT_FALSE(panel.cancelButton()->isEnabled());
  EXPECT_EQ(panel.status()->stringValue(), "3 个 DWG；开始前检查已打开图纸。");
  // The count drops to 0 only once the worker has been joined after waitForScan, not merely when
  // it has finished.
  EXPECT_EQ(panel.scanWorkers().count(), 0u) << "the finished thread is joined";
}

// kept.dwg is added with the default file system; each pass of the loop then installs a fresh
// gate, so the close pass does not reuse a gate that is already open.
TEST_F(QueueTest, CancellingOrClosingDuringASearchLeavesTheQueueAsItWas) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  add(panel, {tree.file("kept.dwg")});
  makeDrawings(tree, "more", 5);
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "close" : "cancel");
    auto gate = std::make_shared<GatedFileSystem>();
    QDLQueueInstallFileSystem(gate);
    panel.panel()->makeKeyAndOrderFront();
    panel.addURLs({tree / "more"});
    gate->waitUntilEntered();
    if (closing) {
      ASSERT_EQ(toolkit::pressCloseButton(*panel.panel()), "");
      EXPECT_FALSE(panel.panel()->isVisible());
      // Closing drops the search at once, while cancelling keeps it until the worker hands back.
      EXPECT_EQ(panel.discovery(), nullptr) << "abandoned at once";
    } else {
      ASSERT_EQ(toolkit::clickView(*panel.cancelButton()), "");
      EXPECT_EQ(panel.status()->stringValue(), "正在取消扫描…");
      EXPECT_NE(panel.discovery(), nullptr) << "busy until the worker hands back";
    }
    gate->open();
    waitForScan(panel);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // a guard against a hang
    // The worker can only be joined after its hand-back has been drained on the main queue, so
    // this loop drains every millisecond until no workers remain or two minutes pass.
    while (panel.scanWorkers().count() > 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      foundation::MainQueue::main().drain();
    }
    EXPECT_EQ(panel.scanWorkers().count(), 0u);
    EXPECT_EQ(rowPaths(panel), std::vector<std::string>{tree / "kept.dwg"});
    EXPECT_EQ(panel.folderRoots().size(), 0u);
    EXPECT_EQ(panel.status()->stringValue(), "已取消扫描，原队列保持不变。");
    // The gate is uninstalled so the next pass starts with its own.
    QDLQueueInstallFileSystem(nullptr);
  }
}

TEST_F(QueueTest, TheQueueHoldsAtMostAThousandRows) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  // A path that does not exist adds nothing, and the status names that path.
  add(panel, {tree / "none"});
  EXPECT_TRUE(panel.items().empty());
  EXPECT_NE(panel.status()->stringValue().find(tree / "none"), std::string::npos) << panel.status()->stringValue();

  add(panel, makeDrawings(tree, "base", 990));
  ASSERT_EQ(panel.items().size(), 990u);
  // Adding the empty folder makes it a folder root with no rows; its files are created afterwards.
  add(panel, {tree.folder("eleven")});
  makeDrawings(tree, "eleven", 11);
  // 990 rows plus 11 found files gives 1001, which is over the limit, so the whole batch is
  // refused rather than cut down to 10.
  add(panel, {tree / "eleven"});
  EXPECT_EQ(panel.items().size(), 990u);
  EXPECT_EQ(panel.status()->stringValue(), "队列最多 1000 个 DWG。");
  EXPECT_EQ(panel.folderRoots().size(), 1u) << "the empty folder of the first add, not the refused one";

  // With one file removed, 990 + 10 = 1000 fits exactly.
  std::remove((tree / "eleven/1000.dwg").c_str());
  add(panel, {tree / "eleven"});
  EXPECT_EQ(panel.items().size(), 1000u);

  add(panel, {tree.folder("over")});
  makeDrawings(tree, "over", 1001);
  useLanguage("en");
  // 1001 files in one folder breaks the per-batch limit on its own, and the refusal is worded in
  // the language set just before.
  add(panel, {tree / "over"});
  EXPECT_EQ(panel.items().size(), 1000u);
  EXPECT_EQ(panel.status()->stringValue(), "At most 1000 DWGs per batch; select a smaller folder.");
}

TEST_F(QueueTest, AFileChooserTakesSeveralDwgFilesAndTheSameFileIsQueuedOnce) {
  FileTree tree;
  QDLFileQueuePanel& panel = makePanel();
  const std::string plan = tree.file("x/plan.dwg");
  // The hard link is the same file under a second path; only the first path chosen is queued, and
  // adding folder y later finds nothing new.
  const std::string link = tree.hardLink("y/plan.dwg", plan);
  toolkit::ModalResponder::shared().answerNextFilePanel({true, {plan, link}});
  panel.addFiles();
  waitForScan(panel);
  EXPECT_EQ(rowPaths(panel), std::vector<std::string>{plan});
  const toolkit::FilePanelRecord& chooser = toolkit::ModalResponder::shared().filePanels().back();
  EXPECT_TRUE(chooser.allowsMultipleSelection);
  EXPECT_EQ(chooser.allowedFileTypes, std::vector<std::string>{"dwg"});
  add(panel, {tree / "y"});
  EXPECT_EQ(rowPaths(panel), std::vector<std::string>{plan});
  EXPECT_EQ(panel.status()->stringValue(), "1 个 DWG；开始前检查已打开图纸。");
}

TEST_F(QueueTest, UnloadDuringASearchCancelsItAndLeavesNoThread) {
  FileTree tree;
  makeDrawings(tree, "f", 2);
  // The count is taken before the panel exists, so the worker is the one extra thread expected
  // below.
  const int before = threadCount();
  auto gate = std::make_shared<GatedFileSystem>();
  QDLQueueInstallFileSystem(gate);
  QDLFileQueuePanel& panel = makePanel();
  panel.addURLs({tree / "f"});
  gate->waitUntilEntered();
  EXPECT_EQ(threadCount(), before + 1);
  // Let the worker go only once unload has cancelled its search (it waits for the worker next).
  bool cancelled = false;
  // The opener polls the captured search and opens the gate only after shutdown has cancelled it;
  // opening earlier could let the search finish uncancelled, and shutdown then waits on that
  // worker, which the open gate lets finish.
  std::thread opener([gate, search = panel.discovery(), &cancelled] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // a guard against a hang
    while (!search->isCancelled() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cancelled = search->isCancelled();
    gate->open();
  });
  // This runs on the test thread while the opener watches; it returns only after the worker is
  // gone, so opener.join does not hang.
  vexBatchQueuePanelShutdown();
  opener.join();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(gBatchFilePanel, nullptr);
  EXPECT_EQ(threadCount(), before);
  // Nothing of the search is left for the main queue.
  EXPECT_EQ(foundation::MainQueue::main().pendingCount(), 0u);
}

TEST_F(QueueTest, AFolderThatCannotBeReadIsReportedAndChangesNothing) {
  FileTree tree;
  makeDrawings(tree, "top/locked", 2);
  auto faulty = std::make_shared<FaultyFileSystem>();
  // Reading top/locked fails with EACCES, and the recursive box makes the scan go into it, so the
  // failure drops the whole add, including top/a.dwg.
  faulty->folderFailures[tree / "top/locked"] = EACCES;
  QDLQueueInstallFileSystem(faulty);
  QDLFileQueuePanel& panel = makePanel();
  panel.recursive()->setState(toolkit::control_state::on);
  add(panel, {tree.file("top/a.dwg"), tree / "top"});
  EXPECT_TRUE(panel.items().empty());
  EXPECT_TRUE(panel.folderRoots().empty());
  EXPECT_NE(panel.status()->stringValue().find(tree / "top/locked"), std::string::npos);
}

}  // namespace
}  // namespace queue_test
