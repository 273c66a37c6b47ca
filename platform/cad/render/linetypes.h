#pragma once
// Linetypes: a linetype's pattern as the stroke's dashes, so the page carries the pattern itself rather than
// every dash; the pattern starts afresh on each subpath and runs on round corners.

#include <vector>

#include "graphics/bezier_path.h"
#include "graphics/geometry.h"

namespace cad::render {

// Gives `path` the dashes of a pattern of dashes (> 0), gaps (< 0) and dots (0) in pattern units, `unit`
// points each. Dots are dashes of no length, which a round cap shows. The path stays solid when the pattern is
// continuous, or too fine to tell from a continuous line.
void applyLinetype(graphics::BezierPath& path, const std::vector<double>& pattern, double unit);

// The dashes the path's pattern draws over its length (curves by their control polygons, which are never
// shorter); 0 for a solid path.
double dashesDrawn(const graphics::BezierPath& path);
// The path as pieces of about `most` dashes or fewer, cut at its elements' ends, each starting where the
// pattern stands there: together they draw what the path does, and no piece's stroke outgrows what the PDF
// surface holds. An element of more dashes than `most` is a piece of its own.
std::vector<graphics::BezierPath> splitDashes(const graphics::BezierPath& path, double most);

// A dashed path cut to what shows of it in `window` (sheet coordinates; the pen's width is allowed for): the
// pieces draw there the dashes the path draws, and nothing far beyond. A line is cut where it leaves the window
// and taken up again a whole number of the pattern's periods before it comes back, so that the first piece keeps
// the path's phase and is stroked with the rest of its kind; a piece that cannot start so has a phase of its own.
// Narrows [t0, t1] to where the line p + t·v lies in `box`; false when nothing of it does.
bool clipToBox(graphics::Point p, graphics::Point v, const graphics::Rect& box, double& t0, double& t1);

struct ShownDashes {
  std::vector<graphics::BezierPath> pieces;
  double dashes = 0;  // that the pieces draw (dashesDrawn)
};
ShownDashes shownDashes(graphics::BezierPath path, const graphics::Rect& window);

}  // namespace cad::render
