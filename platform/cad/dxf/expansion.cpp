// What the drawing's block references expand to when drawn: a small file can name a block that holds a block
// that holds a block…, each many times, repeat a long text or polyline in a large array, or show model space in
// a thousand viewports, and drawing that would run away. The work (characters, vertices, curves, dashes) is
// counted once, over the definitions, before the drawing opens.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/db/annotation_entities.h"
#include "cad/db/layouts.h"
#include "cad/extents/block_extents.h"
#include "cad/extents/drawn_work.h"
#include "cad/extents/model_views.h"
#include "loader.h"

namespace cad::dxf {
namespace {

struct Expansion {
  double drawn = 0;  // the work one reference to the block draws, its nested references' included
  int depth = 0;     // the deepest nesting below it
  enum class State : std::uint8_t { kNew, kOpen, kDone } state = State::kNew;
};

// The block a reference, dimension or table draws and how many times; null for any other entity.
ObjectId drawnBlock(const Entity& entity, double& times) {
  if (auto* reference = BlockReference::cast(&entity)) {
    times = static_cast<double>(std::max(reference->rows, 1)) * std::max(reference->columns, 1);
    return reference->blockTableRecord();
  }
  times = 1;
  Matrix3d transform;
  return blockDrawnBy(entity, transform);
}

// Past this many views tried against entities, each viewport is counted as drawing all of model space.
constexpr double kMostViewportTests = 5e7;

// Where a drawing's work goes, to name the dearest part in a refusal: each block referenced from a layout
// (directly, and through the views onto model space), each layout's own entities, and the views' share of model
// space's own entities.
struct Costs {
  std::unordered_map<ObjectId, double> blocks, modelBlocks, viewBlocks, own;  // own: by layout's block
  double ownThroughViews = 0;
};

std::wstring layoutName(const Database& db, ObjectId space) {
  auto* record = BlockTableRecord::cast(db.objectAt(space));
  const Layout* layout = record != nullptr ? layoutObject(&db, record->getLayoutId()) : nullptr;
  return layout != nullptr ? layout->layoutName : record != nullptr ? record->name : std::wstring();
}

// What costs the most: "block "B"", "model space's own entities", "layout "L"'s own entities" or the viewports.
std::string dearest(const Database& db, const Costs& costs, const std::vector<ObjectId>& viewLayouts) {
  std::string named;
  double most = -1;
  const auto consider = [&](double work, const auto& name) {
    if (work > most) most = work, named = name();
  };
  std::unordered_map<ObjectId, double> blocks = costs.blocks;
  for (const auto& [block, work] : costs.viewBlocks) blocks[block] += work;
  for (const auto& entry : blocks) {
    const ObjectId block = entry.first;
    consider(entry.second, [&] {
      auto* record = BlockTableRecord::cast(db.objectAt(block));
      return "block " + quoted(record != nullptr ? record->name : std::wstring());
    });
  }
  for (const auto& entry : costs.own) {
    const ObjectId space = entry.first;
    consider(entry.second, [&] {
      return space == db.modelSpaceId() ? std::string("model space's own entities")
                                        : "layout " + quoted(layoutName(db, space)) + "'s own entities";
    });
  }
  consider(costs.ownThroughViews, [&] {
    return viewLayouts.size() == 1 ? "the viewports of layout " + quoted(layoutName(db, viewLayouts.front()))
                                   : "the viewports of " + std::to_string(viewLayouts.size()) + " layouts";
  });
  return named;
}

}  // namespace

bool Loader::checkExpansion() {
  if (!budget_.stillWanted(refusal_)) return false;
  const WorkCounter counter(*db_);
  std::unordered_map<ObjectId, Expansion> blocks;
  std::wstring cycleBlock;
  std::size_t cycles = 0;
  const ObjectId modelSpace = db_->modelSpaceId();
  // Each viewport of a paper layout draws model space again: what its view meets of it.
  std::vector<PlanBox> boxes;
  struct Zoom {
    double zoom, span;  // paper units to a unit of model space, and across the viewport
  };
  std::vector<Zoom> zooms;  // of each view
  std::vector<ObjectId> viewLayouts;  // the distinct layouts the views are on
  for (const auto& [owner, viewport] : viewports_) {
    auto* record = BlockTableRecord::cast(db_->objectAt(owner));
    if (record == nullptr || !record->isLayout() || owner == modelSpace || viewport->number() <= 1 ||
        !viewport->isOn()) {
      continue;
    }
    if (const std::optional<PlanBox> box = viewBox(*viewport)) {
      boxes.push_back(*box);
      zooms.push_back({viewport->height() / viewport->viewHeight, std::hypot(viewport->width(), viewport->height())});
      if (viewLayouts.empty() || viewLayouts.back() != owner) viewLayouts.push_back(owner);
    }
  }
  std::sort(viewLayouts.begin(), viewLayouts.end());
  viewLayouts.erase(std::unique(viewLayouts.begin(), viewLayouts.end()), viewLayouts.end());
  ModelViews views(std::move(boxes));
  ReachBoxes reach;
  std::vector<std::uint32_t> met;
  double shown = 0;  // what the views draw of model space
  bool overViews = false;  // too many views tried: each counted as drawing all of model space

  Costs costs;
  // Each entity of a layout, with the work it draws, its block's included, the work of its block alone, and the
  // length its linetype draws along.
  const auto onLayoutEntity = [&](ObjectId layout, const Entity& entity, ObjectId inner, double work,
                                  double blockWork, double length) {
    if (blockWork > 0) {
      costs.blocks[inner] += blockWork;
      if (layout == modelSpace) costs.modelBlocks[inner] += blockWork;
    }
    costs.own[layout] += work - blockWork;
    if (layout != modelSpace || views.size() == 0 || overViews || entity.isErased()) return;
    PlanBox box;
    // An entity without extents is met by every view.
    if (reach.boxOf(entity, box)) {
      views.meeting(box, met);
    } else {
      met.resize(views.size());
      for (std::uint32_t i = 0; i < met.size(); ++i) met[i] = i;
    }
    // Dashes sized on paper are as many as each view's zoom makes them, along what it shows.
    for (std::uint32_t i : met) {
      const double paperDashes = counter.paperDashWork(entity, length, zooms[i].zoom, zooms[i].span);
      shown += work + paperDashes;
      costs.ownThroughViews += work - blockWork + paperDashes;
    }
    if (blockWork > 0) costs.viewBlocks[inner] += blockWork * static_cast<double>(met.size());
    overViews = views.tests() > kMostViewportTests;
  };

  // Post-order over the definitions, with a stack of its own: a chain of blocks may be as long as the file.
  struct Step {
    const BlockTableRecord* record;  // null for none
    Expansion* here;                 // stays where it is as the map grows
    std::size_t next = 0;            // the next of its entities to look at
  };
  std::vector<Step> stack;
  const auto enter = [&](ObjectId block, Expansion& expansion) {
    expansion.state = Expansion::State::kOpen;
    stack.push_back({BlockTableRecord::cast(db_->objectAt(block)), &expansion});
  };
  std::size_t steps = 0;
  const auto expand = [&](ObjectId root) {
    if (blocks[root].state != Expansion::State::kNew) return true;
    enter(root, blocks[root]);
    while (!stack.empty()) {
      // A signal that asks the host to end is looked for now and then: this walk may take seconds.
      if ((++steps & 0xFFFF) == 0 && !budget_.stillWanted(refusal_)) return false;
      Step& step = stack.back();
      const BlockTableRecord* record = step.record;
      Expansion& here = *step.here;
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
        enter(inner, *child);  // this entity is looked at again once the inner block is counted
        continue;
      }
      ++step.next;
      if (entity == nullptr) continue;
      double blockWork = 0;
      if (child != nullptr && child->state == Expansion::State::kOpen) {
        // A block inside itself: the renderer and the extents stop at the reference that closes the circle.
        if (cycles++ == 0) cycleBlock = innerRecord->name;
      } else if (child != nullptr) {
        blockWork = times * child->drawn;
        here.depth = std::max(here.depth, child->depth + 1);
      }
      double length = 0;
      const double work = drawnWork(*entity, &counter, &length) + blockWork;
      here.drawn += work;
      // A clipped reference's boundary, drawn for each of its cells, is named with its block.
      const double clipWork = blockWork > 0 ? clipUseWork(*entity) : 0;
      if (stack.size() == 1) onLayoutEntity(root, *entity, inner, work, blockWork + clipWork, length);
    }
    return true;
  };

