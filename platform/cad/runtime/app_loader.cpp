/*
 * Loads plug-in shared libraries with dlopen, calls each one's acrxEntryPoint with an initialise
 * message, and keeps it in apps_ as a LoadedApp that find, loaded and unload work from. A module
 * is recognised by the base address dladdr reports: a command handler, a reactor's type
 * information or a transient graphic's caller counts as the module's when its base equals that of
 * the module's entry point. Unloading first asks the entry point; only on kRetOK are the module's
 * commands, reactors and transient graphics removed and the library closed. A failed
 * initialisation removes its commands, drops the entry and closes the handle.
 */
#include "cad/runtime/app_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "cad/base/transient.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor.h"
#include "cad/documents/doc_manager.h"
#include "foundation/paths.h"

namespace cad {

namespace {

// The base address of the module a code address lies in; null when unknown.
const void* moduleBase(const void* address) {
  Dl_info info{};
  // dladdr answers 0 for an address inside no loaded object, so such an address, like null,
  // belongs to no module.
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

const void* functionAddress(const Command& command) {
  const CommandFunction function = command.functionAddr();
  // Null unless the command function holds a plain void() function pointer, so a handler of any
  // other kind is never matched to a module.
  const auto* pointer = function.target<void (*)()>();
  return pointer == nullptr ? nullptr : reinterpret_cast<const void*>(*pointer);
}

// Removes the commands whose handlers live in the module; how many there were.
int removeCommandsOf(const LoadedApp& app) {
  const void* base = moduleBase(reinterpret_cast<const void*>(app.entryPoint));
  if (base == nullptr) return 0;
  int removed = 0;
  CommandStack& stack = commandStack();
  for (const Command* command : stack.commands()) {
    // A command whose handler has no known base yields null here and never equals the non-null
    // module base.
    if (moduleBase(functionAddress(*command)) == base) {
      const std::wstring group = command->groupName(), name = command->globalName();
      if (stack.removeCmd(group.c_str(), name.c_str()) == eOk) ++removed;
    }
  }
  return removed;
}

// A reactor belongs to the module that defines its class: its type information lives there.
template <class Reactor>
bool definedIn(const Reactor* reactor, const void* base) {
  return moduleBase(&typeid(*reactor)) == base;
}

// Removes the reactors and transient graphics the module left with the host, which would otherwise call into
// or draw from unmapped code; how many there were.
int removeHostRegistrationsOf(const LoadedApp& app) {
  const void* base = moduleBase(reinterpret_cast<const void*>(app.entryPoint));
  if (base == nullptr) return 0;
  int removed = 0;
  Editor& ed = editor();
  // The list is copied first because removeReactor changes the editor's own list during the loop.
  for (EditorReactor* reactor : std::vector<EditorReactor*>(ed.reactors())) {
    if (definedIn(reactor, base)) {
      ed.removeReactor(reactor);
      ++removed;
    }
  }
  DocManager& docs = docManager();
  for (DocManagerReactor* reactor : std::vector<DocManagerReactor*>(docs.reactors())) {
    if (definedIn(reactor, base)) {
      docs.removeReactor(reactor);
      ++removed;
    }
  }
  // Each transient graphic is matched by the caller address recorded with it; eraseIf's count adds
  // to the total.
  removed += static_cast<int>(
      transientManager().eraseIf([base](const TransientEntry& entry) { return moduleBase(entry.caller) == base; }));
  return removed;
}

int callEntryPoint(const LoadedApp& app, int message, std::string& error) {
  try {
    // Exceptions from the plug-in stop here: their message goes to `error` and the answer becomes
    // kRetError.
    return app.entryPoint(message, const_cast<LoadedApp&>(app).appId());
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown exception";
  }
  return kRetError;
}

}  // namespace

LoadedApp* AppLoader::find(const std::string& pathOrName) const {
  // A module matches by its stored name, which is the last path component, or by canonical path;
  // "tool.so" finds one loaded from "/opt/x/tool.so".
  const std::string canonical = foundation::canonicalPath(pathOrName);
  for (const auto& app : apps_) {
    if (app->name == pathOrName || foundation::canonicalPath(app->path) == canonical) return app.get();
  }
  return nullptr;
}

std::vector<LoadedApp*> AppLoader::loaded() const {
  std::vector<LoadedApp*> out;
  for (const auto& app : apps_) out.push_back(app.get());
  return out;
}

AppLoader::LoadResult AppLoader::load(const std::string& path) {
  LoadResult result;
  if (path.empty()) {
    result.error = "No module was named.";
    return result;
  }
  if (find(path) != nullptr) {
    result.error = path + " is loaded already.";
    return result;
  }
  // A bare name would send dlopen along the library path instead of to the file meant.
  const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  // Clears any pending error so the dlerror after a failed dlopen reports this call.
  dlerror();
  // RTLD_NOW resolves every symbol now, so an unresolved one fails the load here rather than at a
  // later call.
  void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    result.error = "Cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
    return result;
  }
  void* symbol = dlsym(handle, "acrxEntryPoint");
  if (symbol == nullptr) {
    dlclose(handle);
    result.error = path + " is not a plug-in: it has no acrxEntryPoint.";
    return result;
  }
  auto app = std::make_unique<LoadedApp>();
  app->path = path;
  app->name = foundation::lastPathComponent(path);
  app->handle = handle;
  app->entryPoint = reinterpret_cast<EntryPoint>(symbol);
  LoadedApp* raw = app.get();
  // The module is listed while it initialises; on failure pop_back removes it because it is still
  // the last entry.
  apps_.push_back(std::move(app));

