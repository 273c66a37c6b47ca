#include "cad/runtime/host_reset.h"

#include "cad/base/command_line.h"
#include "cad/base/host_paths.h"
#include "cad/base/registry.h"
#include "cad/base/transient.h"
#include "cad/commands/command_call.h"
#include "cad/commands/command_loop.h"
#include "cad/commands/command_names.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/environment.h"
#include "cad/commands/layout_manager.h"
#include "cad/commands/lisp_symbols.h"
#include "cad/commands/sysvars.h"
#include "cad/commands/ucs.h"
#include "cad/documents/doc_manager.h"
#include "cad/documents/find_file.h"
#include "cad/documents/temporary_vectors.h"
#include "cad/documents/window_commands.h"
#include "cad/plot/plot_reset.h"
#include "cad/plot/plot_state.h"
#include "cad/runtime/dynamic_linker.h"

namespace cad {

void resetHostForTesting() {
  // Reactors and the echo first, so closing the documents calls no test object that is gone.
  editor().clear();
  commandLine().reset();
  setDocManagerAbsent(false);
  docManager().reset();
  commandLoop().reset();
  commandStack().clear();
  commandCalls().reset();
  commandNames().clearAliases();
  dynamicLinker().clear();
  acrxSysRegistry()->clearAbsences();
  editorInput().reset();
  systemVariables().reset();
  environment().reload();
  // Only the list of forced find-file failures is emptied.
  findFileFaults().failing.clear();
  resetSupportFolders();
  setLayoutManagerAbsent(false);
  // layoutManager() can give null, so its faults are cleared only when it gives a manager.
  if (LayoutManager* layouts = layoutManager()) layouts->faults = {};
  lispSymbols().reset();
  setProcessPlotState(false);
  resetPlotServicesForTesting();
  temporaryVectors().reset();
  setTransientManagerAbsent(false);
  transientManager().reset();
  ucsState().reset();
  windowCommands().reset();
}

}  // namespace cad
