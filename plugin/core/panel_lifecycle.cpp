/*
 * Routes the batch-print commands that show, reload, hide, close and leave the panels to the panel
 * hand-offs, choosing between the compact and the full panel by a stored lite-mode flag. The show,
 * reload and return commands refuse while batch work is active. Show and return also clear the
 * range marks. Window work is queued through runOnMainThread. The return path reads where the
 * return window leads before hiding it, stores that as the new mode, shows that panel, and then
 * queues a bring-to-front. Shutdown takes down the overlay before it closes the windows.
 */
#include "core/panel_lifecycle.h"

#include <optional>
#include <string>

#include "core/call_trace.h"
#include "core/host_bridge.h"
#include "core/host_windows.h"
#include "core/panel_handoffs.h"
#include "core/range_overlay.h"
#include "core/work_active.h"
#include "foundation/main_queue.h"
#include "foundation/user_defaults.h"

// False when the key was never stored, so a first start gets the full panel; otherwise the stored
// flag decides.
bool vexBatchWantsLite() {
  const foundation::UserDefaults& defaults = foundation::UserDefaults::standard();
  return defaults.hasKey("Quodline.LiteMode") && defaults.boolForKey("Quodline.LiteMode");
}

void vexBatchPrintPanelShow() {
  quodlTraceCall("vexBatchPrintPanelShow");
  if (vexBatchPrintWorkActive()) return;
  // Opening a panel ends any marking left by Show Ranges, whose own failures come back through
  // here.
  gBatchRangeOverlay.clear();
  // The compact panel's show puts the return window away itself.
  if (vexBatchWantsLite()) {
    showLitePanel();
    return;
  }
  // Hiding the return window and showing the full panel run in one queued block, in that order.
  // followSpace true makes the panel follow the space the user works in.
  runOnMainThread([] {
    hideReturnWindow();
    showFullPanel(true);
  });
}

// Unlike show, this leaves the range marks standing and passes followSpace false, so the full
// panel is reloaded without following the user's space.
void vexBatchPrintPanelReload() {
  quodlTraceCall("vexBatchPrintPanelReload");
  if (vexBatchPrintWorkActive()) return;
  if (vexBatchWantsLite()) {
    showLitePanel();
    return;
  }
  runOnMainThread([] {
    hideReturnWindow();
    showFullPanel(false);
  });
}

// Hides both panels whatever mode is stored, and also while batch work runs.
void vexBatchPrintPanelHide() {
  quodlTraceCall("vexBatchPrintPanelHide");
  runOnMainThread([] {
    hideFullPanel();
    hideLitePanel();
  });
}

// The overlay goes first, so its reactors are unregistered and its marks erased before any window
// closes. This runs on the calling thread, not through the main queue.
void vexBatchPrintPanelShutdown() {
  quodlTraceCall("vexBatchPrintPanelShutdown");
  gBatchRangeOverlay.shutdown();
  closeFullPanel();
  closeReturnWindow();
  closeLitePanel();
}

void vexBatchPrintReturn() {
  quodlTraceCall("vexBatchPrintReturn");
  if (vexBatchPrintWorkActive()) return;
  // Where the user came from when the window was shown, whatever the choice is now.
  const bool lite = returnWindowLeadsToLite();
  runOnMainThread(hideReturnWindow);
  gBatchRangeOverlay.clear();
  // The mode just read is stored, so later shows and reloads pick the same panel.
  foundation::UserDefaults::standard().setBool(lite, "Quodline.LiteMode");
  if (lite) {
    showLitePanel();
  } else {
    // Full route: the home page is selected, then vexBatchPrintPanelShow reads the flag just
    // stored as false and takes its full-panel branch.
    showFullPanelHome();
    vexBatchPrintPanelShow();
  }
  // After the show, which may itself run on the main queue, so that the panel ends in front of the drawing.
  runOnMainThread([lite] { vexBatchBringCadAndPanelToFront(lite ? litePanelWindow() : fullPanelWindow()); });
}

// Stores lite mode off before anything is shown, so the vexBatchPrintPanelShow below takes the
// full branch instead of reopening the compact panel.
void vexBatchPrintProShow() {
  quodlTraceCall("vexBatchPrintProShow");
  if (vexBatchPrintWorkActive()) return;
  foundation::UserDefaults::standard().setBool(false, "Quodline.LiteMode");
  hideLitePanel();
  showFullPanelHome();
  vexBatchPrintPanelShow();
}

bool vexBatchPrintPanelIsVisible() {
  // True when either panel shows. Off the main thread, the same question goes to the main queue
  // synchronously, blocking the caller until it has run; the dispatch's own result is discarded.
  if (foundation::MainQueue::main().isMainThread()) return fullPanelVisible() || litePanelVisible();
  bool visible = false;
  static_cast<void>(
      foundation::MainQueue::main().dispatchSync([&visible] { visible = fullPanelVisible() || litePanelVisible(); }));
  return visible;
}

void vexBatchShowReturnPanel() {
  quodlTraceCall("vexBatchShowReturnPanel");
  runOnMainThread(showReturnWindow);
}

// An empty title or message becomes nullopt, which the return window replaces with its default
// text. Both are copied into owned strings before queuing, so the views need not outlive the call.
void vexBatchShowReturnPanelWithMessage(std::string_view title, std::string_view message) {
  quodlTraceCall("vexBatchShowReturnPanelWithMessage");
  auto text = [](std::string_view t) { return t.empty() ? std::nullopt : std::optional<std::string>(t); };
  runOnMainThread([title = text(title), message = text(message)] { showReturnWindowWithMessage(title, message); });
}
