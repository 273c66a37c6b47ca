/*
 * Carries out a person's actions on windows for tests and scripts. Clicks, keys and scroll-wheel
 * moves are posted to the application's event queue and then pumped, except in the post… forms,
 * which leave them queued. Typing calls the field's userType and userCommit directly. The private
 * helper target checks that a view's window shows, that the view is not hidden and that its centre
 * is not covered, and it finds the click point. Every refusal comes back as a sentence before any
 * event is posted, so a refused action leaves the event queue as it was.
 */
#include "toolkit/user_actions.h"

#include <cctype>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/modal_responder.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/segmented_control.h"
#include "toolkit/text_field.h"
#include "toolkit/window.h"

namespace toolkit {

namespace {

// Pumps exactly the number of events that are pending when it is called. That count covers what
// the action has just posted and anything that was queued before it.
void deliverQueued() {
  Application& app = Application::shared();
  app.pumpEvents(app.pendingEventCount());
}

// "#3" → 2; anything else -1.
long position(const std::string& text) {
  // Only a '#' followed by at least one digit counts as a position. "#0" gives -1, the same as no
  // match, so positions start at 1.
  if (text.size() < 2 || text[0] != '#') return -1;
  long n = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    // Stopping once n passes 100000 keeps n * 10 within long. For "#12", n becomes 1, then 12, and
    // the function returns 11.
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || n > 100000) return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n - 1;
}

// Key names and modifier names are compared in lower case, so matching ignores case.
std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Where a click on the view lands, in its window; the reason when it cannot.
std::string target(View& view, Window*& window, Point& point) {
  window = view.window();
  if (window == nullptr || !window->isVisible()) return "The window is not showing.";
  if (view.isHiddenOrHasHiddenAncestor()) return "\"" + view.identifier() + "\" is hidden.";
  // Layout comes first so that the frames used for the centre and for the hit test are current.
  // Otherwise a view just added or moved would be tested at its old place.
  window->layoutIfNeeded();
  point = view.convertPointToView(view.bounds().center(), nullptr);
  View* hit = window->frameView().hitTest(point);
  // The view that would take a click at that point must lie inside `view`. The reason names the
  // covering view only when that view has an identifier.
  if (hit == nullptr || !hit->isDescendantOf(view)) {
    return "\"" + view.identifier() + "\" is covered" + (hit && !hit->identifier().empty() ? " by \"" + hit->identifier() + "\"" : "") + ".";
  }
  return {};
}

std::string queueClicks(View& view, int clickCount, std::uint64_t modifierFlags) {
  Window* window = nullptr;
  Point point;
  if (std::string why = target(view, window, point); !why.empty()) return why;
  Application& app = Application::shared();
  // Each click posts a down and an up with click counts 1, 2, …, so a count of 2 reads as a double
  // click. A count below 1 posts nothing and still returns success.
  for (int click = 1; click <= clickCount; ++click) {
    app.postEvent(Event::mouse(EventType::leftMouseDown, window->windowNumber(), point, click, modifierFlags));
    app.postEvent(Event::mouse(EventType::leftMouseUp, window->windowNumber(), point, click, modifierFlags));
  }
  return {};
}

std::string queueKey(Window* window, const std::string& keyName) {
  std::uint64_t flags = 0;
  std::string rest = keyName;
  // Leading modifiers are split off at each '+': "cmd+shift+d" gives command and shift, then "d".
  // A '+' at the very end stops the splitting, so "cmd++" keeps "+" as the key.
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string mod = lowered(rest.substr(0, plus));
    if (mod == "cmd" || mod == "command") flags |= modifier::command;
    else if (mod == "shift") flags |= modifier::shift;
    else if (mod == "option" || mod == "alt") flags |= modifier::option;
    else if (mod == "ctrl" || mod == "control") flags |= modifier::control;
    else return "Unknown modifier \"" + mod + "\".";
    rest = rest.substr(plus + 1);
  }
  const std::string name = lowered(rest);
  std::string characters;
  if (name == "escape" || name == "esc") characters = key::escape;
  else if (name == "return" || name == "enter") characters = key::carriageReturn;
  else if (name == "tab") characters = key::tab;
  else if (name == "space") characters = " ";
  else if (name == "delete" || name == "backspace") characters = key::backspace;
  else if (rest.size() == 1) characters = name;
  else return "Unknown key \"" + rest + "\".";
  Application& app = Application::shared();
  // With no window given, the event goes to whichever window is key when it is posted.
  Window* target = window != nullptr ? window : app.keyWindow();
  if (target == nullptr || !target->isVisible()) return "No window takes the key.";
  app.postEvent(Event::keyDown(target->windowNumber(), characters, flags));
  return {};
}

}  // namespace

// Identifiers are tried first: the first visible match wins, and the first hidden match is kept as
// a fallback. Titles are tried only when no identifier matched, and the first window with that
// title is taken whether it shows or not.
Window* findWindow(const std::string& name) {
  const std::vector<Window*> windows = Application::shared().windows();
  // Of several windows of one identifier (a finished one not yet released), the one that shows.
  Window* named = nullptr;
  for (Window* w : windows) {
    if (w->identifier().empty() || w->identifier() != name) continue;
    if (w->isVisible()) return w;
    if (named == nullptr) named = w;
  }
  if (named != nullptr) return named;
  for (Window* w : windows) {
    if (w->title() == name) return w;
  }
  return nullptr;
}

