/*
 * Ties the compact panel's selected area to the drawing and layout it was chosen in. Sync clears
 * the range whenever the working database address, the drawing key or the current layout differs
 * from the remembered ones.
 */
#include "panels/lite_context.h"

#include <optional>
#include <string>

#include "cad/db/database.h"
#include "core/call_trace.h"
#include "core/host_bridge.h"
#include "foundation/format.h"

VexBatchLayoutSelectionRange gBatchLiteRange;

namespace {

// Where the selected area is valid: the drawing's context key and its current layout.
std::optional<std::string> gBatchLiteDrawingKey;
std::wstring gBatchLiteLayout;

// Pairs the working database's address with the drawing key; a change in either part makes a new
// context.
std::string contextKey() {
  cad::HostApplicationServices* services = cad::acdbHostApplicationServices();
  const void* database = services != nullptr ? static_cast<const void*>(services->workingDatabase()) : nullptr;
  return foundation::format("%p:%@", database, vexBatchCurrentDrawingKey());
}

}  // namespace

void vexBatchLiteSyncContext() {
  const std::string key = contextKey();
  const std::wstring layout = vexBatchCurrentLayoutName();
  if (gBatchLiteDrawingKey == key && gBatchLiteLayout == layout) return;
  gBatchLiteRange = {};
  gBatchLiteDrawingKey = key;
  gBatchLiteLayout = layout;
}

void vexBatchLiteSaveRange(const VexBatchLayoutSelectionRange& range) {
  quodlTraceCall("vexBatchLiteSaveRange");
  // Syncing first adopts the current context, so the range saved next survives the following sync.
  vexBatchLiteSyncContext();
  gBatchLiteRange = range;
}

void vexBatchLiteUseAutomatic() { gBatchLiteRange = {}; }

// Only the key is reset: an empty optional never equals a key, so the next sync clears the range.
void vexBatchLiteForgetContext() { gBatchLiteDrawingKey.reset(); }
