/*
 * Converts points between the acedTrans coordinate codes 0 (world), 1 (current UCS) and 2
 * (display), always passing through world: toWorld, then fromWorld. The UCS is a rotation about z
 * plus an origin; the display frame is a view target plus a twist, taken from the current
 * document's view on the Model tab or from the active layout viewport. Displacements skip the
 * translation and are only rotated. Any code outside 0–2, or a display frame that cannot be found,
 * makes the conversion fail.
 */
#include "cad/commands/ucs.h"

#include <cmath>
#include <optional>

#include "cad/commands/sysvars.h"
#include "cad/db/database.h"
#include "cad/db/layouts.h"
#include "cad/documents/doc_manager.h"

namespace cad {

namespace {

// Rotates counterclockwise about z by angle radians, leaving z unchanged: (1,0,0) rotated by π/2
// gives (0,1,0).
Point3d rotated(const Point3d& p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

struct DisplayFrame {
  Point3d target;
  double twist = 0;
};

// Where display coordinates are measured from: the Model tab's plan view, the layout's paper (identity), or
// the active viewport's view. Only plan views are modelled.
std::optional<DisplayFrame> displayFrame() {
  Database* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return std::nullopt;
  if (db->tileMode()) {
    Document* doc = docManager().curDocument();
    // When the current document does not own the working database, display falls back to an
    // identity frame rather than failing.
    if (doc == nullptr || doc->database() != db) return DisplayFrame{};
    return DisplayFrame{doc->view().target, doc->view().twist};
  }
  const int viewport = systemVariables().currentViewport(db);
  if (viewport < 2) return DisplayFrame{};
  const Layout* layout = layoutObject(db, db->currentLayoutId());
  const auto* record =
      layout == nullptr ? nullptr : BlockTableRecord::cast(db->objectAt(layout->getBlockTableRecordId()));
  // A layout viewport that cannot be found by its number makes the conversion fail.
  if (record == nullptr) return std::nullopt;
  for (ObjectId id : record->entityIds) {
    const auto* v = Viewport::cast(db->objectAt(id));
    if (v != nullptr && v->number() == viewport) return DisplayFrame{v->viewTarget, v->twistAngle};
  }
  return std::nullopt;
}

std::optional<Point3d> toWorld(int from, const Point3d& p, bool displacement) {
  switch (from) {
    case 0:
      return p;
    case 1:
      return ucsToWorld(p, displacement);
    case 2: {
      std::optional<DisplayFrame> frame = displayFrame();
      if (!frame) return std::nullopt;
      Point3d w = rotated(p, frame->twist);
      // Rotation comes before translation. With target (10,0,0) and twist 0, display (1,2,0)
      // becomes world (11,2,0).
      if (!displacement) w = {w.x + frame->target.x, w.y + frame->target.y, w.z + frame->target.z};
      return w;
    }
    default:
      return std::nullopt;
  }
}

std::optional<Point3d> fromWorld(int to, const Point3d& p, bool displacement) {
  switch (to) {
    case 0:
      return p;
    case 1:
      return worldToUcs(p, displacement);
    case 2: {
      std::optional<DisplayFrame> frame = displayFrame();
      if (!frame) return std::nullopt;
      // The inverse of toWorld: subtract the target first, then rotate by minus the twist.
      Point3d d = displacement ? p : Point3d{p.x - frame->target.x, p.y - frame->target.y, p.z - frame->target.z};
      return rotated(d, -frame->twist);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

UcsState& ucsState() {
  static UcsState* instance = new UcsState;
  return *instance;
}

// With rotation π/2 and origin (5,5,0), UCS (1,0,0) becomes (0,1,0) and then world (5,6,0); as a
// displacement it stays (0,1,0).
Point3d ucsToWorld(const Point3d& p, bool displacement) {
  const Ucs& ucs = ucsState().current;
  Point3d w = rotated(p, ucs.rotation);
  if (!displacement) w = {w.x + ucs.origin.x, w.y + ucs.origin.y, w.z + ucs.origin.z};
  return w;
}

Point3d worldToUcs(const Point3d& p, bool displacement) {
  const Ucs& ucs = ucsState().current;
  const Point3d d = displacement ? p : Point3d{p.x - ucs.origin.x, p.y - ucs.origin.y, p.z - ucs.origin.z};
  return rotated(d, -ucs.rotation);
}

int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int displacement, ads_point result) {
  if (point == nullptr || from == nullptr || to == nullptr || result == nullptr) return RTERROR;
  if (ucsState().faults.trans) return RTERROR;
  // Only RTSHORT codes are accepted, so other forms of from or to, such as an entity name, answer
  // RTERROR.
  if (from->restype != RTSHORT || to->restype != RTSHORT) return RTERROR;
  const bool vector = displacement != 0;
  std::optional<Point3d> world = toWorld(from->resval.rint, {point[0], point[1], point[2]}, vector);
  if (!world) return RTERROR;
  std::optional<Point3d> out = fromWorld(to->resval.rint, *world, vector);
  if (!out) return RTERROR;
  result[0] = out->x;
  result[1] = out->y;
  result[2] = out->z;
  return RTNORM;
}

}  // namespace cad
