#include "open_budget.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cad/base/interruption.h"
#include "cad/extents/drawn_work.h"

namespace cad::dxf {

std::optional<OpenLimits> openLimitsFrom(const char* text) {
  OpenLimits limits{kMostDrawnWork, 0};
  if (text == nullptr || *text == 0) return limits;
  double work = 0, pauseAt = 0;
  int used = 0;
  const int read = std::sscanf(text, "%lf%n,%lf%n", &work, &used, &pauseAt, &used);
  if (read < 1 || text[used] != 0 || !(work > 0) || !(pauseAt >= 0) || pauseAt > 1e15) return std::nullopt;
  limits.work = work;
  limits.pauseAt = read == 2 ? static_cast<std::size_t>(pauseAt) : 0;
  return limits;
}

OpenLimits openLimits() {
  const char* given = std::getenv("QUODL_TEST_OPEN_LIMITS");
  if (std::optional<OpenLimits> limits = openLimitsFrom(given)) return *limits;
  std::fprintf(stderr, "cadhost: QUODL_TEST_OPEN_LIMITS is not WORK[,PAUSE_AT]; the default limits hold\n");
  return OpenLimits{kMostDrawnWork, 0};
}

bool OpenBudget::stillWanted(std::string& refusal) const {
  if (interruptionSignal() == 0) return true;
  refusal = "the open was interrupted";
  return false;
}

bool OpenBudget::charge(const Entity& entity, bool paper, std::string& refusal) {
  if (++read_ == limits_.pauseAt) {
    std::fprintf(stderr, "DXF reader: paused at %zu entities\n", read_);
    std::fflush(stderr);
    while (interruptionSignal() == 0) ::usleep(1000);
  }
  if (!stillWanted(refusal)) return false;
  // Linetypes and point figures are counted once the drawing is whole; what is counted here is never more than
  // that final count, so an open stopped here would have been refused there.
  double& work = work_[paper ? 1 : 0];
  work += drawnWork(entity);
  if (work_[0] + work_[1] <= limits_.work) return true;
  char most[32];
  std::snprintf(most, sizeof most, "%.3g", limits_.work);
  refusal = std::string("the drawing would draw more than ") + most +
            " lines' worth of characters, vertices, curves and dashes (" +
            (work_[1] > work_[0] ? "the layouts' own entities" : "model space's own entities") +
            " the most), beyond the " + most +
            " any drawing may draw";
  return false;
}

}  // namespace cad::dxf
