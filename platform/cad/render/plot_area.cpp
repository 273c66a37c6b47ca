/*
 * Works out what a page plots, as a box in plot coordinates, and the widest pen among the entities
 * that reach it. plotAreaFor chooses the box by plot type: a window, the limits or the layout's
 * sheet. When the type gives none, it falls back to the space's extents. For model space it sets
 * spaceToPlot to the plan view of the document that shows the drawing. widestInk maps the box back
 * into space coordinates to query the index. It then takes the widest stroke among the inks of the
 * entities found there.
 */
#include "cad/render/plot_area.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "cad/db/database.h"
#include "cad/db/tables.h"
#include "cad/documents/doc_manager.h"
#include "cad/documents/document.h"
#include "cad/plot/page_renderer.h"
#include "cad/render/pens.h"

namespace cad::render {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// World to display coordinates of the model tab's plan view of the document showing this drawing.
graphics::AffineTransform modelDisplay(const Database& db) {
  // The first document holding this very database supplies the view; when none does, the default
  // transform is returned.
  for (Document* doc : docManager().documents()) {
    if (doc == nullptr || doc->database() != &db) continue;
    const DocumentView& view = doc->view();
    // Moves the view's target to the origin, then turns by minus the twist, so that the view's own
    // x direction lies along plot x.
    const graphics::AffineTransform turn = graphics::AffineTransform::rotation(-view.twist);
    return graphics::AffineTransform::concat(graphics::AffineTransform::translation(-view.target.x, -view.target.y),
                                             turn);
  }
  return {};
}

std::optional<Box2> transformedBox(const Box2& b, const graphics::AffineTransform& t) {
  // The box goes through t as a rectangle and comes back as its lowest and highest corners; any
  // coordinate that is not finite gives nothing.
  const graphics::Rect r = t.apply(graphics::Rect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
  Box2 out{r.minX(), r.minY(), r.maxX(), r.maxY()};
  if (!std::isfinite(out.x0) || !std::isfinite(out.y0) || !std::isfinite(out.x1) || !std::isfinite(out.y1)) {
    return std::nullopt;
  }
  return out;
}

// A header point such as $LIMMIN ("0,0" as the reader keeps it).
std::optional<Point2d> headerPoint(const Database& db, const wchar_t* name) {
  auto it = db.headerVariables.find(name);
  if (it == db.headerVariables.end()) return std::nullopt;
  double x = 0, y = 0;
  // Exactly two numbers separated by a comma are needed: "10,20" gives (10, 20), while a single
  // number or a non-finite one gives nothing.
  if (std::swscanf(it->second.c_str(), L"%lf,%lf", &x, &y) != 2 || !std::isfinite(x) || !std::isfinite(y)) {
    return std::nullopt;
  }
  return Point2d{x, y};
}

// The layout's own paper and margins, shown as the layout shows them: a layout drawn for its paper keeps its place
// on it whatever medium carries it, turned to the same sheet. A layout without a paper has the validated one.
PageTarget layoutSheetTarget(const Layout& layout, const PlotSettings& validated) {
  // The layout's own paper is used only when both of its sizes are above 0.
  return pageTargetFor(layout.paperWidthMm > 0 && layout.paperHeightMm > 0 ? layout : validated);
}

// The layout's sheet in paper space: its printable area's lower-left corner is paper space's origin.
std::optional<Box2> layoutSheet(const PageTarget& sheet, const PlotSettings& validated) {
  // Points per paper unit: 72 for inches, about 2.835 for millimetres.
  const double perUnit = validated.plotPaperUnits() == PlotPaperUnits::kInches ? 72.0 : kPointsPerMm;
  const double w = sheet.uprightWidth / perUnit, h = sheet.uprightHeight / perUnit;
  const double x = sheet.printableX / perUnit, y = sheet.printableY / perUnit;
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  // Example: a sheet 612 by 792 points in inches, with its printable corner at (18, 18), gives w
  // 8.5, h 11 and x = y = 0.25, so the box runs from (-0.25, -0.25) to (8.25, 10.75).
  return Box2{-x, -y, w - x, h - y};
}

}  // namespace

std::optional<PlotArea> plotAreaFor(const Database& db, const Layout& layout, const PlotSettings& validated,
                                    const SpaceIndex& space) {
  PlotArea area;
  const bool model = layout.modelType();
  if (model) area.spaceToPlot = modelDisplay(db);
  std::optional<Box2> box;
  switch (validated.plotType()) {
    case PlotType::kWindow: {
      // The corners may be given in any order; a window with no width or no height leaves the box
      // unset, and the extents are plotted.
      const Box2 window{std::min(validated.windowMin.x, validated.windowMax.x),
                        std::min(validated.windowMin.y, validated.windowMax.y),
                        std::max(validated.windowMin.x, validated.windowMax.x),
                        std::max(validated.windowMin.y, validated.windowMax.y)};
      if (window.x1 > window.x0 && window.y1 > window.y0) box = window;
      break;
    }
    case PlotType::kLimits: {
      // Model space takes $LIMMIN/$LIMMAX and a layout $PLIMMIN/$PLIMMAX; limits that are missing
      // or give no area send a layout to its sheet and model space to its extents.
      const auto low = headerPoint(db, model ? L"$LIMMIN" : L"$PLIMMIN");
      const auto high = headerPoint(db, model ? L"$LIMMAX" : L"$PLIMMAX");
      if (low && high && high->x > low->x && high->y > low->y) {
        box = transformedBox({low->x, low->y, high->x, high->y}, area.spaceToPlot);
      } else if (!model) {
        box = layoutSheet(layoutSheetTarget(layout, validated), validated);
      }
      break;
    }
    case PlotType::kLayout:
      // A layout plot on the model tab leaves the box unset and falls to the extents.
      if (!model) {
        const PageTarget sheet = layoutSheetTarget(layout, validated);
        box = layoutSheet(sheet, validated);
        area.layoutPrintable =
            graphics::Rect{sheet.printableX, sheet.printableY, sheet.printableWidth, sheet.printableHeight};
      }
      break;
    default: break;
  }
  if (!box) {
    // Extents, and whatever else has no area of its own.
    Box2 extents;
    // An empty space (no bounds) has nothing to plot.
    if (!space.bounds(db, extents)) return std::nullopt;
    box = transformedBox(extents, area.spaceToPlot);
    area.extents = true;
  }
  // The comparisons also fail on NaN, so a box that is not a number gives nothing.
  if (!box || !(box->x1 >= box->x0) || !(box->y1 >= box->y0)) return std::nullopt;
  area.box = *box;
  return area;
}

double widestInk(const Database& db, ObjectId space, const SpaceIndex& index, const PlotArea& area,
                 const PagePens& pens) {
  auto* record = dynamic_cast<const BlockTableRecord*>(db.objectAt(space));
  // The plot box taken back into the space's own coordinates, where the index keeps its boxes.
  const std::optional<Box2> reach = transformedBox(area.box, area.spaceToPlot.inverted());
  if (record == nullptr || !reach) return 0;
  // An entity whose layer cannot be found is resolved against a default layer record.
  static const LayerTableRecord kNoLayer;
  double widest = 0;
  for (std::uint32_t i : index.query(*reach)) {
    auto* entity = dynamic_cast<const Entity*>(db.objectAt(record->entityIds[i]));
    if (entity == nullptr) continue;
    // Entities are resolved at the top level, with nothing inherited; what they draw inside is not
    // visited here.
    const LayerTableRecord* layer = effectiveLayer(db, *entity, Inherited{});
    widest =
        std::max(widest, pens.inkFor(lookOf(db, *entity, layer != nullptr ? *layer : kNoLayer, Inherited{})).width);
  }
  return widest;
}

}  // namespace cad::render
