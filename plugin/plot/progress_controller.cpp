/*
 * Drives the progress window of a plot run and decides when it closes. A controller holds the page
 * counts and texts and pushes each change to its window when a window maker was installed. After
 * showing and after stage and page changes it pumps progress events. Cancelling only sets a flag.
 * A finish that reports success shows a success state and closes after a short delay on the main
 * queue; any other finish closes at once. VexBatchPrintOwnProgress borrows a caller's controller,
 * or makes, shows and finishes one of its own.
 */
#include "plot/progress_controller.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/interface_text.h"
#include "foundation/format.h"
#include "foundation/main_queue.h"
#include "plot/progress_events.h"

namespace {

// How long the success state stays on screen.
constexpr double kSuccessCloseDelay = 0.8;

// Empty until vexBatchSetProgressWindowMaker installs a maker; controllers made before then get no
// window and only keep their counts and texts.
VexBatchPrintProgressWindowMaker& windowMaker() {
  static VexBatchPrintProgressWindowMaker maker;
  return maker;
}

// Tags the delayed closes on the main queue, so that unloading can take them back: their code leaves with the
// plug-in.
const char kDelayedCloseOwner = 0;

// Controllers whose delayed close is pending.
std::vector<std::weak_ptr<VexBatchPrintProgressController>>& awaitingClose() {
  static std::vector<std::weak_ptr<VexBatchPrintProgressController>> controllers;
  return controllers;
}

}  // namespace

void vexBatchSetProgressWindowMaker(VexBatchPrintProgressWindowMaker maker) { windowMaker() = std::move(maker); }

std::shared_ptr<VexBatchPrintProgressController> VexBatchPrintProgressController::initWithTotalPages(
    std::int64_t total) {
  // Held by a shared_ptr from the start, because the window maker receives it and the delayed
  // close takes weak and shared references to it.
  std::shared_ptr<VexBatchPrintProgressController> controller(new VexBatchPrintProgressController(total));
  if (windowMaker()) controller->window_ = windowMaker()(controller);
  if (controller->window_) controller->window_->setStageText(controller->stageText_);
  // Sets the ring and completed text to 0 of the total before anything is shown.
  controller->completePages(0);
  return controller;
}

VexBatchPrintProgressController::VexBatchPrintProgressController(std::int64_t total)
    : totalPages_(std::max<std::int64_t>(total, 1)), stageText_(translatedText("正在准备打印引擎…")) {}

VexBatchPrintProgressController::~VexBatchPrintProgressController() { closeWindow(); }

void VexBatchPrintProgressController::show() {
  if (window_) {
    window_->present();
    window_->display();
  }
  vexBatchPumpProgressEvents();
}

void VexBatchPrintProgressController::showStage(const std::string& text) {
  // Ignored once the run is cancelled or closing, so the cancel or success text stays on screen.
  if (cancelled_ || closing_) return;
  stageText_ = text;
  if (window_) {
    window_->setStageText(stageText_);
    window_->display();
    window_->flushLayers();
  }
  vexBatchPumpProgressEvents();
}

void VexBatchPrintProgressController::updatePage(std::int64_t page, const std::string& name) {
  if (cancelled_ || closing_) return;
  // page is 1-based: showing page n counts n-1 pages done, so page 3 of 5 shows 2 completed.
  // Values outside 1..total are clamped.
  const std::int64_t n = std::clamp<std::int64_t>(page, 1, totalPages_);
  completePages(n - 1);
  stageText_ = foundation::format(translatedText("正在输出第 %ld / %ld 页"), n, totalPages_);
  detailText_ = name.empty() ? translatedText("未命名页面") : name;
  if (window_) {
    window_->setStageText(stageText_);
    window_->setDetailText(detailText_);
    window_->setDetailToolTip(detailText_);
    window_->display();
  }
  vexBatchPumpProgressEvents();
}

