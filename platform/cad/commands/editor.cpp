/*
 * Holds one shared editor that forwards command and system-variable events to its reactors through
 * ReactorList::notify, and publishes that editor in the system registry.
 */
#include "cad/commands/editor.h"

namespace cad {

void Editor::fireCommandWillStart(const wchar_t* command) {
  reactors_.notify([&](EditorReactor* r) { r->commandWillStart(command); });
}
void Editor::fireCommandEnded(const wchar_t* command) {
  reactors_.notify([&](EditorReactor* r) { r->commandEnded(command); });
}
void Editor::fireCommandCancelled(const wchar_t* command) {
  reactors_.notify([&](EditorReactor* r) { r->commandCancelled(command); });
}
void Editor::fireSysVarWillChange(const wchar_t* name) {
  reactors_.notify([&](EditorReactor* r) { r->sysVarWillChange(name); });
}
void Editor::fireSysVarChanged(const wchar_t* name, bool success) {
  reactors_.notify([&](EditorReactor* r) { r->sysVarChanged(name, success); });
}

// Created on first use and never deleted, so it stays reachable during static destruction.
Editor& editor() {
  static Editor* instance = new Editor;
  return *instance;
}

namespace {
[[maybe_unused]] const bool gRegistered = (acrxSysRegistry()->add(L"AcEditor", &editor()), true);
}  // namespace

}  // namespace cad
