#include "cad/render/space_index.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "cad/db/database.h"
#include "cad/db/plan_entities.h"
#include "cad/extents/mtext_layout.h"
#include "cad/render/draw_order.h"

namespace cad::render {
namespace {

// About this many entities a cell, and no more cells a side than this.
constexpr double kEntitiesPerCell = 8;
constexpr int kMaxCellsPerSide = 1024;
// A box over more cells than this is kept aside and tried by every query.
constexpr long kMaxCellsPerBox = 64;
constexpr std::size_t kMostEntries = 8;

// Texts are boxed by an estimate of their glyphs; the font that draws them may reach further.
Box2 drawnBox(const Entity& entity, const Extents3d& e) {
  Box2 box{e.minPoint.x, e.minPoint.y, e.maxPoint.x, e.maxPoint.y};
  if (dynamic_cast<const Text*>(&entity) != nullptr || dynamic_cast<const MText*>(&entity) != nullptr) {
    const double grow = std::max(box.x1 - box.x0, box.y1 - box.y0);
    box = {box.x0 - grow, box.y0 - grow, box.x1 + grow, box.y1 + grow};
  }
  return box;
}

Box2 united(const Box2& a, const Box2& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// What a plot fits of an entity: its extents, but a multiline text's, which end at its last baseline as the host
// measures them, reach down to that line's descenders so that a fitted page does not cut them.
Box2 fittedBox(const Entity& entity, const Extents3d& e) {
  const Box2 box{e.minPoint.x, e.minPoint.y, e.maxPoint.x, e.maxPoint.y};
  const MText* text = MText::cast(&entity);
  if (text == nullptr) return box;
  // Down the text's lines, in plan: a text whose normal points down is seen mirrored.
  const double reach = kTextDescender * text->textHeight;
  const double dx = std::sin(text->rotation) * (text->normal.z < 0 ? -reach : reach);
  const double dy = -std::cos(text->rotation) * reach;
  const Box2 down{box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
  const Box2 fitted = united(box, down);
  return std::isfinite(fitted.x0) && std::isfinite(fitted.y0) && std::isfinite(fitted.x1) && std::isfinite(fitted.y1)
             ? fitted
             : box;
}

bool finite(const Box2& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

// Offsets are taken in halves: the span of two finite coordinates (-1e308 to 1e308) may be past what a double
// holds, half of it never is.
double halfOffset(double from, double to) { return to / 2 - from / 2; }

// The cell of `count` that a half offset falls in, converted only once it is known to be one of them (an offset
// far past the grid, or a NaN, is no int).
int cellOf(double halfOffset, double halfCell, int count) {
  const double cell = std::floor(halfOffset / halfCell);
  if (!(cell > 0)) return 0;
  return cell >= count - 1 ? count - 1 : static_cast<int>(cell);
}

}  // namespace

SpaceIndex::SpaceIndex(const Database& db, const BlockTableRecord& record) : ranks_(drawRanks(record)) {
  const std::size_t n = record.entityIds.size();
  boxes_.resize(n);
  bool any = false;
  std::unordered_map<ObjectId, std::size_t> layerPlaces;  // in layerExtents_
  for (std::size_t i = 0; i < n; ++i) {
    auto* entity = dynamic_cast<const Entity*>(db.objectAt(record.entityIds[i]));
    Extents3d e;
    if (entity != nullptr && !entity->isErased() && Xline::cast(entity) != nullptr) {
      unbounded_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    if (entity == nullptr || entity->isErased()) continue;
    if (entity->getGeomExtents(e) != eOk || e.isEmpty()) {
      boxless_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    const Box2 box = drawnBox(*entity, e);
    if (!finite(box)) continue;
    boxes_[i] = box;
    withBox_.push_back(static_cast<std::uint32_t>(i));
    bounds_ = any ? united(bounds_, box) : box;
    any = true;
    if (auto* viewport = Viewport::cast(entity); viewport != nullptr && viewport->number() == 1) continue;
    const Box2 own = fittedBox(*entity, e);
    const ObjectId layer = entity->layerId();
    const auto [place, added] = layerPlaces.try_emplace(layer, layerExtents_.size());
    if (added) layerExtents_.emplace_back(layer, own);
    else layerExtents_[place->second].second = united(layerExtents_[place->second].second, own);
  }
  if (!any) return;
  const double cells = std::max(1.0, static_cast<double>(withBox_.size()) / kEntitiesPerCell);
  // Half the width and height, and cells measured in halves too.
  const double w = std::max(halfOffset(bounds_.x0, bounds_.x1), 1e-9),
               h = std::max(halfOffset(bounds_.y0, bounds_.y1), 1e-9);
  // The side of a square cell, from the shorter side's share so that the product cannot overflow.
  const double ratio = std::max(w, h) / std::min(w, h);
  const double shortSide = std::min(w, h), sideCells = std::sqrt(cells / std::max(ratio, 1.0));
  const double side = shortSide / std::max(sideCells, 1e-9);
  const auto count = [](double span, double side) {
    const double n = std::ceil(span / side);
    return n >= kMaxCellsPerSide ? kMaxCellsPerSide : n > 1 ? static_cast<int>(n) : 1;
  };
  columns_ = count(w, side);
  rows_ = count(h, side);
  cellWidth_ = w / columns_;
  cellHeight_ = h / rows_;
  cells_.resize(static_cast<std::size_t>(columns_) * rows_);
  for (std::uint32_t i : withBox_) {
    const Box2& b = boxes_[i];
    const int c0 = cellOf(halfOffset(bounds_.x0, b.x0), cellWidth_, columns_);
    const int c1 = cellOf(halfOffset(bounds_.x0, b.x1), cellWidth_, columns_);
    const int r0 = cellOf(halfOffset(bounds_.y0, b.y0), cellHeight_, rows_);
    const int r1 = cellOf(halfOffset(bounds_.y0, b.y1), cellHeight_, rows_);
    if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerBox) {
      large_.push_back(i);
      continue;
    }
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) cells_[static_cast<std::size_t>(r) * columns_ + c].push_back(i);
    }
  }
}

bool SpaceIndex::bounds(const Database& db, Box2& out) const {
  bool any = false;
  for (const auto& [layerId, box] : layerExtents_) {
    if (auto* layer = LayerTableRecord::cast(db.objectAt(layerId)); layer != nullptr && layer->isFrozen()) continue;
    out = any ? united(out, box) : box;
    any = true;
  }
  // The extents a page is fitted to are held where their width and height, turned as a view may turn them, are
  // still numbers.
  constexpr double kFarthest = std::numeric_limits<double>::max() / 4;
  for (double* v : {&out.x0, &out.y0, &out.x1, &out.y1}) *v = std::clamp(*v, -kFarthest, kFarthest);
  return any;
}

std::vector<std::uint32_t> SpaceIndex::query(const Box2& area) const {
  std::vector<std::uint32_t> found = boxesMeeting(area);
  if (!unbounded_.empty()) {
    std::vector<std::uint32_t> all;
    all.reserve(found.size() + unbounded_.size());
    std::merge(found.begin(), found.end(), unbounded_.begin(), unbounded_.end(), std::back_inserter(all));
    found = std::move(all);
  }
  if (!ranks_.empty()) {
    std::sort(found.begin(), found.end(), [&](std::uint32_t a, std::uint32_t b) { return ranks_[a] < ranks_[b]; });
  }
  return found;
}

std::vector<std::uint32_t> SpaceIndex::boxesMeeting(const Box2& area) const {
  std::vector<std::uint32_t> found;
  if (withBox_.empty() || !area.meets(bounds_)) return found;
  if (area.x0 <= bounds_.x0 && area.y0 <= bounds_.y0 && area.x1 >= bounds_.x1 && area.y1 >= bounds_.y1) {
    return withBox_;
  }
  const int c0 = cellOf(halfOffset(bounds_.x0, area.x0), cellWidth_, columns_);
  const int c1 = cellOf(halfOffset(bounds_.x0, area.x1), cellWidth_, columns_);
  const int r0 = cellOf(halfOffset(bounds_.y0, area.y0), cellHeight_, rows_);
  const int r1 = cellOf(halfOffset(bounds_.y0, area.y1), cellHeight_, rows_);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (std::uint32_t i : cells_[static_cast<std::size_t>(r) * columns_ + c]) {
        if (boxes_[i].meets(area)) found.push_back(i);
      }
    }
  }
  for (std::uint32_t i : large_) {
    if (boxes_[i].meets(area)) found.push_back(i);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::shared_ptr<const SpaceIndex> SpaceIndexCache::indexOf(const Database& db, ObjectId recordId) {
  auto* record = dynamic_cast<const BlockTableRecord*>(db.objectAt(recordId));
  if (record == nullptr) return nullptr;
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->database == &db && it->serial == db.serial() && it->record == recordId &&
        it->generation == db.geometryGeneration()) {
      Entry hit = *it;
      entries_.erase(it);
      entries_.push_back(hit);
      return hit.index;
    }
  }
  const std::uint64_t generation = db.geometryGeneration();
  auto index = std::make_shared<const SpaceIndex>(db, *record);
  if (entries_.size() >= kMostEntries) entries_.erase(entries_.begin());
  entries_.push_back({&db, db.serial(), recordId, generation, index});
  return index;
}

}  // namespace cad::render
