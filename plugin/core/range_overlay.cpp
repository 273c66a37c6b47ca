/*
 * Implements the overlay. Each target becomes four transient entities: an outline, two diagonals
 * and a number. They are drawn topmost in the viewport current when show ran, and kept in entities
 * so that clear can erase them. The overlay registers itself once with the editor and the document
 * manager; its callbacks then clear the marks. clear erases through the same viewport list used to
 * add, and only then empties it. shutdown clears and unregisters from the pointers saved at
 * registration.
 */
#include "core/range_overlay.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>

#include "cad/base/registry.h"
#include "cad/base/result_buffer.h"
#include "cad/base/transient.h"
#include "cad/commands/sysvars.h"
#include "cad/db/entities.h"

QDLRangeOverlay gBatchRangeOverlay;

namespace {

constexpr int kSubDrawingMode = 128;
constexpr int kRed = 1;
constexpr int kYellow = 2;
constexpr unsigned kNumberGround = (24u << 16) | (28u << 8) | 32u;

// Builds a polyline through the points in the order given, open or closed, with one constant width
// and an indexed colour.
std::unique_ptr<cad::Polyline> polyline(std::initializer_list<cad::Point2d> points, bool closed, double width,
                                        int colour) {
  auto line = std::make_unique<cad::Polyline>();
  for (const cad::Point2d& p : points) line->vertices.push_back({p, 0, 0, 0});
  line->closed = closed;
  line->constantWidth = width;
  line->setColorIndex(colour);
  return line;
}

// Height is the lesser of 36% of the short side and what fits 65% of the width at about 0.7 height
// per digit. For a 100×50 area numbered 12: min(18, 65/1.4 ≈ 46.4) gives 18.
std::unique_ptr<cad::MText> number(const VexBatchFocusTarget& t, double w, double m) {
  const std::wstring digits = std::to_wstring(t.number);
  auto text = std::make_unique<cad::MText>();
  // Format codes set the digits in Arial, bold and upright.
  text->contents = L"{\\fArial|b1|i0;" + digits + L"}";
  text->textHeight = std::min(0.36 * m, 0.65 * w / (0.7 * static_cast<double>(digits.size())));
  text->attachment = 5;  // middle centre
  text->location = {(t.minX + t.maxX) / 2, (t.minY + t.maxY) / 2, 0};
  text->setColorIndex(kYellow);
  // A filled ground of the fixed colour rather than the drawing's background, with a scale factor
  // of 1.25 around the text.
  text->backgroundFill = true;
  text->useBackgroundColor = false;
  text->backgroundRgb = kNumberGround;
  text->backgroundScaleFactor = 1.25;
  return text;
}

std::wstring upperCase(const wchar_t* text) {
  // Null becomes an empty name, which no view command matches, so a null command clears the marks.
  std::wstring upper = text != nullptr ? text : L"";
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return upper;
}

// "'zoom", "_.ZOOM" and "ZOOM" alike.
std::wstring viewCommandName(const wchar_t* command) {
  std::wstring name = upperCase(command);
  const auto trimmed = [](wchar_t c) { return c == L'\'' || c == L'_' || c == L'.'; };
  while (!name.empty() && trimmed(name.front())) name.erase(0, 1);
  while (!name.empty() && trimmed(name.back())) name.pop_back();
  return name;
}

// Exact comparison after trimming; the dash of "-PAN" is not trimmed, so both pan forms are
// listed.
bool isViewCommand(const std::wstring& name) {
  static const wchar_t* const kViewCommands[] = {L"ZOOM",     L"PAN",    L"-PAN",     L"REGEN",
                                                 L"REGENALL", L"REDRAW", L"REDRAWALL"};
  return std::any_of(std::begin(kViewCommands), std::end(kViewCommands),
                     [&](const wchar_t* view) { return name == view; });
}

}  // namespace

QDLRangeOverlay::~QDLRangeOverlay() { shutdown(); }

