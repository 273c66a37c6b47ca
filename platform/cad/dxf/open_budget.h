#pragma once
// What an open may read before it refuses the drawing: the work its layouts' own entities draw, each counted as
// it is read (drawn at least once), stops the open as soon as it passes what any drawing may draw, so that a
// file far beyond it is never built whole. An interrupting signal stops the open as well. Internal to the DXF
// reader.

#include <cstddef>
#include <optional>
#include <string>

namespace cad {
class Entity;
}

namespace cad::dxf {

struct OpenLimits {
  double work = 0;  // lines' worth a drawing may draw (kMostDrawnWork)
  // Test hook: after reading this many entities (0: never) the open says so on standard error and waits there
  // for an interrupting signal, so that a test can signal an open at a known point inside it.
  std::size_t pauseAt = 0;
};

// The limits every open is held to, or, as a test hook, those QUODL_TEST_OPEN_LIMITS gives: "WORK[,PAUSE_AT]".
OpenLimits openLimits();
// The limits the text gives, nullopt when it is not of that form; the default ones for none.
std::optional<OpenLimits> openLimitsFrom(const char* text);

class OpenBudget {
 public:
  OpenBudget() : limits_(openLimits()) {}
  const OpenLimits& limits() const { return limits_; }
  // Counts an entity of a layout's own space (paper or model) as it is read; false, with `refusal` set, once
  // what they draw passes the limit or a signal asks the host to end.
  bool charge(const Entity& entity, bool paper, std::string& refusal);
  // False, with `refusal` set, when a signal asks the host to end; for the steps that follow the reading.
  bool stillWanted(std::string& refusal) const;

 private:
  OpenLimits limits_;
  double work_[2] = {0, 0};  // model space, paper space
  std::size_t read_ = 0;
};

}  // namespace cad::dxf
