// What the drawing's block references expand to when drawn: a small file can name a block that holds a block
// that holds a block…, each many times, repeat a long text or polyline in a large array, or show model space in
// a thousand viewports, and drawing that would run away. The work (characters, vertices, curves, dashes) is
// counted once, over the definitions, before the drawing opens.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cad/annotation_entities.h"
#include "cad/block_extents.h"
#include "cad/drawn_work.h"
#include "loader.h"

namespace cad::dxf {
namespace {

struct Expansion {
  double drawn = 0;  // the work one reference to the block draws, its nested references' included
  int depth = 0;     // the deepest nesting below it
  enum class State : std::uint8_t { kNew, kOpen, kDone } state = State::kNew;
};

// The block a reference or dimension draws and how many times; null for any other entity.
ObjectId drawnBlock(const Entity& entity, double& times) {
  if (auto* reference = BlockReference::cast(&entity)) {
    times = static_cast<double>(std::max(reference->rows, 1)) * std::max(reference->columns, 1);
    return reference->blockTableRecord();
  }
  if (auto* dimension = Dimension::cast(&entity)) {
    times = 1;
    return dimension->dimBlockId();
  }
  return {};
}

// The box of model space a viewport shows, as the renderer places its view.
std::optional<Extents3d> viewBox(const Viewport& viewport) {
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
  return box;
}

bool meets(const Extents3d& a, const Extents3d& b) {
  return a.minPoint.x <= b.maxPoint.x && b.minPoint.x <= a.maxPoint.x && a.minPoint.y <= b.maxPoint.y &&
         b.minPoint.y <= a.maxPoint.y;
}

// Past this many viewport-entity pairs, each viewport is counted as drawing all of model space.
constexpr double kMostViewportTests = 5e7;

}  // namespace

bool Loader::checkExpansion() {
  const WorkCounter counter(*db_);
  std::unordered_map<ObjectId, Expansion> blocks;
  std::wstring cycleBlock;
  std::size_t cycles = 0;
  // Post-order over the definitions, with a stack of its own: a chain of blocks may be as long as the file.
  struct Step {
    ObjectId block;
    std::size_t next = 0;  // the next of its entities to look at
  };
  std::vector<Step> stack;
  const auto expand = [&](ObjectId root) {
    if (blocks[root].state != Expansion::State::kNew) return;
    blocks[root].state = Expansion::State::kOpen;
    stack.push_back({root});
    while (!stack.empty()) {
      Step& step = stack.back();
      auto* record = BlockTableRecord::cast(db_->objectAt(step.block));
      Expansion& here = blocks[step.block];
      if (record == nullptr || step.next >= record->entityIds.size()) {
        here.state = Expansion::State::kDone;
        stack.pop_back();
        continue;
      }
      auto* entity = Entity::cast(db_->objectAt(record->entityIds[step.next]));
      double times = 1;
      const ObjectId inner = entity != nullptr ? drawnBlock(*entity, times) : ObjectId{};
      auto* innerRecord = BlockTableRecord::cast(db_->objectAt(inner));
      Expansion* child = innerRecord != nullptr && !innerRecord->isLayout() ? &blocks[inner] : nullptr;
      if (child != nullptr && child->state == Expansion::State::kNew) {
        child->state = Expansion::State::kOpen;
        stack.push_back({inner});  // this entity is looked at again once the inner block is counted
        continue;
      }
      ++step.next;
      if (entity == nullptr) continue;
      here.drawn += drawnWork(*entity, &counter);
      if (child == nullptr) continue;
      if (child->state == Expansion::State::kOpen) {
        // A block inside itself: the renderer and the extents stop at the reference that closes the circle.
        if (cycles++ == 0) cycleBlock = innerRecord->name;
        continue;
      }
      here.drawn += times * child->drawn;
      here.depth = std::max(here.depth, child->depth + 1);
    }
  };

  double total = 0;
  int deepest = 0;
  ObjectId largest;
  double largestDrawn = 0;
  auto* table = static_cast<BlockTable*>(db_->objectAt(db_->blockTableId()));
  // The work each entity of a space draws, its block's included.
  const auto entityWork = [&](const Entity& entity, double* length = nullptr) {
    double times = 1;
    const ObjectId inner = drawnBlock(entity, times);
    auto found = blocks.find(inner);
    const double own = drawnWork(entity, &counter, length);
    return found != blocks.end() && found->second.state == Expansion::State::kDone ? own + times * found->second.drawn
                                                                                   : own;
  };
  std::vector<const Viewport*> viewports;
  for (ObjectId id : table->recordIds) {
    auto* record = BlockTableRecord::cast(db_->objectAt(id));
    if (record == nullptr || !record->isLayout()) continue;
    expand(id);
    total += blocks[id].drawn;
    deepest = std::max(deepest, blocks[id].depth);
    for (ObjectId entityId : record->entityIds) {
      auto* entity = Entity::cast(db_->objectAt(entityId));
      if (auto* viewport = Viewport::cast(entity);
          viewport != nullptr && id != db_->modelSpaceId() && viewport->number() > 1 && viewport->isOn()) {
        viewports.push_back(viewport);
      }
      double times = 1;
      const ObjectId inner = entity != nullptr ? drawnBlock(*entity, times) : ObjectId{};
      auto found = blocks.find(inner);
      if (found != blocks.end() && times * found->second.drawn > largestDrawn) {
        largestDrawn = times * found->second.drawn;
        largest = inner;
      }
    }
  }
  // Each viewport draws model space again: what its view meets of it.
  auto* model = BlockTableRecord::cast(db_->objectAt(db_->modelSpaceId()));
  if (!viewports.empty() && model != nullptr) {
    const double modelWork = blocks[db_->modelSpaceId()].drawn;
    const double tests = static_cast<double>(viewports.size()) * static_cast<double>(model->entityIds.size());
    if (tests > kMostViewportTests) {
      total += static_cast<double>(viewports.size()) * modelWork;
    } else {
      struct Drawn {
        std::optional<Extents3d> box;  // none: met by every view
        double work = 0;
        const Entity* entity = nullptr;
        double length = 0;  // its linetype draws along
      };
      std::vector<Drawn> drawn;
      for (ObjectId entityId : model->entityIds) {
        auto* entity = Entity::cast(db_->objectAt(entityId));
        if (entity == nullptr || entity->isErased()) continue;
        Extents3d box;
        double length = 0;
        const double work = entityWork(*entity, &length);
        drawn.push_back({entity->getGeomExtents(box) == eOk ? std::optional(box) : std::nullopt, work, entity, length});
      }
      for (const Viewport* viewport : viewports) {
        const std::optional<Extents3d> view = viewBox(*viewport);
        if (!view) continue;
        // Dashes sized on paper are as many as the view's zoom makes them, along what it shows.
        const double zoom = viewport->height() / viewport->viewHeight;
        const double span = std::hypot(viewport->width(), viewport->height());
        for (const Drawn& d : drawn) {
          if (!d.box || meets(*d.box, *view)) total += d.work + counter.paperDashWork(*d.entity, d.length, zoom, span);
        }
      }
    }
  }
  if (cycles > 0) {
    warnings_.push_back("block " + quoted(cycleBlock) + " contains itself" +
                        (cycles > 1 ? " (and " + std::to_string(cycles - 1) + " more such references)" : "") +
                        "; the reference inside it is not drawn");
  }
  if (deepest > kMaxBlockNesting) {
    warnings_.push_back("blocks are nested " + std::to_string(deepest) + " deep; those below " +
                        std::to_string(kMaxBlockNesting) + " levels are not drawn");
  }
  if (total > kMostDrawnWork) {
    auto* record = BlockTableRecord::cast(db_->objectAt(largest));
    char amount[32], most[32];
    std::snprintf(amount, sizeof amount, "%.3g", total);
    std::snprintf(most, sizeof most, "%.3g", kMostDrawnWork);
    refusal_ = std::string("the drawing would draw about ") + amount +
               " lines' worth of characters, vertices, curves and dashes (" +
               (record != nullptr ? "block " + quoted(record->name) + " the most" : "its own entities") +
               "), beyond the " + most + " any drawing may draw";
    return false;
  }
  return true;
}

}  // namespace cad::dxf
