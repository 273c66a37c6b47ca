#include "panels/lite_work.h"

#include "core/host_bridge.h"
#include "panels/lite_panel.h"
#include "toolkit/beep.h"
#include "ui/localisation.h"

bool gBatchLitePrinting = false;

namespace {

bool gExportQueued = false;

}  // namespace

void vexBatchLiteQueueExport() {
  if (gExportQueued || gBatchLitePrinting) {
    toolkit::beep();
    return;
  }
  // With no drawing there is no command line to type the export on: said here, or the click would go unanswered.
  if (!vexBatchHasActiveDocument()) {
    toolkit::beep();
    vexBatchLiteSetStatus(vexBatchLiteNoDrawingText());
    return;
  }
  gExportQueued = queueCommand("DUZOZAREDLITEEXEC");
}

bool vexBatchLiteExportQueued() { return gExportQueued; }

void vexBatchLiteForgetQueuedExport() { gExportQueued = false; }

std::string vexBatchLiteNoDrawingText() {
  return QDLL("打开图纸后即可输出。", "Open a drawing to export its sheets.", "開啟圖紙後即可輸出。");
}
