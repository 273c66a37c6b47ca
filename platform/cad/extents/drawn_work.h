#pragma once
// What drawing an entity costs, and the limits the renderer keeps each entity to. A drawing is refused when the
// work its references expand to is beyond what any real drawing asks, so that a plot ends in bounded time and
// memory.
//
// Work is counted in lines' worth: what drawing one line onto a sheet costs. Each kind weighs what it measured
// against a line (time and peak memory of a plot, the dearer of the two; bench/plot_bounds prints them).

#include <cstddef>

namespace cad {

class Database;
class Entity;

// A text is drawn up to this many characters: one far longer would take minutes to lay out for a blank page.
inline constexpr std::size_t kMostTextCharacters = 20000;
// The most dashes one pattern hatch draws; past it the pattern is filled as the tone it makes.
inline constexpr std::size_t kMostPatternDashes = 200000;
// The most dashes one entity's linetype draws on a sheet; past it the entity is drawn continuous, as it reads.
inline constexpr double kMostLinetypeDashes = 100000;
// Points a spline is first drawn through between two knots; more where that leaves facets.
inline constexpr int kSplineSamplesPerSpan = 12;

// What each element weighs beside a line. A circle's curves are flattened to their size on the sheet: one as
// large as a sheet costs a dozen lines, and the size a sheet gives it is not known before it is plotted.
inline constexpr double kCircleWork = 12;
inline constexpr double kVertexWork = 0.5;     // a polyline's or spline's point
inline constexpr double kCharacterWork = 0.5;  // memory, rather than time, sets a text's weight
inline constexpr double kPatternDashWork = 1;  // a hatch pattern's dash is a line of its own
inline constexpr double kLinetypeDashWork = 0.1;
// A gradient fill is a shading of its own in the page, held in memory until the page is written.
inline constexpr double kGradientWork = 100;
// The work a drawing's pages may add up to, through its block references, arrays, nesting and viewports. Large
// real drawings ask about a million; a sheet of this much of the dearest kind plots in about half a minute and
// under a gigabyte.
inline constexpr double kMostDrawnWork = 4e6;

// The figure points are drawn as (PDMODE), 0 (a dot) where the drawing's is no mode.
int pointMode(const Database& db);

// What the drawing's own settings make its entities draw: the linetype patterns their dashes come from, and the
// figure every point is drawn as.
class WorkCounter {
 public:
  explicit WorkCounter(const Database& db);
  // The dashes the entity's linetype draws over `length` drawing units, at most kMostLinetypeDashes. A linetype
  // taken from the block is not known until the block is referenced: the drawing's densest stands for it.
  double dashes(const Entity& entity, double length) const;
  // The work of the dashes a model-space entity's linetype draws through a viewport beyond those dashes(...)
  // counts, where $PSLTSCALE sizes them on paper: `length` drawing units shown `zoom` paper units to the unit,
  // no more of it than the `span` paper units the viewport shows (the renderer draws dashes only there).
  double paperDashWork(const Entity& entity, double length, double zoom, double span) const;
  // The work of one point's figure (PDMODE): a circle, a square and strokes.
  double pointWork() const { return pointWork_; }

 private:
  const Database& db_;
  double scale_ = 1;      // LTSCALE
  double densest_ = 0;    // dashes a unit of length, of the densest linetype at scale 1
  double pointWork_ = 1;  // PDMODE's figure
  bool paperDashes_ = true;  // PSLTSCALE
};

// The work drawing the entity itself takes: its own elements, characters, vertices, curves and pattern dashes,
// and, when `counter` is given, its linetype's dashes and a point's figure. A reference's block is not counted
// here; its attributes and its clip boundary, once for each cell, are. `length`, when given, is the length its
// linetype draws along.
double drawnWork(const Entity& entity, const WorkCounter* counter = nullptr, double* length = nullptr);
// Of that, the work of a reference's clip boundary, drawn again for each of its cells; 0 for anything else.
double clipUseWork(const Entity& entity);

}  // namespace cad