  double total = 0;
  int deepest = 0;
  auto* table = static_cast<BlockTable*>(db_->objectAt(db_->blockTableId()));
  for (ObjectId id : table->recordIds) {
    auto* record = BlockTableRecord::cast(db_->objectAt(id));
    if (record == nullptr || !record->isLayout()) continue;
    if (!expand(id)) return false;
    total += blocks[id].drawn;
    deepest = std::max(deepest, blocks[id].depth);
  }
  total += overViews ? static_cast<double>(views.size()) * blocks[modelSpace].drawn : shown;
  if (overViews) {
    // Each view counted as drawing all of model space: its blocks and its own entities, once a view.
    const double each = static_cast<double>(views.size());
    costs.viewBlocks.clear();
    for (const auto& [block, work] : costs.modelBlocks) costs.viewBlocks[block] = each * work;
    costs.ownThroughViews = each * costs.own[modelSpace];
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
  if (total > budget_.limits().work) {
    char amount[32], most[32];
    std::snprintf(amount, sizeof amount, "%.3g", total);
    std::snprintf(most, sizeof most, "%.3g", budget_.limits().work);
    refusal_ = std::string("the drawing would draw about ") + amount +
               " lines' worth of characters, vertices, curves and dashes (" + dearest(*db_, costs, viewLayouts) +
               " the most), beyond the " + most + " any drawing may draw";
    return false;
  }
  return true;
}

}  // namespace cad::dxf
