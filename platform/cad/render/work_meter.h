#pragma once
// What a page costs while it is drawn. Every inner loop of the drawing code charges the page's meter with what
// it produces (or tests), in the meter's own units, and the meter looks every few milliseconds of work for an
// interrupting signal and for the page's limits. Past either it throws PageStopped, which the renderer turns
// into the page's failure: the cost is counted, not timed, so a drawing gets the same answer on every machine.
//
// The meter of the page being drawn is the current one (one page is drawn at a time, on the host's thread);
// the drawing code charges it through chargeWork() without carrying it through every call.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace cad::render {

// What one thing produced or tested costs, in work units. A unit is about a microsecond of this machine's time
// (the figures come from bench/plot_bounds and are set in work_meter.cpp).
enum class Work : std::uint8_t {
  segment,     // an element of a path stroked into the page (a curve counts as two)
  curve,       // a piece the page cuts a curve into to stroke it
  point,       // a point computed for a path (flattened curves, sampled splines, wide polylines)
  dash,        // a dash of a linetype or a hatch pattern
  hatchLine,   // a pattern line laid across a hatch's boundary
  edgeTest,    // a boundary edge tested against a pattern line
  glyph,       // a glyph shaped and placed
  scriptGlyph, // a glyph of a script shaped in context (right to left, Indic, Thai, …) or a pictograph
  colorGlyph,  // a colour glyph (an emoji's picture) written into the page
  fillPoint,   // an element of a filled outline
  shading,     // a gradient fill: a shading of its own in the page
  arrayCell,   // a cell of an array visited
  entity,      // an entity looked at, its layer and look found
  count
};

// What the page holds until it is written, in bytes, for each thing of a kind that stays in it.
std::size_t heldBytes(Work kind);

class PageStopped : public std::exception {
 public:
  explicit PageStopped(std::string reason, bool interrupted) : reason_(std::move(reason)), interrupted_(interrupted) {}
  const char* what() const noexcept override { return reason_.c_str(); }
  // Stopped by an interrupting signal rather than by the page's limits.
  bool interrupted() const { return interrupted_; }

 private:
  std::string reason_;
  bool interrupted_;
};

struct PageLimits {
  double work = 0;          // work units a page may take
  std::size_t memory = 0;   // bytes a page may hold until it is written
  // Test hook: the first poll past this much work (0: never) says so on standard error and waits there for an
  // interrupting signal, so that a test can signal a plot at a known point inside it.
  double pauseAt = 0;
};

// The limits every page is held to: well within a minute of drawing and 2 GB on the machines the host runs on.
PageLimits defaultPageLimits();
// The default limits, or, as a test hook, those the text gives: "WORK,BYTES[,PAUSE_AT]" (nullopt when the text
// is not of that form).
std::optional<PageLimits> pageLimitsFrom(const char* text);

class WorkMeter {
 public:
  explicit WorkMeter(PageLimits limits);
  ~WorkMeter();
  WorkMeter(const WorkMeter&) = delete;
  WorkMeter& operator=(const WorkMeter&) = delete;

  // Charges `count` things of a kind; every so much work the meter polls (and may throw PageStopped).
  void charge(Work kind, double count) {
    const double units = count * weights_[static_cast<std::size_t>(kind)];
    work_ += units;
    held_ += count * static_cast<double>(bytes_[static_cast<std::size_t>(kind)]);
    if ((sincePoll_ += units) >= kPollEvery) poll();
  }
  // Memory the page holds beyond what charge() counts (a fill's shading, an image), or gives back (negative).
  void hold(double bytes) { held_ += bytes; }
  // Looks for a pending signal and the limits now.
  void poll();

  // What is drawn now, for the reason a page gives when it stops: the entity's kind, its layer and the block
  // it is drawn through (empty at the space's top). The work charged from here on is theirs.
  void drawing(const char* kind, const std::wstring* layer, const std::wstring* block);

  double work() const { return work_; }
  double held() const { return held_; }
  const PageLimits& limits() const { return limits_; }

  // The meter of the page being drawn, or null.
  static WorkMeter* current();

  // Work between two polls: a few milliseconds at most on a slow machine.
  static constexpr double kPollEvery = 2000;

 private:
  [[noreturn]] void stop(bool interrupted, const char* what);
  void pauseForSignal();
  void settle();

  PageLimits limits_;
  double weights_[static_cast<std::size_t>(Work::count)];
  std::size_t bytes_[static_cast<std::size_t>(Work::count)];
  double work_ = 0, held_ = 0, sincePoll_ = 0;
  WorkMeter* outer_;
  struct Attribution;
  Attribution* attribution_;
};

// Charges the current page's meter, if a page is being drawn.
inline void chargeWork(Work kind, double count) {
  if (WorkMeter* meter = WorkMeter::current()) meter->charge(kind, count);
}

}  // namespace cad::render