void QDLRangeOverlay::addReactors() {
  cad::SystemRegistry* registry = cad::acrxSysRegistry();
  // The editor is looked up by name in the system registry. A missing registry, or an object of
  // another type, leaves editor_ null, and then only the document reactor is added.
  editor_ = registry != nullptr ? dynamic_cast<cad::Editor*>(registry->at(L"AcEditor")) : nullptr;
  documents_ = cad::acDocManagerPtr();
  if (editor_ != nullptr) editor_->addReactor(this);
  if (documents_ != nullptr) documents_->addReactor(this);
  // Set even when neither pointer was found, so the lookup runs once until shutdown resets it.
  reactorsAdded = true;
}

bool QDLRangeOverlay::show(const std::vector<VexBatchFocusTarget>& targets) {
  // The old marks go first, including those shown in another viewport.
  clear();
  if (!reactorsAdded) addReactors();
  cad::resbuf viewport;
  // The current viewport must read as a short. It becomes the single viewport that every mark of
  // this show goes to.
  if (cad::acedGetVar(L"CVPORT", &viewport) != cad::RTNORM || viewport.restype != cad::RTSHORT) return false;
  viewportNumbers.push_back(viewport.resval.rint);

  for (const VexBatchFocusTarget& t : targets) {
    const double w = t.maxX - t.minX;
    const double h = t.maxY - t.minY;
    const double m = std::min(w, h);
    // Widths scale with the short side: 0.4% for the outline and 0.2% for the diagonals, so a
    // 100×50 area gets 0.2 and 0.1. The chain stops at the first refusal, and clear then removes
    // every mark already added for every target.
    const bool shown = add(polyline({{t.minX, t.minY}, {t.maxX, t.minY}, {t.maxX, t.maxY}, {t.minX, t.maxY}}, true,
                                    0.004 * m, kRed)) &&
                       add(polyline({{t.minX, t.minY}, {t.maxX, t.maxY}}, false, 0.002 * m, kYellow)) &&
                       add(polyline({{t.minX, t.maxY}, {t.maxX, t.minY}}, false, 0.002 * m, kYellow)) &&
                       add(number(t, w, m));
    if (!shown) {
      clear();
      return false;
    }
  }
  // No targets means no entity, so false, even though CVPORT was read and recorded.
  return !entities.empty();
}

bool QDLRangeOverlay::add(std::unique_ptr<cad::Entity> entity) {
  cad::TransientManager* manager = cad::acgiGetTransientManager();
  if (manager == nullptr || entity == nullptr) return false;
  // The host gets a raw pointer while the entity stays owned here, so it lives until clear erases
  // it. A refused entity is destroyed when the unique_ptr goes out of scope.
  if (!manager->addTransient(entity.get(), cad::kAcGiDirectTopmost, kSubDrawingMode, viewportNumbers)) return false;
  entities.push_back(std::move(entity));
  return true;
}

void QDLRangeOverlay::clear() {
  if (cad::TransientManager* manager = cad::acgiGetTransientManager()) {
    // Without a transient manager, the entities are only dropped.
    for (const auto& entity : entities) manager->eraseTransient(entity.get(), viewportNumbers);
  }
  entities.clear();
  viewportNumbers.clear();
}

void QDLRangeOverlay::shutdown() {
  clear();
  // Without registration, there is nothing to remove.
  if (!reactorsAdded) return;
  if (editor_ != nullptr) editor_->removeReactor(this);
  if (documents_ != nullptr) documents_->removeReactor(this);
  editor_ = nullptr;
  documents_ = nullptr;
  reactorsAdded = false;
}

void QDLRangeOverlay::commandWillStart(const wchar_t* command) {
  // Any command that is not a view command clears the marks; for example LINE does, while 'zoom
  // typed transparently keeps them.
  if (!isViewCommand(viewCommandName(command))) clear();
}

void QDLRangeOverlay::sysVarChanged(const wchar_t* name, bool success) {
  // A failed change leaves the marks where they are.
  if (!success) return;
  const std::wstring variable = upperCase(name);
  if (variable == L"CTAB" || variable == L"CVPORT") clear();
}

// Leaving or closing the document clears the marks drawn in its viewport.
void QDLRangeOverlay::documentToBeDeactivated(cad::Document*) { clear(); }

void QDLRangeOverlay::documentToBeDestroyed(cad::Document*) { clear(); }
