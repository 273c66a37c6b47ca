#pragma once
// The order a block's entities are drawn in. A block with a draw-order table (SORTENTSTABLE) draws its
// entities by the sort handles the table gives them, those without one by their own handle, as the host does;
// any other block draws in stored order, and costs nothing here.

#include <cstdint>
#include <vector>

namespace cad {
class BlockTableRecord;
}  // namespace cad

namespace cad::render {

// For each position in the block's stored order, its place in the draw order; empty for stored order.
std::vector<std::uint32_t> drawRanks(const BlockTableRecord& record);
// Positions in the block's stored order as they are drawn; empty for stored order.
std::vector<std::uint32_t> drawOrder(const BlockTableRecord& record);

}  // namespace cad::render
