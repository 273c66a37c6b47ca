// A spline drawn as cubic Bézier pieces: exactly, one piece a span, where its spans are cubics; within the
// tolerance asked, in a bounded number of pieces a span, where they are not.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cad/db/curve_entities.h"

using namespace cad;

namespace {

// Evaluates cubic piece `piece` at f from 0 to 1 by Bernstein weights over points 3·piece to
// 3·piece+3, so neighbouring pieces share an end point; at f = 0.5 the weights are 1/8, 3/8, 3/8,
// 1/8.
Point3d onPiece(const std::vector<Point3d>& pieces, std::size_t piece, double f) {
  const Point3d &a = pieces[3 * piece], &c1 = pieces[3 * piece + 1], &c2 = pieces[3 * piece + 2],
                &b = pieces[3 * piece + 3];
  const double g = 1 - f, w0 = g * g * g, w1 = 3 * g * g * f, w2 = 3 * g * f * f, w3 = f * f * f;
  return {w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x, w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y,
          w0 * a.z + w1 * c1.z + w2 * c2.z + w3 * b.z};
}

// Pieces share end points, so n pieces take 3n+1 points: 13 points are 4 pieces, and a lone point
// is none.
std::size_t pieceCount(const std::vector<Point3d>& pieces) { return pieces.empty() ? 0 : (pieces.size() - 1) / 3; }

// Control points swing between x = 0 and x = 100, climb 30 a point and cycle z through 0, 5, 10;
// any weights given make the spline rational.
std::unique_ptr<Spline> zigzag(int points, int degree, std::vector<double> weights = {}) {
  auto s = std::make_unique<Spline>();
  s->degree = degree;
  for (int k = 0; k < points; ++k) s->controlPoints.push_back({(k % 2) * 100.0, k * 30.0, (k % 3) * 5.0});
  s->weights = std::move(weights);
  s->rational = !s->weights.empty();
  return s;
}

// A full circle of radius 100 about the origin: nine control points, degree two, quarter-circle spans.
std::unique_ptr<Spline> circle() {
  // Each odd point is a square's corner weighted √½, which bends its quadratic span onto the
  // circle exactly. Each doubled inner knot closes a quarter as its own span; 12 knots are 9
  // points plus degree 2 plus 1.
  auto s = std::make_unique<Spline>();
  s->degree = 2;
  s->rational = true;
  const double w = std::sqrt(0.5);
  const double corners[9][2] = {{100, 0},     {100, 100}, {0, 100},    {-100, 100}, {-100, 0},
                                {-100, -100}, {0, -100},  {100, -100}, {100, 0}};
  for (int k = 0; k < 9; ++k) {
    s->controlPoints.push_back({corners[k][0], corners[k][1], 0});
    s->weights.push_back(k % 2 == 1 ? w : 1);
  }
  s->knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  return s;
}

TEST(SplinePieces, CubicSpansAndFitPointsAreOnePieceASpanExactly) {
  auto fitted = std::make_unique<Spline>();
  fitted->fitPoints = {{0, 0, 0}, {40, 70, 0}, {80, -20, 0}, {150, 60, 0}, {200, 0, 0}};
  // The inner knots 0.5 and 2 split 0 to 7 into three spans where the clamped uniform case has
  // four.
  auto uneven = zigzag(6, 3);
  uneven->knots = {0, 0, 0, 0, 0.5, 2, 7, 7, 7, 7};
  const struct {
    const char* name;
    std::unique_ptr<Spline> spline;
    std::size_t spans;
  } cases[] = {
      {"cubic, clamped uniform knots", zigzag(7, 3), 4},
      {"cubic, uneven knots", std::move(uneven), 3},
      {"quadratic with equal weights", zigzag(6, 2, {2, 2, 2, 2, 2, 2}), 4},
      {"through fit points", std::move(fitted), 4},
  };
  // Equal weights cancel, so the quadratic case is a polynomial and raises to cubic spans without
  // error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.spline->spansAreCubic());
    // A tolerance no piece could keep to unless it were the curve itself.
    const std::vector<Point3d> pieces = c.spline->bezierPieces(1e-300);
    ASSERT_EQ(pieceCount(pieces), c.spans);
    ASSERT_EQ(pieces.size(), 3 * c.spans + 1);
    const int steps = 16;
    const std::vector<Point3d> samples = c.spline->sampled(steps);
    // The sampling must be steps a span plus the closing point, for the samples to map one to one
    // onto the pieces below.
    ASSERT_EQ(samples.size(), c.spans * steps + 1);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      // The final sample falls past the last piece and is clamped onto its end: 4 spans at 16
      // steps give k = 64, piece 3, f = (64 − 48)/16 = 1.
      const std::size_t piece = std::min(k / steps, c.spans - 1);
      const double f = static_cast<double>(k - piece * steps) / steps;
      EXPECT_LT(onPiece(pieces, piece, f).distanceTo(samples[k]), 1e-6) << "sample " << k;
    }
  }
}

