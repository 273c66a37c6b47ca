#include "cad/extents/model_views.h"

#include <algorithm>
#include <cwchar>

#include "cad/extents/block_extents.h"
#include "cad/extents/extents_outline.h"

namespace cad {
namespace {

// Cells enough that most hold no view, no more a side than this, and a view over more cells than that is tried
// by every entity.
constexpr double kViewsPerCell = 1.0 / 16;
constexpr int kMaxCellsPerSide = 64;
constexpr long kMaxCellsPerView = 64;

// Object coordinates that are world coordinates: the plane of a normal along +Z.
bool upright(const Vector3d& normal) { return normal.x == 0 && normal.y == 0 && normal.z > 0; }

// A single-line text or an attribute: its estimated glyphs lie within their width and height of the point
// they hang from, whatever the rotation and alignment. Aligned and fit texts, whose height follows from their
// width, slanted texts and texts with %% codes are left to their extents.
bool textReach(const Text& text, PlanBox& box) {
  const int mode = text.horizontalMode;
  if (!upright(text.normal) || mode == 3 || mode == 5 || text.contents.empty() || text.oblique.value_or(0) != 0 ||
      std::wmemchr(text.contents.data(), L'%', text.contents.size()) != nullptr || !std::isfinite(text.rotation)) {
    return false;
  }
  const double h = std::fabs(text.height);
  const double reach =
      kWidestCharacter * static_cast<double>(text.contents.size()) * h * std::fabs(text.widthFactor) + h;
  const Point3d& anchor = mode == 0 && text.verticalMode == 0 ? text.position : text.alignment;
  box.addSquare(anchor.x, anchor.y, reach);
  return std::isfinite(anchor.z);
}

// A polyline's vertices and, for each bulged segment, the disc about its chord's middle that holds the arc:
// of the chord's half length, or of the arc's height over the chord where it passes a half circle.
bool polylineReach(const Polyline& pline, PlanBox& box) {
  const std::size_t n = pline.vertices.size();
  if (!upright(pline.normal) || n == 0 || !std::isfinite(pline.elevation)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const Polyline::Vertex& v = pline.vertices[i];
    box.add(v.pt.x, v.pt.y);
    if (v.bulge == 0 || (i + 1 == n && !pline.closed)) continue;
    const Point2d& next = pline.vertices[i + 1 == n ? 0 : i + 1].pt;
    const double halfChord = std::hypot(next.x - v.pt.x, next.y - v.pt.y) / 2;
    box.addSquare((v.pt.x + next.x) / 2, (v.pt.y + next.y) / 2, halfChord * std::max(1.0, std::fabs(v.bulge)));
  }
  return true;
}

}  // namespace

std::optional<PlanBox> viewBox(const Viewport& viewport) {
  const double w = viewport.width(), h = viewport.height();
  if (!(w > 0) || !(h > 0) || !(viewport.viewHeight > 0)) return std::nullopt;
  const double halfWidth = w / h * viewport.viewHeight / 2, halfHeight = viewport.viewHeight / 2;
  const double c = std::cos(viewport.twistAngle), s = std::sin(viewport.twistAngle);
  Extents3d box;
  for (const double dx : {-halfWidth, halfWidth}) {
    for (const double dy : {-halfHeight, halfHeight}) {
      const double x = viewport.viewCenter.x + dx, y = viewport.viewCenter.y + dy;
      box.addPoint({viewport.viewTarget.x + c * x - s * y, viewport.viewTarget.y + s * x + c * y, 0});
    }
  }
  return PlanBox{box.minPoint.x, box.minPoint.y, box.maxPoint.x, box.maxPoint.y};
}

ModelViews::ModelViews(std::vector<PlanBox> views) : views_(std::move(views)), seen_(views_.size(), 0) {
  std::size_t gridded = 0;
  for (const PlanBox& view : views_) {
    if (view.finite()) bounds_.add(view.x0, view.y0), bounds_.add(view.x1, view.y1), ++gridded;
  }
  if (gridded == 0) {
    for (std::uint32_t i = 0; i < views_.size(); ++i) large_.push_back(i);
    return;
  }
  x0_ = bounds_.x0;
  y0_ = bounds_.y0;
  const double w = std::max(bounds_.x1 - x0_, 1e-9), h = std::max(bounds_.y1 - y0_, 1e-9);
  const double side = std::sqrt(w * h / std::max(1.0, static_cast<double>(gridded) / kViewsPerCell));
  columns_ = std::clamp(static_cast<int>(std::ceil(w / side)), 1, kMaxCellsPerSide);
  rows_ = std::clamp(static_cast<int>(std::ceil(h / side)), 1, kMaxCellsPerSide);
  cellsPerX_ = columns_ / w;
  cellsPerY_ = rows_ / h;
  cells_.resize(static_cast<std::size_t>(columns_) * rows_);
  for (std::uint32_t i = 0; i < views_.size(); ++i) {
    const PlanBox& v = views_[i];
    if (!v.finite()) {
      large_.push_back(i);  // tried as it is by every entity
      continue;
    }
    const int c0 = column(v.x0), c1 = column(v.x1), r0 = row(v.y0), r1 = row(v.y1);
    if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerView) {
      large_.push_back(i);
      continue;
    }
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) cells_[static_cast<std::size_t>(r) * columns_ + c].push_back(i);
    }
  }
}

// Within the grid's bounds, or clamped to its edge: truncating a coordinate that is not negative floors it.
int ModelViews::column(double x) const {
  return static_cast<int>(std::clamp((x - x0_) * cellsPerX_, 0.0, static_cast<double>(columns_ - 1)));
}

