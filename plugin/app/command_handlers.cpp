/*
 * Holds the bodies of the plug-in's commands. Most of them do nothing while batch-print work is
 * active, and otherwise hand over to the panel, plot, lite-export or update code. The execute
 * commands print one result line for scripts to read, such as DUZOZAREDEXEC=PASS, FAIL or BLOCKED.
 * On failure, the lite export also prints its error text.
 */
#include "app/command_handlers.h"

#include "app/status_report.h"
#include "cad/base/command_line.h"
#include "core/frame_picking.h"
#include "core/host_bridge.h"
#include "core/panel_lifecycle.h"
#include "core/print_area_marks.h"
#include "core/sheet_locate.h"
#include "core/work_active.h"
#include "panels/lite_export.h"
#include "panels/lite_panel.h"
#include "plot/staged_job_activity.h"
#include "plot/staged_jobs.h"
#include "services/update_notice.h"

namespace {

// A handler that refuses silently while work is active; otherwise the work prints its own lines.
void unlessWorkActive(void (*work)()) {
  if (vexBatchPrintWorkActive()) return;
  work();
}

}  // namespace

void showUpdates() { qdl_updates_check(); }

// The panel show itself does nothing while work is active; the confirmation is printed regardless.
void showPanel() {
  vexBatchPrintPanelShow();
  cad::acutPrintf(L"\nFerrolin 批打工具面板已打开。");
}

void refreshPanel() {
  // A refresh is skipped silently while work is active, so the confirmation is printed only after
  // a reload.
  if (vexBatchPrintWorkActive()) return;
  vexBatchPrintPanelReload();
  cad::acutPrintf(L"\n批量打印页面列表已刷新。");
}

void executePending() {
  // BLOCKED is printed rather than nothing, so a script can tell a refusal apart from a failure.
  if (vexBatchPrintWorkActive()) {
    cad::acutPrintf(L"\nDUZOZAREDEXEC=BLOCKED");
    return;
  }
  // The activity object lives until the function returns. It therefore covers the execution and,
  // on failure, the status print as well.
  const VexBatchStagedJobActivity running;
  if (vexBatchPrintExecutePending()) {
    cad::acutPrintf(L"\nDUZOZAREDEXEC=PASS");
    return;
  }
  cad::acutPrintf(L"\nDUZOZAREDEXEC=FAIL");
  vexBatchPrintPrintStatus();
}

void executePreview() {
  if (vexBatchPrintWorkActive()) {
    cad::acutPrintf(L"\nDUZOZAREDPREVIEW=BLOCKED");
    return;
  }
  const VexBatchStagedJobActivity running;
  cad::acutPrintf(vexBatchPrintExecutePreview() ? L"\nDUZOZAREDPREVIEW=PASS" : L"\nDUZOZAREDPREVIEW=FAIL");
}

void printStatus() { vexBatchPrintPrintStatus(); }

void focusPending() { unlessWorkActive(vexBatchPrintFocusPending); }
void showRanges() { unlessWorkActive(vexBatchPrintShowRanges); }
void addManualFrame() { unlessWorkActive(vexBatchPrintAddManualFrame); }
void pickLayer() { unlessWorkActive(vexBatchPrintPickLayer); }
void pickFrames() { unlessWorkActive(vexBatchPrintPickFrames); }
void pickBlock() { unlessWorkActive(vexBatchPrintPickBlock); }
void selectRange() { unlessWorkActive(vexBatchPrintSelectRange); }

void showLite() {
  // Any queued lite export is dropped each time, before the panel shows.
  vexBatchLiteForgetQueuedExport();
  vexBatchPrintLiteShow();
}

void executeLite() {
  const VexBatchLiteExportResult result = vexBatchPrintLiteExecute();
  // Each of the three outcomes prints one line and returns. A refusal maps to BLOCKED, as in the
  // other execute commands.
  switch (result.outcome) {
    case VexBatchLiteExportResult::Outcome::refused:
      cad::acutPrintf(L"\nDUZOZAREDLITEEXEC=BLOCKED");
      return;
    case VexBatchLiteExportResult::Outcome::succeeded:
      cad::acutPrintf(L"\nDUZOZAREDLITEEXEC=PASS");
      return;
    case VexBatchLiteExportResult::Outcome::failed:
      cad::acutPrintf(L"\nDUZOZAREDLITEEXEC=FAIL error=%ls", vexBatchWideString(result.error).c_str());
      return;
  }
}
