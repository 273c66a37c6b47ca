/*
 * Implements the commands the command loop starts with and keeps the ones added later by folders
 * above. ZOOM reads one answer and takes it either as a first corner or as an option, then records
 * the resulting box on the current document's view. SETVAR and a variable's typed name share
 * setVariable, which learns the variable's type from acedGetVar and parses the answer to match.
 * Added commands live in a map that no reset touches, while builtInCommands builds a fresh map on
 * each call.
 */
#include "cad/commands/builtin_commands.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "cad/base/command_line.h"
#include "cad/base/result_buffer.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/sysvars.h"
#include "cad/commands/ucs.h"
#include "cad/db/layouts.h"
#include "cad/documents/doc_manager.h"
#include "cad/documents/temporary_vectors.h"

namespace cad {

namespace {

// Stores the box with each axis sorted, so corners (5,1,0) and (2,4,0) give min (2,1,0) and max
// (5,4,0); nothing is recorded without a current document, and the layout name is empty when the
// current layout object is not found.
void recordView(Database* db, const Point3d& a, const Point3d& b) {
  Document* doc = docManager().curDocument();
  if (doc == nullptr || db == nullptr) return;
  const Layout* layout = layoutObject(db, db->currentLayoutId());
  ViewWindow view;
  view.layout = layout == nullptr ? std::wstring() : layout->layoutName;
  view.viewport = systemVariables().currentViewport(db);
  view.min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  view.max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  doc->view().recordZoom(view);
}

// Corners are typed in the current UCS; the view keeps them in world coordinates.
void zoomWindow(Database* db, const double* first) {
  ads_point corner1 = {0, 0, 0};
  // A point already typed at the ZOOM prompt skips the first prompt; cancelling either prompt
  // records nothing.
  if (first != nullptr) {
    std::copy(first, first + 3, corner1);
  } else if (acedGetPoint(nullptr, L"Specify first corner: ", corner1) != RTNORM) {
    return;
  }
  ads_point corner2;
  if (acedGetCorner(corner1, L"Specify opposite corner: ", corner2) != RTNORM) return;
  recordView(db, ucsToWorld({corner1[0], corner1[1], corner1[2]}), ucsToWorld({corner2[0], corner2[1], corner2[2]}));
}

void zoomExtents(Database* db) {
  // Only the current space is measured; erased entities and those whose extents fail are skipped,
  // and an empty result leaves the view as it was.
  const auto* record = BlockTableRecord::cast(db->objectAt(systemVariables().currentSpace(db)));
  Extents3d all;
  if (record != nullptr) {
    for (ObjectId id : record->entityIds) {
      const auto* entity = Entity::cast(db->objectAt(id));
      Extents3d e;
      if (entity != nullptr && !entity->isErased() && entity->getGeomExtents(e) == eOk) all.addExt(e);
    }
  }
  if (!all.isEmpty()) recordView(db, all.minPoint, all.maxPoint);
}

void zoom() {
  Database* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) {
    commandLine().print(L"\nNo drawing is open.");
    return;
  }
  EditorInput::Answer answer = editorInput().read(
      PromptRecord::kKeyword,
      L"Specify corner of window, enter a scale factor (nX or nXP), or\n"
      L"[All/Center/Dynamic/Extents/Previous/Scale/Window/Object] <real time>: ");
  if (answer.kind != EditorInput::Answer::kValue) return;  // Enter: real time, nothing to do here
  // A picked point, or text that parses as a point, starts a window at that corner.
  std::optional<Point3d> corner = answer.item.point ? answer.item.point : parsePointText(answer.item.text);
  if (corner) {
    const ads_point first = {corner->x, corner->y, corner->z};
    zoomWindow(db, first);
    return;
  }
  std::wstring option = upperAscii(answer.item.text);
  // One leading underscore is dropped, so _E works as E.
  if (!option.empty() && option[0] == L'_') option.erase(0, 1);
  if (option == L"W" || option == L"WINDOW") {
    zoomWindow(db, nullptr);
  } else if (option == L"E" || option == L"EXTENTS" || option == L"A" || option == L"ALL") {
    zoomExtents(db);
  } else if (option == L"P" || option == L"PREVIOUS") {
    // The previous view is not modelled.
  } else {
    commandLine().print(L"\nInvalid option keyword.");
  }
}

// The switch function does the work; these messages only explain a refusal, checked in this order.
void spaceSwitch(int (*toSpace)()) {
  if (toSpace() == RTNORM) return;
  Database* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) {
    commandLine().print(L"\nNo drawing is open.");
  } else if (db->tileMode()) {
    commandLine().print(L"\n** Command not allowed in Model Tab **");
  } else {
    commandLine().print(L"\nThis layout has no viewport that is on.");
  }
}

