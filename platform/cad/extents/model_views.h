#pragma once
// What paper viewports show of model space, for the open budget: each viewport draws model space again, as
// much of it as its view meets. The DXF reader counts it before a drawing opens (dxf/expansion.cpp).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cad/db/database.h"

namespace cad {

// A box in the plane of model space's X and Y, which is all a view meets. A coordinate or reach that is not a
// finite number leaves the box not finite.
struct PlanBox {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  double unfinite = 0;  // not a number once anything added was not finite
  void add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    unfinite += (x + y) * 0;
  }
  // The square about (x, y) reaching r either way.
  void addSquare(double x, double y, double r) {
    x0 = std::min(x0, x - r), y0 = std::min(y0, y - r), x1 = std::max(x1, x + r), y1 = std::max(y1, y + r);
    unfinite += (x + y + r) * 0;
  }
  bool meets(const PlanBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  bool finite() const {
    return unfinite == 0 && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  }
};

// The box of model space a viewport shows, as the renderer places its view; none for a viewport of no size.
std::optional<PlanBox> viewBox(const Viewport& viewport);

// The views' boxes on a grid, so that an entity is tried against the few views near it rather than all.
class ModelViews {
 public:
  explicit ModelViews(std::vector<PlanBox> views);
  std::size_t size() const { return views_.size(); }
  // The views that meet the box, by their place in the list the grid was made from, into `met`.
  void meeting(const PlanBox& box, std::vector<std::uint32_t>& met);
  // The views tried so far, one for each view an entity was tried against.
  double tests() const { return tests_; }

 private:
  int column(double x) const;
  int row(double y) const;
  std::vector<PlanBox> views_;
  PlanBox bounds_;  // of the views on the grid
  double x0_ = 0, y0_ = 0, cellsPerX_ = 1, cellsPerY_ = 1;
  int columns_ = 1, rows_ = 1;
  std::vector<std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> large_;  // views over many cells, tried by every entity
  std::vector<std::uint32_t> seen_;   // the query that last counted each view
  std::uint32_t query_ = 0;
  double tests_ = 0;
};

// A box that holds an entity's extents. For the kinds a large drawing has most of it is found from the
// entity's own fields, a little larger than the extents, and far cheaper than computing them: a viewport
// pass tries every entity of model space, and most of them are nowhere near any view.
class ReachBoxes {
 public:
  // False where the entity has no extents (getGeomExtents fails): every view meets it.
  bool boxOf(const Entity& entity, PlanBox& box);

 private:
  // False where no such box is at hand, or where the extents might be missing. `rounded`: the box may fall
  // short of the extents by their rounding.
  bool reach(const Entity& entity, PlanBox& box, bool& rounded);
  bool referenceReach(const BlockReference& reference, PlanBox& box);
  std::unordered_map<ObjectId, std::optional<Extents3d>> blockBoxes_;  // a definition's box; none: no geometry
};

}  // namespace cad
