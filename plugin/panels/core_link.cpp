/*
 * Connects the panels to core by filling two tables of callbacks and installing them. The panel
 * hand-offs are what core's lifecycle calls to show, hide, query and close the full, compact and
 * return windows. The plot link is what the plot pipeline calls on the full panel when a job ends.
 * The window getters return null, and the plot callbacks do nothing, while their panel does not
 * exist.
 */
#include "panels/core_link.h"

#include <utility>

#include "core/panel_handoffs.h"
#include "panels/batch_print_panel_controller.h"
#include "panels/lite_panel.h"
#include "panels/lite_panel_window.h"
#include "panels/return_controller.h"
#include "plot/panel_link.h"
#include "toolkit/button.h"
#include "ui/application_panel.h"
#include "ui/modern_button.h"

void linkPanelsIntoCore() {
  PanelHandoffs handoffs;
  handoffs.showFull = vexBatchFullPanelShow;
  handoffs.hideFull = vexBatchFullPanelHide;
  handoffs.fullVisible = vexBatchFullPanelVisible;
  handoffs.showFullHome = vexBatchFullPanelShowHome;
  handoffs.closeFull = vexBatchFullPanelShutdown;
  // Only reads the global, so asking for the window never creates the full panel; it stays null
  // until first use and again after shutdown.
  handoffs.fullWindow = []() -> toolkit::Panel* {
    return gBatchPrintPanelController ? gBatchPrintPanelController->panel().get() : nullptr;
  };
  handoffs.liteWindow = []() -> toolkit::Panel* { return gBatchLitePanel ? gBatchLitePanel->panel().get() : nullptr; };
  handoffs.hideLite = vexBatchLiteHide;
  handoffs.liteVisible = vexBatchLiteVisible;
  handoffs.closeLite = vexBatchLiteShutdown;
  handoffs.showLite = vexBatchPrintLiteShow;
  // Core hands over a picked range, which is converted with selectionRangeOf before the compact
  // panel saves it.
  handoffs.saveLiteRange = [](const PickedRange& range) { vexBatchLiteSaveRange(selectionRangeOf(range)); };
  handoffs.prepareLiteRangeTargets = vexBatchLitePrepareRangeTargets;
  handoffs.addManualFrame = addManualFrameToFullPanel;
  handoffs.showReturn = vexBatchReturnWindowShow;
  handoffs.showReturnWithMessage = vexBatchReturnWindowShowWithTitle;
  handoffs.returnToLite = vexBatchReturnWindowWantsLite;
  handoffs.hideReturn = vexBatchReturnWindowHide;
  handoffs.closeReturn = vexBatchReturnWindowShutdown;
  setPanelHandoffs(std::move(handoffs));

  // What the plot pipeline does to the full panel when a job ends; nothing while the panel does not exist.
  PlotPanelLink plot;
  plot.bringToFront = [] {
    if (gBatchPrintPanelController) gBatchPrintPanelController->panel()->makeKeyAndOrderFront();
  };
  plot.orderOut = [] {
    if (gBatchPrintPanelController) gBatchPrintPanelController->panel()->orderOut();
  };
  plot.disableResume = [] {
    // Only greys out the resume button; it reloads no recovery state.
    if (gBatchPrintPanelController) gBatchPrintPanelController->resumeButton()->setEnabled(false);
  };
  plot.refreshRecoveryState = [](const std::string& outcome) {
    if (gBatchPrintPanelController) gBatchPrintPanelController->refreshRecoveryState(outcome);
  };
  setPlotPanelLink(std::move(plot));
}