TEST(SplinePieces, OtherSplinesKeepWithinTheToleranceInBoundedPieces) {
  const std::unique_ptr<Spline> round = circle();
  // Rational weights make the circle's spans non-cubic, so only approximation applies.
  ASSERT_FALSE(round->spansAreCubic());
  std::size_t coarser = 0;
  for (const double tolerance : {1.0, 1e-2, 1e-4}) {
    SCOPED_TRACE(tolerance);
    const std::vector<Point3d> pieces = round->bezierPieces(tolerance);
    const std::size_t count = pieceCount(pieces);
    EXPECT_GE(count, 4u);
    EXPECT_LE(count, 4u * Spline::kMostPiecesPerSpan);
    // `coarser` carries the previous tolerance's count, so the counts must rise or hold as the
    // tolerance tightens.
    EXPECT_GE(count, coarser);  // a finer tolerance never takes fewer pieces
    coarser = count;
    EXPECT_LT(pieces.front().distanceTo({100, 0, 0}), 1e-9);
    EXPECT_LT(pieces.back().distanceTo({100, 0, 0}), 1e-9);
    for (std::size_t piece = 0; piece < count; ++piece) {
      for (int k = 0; k <= 32; ++k) {
        const Point3d p = onPiece(pieces, piece, k / 32.0);
        EXPECT_LT(std::fabs(std::hypot(p.x, p.y) - 100), tolerance) << "piece " << piece << " at " << k;
      }
    }
  }
  // At 1e-4 at least one quarter must take more than one piece.
  EXPECT_GT(coarser, 4u);

  // However fine the tolerance, a span is cut into no more than the most pieces.
  for (const std::unique_ptr<Spline>& spline : {zigzag(8, 5), zigzag(8, 3, {1, 1000, 1, 1000, 1, 1000, 1, 1000})}) {
    ASSERT_FALSE(spline->spansAreCubic());
    // A spline of n control points has n − degree spans here, so 8 points of degree 5 make 3.
    const std::size_t spans = spline->controlPoints.size() - static_cast<std::size_t>(spline->degree);
    // A tolerance no approximation can meet forces every span to the cap.
    const std::vector<Point3d> pieces = spline->bezierPieces(1e-300);
    EXPECT_GT(pieceCount(pieces), spans);
    EXPECT_LE(pieceCount(pieces), spans * Spline::kMostPiecesPerSpan);
    const std::vector<Point3d> samples = spline->sampled(4);
    EXPECT_LT(pieces.front().distanceTo(samples.front()), 1e-9);
    EXPECT_LT(pieces.back().distanceTo(samples.back()), 1e-9);
  }
}

// An empty spline gives no points, one fit point a single point and zero pieces, two fit points
// one straight piece along y = 2x.
TEST(SplinePieces, SplinesOfTooFewPointsAreWhatTheirPointsDraw) {
  auto spline = std::make_unique<Spline>();
  EXPECT_TRUE(spline->bezierPieces(0.01).empty());
  spline->fitPoints = {{1, 2, 0}};
  EXPECT_EQ(spline->bezierPieces(0.01).size(), 1u);
  spline->fitPoints = {{0, 0, 0}, {30, 60, 0}};
  const std::vector<Point3d> pieces = spline->bezierPieces(0.01);
  ASSERT_EQ(pieces.size(), 4u);
  for (int k = 0; k <= 8; ++k) {
    const Point3d p = onPiece(pieces, 0, k / 8.0);
    EXPECT_NEAR(p.y, 2 * p.x, 1e-9);  // on the straight line between them
  }
}

}  // namespace
