#include "cad/render/hatch_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "cad/db/entities.h"
#include "cad/render/linetypes.h"
#include "cad/render/work_meter.h"

namespace cad::render {

using graphics::AffineTransform;
using graphics::Point;

namespace {

// The hatch's plane onto the sheet: object coordinates at its elevation, through its normal, then the map.
Point toPlane(const Hatch& hatch, const Matrix3d& plane, bool plan, const AffineTransform& t, double x, double y) {
  const Point3d p{x, y, hatch.elevation};
  const Point3d w = plan ? p : plane.apply(p);
  return t.apply(Point{w.x, w.y});
}

bool isPlan(const Vector3d& n) { return n.x == 0 && n.y == 0 && n.z > 0; }

graphics::Color rgb(std::uint32_t value) {
  return graphics::Color::srgb(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0);
}

// Lines and dashes are made this far (points) beyond the part of the sheet that shows: wider than any pen.
constexpr double kWindowMargin = 72;
// Lines an edge's ends may stand off the lines it meets, for the rounding between the two ways they are found.
constexpr double kSlack = 1e-6;

// The hatch's plane onto the sheet, as one map.
AffineTransform planeToSheet(const Hatch& hatch, const Matrix3d& plane, bool plan, const AffineTransform& t) {
  const Point o = toPlane(hatch, plane, plan, t, 0, 0), x = toPlane(hatch, plane, plan, t, 1, 0),
              y = toPlane(hatch, plane, plan, t, 0, 1);
  return {x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y};
}

// A family's lines are base + k·offset (k whole), each one's pattern starting there. The same lines and dashes
// start from a point moved by whole offsets, and by whole periods along the lines: moved so near `near` that
// the lines are counted in small numbers, however far the base lies. The move is made in the wider type, so
// that a base 1e17 away still puts the lines where they belong to within a small part of a unit.
bool originNear(const Hatch::PatternLine& family, Point2d along, double spacing, double period, Point2d near,
                Point2d& origin) {
  using Wide = long double;
  const Wide dx = along.x, dy = along.y;
  Wide ox = family.base.x, oy = family.base.y;
  const Wide lines = std::round(((near.x - ox) * -dy + (near.y - oy) * dx) / spacing);
  ox += lines * family.offset.x, oy += lines * family.offset.y;
  if (period > 0) {
    const Wide periods = std::round(((near.x - ox) * dx + (near.y - oy) * dy) / period);
    ox += periods * period * dx, oy += periods * period * dy;
  }
  origin = {static_cast<double>(ox), static_cast<double>(oy)};
  return std::isfinite(origin.x) && std::isfinite(origin.y);
}

// The stretch [t0, t1] of the line o + t·d (plane coordinates) that lies in `box` on the sheet; false for none.
bool shownStretch(const AffineTransform& onSheet, Point2d o, Point2d d, const graphics::Rect& box, double& t0,
                  double& t1) {
  const Point p = onSheet.apply(Point{o.x, o.y});
  return clipToBox(p, {onSheet.a * d.x + onSheet.c * d.y, onSheet.b * d.x + onSheet.d * d.y}, box, t0, t1);
}

// A boundary edge, and the lines (by number) it may meet.
struct Edge {
  Point2d a, b;
  std::int64_t lo, hi;
};

}  // namespace

bool patternPath(const Hatch& hatch, const AffineTransform& toSheet, std::size_t mostDashes, graphics::BezierPath& out,
                 const graphics::Rect* window) {
  if (hatch.patternLines.empty() || hatch.loops.empty()) return false;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  std::size_t points = 0;
  for (const auto& loop : hatch.loops) {
    points += loop.size();
    for (const Point2d& p : loop) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  }
  if (!(x0 <= x1) || !(y0 <= y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return false;
  const double unit = std::sqrt(std::fabs(toSheet.a * toSheet.d - toSheet.b * toSheet.c));  // points per unit
  const bool plan = isPlan(hatch.normal);
  const Matrix3d plane = Matrix3d::planeToWorld(hatch.normal);
  const AffineTransform onSheet = planeToSheet(hatch, plane, plan, toSheet);
  // The part of the plane the sheet shows, as a box on the sheet: lines and dashes beyond it are not made.
  std::optional<graphics::Rect> shows;
  if (window != nullptr && !window->isEmpty()) shows = window->insetBy(-kWindowMargin, -kWindowMargin);
  std::size_t dashes = 0;
  std::vector<Edge> edges;
  std::vector<const Edge*> active;
  std::vector<double> crossings;
  for (const Hatch::PatternLine& family : hatch.patternLines) {
    const double dx = std::cos(family.angle), dy = std::sin(family.angle);
    const double nx = -dy, ny = dx;  // across the lines
    const double spacing = family.offset.x * nx + family.offset.y * ny;
    // Lines closer than a tenth of a point on the sheet print as a tone, not as lines.
    if (!(std::fabs(spacing) * unit >= 0.1)) return false;
    double period = 0;
    for (double d : family.dashes) period += std::fabs(d);
    if (!std::isfinite(period)) return false;
    const bool dashed = !family.dashes.empty() && period > 0;
    Point2d o;
    if (!originNear(family, {dx, dy}, spacing, dashed ? period : 0, {x0, y0}, o)) return false;
    // Where a point stands across the lines, in lines from the origin's.
    const auto across = [&](double x, double y) { return ((x - o.x) * nx + (y - o.y) * ny) / spacing; };
    double s0 = INFINITY, s1 = -INFINITY;
    for (double cx : {x0, x1}) {
      for (double cy : {y0, y1}) s0 = std::min(s0, across(cx, cy)), s1 = std::max(s1, across(cx, cy));
    }
    if (shows) {
      // The lines the shown part meets, too.
      const double det = onSheet.a * onSheet.d - onSheet.b * onSheet.c;
      if (det != 0 && std::isfinite(det)) {
        const AffineTransform back = onSheet.inverted();
        double w0 = INFINITY, w1 = -INFINITY;
        for (const Point corner : {shows->origin, Point{shows->maxX(), shows->minY()}, Point{shows->maxX(), shows->maxY()},
                                   Point{shows->minX(), shows->maxY()}}) {
          const Point p = back.apply(corner);
          w0 = std::min(w0, across(p.x, p.y)), w1 = std::max(w1, across(p.x, p.y));
        }
        s0 = std::max(s0, w0), s1 = std::min(s1, w1);
      }
    }
    const double first = std::ceil(s0), last = std::floor(s1);
    if (!(first <= last)) continue;
    if (last - first > static_cast<double>(mostDashes)) return false;
    const auto kFirst = static_cast<std::int64_t>(first), kLast = static_cast<std::int64_t>(last);
    // The edges by the first line they may meet. A line meets an edge only where its ends lie on its two sides:
    // a little slack keeps every edge the exact test below would find.
    edges.clear();
    for (const auto& loop : hatch.loops) {
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point2d a = loop[i], b = loop[(i + 1) % loop.size()];
        const double sa = across(a.x, a.y), sb = across(b.x, b.y);
        const double lo = std::ceil(std::min(sa, sb) - kSlack), hi = std::floor(std::max(sa, sb) + kSlack);
        if (!(lo <= last) || !(hi >= first)) continue;
        edges.push_back({a, b, static_cast<std::int64_t>(std::max(lo, first)), static_cast<std::int64_t>(std::min(hi, last))});
      }
    }
    chargeWork(Work::edgeTest, static_cast<double>(points));
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.lo < f.lo; });
    active.clear();
    std::size_t next = 0;
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
      // The line through o + t·d, its pattern starting at t = 0.
      const double kd = static_cast<double>(k);
      const double ox = o.x + family.offset.x * kd, oy = o.y + family.offset.y * kd;
      for (; next < edges.size() && edges[next].lo <= k; ++next) active.push_back(&edges[next]);
      chargeWork(Work::hatchLine, 1);
      chargeWork(Work::edgeTest, static_cast<double>(active.size()));
      crossings.clear();
      for (std::size_t i = 0; i < active.size();) {
        const Edge& e = *active[i];
        if (e.hi < k) {
          active[i] = active.back();
          active.pop_back();
          continue;
        }
        ++i;
        const double sa = (e.a.x - ox) * nx + (e.a.y - oy) * ny, sb = (e.b.x - ox) * nx + (e.b.y - oy) * ny;
        // Half-open at each end, so that a line through a vertex crosses once.
        if ((sa > 0) == (sb > 0)) continue;
        const double f = sa / (sa - sb);
        const double px = e.a.x + (e.b.x - e.a.x) * f, py = e.a.y + (e.b.y - e.a.y) * f;
        crossings.push_back((px - ox) * dx + (py - oy) * dy);
      }
      if (crossings.size() < 2) continue;
      std::sort(crossings.begin(), crossings.end());
      // What of the line the sheet shows.
      double t0 = -INFINITY, t1 = INFINITY;
      if (shows && !shownStretch(onSheet, {ox, oy}, {dx, dy}, *shows, t0, t1)) continue;
      const std::size_t before = dashes;
      const auto emit = [&](double a, double b) {
        out.moveTo(toPlane(hatch, plane, plan, toSheet, ox + dx * a, oy + dy * a));
        out.lineTo(toPlane(hatch, plane, plan, toSheet, ox + dx * b, oy + dy * b));
        ++dashes;
      };
      // Even-odd: inside between the first and second crossing, the third and fourth, …
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double from = std::max(crossings[i], t0), to = std::min(crossings[i + 1], t1);
        if (!(from <= to)) continue;
        if (!dashed) {
          emit(from, to);
          continue;
        }
        // The dashes repeat every period from the line's origin, which the offset moves along from line to line.
        const double p0 = std::floor(from / period), p1 = std::ceil(to / period) - 1;
        if (!(p1 - p0 < static_cast<double>(mostDashes - std::min(dashes, mostDashes)))) return false;
        for (double p = p0; p <= p1; ++p) {
          double t = p * period;
          for (double d : family.dashes) {
            const double a = t, b = t + std::fabs(d);
            if (d >= 0 && b >= from && a <= to) emit(std::max(a, from), d == 0 ? std::max(a, from) : std::min(b, to));
            t = b;
            if (t >= to) break;
          }
        }
      }
      chargeWork(Work::dash, static_cast<double>(dashes - before));
      if (dashes > mostDashes) return false;
    }
  }
  return true;
}

