#include "cad/render/placement.h"

#include <cmath>

#include "cad/db/plot_settings.h"
#include "cad/plot/page_renderer.h"

namespace cad::render {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPointsPerInch = 72.0;

}  // namespace

std::optional<double> standardScale(int type) {
  // Paper to drawing, numbered as the host numbers its standard scales: architectural ones first (a fraction of
  // an inch to the foot), then 1:1, reductions and enlargements.
  static constexpr double kScales[] = {
      0,         1.0 / 1536, 1.0 / 768, 1.0 / 384, 1.0 / 192, 1.0 / 128, 1.0 / 96, 1.0 / 64, 1.0 / 48,
      1.0 / 32,  1.0 / 24,   1.0 / 16,  1.0 / 12,  1.0 / 4,   1.0 / 2,   1,        1,        1.0 / 2,
      1.0 / 4,   1.0 / 5,    1.0 / 8,   1.0 / 10,  1.0 / 16,  1.0 / 20,  1.0 / 30, 1.0 / 40, 1.0 / 50,
      1.0 / 100, 2,          4,         8,         10,        100,       1000,     1.0 / 8,
  };
  static_assert(std::size(kScales) == kLastStdScaleType + 1);
  if (type <= 0 || type > kLastStdScaleType) return std::nullopt;
  return kScales[type];
}

namespace {

// Paper units per drawing unit, or nothing for a fit.
std::optional<double> plotRatio(const PlotSettings& s) {
  if (s.useStandardScale()) return standardScale(s.standardScaleType);
  if (s.customScaleNumerator > 0 && s.customScaleDenominator > 0) {
    return s.customScaleNumerator / s.customScaleDenominator;
  }
  return std::nullopt;
}

}  // namespace

bool fitsToPaper(const PlotSettings& validated) { return !plotRatio(validated); }

std::optional<Placement> placePlot(const PlotSettings& s, const PageTarget& target, const Box2& area,
                                   const graphics::Rect* layoutPrintable, OffsetFrom offsetFrom, double inkWidth) {
  Placement p;
  p.printable = {target.printableX, target.printableY, target.printableWidth, target.printableHeight};
  if (p.printable.isEmpty()) return std::nullopt;
  const double w = area.x1 - area.x0, h = area.y1 - area.y0;
  const double pointsPerPaperUnit = s.plotPaperUnits() == PlotPaperUnits::kInches ? kPointsPerInch : kPointsPerMm;
  const std::optional<double> ratio = plotRatio(s);
  // A fit takes the drawn lines' width into the area it fills: their ink reaches half a pen past the extents.
  const double inkReach = ratio || !(inkWidth > 0) || !std::isfinite(inkWidth)
                              ? 0
                              : std::min(inkWidth / 2, std::min(p.printable.width(), p.printable.height()) / 4);
  if (ratio) {
    p.pointsPerUnit = *ratio * pointsPerPaperUnit;
  } else {
    // Flat extents (one horizontal line) are fitted by the side they have.
    if (!(w > 0) && !(h > 0)) return std::nullopt;
    const double across = (p.printable.width() - 2 * inkReach) / w, up = (p.printable.height() - 2 * inkReach) / h;
    p.pointsPerUnit = !(h > 0) ? across : !(w > 0) ? up : std::min(across, up);
  }
  if (!(p.pointsPerUnit > 0) || !std::isfinite(p.pointsPerUnit)) return std::nullopt;
  p.paperUnitsPerUnit = p.pointsPerUnit / pointsPerPaperUnit;

  // A layout at a scale lies on its own sheet: a fitted one is a sheet put onto another paper.
  const bool onOwnSheet = layoutPrintable != nullptr && ratio.has_value();
  if (onOwnSheet) {
    const graphics::Rect page{0, 0, target.uprightWidth, target.uprightHeight};
    p.printable = layoutPrintable->intersection(page);
    if (p.printable.isEmpty()) return std::nullopt;
  }
  const double k = p.pointsPerUnit;
  double tx, ty;
  if (s.plotCentered() && !onOwnSheet) {
    tx = p.printable.midX() - k * (area.x0 + area.x1) / 2;
    ty = p.printable.midY() - k * (area.y0 + area.y1) / 2;
  } else {
    const graphics::Point corner = offsetFrom == OffsetFrom::kPaperEdge ? graphics::Point{0, 0}
                                   : onOwnSheet ? graphics::Point{layoutPrintable->minX(), layoutPrintable->minY()}
                                                : graphics::Point{p.printable.minX(), p.printable.minY()};
    const bool byOrigin = layoutPrintable != nullptr;
    const double ax = byOrigin ? 0 : area.x0, ay = byOrigin ? 0 : area.y0;
    tx = corner.x + inkReach + s.plotOrigin.x * kPointsPerMm - k * ax;
    ty = corner.y + inkReach + s.plotOrigin.y * kPointsPerMm - k * ay;
  }
  if (!std::isfinite(tx) || !std::isfinite(ty)) return std::nullopt;
  p.plotToSheet = {k, 0, 0, k, tx, ty};
  return p;
}

}  // namespace cad::render
