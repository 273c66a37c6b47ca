#pragma once
// What an open may read before it refuses the drawing: the work its entities draw (a layout's own, and a block's
// as if it were drawn once) and its clip boundaries' vertices, each counted as it is read, stops the open as soon
// as it passes what any drawing may draw, so that a file far beyond it is never built whole. An interrupting
// signal stops the open as well: every loop that grows with the file asks for it. Internal to the DXF reader.

#include <cstddef>
#include <optional>
#include <string>

namespace cad {
class Entity;
}

namespace cad::dxf {

struct OpenLimits {
  double work = 0;  // lines' worth a drawing may draw (kMostDrawnWork)
  // Test hook: after reading this many entities (0: never), or, with a stage, at that many of the stage's polls,
  // the open says so on standard error and waits there for an interrupting signal, so that a test can signal an
  // open at a known point inside it.
  std::size_t pauseAt = 0;
  std::string pauseStage;  // empty: entities read
};

// The limits every open is held to, or, as a test hook, those QUODL_TEST_OPEN_LIMITS gives:
// "WORK[,PAUSE_AT[,STAGE]]".
OpenLimits openLimits();
// The limits the text gives, nullopt when it is not of that form; the default ones for none.
std::optional<OpenLimits> openLimitsFrom(const char* text);

class OpenBudget {
 public:
  OpenBudget() : limits_(openLimits()) {}
  const OpenLimits& limits() const { return limits_; }
  // Where what is read is drawn: a layout's own space, or a block (drawn where it is referenced).
  enum class Space { kModel, kPaper, kBlock };
  // Counts an entity as it is read (`block` names the block of kBlock); false, with `refusal` set, once what
  // everything read draws passes the limit or a signal asks the host to end.
  bool charge(const Entity& entity, Space space, const std::wstring* block, std::string& refusal);
  // Counts the vertices of a clip boundary as it is read, once a boundary however many references share it.
  bool chargeClip(std::size_t vertices, std::string& refusal);
  // False, with `refusal` set, when a signal asks the host to end; for the steps that follow the reading.
  bool stillWanted(std::string& refusal) const;
  // The same from inside a loop that grows with the file, named by its stage for the test hook.
  bool stillWanted(const char* stage, std::string& refusal);

 private:
  bool withinLimit(std::string& refusal);
  void pauseForSignal(const std::string& where);
  OpenLimits limits_;
  double model_ = 0, paper_ = 0, blocks_ = 0, clips_ = 0;
  const std::wstring* block_ = nullptr;  // the name of the block being read
  double blockWork_ = 0;                 // its work so far
  const std::wstring* dearestBlockKey_ = nullptr;
  std::wstring dearestBlock_;  // the name of the block of the most work read
  double dearestBlockWork_ = 0;
  std::size_t read_ = 0, stagePolls_ = 0;
};

}  // namespace cad::dxf