int ModelViews::row(double y) const {
  return static_cast<int>(std::clamp((y - y0_) * cellsPerY_, 0.0, static_cast<double>(rows_ - 1)));
}

void ModelViews::meeting(const PlanBox& box, std::vector<std::uint32_t>& met) {
  met.clear();
  const auto tryView = [&](std::uint32_t i) {
    ++tests_;
    if (box.meets(views_[i])) met.push_back(i);
  };
  for (std::uint32_t i : large_) tryView(i);
  if (cells_.empty() || !box.meets(bounds_)) return;
  const int c0 = column(box.x0), c1 = column(box.x1), r0 = row(box.y0), r1 = row(box.y1);
  if (c0 == c1 && r0 == r1) {
    for (std::uint32_t i : cells_[static_cast<std::size_t>(r0) * columns_ + c0]) tryView(i);
    return;
  }
  // Over several cells: each view once, though it lies in more than one of them.
  if (++query_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    query_ = 1;
  }
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (std::uint32_t i : cells_[static_cast<std::size_t>(r) * columns_ + c]) {
        if (seen_[i] == query_) continue;
        seen_[i] = query_;
        tryView(i);
      }
    }
  }
}

bool ReachBoxes::boxOf(const Entity& entity, PlanBox& box) {
  PlanBox reached;
  bool rounded = false;
  if (!entity.entityFaults.extents && reach(entity, reached, rounded) && reached.finite()) {
    if (rounded) {
      // A little larger than the extents would be, whatever their rounding.
      const double slackX = 1e-9 * (std::fabs(reached.x0) + std::fabs(reached.x1));
      const double slackY = 1e-9 * (std::fabs(reached.y0) + std::fabs(reached.y1));
      reached = {reached.x0 - slackX, reached.y0 - slackY, reached.x1 + slackX, reached.y1 + slackY};
    }
    box = reached;
    return true;
  }
  Extents3d extents;
  if (entity.getGeomExtents(extents) != eOk) return false;
  box = {extents.minPoint.x, extents.minPoint.y, extents.maxPoint.x, extents.maxPoint.y};
  return true;
}

bool ReachBoxes::reach(const Entity& entity, PlanBox& box, bool& rounded) {
  switch (entity.kind()) {
    case ObjectKind::kLine: {
      const auto& line = static_cast<const Line&>(entity);
      box.add(line.start.x, line.start.y);
      box.add(line.end.x, line.end.y);
      return std::isfinite(line.start.z) && std::isfinite(line.end.z);
    }
    case ObjectKind::kCircle: {
      const auto& circle = static_cast<const Circle&>(entity);
      box.addSquare(circle.center.x, circle.center.y, std::fabs(circle.radius));
      return upright(circle.normal) && std::isfinite(circle.center.z);
    }
    case ObjectKind::kArc: {
      const auto& arc = static_cast<const Arc&>(entity);
      box.addSquare(arc.center.x, arc.center.y, std::fabs(arc.radius));
      return upright(arc.normal) && std::isfinite(arc.center.z) && std::isfinite(arc.startAngle) &&
             std::isfinite(arc.endAngle);
    }
    // The rest are computed otherwise than their extents are, and may differ from them in the last digit.
    case ObjectKind::kPolyline:
      rounded = true;
      return polylineReach(static_cast<const Polyline&>(entity), box);
    case ObjectKind::kText:
    case ObjectKind::kAttributeReference:
      rounded = true;
      return textReach(static_cast<const Text&>(entity), box);
    case ObjectKind::kBlockReference:
      rounded = true;
      return referenceReach(static_cast<const BlockReference&>(entity), box);
    default: return false;
  }
}

// The definition's box through the corner instances' transforms, and the attributes, as the extents take them.
bool ReachBoxes::referenceReach(const BlockReference& reference, PlanBox& box) {
  const ObjectStore* store = reference.objectStore();
  if (store == nullptr) return false;
  auto [known, inserted] = blockBoxes_.try_emplace(reference.blockTableRecord());
  if (inserted) {
    if (auto geometry = blockGeometry(*store, reference.blockTableRecord())) known->second = geometry->box;
  }
  if (!known->second) return false;
  const Extents3d& block = *known->second;
  bool finiteZ = true;  // the extents of a reference with a corner off in Z are none
  const int lastRow = std::max(reference.rows, 1) - 1, lastColumn = std::max(reference.columns, 1) - 1;
  for (int row : {0, lastRow}) {
    for (int column : {0, lastColumn}) {
      const Matrix3d m = reference.instanceTransform(row, column);
      for (double x : {block.minPoint.x, block.maxPoint.x}) {
        for (double y : {block.minPoint.y, block.maxPoint.y}) {
          for (double z : {block.minPoint.z, block.maxPoint.z}) {
            const Point3d p = m.apply({x, y, z});
            box.add(p.x, p.y);
            finiteZ = finiteZ && std::isfinite(p.z);
          }
        }
      }
      if (lastColumn == 0) break;
    }
    if (lastRow == 0) break;
  }
  for (ObjectId id : reference.attributes) {
    auto* attribute = AttributeReference::cast(store->objectAt(id));
    if (attribute == nullptr || attribute->isErased() || attribute->invisible || attribute->entityFaults.extents) {
      continue;
    }
    if (!textReach(*attribute, box)) return false;
  }
  return finiteZ;
}

}  // namespace cad
