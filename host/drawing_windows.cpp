/*
 * Keeps one toolkit window for each open document, in a static map keyed by the document pointer.
 * installDrawingWindows sets document hooks: an opening document gets a new window that is
 * recorded in the map, and a closing document's window is closed and removed. removeDrawingWindows
 * clears those hooks and then closes every window still in the map. clickDrawingWindow and
 * isDrawingWindow only look windows up in the same map.
 */
#include "drawing_windows.h"

#include <map>
#include <memory>
#include <string>

#include "cad/documents/document.h"
#include "cad/documents/document_windows.h"
#include "foundation/text.h"
#include "toolkit/window.h"

namespace cadhost {
namespace {

std::map<const cad::Document*, std::shared_ptr<toolkit::Window>>& windows() {
  static std::map<const cad::Document*, std::shared_ptr<toolkit::Window>> open;
  return open;
}

void closeWindow(const cad::Document* doc) {
  const auto found = windows().find(doc);
  if (found == windows().end()) return;
  found->second->close();
  windows().erase(found);
}

}  // namespace

void installDrawingWindows() {
  cad::DocumentWindowHooks hooks;
  hooks.opened = [](cad::Document* doc) {
    using namespace toolkit::window_style;
    auto window = std::make_shared<toolkit::Window>(toolkit::Rect{0, 0, 1280, 800},
                                                    titled | closable | miniaturizable | resizable);
    window->setIdentifier("drawing");
    const std::string path = foundation::utf8FromWideLossy(doc->fileName());
    // Keeps what follows the last slash, e.g. "/a/b/plan.dxf" gives "plan.dxf"; with no slash,
    // npos + 1 wraps to 0 and the whole path is the title.
    window->setTitle(path.substr(path.find_last_of('/') + 1));
    // A drawing that opens comes up behind nothing, but takes no key status from a panel that has it.
    window->orderFront();
    windows()[doc] = std::move(window);
  };
  hooks.closing = [](cad::Document* doc) { closeWindow(doc); };
  cad::setDocumentWindowHooks(std::move(hooks));
}

void removeDrawingWindows() {
  // The hooks go first, so closing documents can no longer add windows; each closeWindow erases
  // the entry it finds, so the loop ends once the map is empty.
  cad::setDocumentWindowHooks({});
  while (!windows().empty()) closeWindow(windows().begin()->first);
}

void clickDrawingWindow(cad::Document* doc) {
  const auto found = windows().find(doc);
  if (found != windows().end()) found->second->makeKeyAndOrderFront();
}

bool isDrawingWindow(const toolkit::Window* window) {
  for (const auto& [doc, open] : windows()) {
    if (open.get() == window) return true;
  }
  return false;
}

}  // namespace cadhost
