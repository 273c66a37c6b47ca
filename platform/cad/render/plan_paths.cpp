/*
 * Builds sheet paths for wires, point figures, construction lines and rays, and wipeout
 * boundaries, mapping each 3D point through a 2D transform by its x and y alone. polyline writes
 * one subpath for each point list. clipToWindow clips a parametric line to a rectangle one axis at
 * a time: it bounds the infinite lines and trims point figures to the part of the sheet that
 * shows.
 */
#include "cad/render/plan_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "cad/db/plan_entities.h"
#include "cad/render/curve_paths.h"

namespace cad::render {

using graphics::AffineTransform;
using graphics::BezierPath;
using graphics::Point;

namespace {

Point onSheet(const AffineTransform& t, const Point3d& p) { return t.apply(Point{p.x, p.y}); }

// An empty list emits nothing; a single point gives a lone moveTo.
void polyline(const std::vector<Point3d>& points, bool closed, const AffineTransform& t, BezierPath& out) {
  if (points.empty()) return;
  out.moveTo(onSheet(t, points[0]));
  for (std::size_t i = 1; i < points.size(); ++i) out.lineTo(onSheet(t, points[i]));
  if (closed) out.close();
}

// Narrows [t0, t1] to where p + t·d lies in `window`; false when none of it does.
bool clipToWindow(Point p, Point d, const graphics::Rect& window, double& t0, double& t1) {
  // Each axis narrows the shared [t0, t1] to where that coordinate lies between low and high; a
  // line parallel to the axis keeps its range only when it already lies within the slab. Example:
  // origin 0, dv 2, slab [1, 5] gives a 0.5 and b 2.5.
  const auto slab = [&](double origin, double dv, double low, double high) {
    if (dv == 0) return origin >= low && origin <= high;
    double a = (low - origin) / dv, b = (high - origin) / dv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  // The y slab starts from the range x left, and is not looked at once x has emptied it.
  return slab(p.x, d.x, window.minX(), window.maxX()) && slab(p.y, d.y, window.minY(), window.maxY());
}

}  // namespace

void wirePaths(const WireEntity& wire, const AffineTransform& toSheet, BezierPath& strokes, BezierPath& fills) {
  // A filled path is closed even when it is not marked closed, so that its fill has a boundary.
  for (const WireEntity::Path& path : wire.paths)
    polyline(path.points, path.closed || path.filled, toSheet, path.filled ? fills : strokes);
}

BezierPath pointFigure(const PointEntity& point, const AffineTransform& toSheet, int mode, double size,
                       const graphics::Rect* reach) {
  BezierPath path;
  const Point c = onSheet(toSheet, point.position);
  const double r = size / 2;
  // A figure far larger than the sheet costs what shows of it, as a circle does: its strokes are cut to the
  // part that shows and its circle drawn only where it comes near it.
  std::optional<graphics::Rect> near;
  // The reach grown by kReachMargin on every side; a null or empty reach sets no limit.
  if (reach != nullptr && !reach->isEmpty()) near = reach->insetBy(-kReachMargin, -kReachMargin);
  // A figure whose box of side `size` around c misses that area draws nothing at all.
  if (near && !(c.x + r >= near->minX() && c.x - r <= near->maxX() && c.y + r >= near->minY() &&
                c.y - r <= near->maxY())) {
    return path;
  }
  const auto line = [&](double x0, double y0, double x1, double y1) {
    const Point from{c.x + x0, c.y + y0};
    const Point d{x1 - x0, y1 - y0};
    double t0 = 0, t1 = 1;
    // A dot (no direction) is not clipped: it is drawn wherever its figure came near.
    if (near && !(d.x == 0 && d.y == 0) && !clipToWindow(from, d, *near, t0, t1)) return;
    path.moveTo({from.x + d.x * t0, from.y + d.y * t0});
    path.lineTo({from.x + d.x * t1, from.y + d.y * t1});
  };
  // The low three bits choose the figure, and bits 32 and 64 add a circle and a square; values 5
  // to 7 draw a dot, as 0 does.
  switch (mode & 7) {
    case 0: line(0, 0, 0, 0); break;  // a dot
    case 1: break;                    // nothing
    case 2:
      line(-r, 0, r, 0);
      line(0, -r, 0, r);
      break;
    case 3:
      line(-r, -r, r, r);
      line(-r, r, r, -r);
      break;
    case 4: line(0, 0, 0, r); break;
    default: line(0, 0, 0, 0); break;
  }
  if ((mode & 32) != 0) appendSheetCircle(path, c, r, reach);
  // The square is one rectangle only when it lies wholly inside the area; otherwise its four sides
  // go through line so that each one is clipped.
  if ((mode & 64) != 0 && (!near || (near->minX() <= c.x - r && c.x + r <= near->maxX() && near->minY() <= c.y - r &&
                                      c.y + r <= near->maxY()))) {
    path.appendRect({c.x - r, c.y - r, size, size});
  } else if ((mode & 64) != 0) {
    line(-r, -r, r, -r);
    line(r, -r, r, r);
    line(r, r, -r, r);
    line(-r, r, -r, -r);
  }
  return path;
}

bool xlinePath(const Xline& line, const AffineTransform& toSheet, const graphics::Rect& window, BezierPath& out) {
  const Point p = onSheet(toSheet, line.basePoint);
  const Point q = onSheet(toSheet, {line.basePoint.x + line.direction.x, line.basePoint.y + line.direction.y, 0});
  const double dx = q.x - p.x, dy = q.y - p.y;
  // A direction that maps to no length, or to values that are not finite, on the sheet gives no
  // path.
  if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return false;
  // The line p + t·d within the window; a ray starts at t = 0.
  double t0 = line.isRay() ? 0 : -std::numeric_limits<double>::infinity();
  double t1 = std::numeric_limits<double>::infinity();
  // Clipping turns the infinite ends into points on the window's edges.
  if (!clipToWindow(p, {dx, dy}, window, t0, t1)) return false;
  out.moveTo({p.x + dx * t0, p.y + dy * t0});
  out.lineTo({p.x + dx * t1, p.y + dy * t1});
  return true;
}

BezierPath wipeoutPath(const Wipeout& wipeout, const AffineTransform& toSheet) {
  BezierPath path;
  // A boundary of fewer than three points gives an empty path.
  if (wipeout.boundary.size() >= 3) polyline(wipeout.boundary, true, toSheet, path);
  return path;
}

}  // namespace cad::render
