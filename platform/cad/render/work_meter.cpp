#include "cad/render/work_meter.h"

#include <algorithm>
#include <unordered_map>

#include "cad/interruption.h"
#include "foundation/text.h"

namespace cad::render {
namespace {

thread_local WorkMeter* gCurrent = nullptr;

constexpr std::size_t kinds = static_cast<std::size_t>(Work::count);

// Work units a thing of each kind costs beside a segment put into the page.
constexpr double kWeights[kinds] = {
    1,     // segment
    0.2,   // point
    1,     // dash
    0.5,   // hatchLine
    0.02,  // edgeTest
    3,     // glyph
    0.3,   // fillPoint
    0.05,  // arrayCell
};

// Bytes the page keeps of each until it is written: a path's element and its points as the PDF surface holds
// them, a glyph placed; a test or a visit keeps nothing.
constexpr std::size_t kBytes[kinds] = {
    48,  // segment
    0,   // point
    96,  // dash: its move and its line
    0,   // hatchLine
    0,   // edgeTest
    64,  // glyph
    32,  // fillPoint
    0,   // arrayCell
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
  PageLimits limits;
  limits.work = 4e8;
  limits.memory = std::size_t{1} << 30;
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
  if (interruptionSignal() != 0) stop(true, nullptr);
  if (work_ > limits_.work) stop(false, "more drawing than one page may take");
  if (held_ > static_cast<double>(limits_.memory)) stop(false, "more memory than one page may hold");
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
