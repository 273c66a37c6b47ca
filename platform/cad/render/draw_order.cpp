/*
 * Works out the order a block's entities are drawn in. Each entity gets a key: its sort handle if
 * the block's table lists it, else its own handle number. Positions are then stably sorted by key,
 * and drawRanks inverts that order.
 */
#include "cad/render/draw_order.h"

#include <algorithm>
#include <numeric>

#include "cad/db/tables.h"

namespace cad::render {

std::vector<std::uint32_t> drawOrder(const BlockTableRecord& record) {
  if (record.sortHandles.empty()) return {};
  const ObjectStore* store = record.objectStore();
  const std::size_t n = record.entityIds.size();
  std::vector<std::uint64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ObjectId id = record.entityIds[i];
    // The binary search needs sortHandles sorted by entity id.
    auto sorted = std::lower_bound(record.sortHandles.begin(), record.sortHandles.end(), id,
                                   [](const auto& entry, ObjectId wanted) { return entry.first < wanted; });
    if (sorted != record.sortHandles.end() && sorted->first == id) {
      keys[i] = sorted->second;
    } else if (const Object* object = store != nullptr ? store->objectAt(id) : nullptr) {
      keys[i] = object->handleNumber();
    }
  }
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Equal keys (a sort handle that is also another entity's own) keep their stored order.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<std::uint32_t> drawRanks(const BlockTableRecord& record) {
  const std::vector<std::uint32_t> order = drawOrder(record);
  std::vector<std::uint32_t> ranks(order.size());
  // Inverts the order: order {2,0,1} gives ranks {1,2,0}.
  for (std::uint32_t place = 0; place < order.size(); ++place) ranks[order[place]] = place;
  return ranks;
}

}  // namespace cad::render
