/*
 * Parses the test-hook limits, then keeps a running tally of the work that read entities and clip
 * boundaries draw, refusing an open once the tally passes the limit or an interrupting signal has
 * arrived. openLimits reads the environment through openLimitsFrom, and the constructor takes its
 * result. The loader calls charge for each entity and chargeClip for each boundary as they are
 * read. These, and both stillWanted overloads, poll the interruption signal, and charge and the
 * stage overload can pause in place for a test until a signal comes.
 */
#include "open_budget.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cad/base/interruption.h"
#include "cad/extents/drawn_work.h"
#include "scanner.h"

namespace cad::dxf {

std::optional<OpenLimits> openLimitsFrom(const char* text) {
  OpenLimits limits{kMostDrawnWork, 0, {}};
  if (text == nullptr || *text == 0) return limits;
  double work = 0, pauseAt = 0;
  int used = 0;
  // Each %n is stored only after the conversion before it succeeds, so `used` ends just past the
  // last number read. A comma with no number after it stops the scan with read 1. For example,
  // "5e6,3,lines" gives work 5e6, used 3, pauseAt 3, then used 5, and text[5] is the comma before
  // the stage.
  const int read = std::sscanf(text, "%lf%n,%lf%n", &work, &used, &pauseAt, &used);
  if (read == 2 && text[used] == ',') {
    // A stage: the rest of the text, a word.
    limits.pauseStage = text + used + 1;
    // Moving `used` to the end of the stage lets the check below require that nothing follows it;
    // with "5e6,3,lines", used becomes 11, the terminating zero.
    used += static_cast<int>(limits.pauseStage.size()) + 1;
    for (char c : limits.pauseStage) {
      if (!(c >= 'a' && c <= 'z')) return std::nullopt;
    }
    if (limits.pauseStage.empty()) return std::nullopt;
  }
  // Work must be above zero and the pause count within 0..1e15, and NaN fails both comparisons.
  // Any leftover text is refused as well, including a comma after a lone first number.
  if (read < 1 || text[used] != 0 || !(work > 0) || !(pauseAt >= 0) || pauseAt > 1e15) return std::nullopt;
  limits.work = work;
  // A fractional pause count is truncated: 3.7 gives 3.
  limits.pauseAt = read == 2 ? static_cast<std::size_t>(pauseAt) : 0;
  return limits;
}

OpenLimits openLimits() {
  const char* given = std::getenv("QUODL_TEST_OPEN_LIMITS");
  if (std::optional<OpenLimits> limits = openLimitsFrom(given)) return *limits;
  std::fprintf(stderr, "cadhost: QUODL_TEST_OPEN_LIMITS is not WORK[,PAUSE_AT[,STAGE]]; the default limits hold\n");
  return OpenLimits{kMostDrawnWork, 0, {}};
}

bool OpenBudget::stillWanted(std::string& refusal) const {
  if (interruptionSignal() == 0) return true;
  refusal = "the open was interrupted";
  return false;
}

bool OpenBudget::stillWanted(const char* stage, std::string& refusal) {
  // stagePolls_ counts only polls of the named stage, so the pause happens once, on that stage's
  // pauseAt-th poll; polls of other stages pass straight through.
  if (limits_.pauseAt > 0 && limits_.pauseStage == stage && ++stagePolls_ == limits_.pauseAt) {
    pauseForSignal(std::string("in ") + stage);
  }
  return stillWanted(refusal);
}

void OpenBudget::pauseForSignal(const std::string& where) {
  std::fprintf(stderr, "DXF reader: paused %s\n", where.c_str());
  std::fflush(stderr);
  while (interruptionSignal() == 0) ::usleep(1000);
}

bool OpenBudget::charge(const Entity& entity, Space space, const std::wstring* block, std::string& refusal) {
  // read_ counts every entity and is at least 1 after the increment, so a pauseAt of 0 never
  // matches; a set stage leaves the pause to stillWanted(stage).
  if (++read_ == limits_.pauseAt && limits_.pauseStage.empty()) {
    pauseForSignal("at " + std::to_string(read_) + " entities");
  }
  if (!stillWanted(refusal)) return false;
  // Linetypes and point figures are counted once the drawing is whole; what is counted here is never more than
  // that final count for the layouts' own entities, so an open stopped here for them would have been refused
  // there. A block is counted as drawn once, wherever it is referenced, or not at all: it is held all the same.
  const double work = drawnWork(entity);
  switch (space) {
    case Space::kModel: model_ += work; break;
    case Space::kPaper: paper_ += work; break;
    case Space::kBlock:
      blocks_ += work;
      // Blocks are told apart by the pointer to their name, not by its text: a new pointer starts
      // that block's tally at zero.
      if (block != block_) {
        block_ = block;
        blockWork_ = 0;
      }
      blockWork_ += work;
      if (blockWork_ > dearestBlockWork_) {
        // The name is copied only when a different block takes the lead, not on every entity of
        // the block already leading.
        if (dearestBlockWork_ == 0 || block_ != dearestBlockKey_) {
          dearestBlock_ = block_ != nullptr ? *block_ : std::wstring();
          dearestBlockKey_ = block_;
        }
        dearestBlockWork_ = blockWork_;
      }
      break;
  }
  return withinLimit(refusal);
}

bool OpenBudget::chargeClip(std::size_t vertices, std::string& refusal) {
  if (!stillWanted(refusal)) return false;
  clips_ += kVertexWork * static_cast<double>(vertices);
  return withinLimit(refusal);
}

bool OpenBudget::withinLimit(std::string& refusal) {
  // All four tallies count toward the limit, but the refusal names the largest single share,
  // weighing one block's work rather than all blocks together; on a tie the earlier candidate
  // stays. A limit of 1e6 prints as 1e+06.
  if (model_ + paper_ + blocks_ + clips_ <= limits_.work) return true;
  char most[32];
  std::snprintf(most, sizeof most, "%.3g", limits_.work);
  std::string dearest = "model space's own entities";
  double top = model_;
  if (paper_ > top) top = paper_, dearest = "the layouts' own entities";
  if (dearestBlockWork_ > top) top = dearestBlockWork_, dearest = "block " + quoted(dearestBlock_);
  if (clips_ > top) dearest = "the clip boundaries";
  refusal = std::string("the drawing would draw more than ") + most +
            " lines' worth of characters, vertices, curves and dashes (" + dearest + " the most), beyond the " + most +
            " any drawing may draw";
  return false;
}

}  // namespace cad::dxf
