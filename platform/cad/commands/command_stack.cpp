/*
 * Stores registered commands as owned objects in one vector in registration order and answers
 * every lookup by a linear scan with ASCII-only case folding. Removing a command destroys its
 * object at once; a handler keeps running only through the copy functionAddr hands out. The test
 * switches in faults make add and remove calls fail before they touch the vector.
 */
#include "cad/commands/command_stack.h"

#include <algorithm>

namespace cad {

std::wstring upperAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

// Sizes are compared first, so names of different length skip both upper-case copies.
bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

ErrorStatus CommandStack::addCommand(const wchar_t* group, const wchar_t* globalName, const wchar_t* localName,
                                     int flags, CommandFunction function, UIContext* uiContext, int functionCode,
                                     ResourceInstance, Command** returnedCommand) {
  // Cleared first, so every failure path leaves the caller's pointer null.
  if (returnedCommand != nullptr) *returnedCommand = nullptr;
  if (group == nullptr || globalName == nullptr || *group == 0 || *globalName == 0 || !function) {
    return eInvalidInput;
  }
  // A missing or empty local name falls back to the global name, and the duplicate check uses this
  // resolved name.
  const std::wstring local = (localName == nullptr || *localName == 0) ? std::wstring(globalName) : localName;
  if (faults.addAll || faults.addCommand.count(upperAscii(globalName)) != 0) return eInvalidInput;
  // Checked across all groups: registering "LINE" again in a second group gives eDuplicateKey.
  if (lookupGlobalCmd(globalName) != nullptr || lookupLocalCmd(local.c_str()) != nullptr) return eDuplicateKey;

  auto command = std::make_unique<Command>();
  command->group_ = group;
  command->global_ = globalName;
  command->local_ = local;
  command->flags_ = flags;
  command->function_ = std::move(function);
  command->uiContext_ = uiContext;
  command->functionCode_ = functionCode;
  if (returnedCommand != nullptr) *returnedCommand = command.get();
  commands_.push_back(std::move(command));
  return eOk;
}

ErrorStatus CommandStack::removeCmd(const wchar_t* group, const wchar_t* globalName) {
  if (group == nullptr || globalName == nullptr) return eInvalidInput;
  if (faults.removeCmd) return eNotApplicable;
  // Group and global name must both match ignoring case; only the first match is erased.
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const auto& c) {
    return equalsIgnoringCase(c->group_, group) && equalsIgnoringCase(c->global_, globalName);
  });
  if (it == commands_.end()) return eKeyNotFound;
  commands_.erase(it);
  return eOk;
}

ErrorStatus CommandStack::removeGroup(const wchar_t* group) {
  if (group == nullptr) return eInvalidInput;
  if (faults.removeGroup) return eNotApplicable;
  // Erases every command of the group in one pass; the number removed decides between eOk and
  // eKeyNotFound.
  const auto removed = std::erase_if(commands_, [&](const auto& c) { return equalsIgnoringCase(c->group_, group); });
  return removed == 0 ? eKeyNotFound : eOk;
}

Command* CommandStack::lookupGlobalCmd(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& c : commands_) {
    if (equalsIgnoringCase(c->global_, name)) return c.get();
  }
  return nullptr;
}

Command* CommandStack::lookupLocalCmd(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& c : commands_) {
    if (equalsIgnoringCase(c->local_, name)) return c.get();
  }
  return nullptr;
}

// Example: "_LINE" looks only at global names, while "LINE" tries local names first, so a command
// whose local name is LINE wins over one whose global name is LINE.
Command* CommandStack::lookupTyped(const std::wstring& typed) const {
  if (typed.empty()) return nullptr;
  if (typed[0] == L'_') return lookupGlobalCmd(typed.c_str() + 1);
  if (Command* local = lookupLocalCmd(typed.c_str())) return local;
  return lookupGlobalCmd(typed.c_str());
}

std::vector<std::wstring> CommandStack::groups() const {
  std::vector<std::wstring> out;
  for (const auto& c : commands_) {
    if (std::find(out.begin(), out.end(), c->group_) == out.end()) out.push_back(c->group_);
  }
  return out;
}

std::vector<const Command*> CommandStack::commands() const {
  std::vector<const Command*> out;
  for (const auto& c : commands_) out.push_back(c.get());
  return out;
}

std::vector<const Command*> CommandStack::commandsOf(const std::wstring& group) const {
  std::vector<const Command*> out;
  for (const auto& c : commands_) {
    if (equalsIgnoringCase(c->group_, group)) out.push_back(c.get());
  }
  return out;
}

void CommandStack::clear() {
  commands_.clear();
  // Also clears the test switches, returning the stack to its initial state.
  faults = {};
}

CommandStack& commandStack() {
  static CommandStack* instance = new CommandStack;
  return *instance;
}

namespace {
// The comma expression runs the registration during this file's static initialization and stores
// true, publishing the shared stack under that key.
[[maybe_unused]] const bool gRegistered = (acrxSysRegistry()->add(L"ACAD_REGISTERED_COMMANDS", &commandStack()), true);
}  // namespace

}  // namespace cad
