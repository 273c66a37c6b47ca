#pragma once
// What part of a layout a page plots, in plot coordinates: paper space for a paper layout; for model space the
// display coordinates of its plan view (target and twist), in which a window is given. A window plot takes
// the window; extents, display and view plots the space's extents; a limits plot the drawing's limits; a
// layout plot the layout's sheet, its printable area's corner at the origin, in its paper units.

#include <optional>

#include "cad/db/object_id.h"
#include "cad/render/space_index.h"
#include "graphics/geometry.h"

namespace cad {
class Database;
class Layout;
class PlotSettings;
}  // namespace cad

namespace cad::render {

class PagePens;

struct PlotArea {
  Box2 box;                               // plot coordinates
  graphics::AffineTransform spaceToPlot;  // the space's coordinates to plot coordinates
  // A layout plot: the layout's own printable area on the upright sheet (points), whose lower-left corner is
  // paper space's origin.
  std::optional<graphics::Rect> layoutPrintable;
  bool extents = false;  // the space's extents: what is drawn there, rather than an area someone chose
};

// Nothing when there is nothing to plot (an empty space plotted by its extents, an empty window).
std::optional<PlotArea> plotAreaFor(const Database& db, const Layout& layout, const PlotSettings& validated,
                                    const SpaceIndex& space);

// The widest pen, in points, of the entities of the space (the block table record `space`) that reach the plot
// area: what its extents leave out of what is drawn, half of it past each edge. Each entity counts with its own
// look; what a block draws inside, with its reference's.
double widestInk(const Database& db, ObjectId space, const SpaceIndex& index, const PlotArea& area,
                 const PagePens& pens);

}  // namespace cad::render