  std::string thrown;
  const int answer = callEntryPoint(*raw, kInitAppMsg, thrown);
  if (answer != kRetOK) {
    // Its commands go before dlclose, so none is left pointing into unmapped code.
    removeCommandsOf(*raw);
    apps_.pop_back();
    dlclose(handle);
    result.error = path + " failed to initialise (answer " + std::to_string(answer) + ")" +
                   (thrown.empty() ? "" : ": " + thrown) + ".";
    return result;
  }
  result.app = raw;
  return result;
}

AppLoader::UnloadResult AppLoader::unload(LoadedApp* app) {
  UnloadResult result;
  auto it = std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.get() == app; });
  if (it == apps_.end()) {
    result.answer = kRetError;
    result.message = "That module is not loaded.";
    return result;
  }
  std::string thrown;
  result.answer = callEntryPoint(*app, kUnloadAppMsg, thrown);
  // A refusal leaves the module loaded and registered; its answer is passed back.
  if (result.answer != kRetOK) {
    result.message = app->name + " refused to unload" + (thrown.empty() ? "." : ": " + thrown);
    return result;
  }
  const int leftovers = removeCommandsOf(*app);
  if (leftovers > 0) {
    result.message = app->name + " left " + std::to_string(leftovers) + " command(s) registered; they were removed.";
  }
  if (const int registrations = removeHostRegistrationsOf(*app); registrations > 0) {
    if (!result.message.empty()) result.message += "\n";
    result.message += app->name + " left " + std::to_string(registrations) +
                      " reactor(s) or transient graphic(s) with the host; they were removed.";
  }
  // The handle is read first because erasing destroys the LoadedApp that holds it.
  void* handle = app->handle;
  apps_.erase(it);
  dlclose(handle);
  result.unloaded = true;
  return result;
}

std::vector<AppLoader::UnloadResult> AppLoader::unloadAll() {
  std::vector<UnloadResult> results;
  const std::vector<LoadedApp*> apps = loaded();
  // Newest first, the reverse of load order; refusals are collected with the rest.
  for (auto it = apps.rbegin(); it != apps.rend(); ++it) results.push_back(unload(*it));
  return results;
}

AppLoader& appLoader() {
  // Allocated once and never deleted, so it is never destroyed.
  static AppLoader* instance = new AppLoader;
  return *instance;
}

}  // namespace cad
