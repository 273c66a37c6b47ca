#pragma once
// Where a page's plot area lands on the sheet, as the validated settings say: scaled to fit or at a standard or
// custom scale, centred on the printable area or put at the plot origin, and clipped to the printable area.

#include <optional>

#include "cad/render/space_index.h"
#include "graphics/geometry.h"

namespace cad {
class PlotSettings;
struct PageTarget;
}  // namespace cad

namespace cad::render {

struct Placement {
  graphics::AffineTransform plotToSheet;  // plot coordinates onto the upright sheet, in points
  graphics::Rect printable;               // the upright sheet's printable area, in points
  double pointsPerUnit = 0;
  double paperUnitsPerUnit = 0;  // the plot scale
};

// Paper units per drawing unit of a standard scale type; nothing for scale to fit and for unknown types.
std::optional<double> standardScale(int type);

// Whether the settings fit the plot area to the paper rather than plot it at a scale.
bool fitsToPaper(const PlotSettings& validated);

// Where the plot offset is measured from (PLOTOFFSET): the printable area's lower-left corner, or the paper's.
enum class OffsetFrom { kPrintableArea, kPaperEdge };

// Nothing when the area cannot be placed (an empty area fitted); a custom scale of nothing fits. A layout plot
// gives `layoutPrintable`, the layout's own printable area on the upright sheet (points): at a scale, paper
// space's origin lies at its lower-left corner (moved by the plot offset) and the page shows that area, as the
// layout was set up, whatever margins the medium has; centring does not apply. Fitted, or for any other plot,
// the area goes into the medium's printable area, centred or with its lower-left corner at the plot origin. A fit
// leaves half of `inkWidth` (points: the widest pen drawn) inside each edge, so that no line there is cut.
std::optional<Placement> placePlot(const PlotSettings& validated, const PageTarget& target, const Box2& area,
                                   const graphics::Rect* layoutPrintable = nullptr,
                                   OffsetFrom offsetFrom = OffsetFrom::kPrintableArea, double inkWidth = 0);

}  // namespace cad::render
