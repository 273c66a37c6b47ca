#include "cad/db/curve_entities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cad/db/rx_class_definition.h"

namespace cad {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Homogeneous {
  double x, y, z, w;
};

bool usableKnots(const std::vector<double>& knots, std::size_t count) {
  if (knots.size() != count) return false;
  for (std::size_t i = 0; i < knots.size(); ++i) {
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
  }
  return knots.front() < knots.back();
}

// De Boor's algorithm in homogeneous coordinates, for t in the span [knots[k], knots[k + 1]).
Point3d deBoor(const std::vector<Homogeneous>& points, const std::vector<double>& knots, int p, std::size_t k,
               double t, std::vector<Homogeneous>& d) {
  d.assign(points.begin() + static_cast<std::ptrdiff_t>(k - p), points.begin() + static_cast<std::ptrdiff_t>(k + 1));
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      const double lo = knots[j + k - p], hi = knots[j + 1 + k - r];
      const double alpha = hi > lo ? (t - lo) / (hi - lo) : 0, beta = 1 - alpha;
      Homogeneous& a = d[j];
      const Homogeneous& b = d[j - 1];
      // Weighted as a mean, not as a step from b: the step between far control points of opposite signs overflows.
      a = {beta * b.x + alpha * a.x, beta * b.y + alpha * a.y, beta * b.z + alpha * a.z, beta * b.w + alpha * a.w};
    }
  }
  const Homogeneous& r = d[p];
  const double w = r.w != 0 ? r.w : 1;
  return {r.x / w, r.y / w, r.z / w};
}

// Fit point i, wrapped round a closed curve and held at the ends of an open one.
const Point3d& fitPointAt(const std::vector<Point3d>& fit, bool closed, std::ptrdiff_t i) {
  const auto count = static_cast<std::ptrdiff_t>(fit.size());
  if (closed) return fit[static_cast<std::size_t>(((i % count) + count) % count)];
  return fit[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, count - 1))];
}

// A curve through the fit points (Catmull-Rom), for splines the file gives by fit points alone.
std::vector<Point3d> throughFitPoints(const std::vector<Point3d>& fit, bool closed, int perSpan) {
  const std::size_t n = fit.size();
  if (n < 3) return fit;
  const auto at = [&](std::ptrdiff_t i) { return fitPointAt(fit, closed, i); };
  std::vector<Point3d> out;
  const std::size_t spans = closed ? n : n - 1;
  for (std::size_t s = 0; s < spans; ++s) {
    const auto i = static_cast<std::ptrdiff_t>(s);
    const Point3d p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    for (int k = 0; k < perSpan; ++k) {
      const double t = static_cast<double>(k) / perSpan, t2 = t * t, t3 = t2 * t;
      const auto blend = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
      };
      out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y), blend(p0.z, p1.z, p2.z, p3.z)});
    }
  }
  out.push_back(closed ? fit.front() : fit.back());
  return out;
}

}  // namespace

Vector3d Ellipse::minorAxis() const {
  const Vector3d& n = normal;
  const Vector3d& a = majorAxis;
  const double length = std::hypot(n.x, n.y, n.z);
  const double k = length > 0 ? radiusRatio / length : 0;
  return {(n.y * a.z - n.z * a.y) * k, (n.z * a.x - n.x * a.z) * k, (n.x * a.y - n.y * a.x) * k};
}

double Ellipse::sweep() const {
  double s = endParam - startParam;
  // Parameters far apart: the difference of the turns they stand for, which cannot overflow.
  if (!std::isfinite(s)) s = std::fmod(endParam, kTwoPi) - std::fmod(startParam, kTwoPi);
  s = std::fmod(s, kTwoPi);
  if (!(s > 1e-12)) s += kTwoPi;
  return s;
}

bool Ellipse::isClosed() const { return sweep() >= kTwoPi - 1e-9; }

