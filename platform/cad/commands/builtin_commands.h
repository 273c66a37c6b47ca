#pragma once
// The few host commands the stand-in really runs: ZOOM (window, extents), REGEN/REDRAW (clear temporary
// vectors), PSPACE, MSPACE, SETVAR and PLOT (plot/plot_command.h), and a system variable's name typed as a command
// (shows the value and asks for a new one, as SETVAR does). The host program adds its own (QUIT, UNLOAD, …).

#include <functional>
#include <map>
#include <string>

namespace cad {

// The commands the command loop starts with, by upper-case name.
std::map<std::wstring, std::function<void()>> builtInCommands();
// A command of the host's own that a folder above this one provides (the plot services' PLOT); added as the
// library loads, it stays through every reset.
void addBuiltInCommand(const std::wstring& name, std::function<void()> command);
// A command added so, by upper-case name; empty for none. The loop looks here for them rather than copying them:
// it may be made as the library loads, before the folders above this one have added theirs.
std::function<void()> addedBuiltInCommand(const std::wstring& name);
// The command a system variable's name stands for; empty when no variable has the name.
std::function<void()> systemVariableCommand(const std::wstring& name);

}  // namespace cad
