/*
 * Reports the working database's current layout name and switches layouts by writing CTAB through
 * acedSetVar, so a switch gets the same checks and reactor notifications as setting the variable.
 * One heap instance is handed out unless a test has marked it absent.
 */
#include "cad/commands/layout_manager.h"

#include "cad/commands/sysvars.h"
#include "cad/db/database.h"
#include "cad/db/layouts.h"

namespace cad {

namespace {
bool gAbsent = false;
}

ErrorStatus LayoutManager::getActiveLayoutName(std::wstring& name, bool allowModel, const Database* db) const {
  name.clear();
  if (faults.activeName) return eNotApplicable;
  if (db == nullptr) db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return eInvalidInput;
  const Layout* layout = layoutObject(db, db->currentLayoutId());
  if (layout == nullptr) return eKeyNotFound;
  // The layout is looked up before the Model tab check, so a missing layout answers eKeyNotFound
  // even when allowModel is false.
  if (!allowModel && db->tileMode()) return eNotApplicable;
  name = layout->layoutName;
  return eOk;
}

ErrorStatus LayoutManager::setCurrentLayout(const wchar_t* name) {
  if (faults.setCurrent) return eNotApplicable;
  if (name == nullptr || *name == 0) return eInvalidInput;
  resbuf value;
  value.restype = RTSTR;
  value.resval.rstring = const_cast<wchar_t*>(name);  // read only by acedSetVar
  // Every failure of acedSetVar, including an injected fault or a missing working database, comes
  // back as eKeyNotFound.
  return acedSetVar(L"CTAB", &value) == RTNORM ? eOk : eKeyNotFound;
}

LayoutManager* layoutManager() {
  static LayoutManager* instance = new LayoutManager;
  // The instance survives while absent, so faults set on it still apply once it is present again.
  return gAbsent ? nullptr : instance;
}

void setLayoutManagerAbsent(bool absent) { gAbsent = absent; }

LayoutManager* HostApplicationServices::layoutManager() const { return cad::layoutManager(); }

}  // namespace cad
