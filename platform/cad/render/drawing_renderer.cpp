#include "cad/render/drawing_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cad/base/command_line.h"
#include "cad/base/interruption.h"
#include "cad/commands/sysvars.h"
#include "cad/db/database.h"
#include "cad/db/plot_settings.h"
#include "cad/db/tables.h"
#include "cad/render/pens.h"
#include "cad/render/placement.h"
#include "cad/render/plot_area.h"
#include "cad/render/scene.h"
#include "cad/render/work_meter.h"
#include "graphics/cairo_context.h"

namespace cad::render {
namespace {

std::wstring counted(std::size_t count, const wchar_t* one, const wchar_t* many) {
  return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

// What is drawn within this many points of the sheet, on a plotted area far larger, is a dot.
constexpr double kDotPoints = 1;
constexpr double kAreaPoints = 100;

// Whether everything drawn falls within a dot on a sheet whose plotted area is much larger than that: an
// entity far larger than the rest (or a scale far too small) leaves a page that shows nothing readable.
bool collapsesToAPoint(const InkReach& reach, const graphics::Rect& area) {
  return reach.any && reach.x1 - reach.x0 < kDotPoints && reach.y1 - reach.y0 < kDotPoints &&
         std::max(std::fabs(area.width()), std::fabs(area.height())) >= kAreaPoints;
}

// One line on the command line for what the sheet leaves out or cuts short, as the host tells of a plot.
void tellLeftOut(const LeftOut& left, bool drewNothing, bool collapsed) {
  std::wstring told;
  const auto add = [&](const std::wstring& part) { told += (told.empty() ? L"" : L"; ") + part; };
  if (collapsed) add(L"everything drawn falls within a point of the sheet, the area plotted being far larger");
  if (!left.kinds.empty()) add(leftOutKindsText(left.kinds));
  // A blank page is never passed off as a plot of something.
  if (drewNothing && told.empty()) add(L"nothing on the page is drawn");
  if (left.shapes > 0) add(counted(left.shapes, L"shape is", L"shapes are") + L" left out (no shape file)");
  if (left.longTexts > 0) {
    add(counted(left.longTexts, L"text is drawn to its", L"texts are drawn to their") + L" first " +
        std::to_wstring(kMostTextCharacters) + L" characters");
  }
  if (left.hugeTexts > 0) {
    add(counted(left.hugeTexts, L"text is", L"texts are") + L" left out, " +
        (left.hugeTexts == 1 ? L"its glyphs" : L"their glyphs") + L" larger than a sheet can hold");
  }
  if (left.denseHatches > 0) {
    add(counted(left.denseHatches, L"hatch pattern is", L"hatch patterns are") + L" too fine to draw and filled");
  }
  if (left.denseLinetypes > 0) {
    add(counted(left.denseLinetypes, L"line is drawn continuous, its linetype",
                L"lines are drawn continuous, their linetypes") +
        L" more than " + std::to_wstring(static_cast<long long>(kMostLinetypeDashes)) + L" dashes");
  }
  if (!told.empty()) commandLine().print(L"\nPlot: " + told + L".");
}

// PLOTOFFSET 1 measures the plot offset from the paper's edge, anything else from the printable area.
OffsetFrom plotOffsetFrom() {
  resbuf value;
  const bool fromEdge =
      acedGetVar(L"PLOTOFFSET", &value) == RTNORM && value.restype == RTSHORT && value.resval.rint == 1;
  return fromEdge ? OffsetFrom::kPaperEdge : OffsetFrom::kPrintableArea;
}

}  // namespace

DrawingRenderer::DrawingRenderer() : limits_(defaultPageLimits()) {
  if (const char* given = std::getenv("QUODL_TEST_PAGE_LIMITS")) {
    if (std::optional<PageLimits> limits = pageLimitsFrom(given)) {
      limits_ = *limits;
    } else {
      std::fprintf(stderr, "cadhost: QUODL_TEST_PAGE_LIMITS is not WORK,BYTES[,PAUSE_AT]; the default limits hold\n");
    }
  }
}

bool DrawingRenderer::renderPage(const Database& db, ObjectId layoutId, const PlotSettings& validated,
                                 const PageTarget& target, std::string& pdf, std::string& error) {
  pastLimits_ = false;
  // However a drawing slipped past the bounds at open, a page that needs more memory than there is fails as
  // a page, with its reason; the host goes on.
  try {
    return drawPage(db, layoutId, validated, target, pdf, error);
  } catch (const std::bad_alloc&) {
    error = "The page needs more memory than the computer has";
    return false;
  }
}

bool DrawingRenderer::drawPage(const Database& db, ObjectId layoutId, const PlotSettings& validated,
                               const PageTarget& target, std::string& pdf, std::string& error) {
  auto* layout = dynamic_cast<const Layout*>(db.objectAt(layoutId));
  if (layout == nullptr) {
    error = "The page's layout is not in the drawing";
    return false;
  }
  WorkMeter meter(limits_);
  std::unique_ptr<graphics::CairoContext> context =
      graphics::CairoContext::pdf("", target.mediaWidth, target.mediaHeight);
  if (!context) {
    error = "Cannot make a page of that size";
    return false;
  }
  // Cairo's space runs down from the medium's top-left corner; the target's transform is in PDF space, y up.
  context->concat({1, 0, 0, -1, 0, target.mediaHeight});
  const auto& m = target.uprightToMedium;
  context->concat({m[0], m[1], m[2], m[3], m[4], m[5]});

  const ObjectId space = layout->getBlockTableRecordId();
  const std::shared_ptr<const SpaceIndex> index = indexes_.indexOf(db, space);
  const std::optional<PlotArea> area = index ? plotAreaFor(db, *layout, validated, *index) : std::nullopt;
  // Extents fitted to the paper leave room for the widest pen drawn, so that their outermost lines print whole.
  const double inkWidth = area && area->extents && fitsToPaper(validated)
                              ? widestInk(db, space, *index, *area, PagePens(db, validated, 1))
                              : 0;
  const std::optional<Placement> placement =
      area ? placePlot(validated, target, area->box, area->layoutPrintable ? &*area->layoutPrintable : nullptr,
                       plotOffsetFrom(), inkWidth)
           : std::nullopt;
  // Nothing to plot, or nothing that can be placed, makes a blank sheet, as a device prints one.
  if (placement) {
    const graphics::AffineTransform toSheet =
        graphics::AffineTransform::concat(area->spaceToPlot, placement->plotToSheet);
    context->clipToRect(placement->printable);
    const graphics::Rect visible = toSheet.inverted().apply(placement->printable);
    const PagePens pens(db, validated, placement->paperUnitsPerUnit);
    // The table was readable when the plot was validated; one damaged since fails the page, never recolours it.
    if (!pens.error().empty()) {
      error = pens.error();
      return false;
    }
    Scene scene(*context, db, pens, indexes_);
    // Ended by a signal or past the page's limits: the page is dropped unfinished; nothing is written for it.
    try {
      scene.drawSpace(space, toSheet, {visible.minX(), visible.minY(), visible.maxX(), visible.maxY()},
                      !layout->modelType());
      // A page smaller than one poll's work is held to its limits too.
      meter.poll();
    } catch (const PageStopped& stopped) {
      error = stopped.what();
      pastLimits_ = !stopped.interrupted();
      return false;
    }
    const Box2& box = area->box;
    const graphics::Rect plotted =
        placement->plotToSheet.apply(graphics::Rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
    tellLeftOut(scene.leftOut(), scene.drewNothing(), collapsesToAPoint(scene.reach(), plotted));
  }
  error = context->finish([] { return interruptionSignal() != 0; });
  if (!error.empty()) return false;
  pdf = context->takePdf();
  return true;
}

void installDrawingRenderer() { setPageRenderer(std::make_shared<DrawingRenderer>()); }

}  // namespace cad::render
