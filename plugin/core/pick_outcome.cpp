/*
 * Ends a failed pick by printing its reason on the command line, reopening the panel and putting
 * the reason in the chosen interface language on its status line, and stores the recognition mode.
 */
#include "core/pick_outcome.h"

#include "cad/base/command_line.h"
#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "core/panel_lifecycle.h"
#include "foundation/user_defaults.h"

void reportPickFailure(const wchar_t* message, std::string_view english) {
  cad::acutPrintf(L"\n%ls", message);
  vexBatchPrintPanelShow();
  vexBatchUpdatePanelStatus(chosenText(vexBatchNSString(message), english, std::nullopt));
}

void storeRecognitionMode(std::int64_t mode) {
  foundation::UserDefaults::standard().setInteger(mode, "Quodline.RecognitionMode");
}