namespace {

// A spline's control points (weighted), degree and knots, with the knots made up where the file's are unusable.
struct Basis {
  std::vector<Homogeneous> h;
  std::vector<double> u;
  int p = 1;
};

Basis basisOf(const Spline& spline) {
  Basis b;
  const std::vector<Point3d>& points = spline.controlPoints;
  const bool weighted = spline.weights.size() == points.size();
  const auto weightAt = [&](std::size_t i) {
    const double w = weighted ? spline.weights[i] : 1;
    return w > 0 && std::isfinite(w) ? w : 1;
  };
  // Weights count only relative to each other: taken over the largest, a weighted point cannot overflow.
  double largest = 0;
  for (std::size_t i = 0; i < points.size(); ++i) largest = std::max(largest, weightAt(i));
  b.h.reserve(points.size() + 16);
  for (std::size_t i = 0; i < points.size(); ++i) {
    double w = weightAt(i) / largest;
    if (!(w > 0)) w = std::numeric_limits<double>::min();  // too small beside the largest to count
    b.h.push_back({points[i].x * w, points[i].y * w, points[i].z * w, w});
  }
  int p = std::clamp(spline.degree, 1, 15);
  if (static_cast<std::size_t>(p) >= b.h.size()) p = static_cast<int>(b.h.size()) - 1;
  b.p = p;
  b.u = spline.knots;
  // The curve does not change when its knots are scaled alike; halved, their range is always a number.
  if (!b.u.empty() && !std::isfinite(b.u.back() - b.u.front())) {
    for (double& u : b.u) u /= 2;
  }
  if (!usableKnots(b.u, b.h.size() + p + 1)) {
    b.u.clear();
    if (spline.isClosed()) {
      // A closed curve from its control points alone: wrap the first p round and run uniform knots.
      for (int i = 0; i < p; ++i) b.h.push_back(b.h[static_cast<std::size_t>(i)]);
      for (std::size_t i = 0; i < b.h.size() + p + 1; ++i) b.u.push_back(static_cast<double>(i));
    } else {
      // Clamped uniform: the curve starts and ends on the end control points.
      const std::size_t n = b.h.size();
      for (std::size_t i = 0; i < n + p + 1; ++i) {
        const double v = static_cast<double>(
            std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(i) - p, 0, static_cast<std::ptrdiff_t>(n) - p));
        b.u.push_back(v);
      }
    }
  }
  return b;
}

// Each piece's control points from its ends and the directions there (per unit of `length`, its parameter's
// run): a cubic Hermite piece.
void appendPiece(std::vector<Point3d>& out, const Point3d& a, const Point3d& da, const Point3d& b, const Point3d& db,
                 double length) {
  const double k = length / 3;
  out.push_back({a.x + da.x * k, a.y + da.y * k, a.z + da.z * k});
  out.push_back({b.x - db.x * k, b.y - db.y * k, b.z - db.z * k});
  out.push_back(b);
}

}  // namespace

std::vector<Point3d> Spline::sampled(int perSpan) const {
  perSpan = std::max(perSpan, 1);
  if (controlPoints.size() < 2) return throughFitPoints(fitPoints, isClosed(), perSpan);
  const Basis b = basisOf(*this);
  std::vector<Point3d> out;
  std::vector<Homogeneous> work;
  const std::size_t n = b.h.size();
  std::size_t lastSpan = static_cast<std::size_t>(b.p);
  for (std::size_t k = static_cast<std::size_t>(b.p); k < n; ++k) {
    if (!(b.u[k] < b.u[k + 1])) continue;
    lastSpan = k;
    for (int s = 0; s < perSpan; ++s) {
      const double t = b.u[k] + (b.u[k + 1] - b.u[k]) * (static_cast<double>(s) / perSpan);
      out.push_back(deBoor(b.h, b.u, b.p, k, t, work));
    }
  }
  out.push_back(deBoor(b.h, b.u, b.p, lastSpan, b.u[n], work));
  return out;
}

bool Spline::spansAreCubic() const {
  if (controlPoints.size() < 2) return true;
  if (degree > 3) return false;
  if (weights.size() != controlPoints.size()) return true;
  // Equal weights cancel out.
  for (double w : weights) {
    if (w != weights.front()) return false;
  }
  return true;
}