void VexBatchPrintProgressController::completePages(std::int64_t count) {
  if (closing_) return;
  // The count only rises, clamped to 0..total, so a later smaller value leaves the ring unchanged.
  completedPages_ = std::max(completedPages_, std::clamp<std::int64_t>(count, 0, totalPages_));
  completedText_ = foundation::format(translatedText("已处理 %ld / %ld 页"), completedPages_, totalPages_);
  if (window_) {
    window_->setRingProgress(completedPages_, totalPages_);
    window_->setCompletedText(completedText_);
    window_->display();
  }
}

// Only sets the flag and disables the button; nothing here interrupts the page being plotted.
void VexBatchPrintProgressController::cancelPrinting() {
  if (closing_) return;
  cancelled_ = true;
  stageText_ = translatedText("正在安全取消…");
  detailText_ = translatedText("当前页面结束后停止。");
  if (window_) {
    window_->setCancelEnabled(false);
    window_->setStageText(stageText_);
    window_->setDetailText(detailText_);
    window_->display();
  }
}

// Closing the window by its own control never closes it directly: while running it cancels, and
// once closing it finishes. Returning false leaves the actual close to the controller.
bool VexBatchPrintProgressController::windowShouldClose() {
  if (closing_) finish();
  else cancelPrinting();
  return false;
}

void VexBatchPrintProgressController::finishWithSuccess(bool ok) {
  if (closing_) return;
  // Anything short of every page done without a cancel closes at once. For example, 4 of 5 pages
  // completed closes with no success state.
  if (!ok || cancelled_ || completedPages_ != totalPages_) {
    finish();
    return;
  }
  succeeded_ = true;
  closing_ = true;
  stageText_ = chosenText("输出完成", "Export complete", "輸出完成");
  completedText_ = translatedText("PDF 已生成");
  if (window_) {
    window_->setCancelEnabled(false);
    window_->setStageText(stageText_);
    window_->setCompletedText(completedText_);
    window_->showRingSuccess();
    window_->display();
  }
  // Expired entries are pruned before each addition, so the list grows only with controllers that
  // are still alive.
  std::erase_if(awaitingClose(), [](const auto& weak) { return weak.expired(); });
  awaitingClose().push_back(weak_from_this());
  // The block holds a strong reference, which keeps the controller alive until the delayed finish
  // runs, even after every caller has dropped it.
  foundation::dispatchAfter(
      kSuccessCloseDelay, [self = shared_from_this()] { self->finish(); }, &kDelayedCloseOwner);
}

void VexBatchPrintProgressController::finish() {
  closing_ = true;
  closeWindow();
}

void VexBatchPrintProgressController::closeWindow() {
  // The window is closed at most once, whether by finish or by the destructor.
  if (windowClosed_) return;
  windowClosed_ = true;
  if (window_) window_->close();
}

// At unload, finishes every controller still waiting for its delayed close, then cancels the
// queued closes by their owner tag.
void vexBatchCloseProgressWindows() {
  std::vector<std::weak_ptr<VexBatchPrintProgressController>> controllers;
  controllers.swap(awaitingClose());
  for (const auto& weak : controllers) {
    if (const auto controller = weak.lock()) controller->finish();
  }
  foundation::MainQueue::main().cancelAll(&kDelayedCloseOwner);
}

// With no controller given, it makes one sized to totalPages and shows it. Otherwise it borrows
// the given controller and never shows or finishes it.
VexBatchPrintOwnProgress::VexBatchPrintOwnProgress(VexBatchPrintProgressController* given, std::int64_t totalPages)
    : own_(given == nullptr ? VexBatchPrintProgressController::initWithTotalPages(totalPages) : nullptr),
      controller_(given == nullptr ? own_.get() : given) {
  if (own_) own_->show();
}

// Leaving without a success report closes an own window at once as failed.
VexBatchPrintOwnProgress::~VexBatchPrintOwnProgress() { finishWithSuccess(false); }

void VexBatchPrintOwnProgress::finishWithSuccess(bool success) {
  // Only an own controller is finished, and only once: own_ is released afterwards, so a second
  // call or the destructor does nothing.
  if (!own_) return;
  own_->finishWithSuccess(success);
  own_.reset();
}
