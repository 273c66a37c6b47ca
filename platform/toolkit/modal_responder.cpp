/*
 * Stands in for a person at modal UI: alerts, file panels and pop-up menus take their answers from
 * queues filled ahead of time, first in first out, and each one shown is recorded so it can be
 * checked later. The responder is one process-wide object that is never destroyed, and reset
 * empties its queues, records and handlers between uses. A menu pick is a path of titles,
 * identifiers or "#n" positions, walked level by level into submenus, and it picks only an item
 * without a submenu.
 */
#include "toolkit/modal_responder.h"

#include "toolkit/application.h"
#include "toolkit/menu.h"

namespace toolkit {

ModalResponder& ModalResponder::shared() {
  // Allocated and never freed, so it is never destroyed and stays usable during static
  // destruction.
  static auto* responder = new ModalResponder;
  return *responder;
}

void ModalResponder::answerNextAlert(AlertAnswer answer) {
  // An empty answer is not queued.
  if (answer) alertAnswers_.push_back(std::move(answer));
}

void ModalResponder::answerNextAlertWithButton(long index) {
  // Button n answers 1000 + n: the first button answers 1000 and the third 1002.
  alertAnswers_.push_back([index](Alert&) { return 1000 + index; });
}

void ModalResponder::answerNextFilePanel(FilePanelAnswer answer) { fileAnswers_.push_back(std::move(answer)); }

void ModalResponder::pickNextMenuItem(std::vector<std::string> titles) { menuPicks_.push_back(std::move(titles)); }

// Removes the most recently queued pick, not the next one to be used.
bool ModalResponder::withdrawLastMenuPick() {
  if (menuPicks_.empty()) return false;
  menuPicks_.pop_back();
  return true;
}

void ModalResponder::reset() {
  alertAnswers_.clear();
  fileAnswers_.clear();
  menuPicks_.clear();
  interactive_ = nullptr;
  observer_ = nullptr;
  alerts_.clear();
  filePanels_.clear();
  menus_.clear();
}

std::optional<ModalResponder::AlertAnswer> ModalResponder::takeAlertAnswer() {
  if (alertAnswers_.empty()) return std::nullopt;
  AlertAnswer answer = std::move(alertAnswers_.front());
  alertAnswers_.pop_front();
  return answer;
}

std::optional<FilePanelAnswer> ModalResponder::takeFilePanelAnswer() {
  if (fileAnswers_.empty()) return std::nullopt;
  FilePanelAnswer answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

void ModalResponder::runInteractively(Window& window) {
  if (!interactive_) return;
  // The handler may replace itself while it runs.
  const auto handler = interactive_;
  handler(window);
}

void ModalResponder::recordAlert(AlertRecord record) { alerts_.push_back(std::move(record)); }

void ModalResponder::recordFilePanel(FilePanelRecord record) { filePanels_.push_back(std::move(record)); }

void ModalResponder::announce(const std::string& line) const {
  if (observer_) observer_(line);
}

namespace {

std::vector<std::string> shownTitles(const Menu& menu) {
  std::vector<std::string> titles;
  for (const auto& item : menu.items()) {
    if (!item->isSeparatorItem() && !item->isHidden()) titles.push_back(item->title());
  }
  return titles;
}

// "#3": the third item a person sees in the menu, separators and hidden items left out; null otherwise.
MenuItem* shownItemAt(const Menu& menu, const std::string& text) {
  // Accepts "#" followed by one to six digits.
  if (text.size() < 2 || text[0] != '#' || text.size() > 7) return nullptr;
  std::size_t n = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return nullptr;
    n = n * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  for (const auto& item : menu.items()) {
    if (item->isSeparatorItem() || item->isHidden()) continue;
    // Counts down over the shown items only: "#3" returns the third item that is neither a
    // separator nor hidden.
    if (--n == 0) return item.get();
  }
  return nullptr;
}

}  // namespace

MenuItem* ModalResponder::pickFromMenu(Menu& menu, const Event*, View*) {
  MenuRecord record;
  record.itemTitles = shownTitles(menu);
  std::string line = "Menu:";
  for (const std::string& title : record.itemTitles) line += " [" + title + "]";
  announce(line);
  std::vector<std::string> path;
  // With no pick queued the path is empty and nothing is picked, but the menu is still announced
  // and recorded.
  if (!menuPicks_.empty()) {
    path = std::move(menuPicks_.front());
    menuPicks_.pop_front();
  }
  MenuItem* picked = nullptr;
  Menu* level = &menu;
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < path.size() && level != nullptr; ++i) {
    // Each step tries the title first, then the identifier, then a "#n" position.
    MenuItem* item = level->itemWithTitle(path[i]);
    if (item == nullptr) item = level->itemWithIdentifier(path[i]);
    if (item == nullptr) item = shownItemAt(*level, path[i]);
    // A missing, disabled or hidden item ends the walk, and the record notes what that level
    // showed.
    if (item == nullptr || !item->isEnabled() || item->isHidden()) {
      picked = nullptr;
      record.missedAmong = shownTitles(*level);
      break;
    }
    picked = item;
    titles.push_back(item->title());
    // level becomes null at an item without a submenu, which ends the walk even if the path goes
    // on; picked then stays on that item.
    level = item->submenu().get();
  }
  // Only an item without a submenu can be picked.
  if (picked != nullptr && picked->hasSubmenu()) {
    record.missedAmong = shownTitles(*picked->submenu());
    picked = nullptr;
  }
  // record.picked holds the titles walked, and only when an item was picked.
  if (picked != nullptr) record.picked = std::move(titles);
  menus_.push_back(std::move(record));
  return picked;
}

}  // namespace toolkit