std::vector<Point3d> Spline::bezierPieces(double tolerance) const {
  std::vector<Point3d> out;
  if (controlPoints.size() < 2) {
    const std::size_t n = fitPoints.size();
    if (n == 0) return out;
    out.push_back(fitPoints[0]);
    if (n < 3) {
      // Straight, as sampled() draws so few points.
      for (std::size_t i = 1; i < n; ++i) {
        const Point3d& a = fitPoints[i - 1];
        const Point3d d{fitPoints[i].x - a.x, fitPoints[i].y - a.y, fitPoints[i].z - a.z};
        appendPiece(out, a, d, fitPoints[i], d, 1);
      }
      return out;
    }
    // Each Catmull-Rom span is a cubic: its direction at a fit point is half the step between its neighbours.
    const bool closed = isClosed();
    const auto at = [&](std::ptrdiff_t i) { return fitPointAt(fitPoints, closed, i); };
    const auto direction = [&](std::ptrdiff_t i) {
      const Point3d a = at(i - 1), b = at(i + 1);
      return Point3d{(b.x - a.x) / 2, (b.y - a.y) / 2, (b.z - a.z) / 2};
    };
    const std::size_t spans = closed ? n : n - 1;
    for (std::size_t s = 0; s < spans; ++s) {
      const auto i = static_cast<std::ptrdiff_t>(s);
      appendPiece(out, at(i), direction(i), at(i + 1), direction(i + 1), 1);
    }
    return out;
  }
  const bool cubic = spansAreCubic();
  const Basis b = basisOf(*this);
  std::vector<Homogeneous> work;
  // A span's position and direction at t, from its own polynomial (which runs on past the span's knots): the
  // central difference is exact for a cubic but for rounding.
  const auto point = [&](std::size_t k, double t, Point3d& direction) {
    const double step = (b.u[k + 1] - b.u[k]) * 1e-4;
    const Point3d before = deBoor(b.h, b.u, b.p, k, t - step, work), after = deBoor(b.h, b.u, b.p, k, t + step, work);
    direction = {(after.x - before.x) / (2 * step), (after.y - before.y) / (2 * step),
                 (after.z - before.z) / (2 * step)};
    return deBoor(b.h, b.u, b.p, k, t, work);
  };
  // A piece from t0 to t1, halved while it strays from the curve at its quarters.
  const auto piece = [&](auto& self, std::size_t k, double t0, const Point3d& a, const Point3d& da, double t1,
                         const Point3d& e, const Point3d& de, int depth) -> void {
    const std::size_t at = out.size();
    appendPiece(out, a, da, e, de, t1 - t0);
    if (cubic || depth == 0) return;
    const Point3d c1 = out[at], c2 = out[at + 1];
    double stray = 0;
    for (const double f : {0.25, 0.5, 0.75}) {
      const Point3d on = deBoor(b.h, b.u, b.p, k, t0 + (t1 - t0) * f, work);
      const double g = 1 - f, w0 = g * g * g, w1 = 3 * g * g * f, w2 = 3 * g * f * f, w3 = f * f * f;
      stray = std::max(stray, std::hypot(on.x - (w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * e.x),
                                         on.y - (w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * e.y)));
    }
    if (!(stray > tolerance)) return;
    out.resize(at);
    const double middle = (t0 + t1) / 2;
    Point3d dm;
    const Point3d m = point(k, middle, dm);
    self(self, k, t0, a, da, middle, m, dm, depth - 1);
    self(self, k, middle, m, dm, t1, e, de, depth - 1);
  };
  const int depth = static_cast<int>(std::log2(kMostPiecesPerSpan));
  const std::size_t n = b.h.size();
  for (std::size_t k = static_cast<std::size_t>(b.p); k < n; ++k) {
    if (!(b.u[k] < b.u[k + 1])) continue;
    Point3d da, de;
    const Point3d a = point(k, b.u[k], da), e = point(k, b.u[k + 1], de);
    if (out.empty()) out.push_back(a);
    piece(piece, k, b.u[k], a, da, b.u[k + 1], e, de, depth);
  }
  return out;
}

QUODL_RX_CLASS(Ellipse, L"AcDbEllipse")
QUODL_RX_CLASS(Spline, L"AcDbSpline")
QUODL_RX_CLASS(Polyline3d, L"AcDb3dPolyline")

}  // namespace cad
