// A tiny plug-in for the host's tests: registers a command group, prints through the command line, reads a
// system variable, queues commands, asks for a point, writes an environment value and a user default,
// refuses to unload while held, and can leave commands, reactors and transient graphics behind.

#include "cad/base/command_line.h"
#include "cad/base/registry.h"
#include "cad/base/result_buffer.h"
#include "cad/base/transient.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/environment.h"
#include "cad/commands/sysvars.h"
#include "cad/db/entities.h"
#include "cad/documents/doc_manager.h"
#include "cad/runtime/dynamic_linker.h"
#include "foundation/user_defaults.h"

namespace {

// Group that every command of this plug-in is added under. The unload removes the whole group by
// this name, so all eight commands leave together.
constexpr const wchar_t* kGroup = L"QUODL_TEST";
// Set by HOLDTEST and cleared by RELEASETEST. While it is true, the unload message is answered
// with 3, and the commands stay registered.
bool gHeld = false;
// Set by LEAVETEST and never cleared. Once it is set, the unload skips removing the group, so the
// commands outlive the plug-in.
bool gLeaveCommands = false;

// Looks up the command stack by its registry name. The result is null when the entry is absent or
// is not a CommandStack, and `add` and the unload then do nothing.
cad::CommandStack* commandStack() {
  return dynamic_cast<cad::CommandStack*>(cad::acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"));
}

void hello() {
  cad::resbuf rb;
  // Only a normal status that also carries a string prints the layout name. Any other status or
  // result type falls through to the "no layout" line.
  if (cad::acedGetVar(L"CTAB", rb) == cad::RTNORM && rb.restype == cad::RTSTR) {
    cad::acutPrintf(L"\nHello from the test plug-in; CTAB=%ls", rb.resval.rstring);
    // Releases the string held by the result buffer once it has been printed.
    cad::acutDelString(rb.resval.rstring);
  } else {
    cad::acutPrintf(L"\nHello from the test plug-in; no layout");
  }
}

void queueHello() {
  cad::DocManager* docs = cad::acDocManagerPtr();
  cad::Document* doc = docs == nullptr ? nullptr : docs->mdiActiveDocument();
  // A missing document manager, a missing active document and a refused send all print the same
  // failure line, so a test sees only whether queueing worked.
  if (doc == nullptr || docs->sendStringToExecute(doc, L"\x1b\x1b_HELLOTEST ", true, false, false) != cad::eOk) {
    cad::acutPrintf(L"\nCould not queue HELLOTEST");
    return;
  }
  cad::acutPrintf(L"\nQueued HELLOTEST");
}

void point() {
  cad::ads_point p;
  // No base point is passed, so the request shows no rubber band. `p` is read only on RTNORM; any
  // other status, such as a cancel, is printed as its number.
  const int code = cad::acedGetPoint(nullptr, L"Pick a point: ", p);
  if (code == cad::RTNORM) {
    cad::acutPrintf(L"\nPOINT %.1f,%.1f", p[0], p[1]);
  } else {
    cad::acutPrintf(L"\nPOINT code %d", code);
  }
}

void settings() {
  // Each store is reported on its own: "saved" when the call succeeded, "memory" otherwise.
  const bool environment = cad::acedSetEnv(L"QuodlTest", L"1") == cad::RTNORM;
  const bool defaults = foundation::UserDefaults::standard().setBool(true, "QuodlTest");
  cad::acutPrintf(L"\nSETTINGS environment=%ls defaults=%ls", environment ? L"saved" : L"memory",
                  defaults ? L"saved" : L"memory");
}

// Listeners with no overrides of their own. They exist only to be added as reactors and left
// behind.
struct EditorListener : cad::EditorReactor {};
struct DocumentListener : cad::DocManagerReactor {};
EditorListener gEditorListener;
DocumentListener gDocumentListener;
cad::Line gMark;

// Registers with the host and never unregisters.
void leaveRegistrations() {
  cad::editor().addReactor(&gEditorListener);
  cad::docManager().addReactor(&gDocumentListener);
  if (cad::TransientManager* manager = cad::acgiGetTransientManager()) {
    // The mark is added only when the host has a transient manager. Without one, only the two
    // reactors are left behind.
    manager->addTransient(&gMark, cad::kAcGiDirectTopmost, 128, {1});
  }
}

void hold() { gHeld = true; }
void release() { gHeld = false; }
void leave() { gLeaveCommands = true; }

// Registers `name` as both the global and the local name, as a modal command. Without a command
// stack it registers nothing, and the result of `addCommand` is not checked.
void add(const wchar_t* name, void (*handler)()) {
  if (cad::CommandStack* stack = commandStack()) stack->addCommand(kGroup, name, name, cad::ACRX_CMD_MODAL, handler);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* appId) {
  // Message 1 registers the commands and greets. Message 2 removes them unless they are held or
  // left. Any other message is ignored and answered with 0.
  switch (message) {
    case 1:
      // Declares the application to the dynamic linker before any command is added.
      cad::dynamicLinker().unlockApplication(appId);
      cad::dynamicLinker().registerAppMDIAware(appId);
      add(L"HELLOTEST", hello);
      add(L"QUEUETEST", queueHello);
      add(L"POINTTEST", point);
      add(L"SETTINGSTEST", settings);
      add(L"HOLDTEST", hold);
      add(L"RELEASETEST", release);
      add(L"LEAVETEST", leave);
      add(L"LEAVEHOSTTEST", leaveRegistrations);
      cad::acutPrintf(L"\nTest plug-in loaded.");
      return 0;
    case 2:
      // The refusal comes before anything is removed, so a refused unload leaves the group and the
      // flags as they were.
      if (gHeld) {
        cad::acutPrintf(L"\nTest plug-in busy; unload refused.");
        return 3;
      }
      if (!gLeaveCommands) {
        if (cad::CommandStack* stack = commandStack()) stack->removeGroup(kGroup);
      }
      cad::acutPrintf(L"\nTest plug-in unloaded.");
      return 0;
    default:
      return 0;
  }
}