bool hatchGradient(const Hatch& hatch, const AffineTransform& toSheet, graphics::Gradient& out) {
  if (!hatch.gradient || hatch.loops.empty()) return false;
  const Hatch::Gradient& g = *hatch.gradient;
  std::vector<std::uint32_t> colours = g.colours;
  if (colours.empty()) colours = {0x0000FF};
  if (g.oneColour || colours.size() == 1) {
    // The second colour is the first darkened (tint 0) or lightened (tint 1).
    const std::uint32_t c = colours[0];
    const double k = std::clamp(g.tint, 0.0, 1.0);
    std::uint32_t other = 0;
    for (int shift : {16, 8, 0}) {
      const double v = (c >> shift) & 0xFF;
      const double mixed = k < 0.5 ? v * (k * 2) : v + (255 - v) * (k - 0.5) * 2;
      other |= static_cast<std::uint32_t>(std::lround(std::clamp(mixed, 0.0, 255.0))) << shift;
    }
    colours = {c, other};
  }
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  const bool plan = isPlan(hatch.normal);
  const Matrix3d plane = Matrix3d::planeToWorld(hatch.normal);
  for (const auto& loop : hatch.loops) {
    for (const Point2d& p : loop) {
      const Point q = toPlane(hatch, plane, plan, toSheet, p.x, p.y);
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
  }
  if (!(x0 <= x1) || !(y0 <= y1)) return false;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, half = std::hypot(x1 - x0, y1 - y0) / 2;
  // The angle turns with the sheet's map (a mirrored or turned block turns its gradient).
  const Point along{toSheet.a * std::cos(g.angle) + toSheet.c * std::sin(g.angle),
                    toSheet.b * std::cos(g.angle) + toSheet.d * std::sin(g.angle)};
  const double length = std::hypot(along.x, along.y);
  const double ux = length > 0 ? along.x / length : 1, uy = length > 0 ? along.y / length : 0;
  const std::wstring name = g.name;
  const bool inverted = name.rfind(L"INV", 0) == 0;
  const std::wstring shape = inverted ? name.substr(3) : name;
  const graphics::Color first = rgb(colours[inverted ? 1 : 0]), second = rgb(colours[inverted ? 0 : 1]);
  if (shape == L"SPHERICAL" || shape == L"HEMISPHERICAL" || shape == L"CURVED") {
    out.radial = true;
    out.centre = {cx - ux * half * g.shift, cy - uy * half * g.shift};
    out.radius = half * (1 + std::fabs(g.shift));
    out.stops = {{0, second}, {1, first}};
    return true;
  }
  out.radial = false;
  out.from = {cx - ux * half, cy - uy * half};
  out.to = {cx + ux * half, cy + uy * half};
  if (shape == L"CYLINDER") {
    // Light in the middle, the colour at both sides.
    out.stops = {{0, first}, {0.5, second}, {1, first}};
  } else {
    const double middle = std::clamp(0.5 + g.shift / 2, 0.0, 1.0);
    out.stops = {{0, first},
                 {middle, graphics::Color::srgb((first.red() + second.red()) / 2, (first.green() + second.green()) / 2,
                                                (first.blue() + second.blue()) / 2)},
                 {1, second}};
  }
  return true;
}

}  // namespace cad::render
