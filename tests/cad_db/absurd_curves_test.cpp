// Curves given numbers at the ends of the double range keep to the geometry they stand for: a spline to the
// box of its control points, an ellipse to the box of its axes. One absurd value must not lose an entity's
// extents, or the drawing it lies in would look empty.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "cad/db/curve_entities.h"

using namespace cad;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

Extents3d boxOfPoints(const std::vector<Point3d>& points) {
  Extents3d box;
  for (const Point3d& p : points) box.addPoint(p);
  return box;
}

// Within `outer`, allowing a relative rounding of its size.
bool within(const Extents3d& box, const Extents3d& outer) {
  const double slackX = 1e-9 * (std::fabs(outer.minPoint.x) + std::fabs(outer.maxPoint.x));
  const double slackY = 1e-9 * (std::fabs(outer.minPoint.y) + std::fabs(outer.maxPoint.y));
  return box.minPoint.x >= outer.minPoint.x - slackX && box.maxPoint.x <= outer.maxPoint.x + slackX &&
         box.minPoint.y >= outer.minPoint.y - slackY && box.maxPoint.y <= outer.maxPoint.y + slackY;
}

bool finite(const Extents3d& box) {
  return std::isfinite(box.minPoint.x) && std::isfinite(box.minPoint.y) && std::isfinite(box.maxPoint.x) &&
         std::isfinite(box.maxPoint.y);
}

// A cubic of one span over the four control points, knots from lo to hi.
std::unique_ptr<Spline> cubic(std::vector<Point3d> points, double lo, double hi, std::vector<double> weights = {}) {
  auto s = std::make_unique<Spline>();
  s->degree = 3;
  s->controlPoints = std::move(points);
  s->knots = {lo, lo, lo, lo, hi, hi, hi, hi};
  s->weights = std::move(weights);
  s->rational = !s->weights.empty();
  return s;
}

const std::vector<Point3d> kInFrame = {{600, 100, 0}, {650, 250, 0}, {750, 100, 0}, {800, 200, 0}};

}  // namespace

TEST(AbsurdCurves, SplinesKeepWithinTheirControlPoints) {
  struct Case {
    const char* name;
    std::unique_ptr<Spline> spline;
  };
  Case cases[] = {
      {"knots over the whole range", cubic(kInFrame, -1e308, 1e308)},
      {"knots at the largest doubles", cubic(kInFrame, -kMax, kMax)},
      {"a weight of 1e308", cubic(kInFrame, 0, 1, {1, 1e308, 1, 1})},
      {"weights of the largest double", cubic(kInFrame, 0, 1, {kMax, 1, kMax, 1})},
      {"weights next to nothing", cubic(kInFrame, 0, 1, {1e-308, 1, 1, 1e-308})},
      {"weights too small beside the largest to count", cubic(kInFrame, 0, 1, {kMax, 1e-300, 1e-300, kMax})},
      {"control points at both ends of the range",
       cubic({{600, 100, 0}, {kMax, 150, 0}, {-kMax, 200, 0}, {800, 250, 0}}, 0, 1)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Extents3d hull = boxOfPoints(c.spline->controlPoints);
    Extents3d box;
    EXPECT_EQ(c.spline->getGeomExtents(box), eOk);
    EXPECT_TRUE(finite(box));
    EXPECT_TRUE(within(box, hull)) << box.minPoint.x << "," << box.minPoint.y << " " << box.maxPoint.x << ","
                                   << box.maxPoint.y;
    // What the plot draws: the pieces' ends lie on the curve, in the same box.
    const std::vector<Point3d> pieces = c.spline->bezierPieces(0.01);
    if (pieces.empty()) {
      ADD_FAILURE() << "nothing drawn";
      continue;
    }
    std::vector<Point3d> ends;
    for (std::size_t i = 0; i < pieces.size(); i += 3) ends.push_back(pieces[i]);
    const Extents3d drawn = boxOfPoints(ends);
    EXPECT_TRUE(finite(drawn));
    EXPECT_TRUE(within(drawn, hull));
    // A clamped curve starts and ends on its end control points.
    EXPECT_NEAR(pieces.front().x, c.spline->controlPoints.front().x, 1e-6);
    EXPECT_NEAR(pieces.back().y, c.spline->controlPoints.back().y, 1e-6);
  }

  // Knots scaled alike give the same curve: the absurd range draws what the unit range draws.
  Extents3d unit, absurd;
  ASSERT_EQ(cubic(kInFrame, 0, 1)->getGeomExtents(unit), eOk);
  ASSERT_EQ(cubic(kInFrame, -1e308, 1e308)->getGeomExtents(absurd), eOk);
  EXPECT_NEAR(absurd.minPoint.x, unit.minPoint.x, 1e-9);
  EXPECT_NEAR(absurd.minPoint.y, unit.minPoint.y, 1e-9);
  EXPECT_NEAR(absurd.maxPoint.x, unit.maxPoint.x, 1e-9);
  EXPECT_NEAR(absurd.maxPoint.y, unit.maxPoint.y, 1e-9);

  // A weight far above the others pulls the curve onto its control point.
  Extents3d pulled;
  ASSERT_EQ(cubic(kInFrame, 0, 1, {1, 1e308, 1, 1})->getGeomExtents(pulled), eOk);
  EXPECT_NEAR(pulled.maxPoint.y, 250, 1e-6);
}

TEST(AbsurdCurves, EllipsesWithParametersFarApartKeepWithinTheirAxes) {
  for (const auto& [start, end] : {std::pair{-1e308, 1e308}, std::pair{-kMax, kMax}, std::pair{kMax, -kMax}}) {
    SCOPED_TRACE(std::to_string(start));
    Ellipse ellipse;
    ellipse.center = {700, 150, 0};
    ellipse.majorAxis = {50, 0, 0};
    ellipse.radiusRatio = 0.5;
    ellipse.startParam = start;
    ellipse.endParam = end;
    const double sweep = ellipse.sweep();
    EXPECT_GT(sweep, 0);
    EXPECT_LE(sweep, 2 * std::numbers::pi);
    Extents3d box;
    ASSERT_EQ(ellipse.getGeomExtents(box), eOk);
    EXPECT_TRUE(finite(box));
    Extents3d axes;
    axes.addPoint({650, 125, 0});
    axes.addPoint({750, 175, 0});
    EXPECT_TRUE(within(box, axes));
  }
}
