#include "cad/render/work_meter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "cad/base/interruption.h"
#include "foundation/text.h"

namespace cad::render {
namespace {

thread_local WorkMeter* gCurrent = nullptr;

constexpr std::size_t kinds = static_cast<std::size_t>(Work::count);

// Work units a thing of each kind costs: microseconds of CPU on the machine the limits were set on (a release
// build; bench/plot_bounds measures every family). A line entity is about 6 us: an entity and a segment and a half.
constexpr double kWeights[kinds] = {
    3,      // segment: the page records, strokes for its extent and writes it
    0.25,   // curve: a piece of a flattened curve (a sheet-size curve is cut into dozens)
    0.05,   // point
    0.5,    // dash: the page's stroker makes each one
    0.5,    // hatchLine
    0.005,  // edgeTest
    1,      // glyph
    12,     // scriptGlyph: itemised, shaped and positioned against its neighbours
    50,     // colorGlyph: its picture decoded, scaled and written
    3,      // fillPoint
    600,    // shading
    0.1,    // arrayCell
    1.4,    // entity
};

// Bytes the page keeps of each until it is written (its recording of the page), measured as peak memory over
// the things drawn; a test, a visit or a point computed on the way keeps nothing.
constexpr std::size_t kBytes[kinds] = {
    32,     // segment
    0,      // curve
    0,      // point
    0,      // dash: the stroke keeps its pattern, not its dashes
    0,      // hatchLine
    0,      // edgeTest
    56,     // glyph
    56,     // scriptGlyph
    12000,  // colorGlyph
    32,     // fillPoint
    19000,  // shading
    0,      // arrayCell
    0,      // entity
};

}  // namespace

struct WorkMeter::Attribution {
  const char* kind = nullptr;
  const std::wstring* layer = nullptr;
  const std::wstring* block = nullptr;
  double settled = 0;  // work counted to the keys so far
  std::unordered_map<const void*, double> byKind, byLayer, byBlock;
};

std::size_t heldBytes(Work kind) { return kBytes[static_cast<std::size_t>(kind)]; }

PageLimits defaultPageLimits() {
  // Half a minute of this machine's time, and a gigabyte held (the drawing, the fonts and what the page does
  // with what it holds stay below another).
  PageLimits limits;
  limits.work = 3e7;
  limits.memory = std::size_t{1} << 30;
  return limits;
}

std::optional<PageLimits> pageLimitsFrom(const char* text) {
  PageLimits limits = defaultPageLimits();
  if (text == nullptr || *text == 0) return limits;
  double work = 0, memory = 0, pauseAt = 0;
  int used = 0;
  const int read = std::sscanf(text, "%lf,%lf%n,%lf%n", &work, &memory, &used, &pauseAt, &used);
  if (read < 2 || text[used] != 0 || !(work > 0) || !(memory > 0) || !(pauseAt >= 0)) return std::nullopt;
  limits.work = work;
  limits.memory = static_cast<std::size_t>(memory);
  limits.pauseAt = read == 3 ? pauseAt : 0;
  return limits;
}

WorkMeter::WorkMeter(PageLimits limits) : limits_(limits), outer_(gCurrent), attribution_(new Attribution) {
  std::copy(std::begin(kWeights), std::end(kWeights), weights_);
  std::copy(std::begin(kBytes), std::end(kBytes), bytes_);
  gCurrent = this;
}

WorkMeter::~WorkMeter() {
  gCurrent = outer_;
  delete attribution_;
}

WorkMeter* WorkMeter::current() { return gCurrent; }

void WorkMeter::settle() {
  Attribution& a = *attribution_;
  const double since = work_ - a.settled;
  if (since <= 0) return;
  a.settled = work_;
  if (a.kind != nullptr) a.byKind[a.kind] += since;
  if (a.layer != nullptr) a.byLayer[a.layer] += since;
  if (a.block != nullptr) a.byBlock[a.block] += since;
}

void WorkMeter::drawing(const char* kind, const std::wstring* layer, const std::wstring* block) {
  settle();
  attribution_->kind = kind;
  attribution_->layer = layer;
  attribution_->block = block;
}

void WorkMeter::poll() {
  sincePoll_ = 0;
  if (limits_.pauseAt > 0 && work_ >= limits_.pauseAt) pauseForSignal();
  if (interruptionSignal() != 0) stop(true, nullptr);
  if (work_ > limits_.work) stop(false, "more drawing than one page may take");
  if (held_ > static_cast<double>(limits_.memory)) stop(false, "more memory than one page may hold");
}

void WorkMeter::pauseForSignal() {
  limits_.pauseAt = 0;
  std::fprintf(stderr, "Page meter: paused at %.0f units of work\n", work_);
  std::fflush(stderr);
  while (interruptionSignal() == 0) ::usleep(1000);
}

void WorkMeter::stop(bool interrupted, const char* what) {
  if (interrupted) throw PageStopped("the plot was interrupted", true);
  settle();
  const auto top = [](const std::unordered_map<const void*, double>& by) -> const void* {
    const void* best = nullptr;
    double most = 0;
    for (const auto& [key, work] : by) {
      if (work > most) most = work, best = key;
    }
    return best;
  };
  const Attribution& a = *attribution_;
  std::string reason = std::string("The page needs ") + what;
  std::string most;
  if (auto* kind = static_cast<const char*>(top(a.byKind))) most += std::string(" ") + kind;
  if (auto* layer = static_cast<const std::wstring*>(top(a.byLayer))) {
    most += " on layer \"" + foundation::utf8FromWideLossy(*layer) + "\"";
  }
  if (auto* block = static_cast<const std::wstring*>(top(a.byBlock))) {
    most += " in block \"" + foundation::utf8FromWideLossy(*block) + "\"";
  }
  if (!most.empty()) reason += " (most is drawn by" + most + ")";
  throw PageStopped(reason, false);
}

}  // namespace cad::render