// Nullopt only when the variable is unknown, which systemVariableCommand uses as its test; types
// other than string, short and real give empty text. A string value came from the host allocator
// and is freed here.
std::optional<std::wstring> currentValueText(const std::wstring& name) {
  resbuf value;
  if (acedGetVar(name.c_str(), value) != RTNORM) return std::nullopt;
  switch (value.restype) {
    case RTSTR: {
      std::wstring text = L"\"" + std::wstring(value.resval.rstring) + L"\"";
      acutDelString(value.resval.rstring);
      return text;
    }
    case RTSHORT:
      return std::to_wstring(value.resval.rint);
    case RTREAL:
      return std::to_wstring(value.resval.rreal);
    default:
      return std::wstring();
  }
}

void setVariable(const std::wstring& name) {
  resbuf current;
  if (acedGetVar(name.c_str(), current) != RTNORM) {
    commandLine().print(L"\nUnknown variable name.");
    return;
  }
  const int type = current.restype;
  // The value fetched only for its type is freed; the prompt fetches it again to show it.
  if (type == RTSTR) acutDelString(current.resval.rstring);
  EditorInput::Answer answer = editorInput().read(
      PromptRecord::kKeyword, L"Enter new value for " + name + L" <" + currentValueText(name).value_or(L"") + L">: ");
  if (answer.kind != EditorInput::Answer::kValue) return;  // Enter keeps the value
  const std::wstring& text = answer.item.text;
  resbuf value;
  value.restype = static_cast<short>(type);
  wchar_t* end = nullptr;
  if (type == RTSTR) {
    // Points into the answer's text, which lives until acedSetVar has returned.
    value.resval.rstring = const_cast<wchar_t*>(text.c_str());
  } else if (type == RTSHORT) {
    const long number = std::wcstol(text.c_str(), &end, 10);
    // The whole answer must be an integer within short range, so 40000 and 12a are both rejected.
    if (*end != 0 || number < -32768 || number > 32767) {
      commandLine().print(L"\nRequires an integer value.");
      return;
    }
    value.resval.rint = static_cast<short>(number);
  } else {
    // Every type other than string and short is parsed as a real.
    value.resval.rreal = std::wcstod(text.c_str(), &end);
    if (*end != 0) {
      commandLine().print(L"\nRequires a number.");
      return;
    }
  }
  if (acedSetVar(name.c_str(), value) != RTNORM) commandLine().print(L"\nThe value was not accepted.");
}

std::map<std::wstring, std::function<void()>>& addedCommands() {
  // Allocated once and never deleted, so it stays usable however late a caller asks.
  static auto* added = new std::map<std::wstring, std::function<void()>>;
  return *added;
}

}  // namespace

void addBuiltInCommand(const std::wstring& name, std::function<void()> command) {
  // A later command under the same name replaces the earlier one.
  addedCommands()[name] = std::move(command);
}

std::function<void()> addedBuiltInCommand(const std::wstring& name) {
  auto it = addedCommands().find(name);
  return it == addedCommands().end() ? std::function<void()>() : it->second;
}

std::function<void()> systemVariableCommand(const std::wstring& name) {
  if (!currentValueText(name)) return {};
  // The name is upper-cased once, when the command is made.
  return [upper = upperAscii(name)] { setVariable(upper); };
}

std::map<std::wstring, std::function<void()>> builtInCommands() {
  std::map<std::wstring, std::function<void()>> commands;
  commands[L"ZOOM"] = zoom;
  // The four redraw commands all just clear the temporary vectors.
  for (const wchar_t* name : {L"REGEN", L"REGENALL", L"REDRAW", L"REDRAWALL"}) {
    commands[name] = [] { temporaryVectors().clear(); };
  }
  commands[L"PSPACE"] = [] { spaceSwitch(acedPspace); };
  commands[L"MSPACE"] = [] { spaceSwitch(acedMspace); };
  commands[L"SETVAR"] = [] {
    EditorInput::Answer answer = editorInput().read(PromptRecord::kKeyword, L"Enter variable name: ");
    if (answer.kind == EditorInput::Answer::kValue) setVariable(upperAscii(answer.item.text));
  };
  return commands;
}

}  // namespace cad
