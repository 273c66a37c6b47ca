// The extents of a block reference whose definitions nest wide: each of 12 levels holds the one below four times,
// 4^12 leaf frames if expanded. Each run builds the drawing afresh, so that no definition's memo is left from the
// one before; only the extents are timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "cad/db/database.h"

namespace {

using namespace cad;

void addLine(Database& db, ObjectId block, Point3d a, Point3d b) {
  auto line = std::make_unique<Line>();
  line->start = a;
  line->end = b;
  db.appendEntity(block, std::move(line));
}

BlockReference* addReference(Database& db, ObjectId space, ObjectId block, Point3d at, double degrees = 0) {
  auto ref = std::make_unique<BlockReference>();
  ref->blockId = block;
  ref->position_ = at;
  ref->rotation_ = degrees * std::numbers::pi / 180;
  BlockReference* raw = ref.get();
  db.appendEntity(space, std::move(ref));
  return raw;
}

// The outermost definition of the nesting.
ObjectId wideNesting(Database& db) {
  ObjectId previous = db.addBlock(L"BASE");
  addLine(db, previous, {0, 0, 0}, {420, 0, 0});
  addLine(db, previous, {420, 0, 0}, {420, 297, 0});
  addLine(db, previous, {420, 297, 0}, {0, 297, 0});
  addLine(db, previous, {0, 297, 0}, {0, 0, 0});
  for (int level = 0; level < 12; ++level) {
    const ObjectId block = db.addBlock(L"WIDE" + std::to_wstring(level));
    const double step = 500 * std::pow(2.0, level);
    addReference(db, block, previous, {0, 0, 0});
    addReference(db, block, previous, {step, 0, 0});
    addReference(db, block, previous, {0, step, 0}, 180);
    addReference(db, block, previous, {step, step, 0}, 90);
    previous = block;
  }
  return previous;
}

void BM_WideNestingExtents(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Database> db = Database::createDefault();
    BlockReference* reference = addReference(*db, db->modelSpaceId(), wideNesting(*db), {0, 0, 0});
    state.ResumeTiming();
    Extents3d box;
    if (reference->getGeomExtents(box) != eOk) {
      state.SkipWithError("no extents");
      return;
    }
    benchmark::DoNotOptimize(box);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WideNestingExtents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