View* findView(Window& window, const std::string& identifier) {
  if (identifier.empty()) return nullptr;
  return window.frameView().viewWithIdentifier(identifier);
}

std::string clickView(View& view, int clickCount, std::uint64_t modifierFlags) {
  // The pump runs only when the clicks were posted, so a refusal neither posts nor delivers
  // anything.
  std::string why = queueClicks(view, clickCount, modifierFlags);
  if (why.empty()) deliverQueued();
  return why;
}

std::string typeInto(TextField& field, const std::string& text) {
  // These checks run before typing so that each refusal gives its own reason. The result of
  // userType is not used.
  if (field.window() == nullptr || !field.window()->isVisible()) return "The window is not showing.";
  if (field.isHiddenOrHasHiddenAncestor()) return "The field is hidden.";
  if (!field.isEnabled()) return "The field is disabled.";
  if (!field.isEditable()) return "The field is not editable.";
  field.userType(text);
  // Only a field that is still editing is committed. Its userCommit then fails only when the
  // formatter refuses, and the field keeps editing the typed text.
  if (field.isEditing() && !field.userCommit()) return "The field refused the text: " + field.lastRefusal();
  return {};
}

std::string chooseItem(PopUpButton& popUp, const std::string& item) {
  // A "#n" position is tried before titles, so an item titled "#2" is never reached by that title.
  long index = position(item);
  if (index < 0) index = popUp.indexOfItemWithTitle(item);
  MenuItem* chosen = popUp.itemAtIndex(index);
  if (chosen == nullptr) return "The pop-up has no item \"" + item + "\".";
  if (!popUp.isEnabled()) return "The pop-up is disabled.";
  if (!chosen->isEnabled() || chosen->isSeparatorItem()) return "The item \"" + item + "\" cannot be chosen.";
  // The pick is queued as the chosen item's title, which turns a position into a title before the
  // menu opens. The count is read after queuing, so a menu that uses the pick makes it drop.
  ModalResponder::shared().pickNextMenuItem({chosen->title()});
  const std::size_t pending = ModalResponder::shared().pendingMenuPicks();
  std::string why = clickView(popUp);
  // A click that did not reach the pop-up leaves its pick unused; it must not answer a later menu.
  if (!why.empty() && ModalResponder::shared().pendingMenuPicks() == pending) ModalResponder::shared().pickNextMenuItem({});
  return why;
}

std::string chooseSegment(SegmentedControl& control, const std::string& segment) {
  long index = position(segment);
  for (long s = 0; index < 0 && s < control.segmentCount(); ++s) {
    if (control.label(s) == segment) index = s;
  }
  if (index < 0 || index >= control.segmentCount()) return "There is no segment \"" + segment + "\".";
  // Both the control as a whole and the one segment must be enabled.
  if (!control.Control::isEnabled() || !control.isEnabled(index)) return "The segment is disabled.";
  Window* window = nullptr;
  Point centre;
  // target checks only the control's centre; the click itself lands on the segment's centre, which
  // is not hit-tested.
  if (std::string why = target(control, window, centre); !why.empty()) return why;
  const Rect cell = control.rectOfSegment(index);
  // An empty rectangle has no point to click, so the segment is refused.
  if (cell.isEmpty()) return "The segment has no width.";
  const Point point = control.convertPointToView(cell.center(), nullptr);
  Application& app = Application::shared();
  app.postEvent(Event::mouse(EventType::leftMouseDown, window->windowNumber(), point));
  app.postEvent(Event::mouse(EventType::leftMouseUp, window->windowNumber(), point));
  deliverQueued();
  return {};
}

std::string pressKey(Window* window, const std::string& keyName) {
  std::string why = queueKey(window, keyName);
  if (why.empty()) deliverQueued();
  return why;
}

std::string scrollOver(View& view, double deltaY, double deltaX) {
  Window* window = view.window();
  // Unlike a click, a scroll checks neither layout nor covering views. The wheel event is posted
  // at the view's centre even when another view lies over it.
  if (window == nullptr || !window->isVisible()) return "The window is not showing.";
  if (view.isHiddenOrHasHiddenAncestor()) return "The view is hidden.";
  const Point point = view.convertPointToView(view.bounds().center(), nullptr);
  Application::shared().postEvent(Event::scrollWheel(window->windowNumber(), point, deltaY, deltaX));
  deliverQueued();
  return {};
}

std::string pressCloseButton(Window& window) {
  // The close button goes through clickView, so it is refused like any view that is hidden or
  // covered.
  View* close = window.closeButton();
  if (close == nullptr) return "The window has no close button.";
  return clickView(*close);
}

std::string postClick(View& view) { return queueClicks(view, 1, 0); }

std::string postKey(Window* window, const std::string& key) { return queueKey(window, key); }

std::string postCloseButtonClick(Window& window) {
  View* close = window.closeButton();
  if (close == nullptr) return "The window has no close button.";
  return postClick(*close);
}

}  // namespace toolkit
