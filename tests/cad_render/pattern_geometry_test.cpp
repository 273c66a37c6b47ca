// The geometry of hatch patterns, linetype dashes and wide bulged segments as the renderer lays them out: a
// pattern based far from its boundary, pattern lines met with the boundary's edges, and what is left out beyond
// the part of the sheet that shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <tuple>
#include <vector>

#include "cad/db/curve_entities.h"
#include "cad/db/database.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_reader.h"
#include "cad/extents/drawn_work.h"
#include "cad/extents/extents_outline.h"
#include "cad/render/curve_paths.h"
#include "cad/render/hatch_fill.h"
#include "cad/render/linetypes.h"
#include "cad/render/work_meter.h"

namespace {

using namespace cad::render;
using graphics::BezierPath;
using graphics::Point;
using Kind = BezierPath::Element::Kind;

struct Segment {
  Point a, b;
};

// A path of moves and lines as its segments, each from its move to its line.
std::vector<Segment> segmentsOf(const BezierPath& path) {
  std::vector<Segment> out;
  Point at;
  for (const BezierPath::Element& e : path.elements()) {
    if (e.kind == Kind::lineTo) out.push_back({at, e.points[0]});
    if (e.kind == Kind::moveTo || e.kind == Kind::lineTo) at = e.points[0];
  }
  return out;
}

// In order of their ends, to a millionth (two ways of finding one segment differ by rounding).
std::vector<Segment> sorted(std::vector<Segment> s) {
  const auto key = [](const Segment& p) {
    return std::make_tuple(std::llround(p.a.y * 1e6), std::llround(p.a.x * 1e6), std::llround(p.b.y * 1e6),
                           std::llround(p.b.x * 1e6));
  };
  std::sort(s.begin(), s.end(), [&](const Segment& p, const Segment& q) { return key(p) < key(q); });
  return s;
}

void expectSameSegments(const std::vector<Segment>& got, const std::vector<Segment>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  const std::vector<Segment> g = sorted(got), w = sorted(want);
  for (std::size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(g[i].a.x, w[i].a.x, tolerance);
    EXPECT_NEAR(g[i].a.y, w[i].a.y, tolerance);
    EXPECT_NEAR(g[i].b.x, w[i].b.x, tolerance);
    EXPECT_NEAR(g[i].b.y, w[i].b.y, tolerance);
  }
}

std::unique_ptr<cad::Hatch> hatchOf(std::vector<std::vector<cad::Point2d>> loops, double degrees, cad::Point2d base,
                                    cad::Point2d offset, std::vector<double> dashes = {}) {
  auto hatch = std::make_unique<cad::Hatch>();
  hatch->patternName = L"USER";
  hatch->loops = std::move(loops);
  hatch->patternLines.push_back({degrees * std::numbers::pi / 180, base, offset, std::move(dashes)});
  return hatch;
}

// A base point 1e17 away (past where a double counts in ones) lays the same lines and dashes as the base it
// stands for near the boundary: whole offsets and whole periods away.
TEST(PatternGeometry, APatternBasedFarAwayLaysTheLinesOfItsNearBase) {
  const std::vector<std::vector<cad::Point2d>> square = {{{0, 0}, {40, 0}, {40, 30}, {0, 30}},
                                                          {{10, 10}, {20, 10}, {20, 20}, {10, 20}}};
  struct Case {
    const char* name;
    cad::Point2d far, near, offset;
    std::vector<double> dashes;
  };
  // 1e17 is a whole number of 0.25s and of 1s; it is 1 past a whole number of 3s.
  const Case cases[] = {
      {"lines across a far base", {0, 1e17}, {0, 0}, {0, 0.25}, {}},
      {"dashes along a far base", {1e17, 1e17}, {0, 0}, {0, 0.25}, {0.5, -0.5}},
      {"a far base between the lines", {1e17, 1e17}, {1, 1}, {0, 3}, {2, -1}},
      {"far below, the lines shifted along", {-1e17, -1e17}, {0.5, -1}, {0.5, 3}, {1, -0.5, 0, -1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierPath far, near;
    ASSERT_TRUE(patternPath(*hatchOf(square, 0, c.far, c.offset, c.dashes), {}, 1000000, far));
    ASSERT_TRUE(patternPath(*hatchOf(square, 0, c.near, c.offset, c.dashes), {}, 1000000, near));
    EXPECT_GT(segmentsOf(near).size(), 10u);
    expectSameSegments(segmentsOf(far), segmentsOf(near), 1e-9);
  }
  // Against the definition: the line through base + k·offset has its pattern start there. From the far base of
  // the last case, the line at y = 3j − 1 starts at x = 0.5 + 0.5j (whole periods of 3 aside): its dashes start
  // there, its dots 1.5 on.
  BezierPath far;
  ASSERT_TRUE(patternPath(*hatchOf(square, 0, {-1e17, -1e17}, {0.5, 3}, {1, -0.5, 0, -1.5}), {}, 1000000, far));
  std::size_t checked = 0;
  for (const Segment& s : segmentsOf(far)) {
    if (s.a.x <= 1e-9 || std::fabs(s.a.x - 20) < 1e-9) continue;  // cut by the boundary
    const double j = (s.a.y + 1) / 3;
    ASSERT_NEAR(j, std::round(j), 1e-9);
    const bool dot = s.a.x == s.b.x;
    EXPECT_NEAR(std::remainder(s.a.x - (0.5 + 0.5 * j) - (dot ? 1.5 : 0), 3), 0, 1e-9) << s.a.x << ", " << s.a.y;
    ++checked;
  }
  EXPECT_GT(checked, 100u);
  // Turned lines from a base far off: as many lines as the boundary spans, and no dash outside it.
  BezierPath turned;
  ASSERT_TRUE(patternPath(*hatchOf(square, 45, {1e17, -3e17}, {-1, 1}, {0.5, -0.25}), {}, 1000000, turned));
  const std::vector<Segment> dashes = segmentsOf(turned);
  EXPECT_GT(dashes.size(), 100u);
  for (const Segment& s : dashes) {
    for (const Point& p : {s.a, s.b}) EXPECT_TRUE(p.x >= -1e-9 && p.x <= 40 + 1e-9 && p.y >= -1e-9 && p.y <= 30 + 1e-9);
  }
}

// Every line met with every edge, as the plain way does it: the crossings on each line, even-odd.
std::vector<Segment> allPairs(const cad::Hatch& hatch, long first, long last) {
  const cad::Hatch::PatternLine& family = hatch.patternLines[0];
  const double dx = std::cos(family.angle), dy = std::sin(family.angle), nx = -dy, ny = dx;
  std::vector<Segment> out;
  for (long k = first; k <= last; ++k) {
    const double ox = family.base.x + family.offset.x * k, oy = family.base.y + family.offset.y * k;
    std::vector<double> crossings;
    for (const auto& loop : hatch.loops) {
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const cad::Point2d a = loop[i], b = loop[(i + 1) % loop.size()];
        const double sa = (a.x - ox) * nx + (a.y - oy) * ny, sb = (b.x - ox) * nx + (b.y - oy) * ny;
        if ((sa > 0) == (sb > 0)) continue;
        const double f = sa / (sa - sb);
        crossings.push_back((a.x + (b.x - a.x) * f - ox) * dx + (a.y + (b.y - a.y) * f - oy) * dy);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      out.push_back({{ox + dx * crossings[i], oy + dy * crossings[i]}, {ox + dx * crossings[i + 1], oy + dy * crossings[i + 1]}});
    }
  }
  return out;
}

// Loops whose vertices lie on the lines, edges along them, islands and spikes: the sweep over edges ordered
// across the lines finds what meeting every line with every edge finds.
TEST(PatternGeometry, TheSweepFindsWhatEveryLineMetWithEveryEdgeFinds) {
  std::vector<cad::Point2d> star;
  for (int i = 0; i < 400; ++i) {
    const double t = 2 * std::numbers::pi * i / 400, r = 8 + 3 * std::sin(17 * t);
    star.push_back({20 + r * std::cos(t), 15 + r * std::sin(t)});
  }
  // A comb: teeth ending on lines, edges lying along lines, a spike touching a line with its tip.
  const std::vector<cad::Point2d> comb = {{0, 0}, {10, 0}, {10, 5}, {8, 5}, {8, 2}, {6, 2}, {6, 5}, {5, 5},
                                          {4, 6.5}, {3, 5}, {0, 5}};
  struct Case {
    const char* name;
    std::vector<std::vector<cad::Point2d>> loops;
    double degrees;
    cad::Point2d offset;
  };
  const Case cases[] = {
      {"vertices and edges on the lines", {comb}, 0, {0, 0.5}},
      {"a square with a square island, corners on the lines", {{{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {{2, 2}, {6, 2}, {6, 6}, {2, 6}}}, 0, {0, 1}},
      {"upright lines through the comb's teeth", {comb}, 90, {-1, 0}},
      {"a star of 400 vertices in a square, lines at 30°", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, star}, 30, {-0.25, 0.433}},
      {"the star alone, lines at 45° the other way round", {star}, 45, {0.3, -0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<cad::Hatch> hatch = hatchOf(c.loops, c.degrees, {0, 0}, c.offset);
    BezierPath path;
    ASSERT_TRUE(patternPath(*hatch, {}, 1000000, path));
    const std::vector<Segment> want = allPairs(*hatch, -1000, 1000);
    EXPECT_GT(want.size(), 5u);
    expectSameSegments(segmentsOf(path), want, 1e-9);
  }
}

// The part of a segment inside a box, or false.
bool inside(const Segment& s, const graphics::Rect& box, Segment& part) {
  double a = 0, b = 1;
  const auto slab = [&](double from, double delta, double low, double high) {
    if (delta == 0) return from >= low && from <= high;
    double f0 = (low - from) / delta, f1 = (high - from) / delta;
    if (f0 > f1) std::swap(f0, f1);
    a = std::max(a, f0), b = std::min(b, f1);
    return a < b;
  };
  if (!slab(s.a.x, s.b.x - s.a.x, box.minX(), box.maxX()) || !slab(s.a.y, s.b.y - s.a.y, box.minY(), box.maxY()))
    return false;
  const auto at = [&](double f) { return Point{s.a.x + (s.b.x - s.a.x) * f, s.a.y + (s.b.y - s.a.y) * f}; };
  part = {at(a), at(b)};
  return true;
}

std::vector<Segment> within(const std::vector<Segment>& all, const graphics::Rect& box) {
  std::vector<Segment> out;
  Segment part;
  for (const Segment& s : all) {
    if (inside(s, box, part) && std::hypot(part.b.x - part.a.x, part.b.y - part.a.y) > 1e-9) out.push_back(part);
  }
  return out;
}

// A hatch far larger than the part of the sheet that shows makes the lines and dashes there, and not many
// beyond: what shows is what the whole pattern shows.
TEST(PatternGeometry, APatternMakesOnlyWhatShowsOfIt) {
  const std::vector<std::vector<cad::Point2d>> big = {{{-600, -600}, {900, -600}, {900, 900}, {-600, 900}},
                                                       {{100, 100}, {300, 120}, {200, 300}}};
  const graphics::Rect window{0, 0, 420, 297};
  const graphics::AffineTransform toSheet{2, 0, 0, 2, -100, -50};
  for (const auto& dashes : {std::vector<double>{}, std::vector<double>{3, -1.5, 0, -1.5}}) {
    SCOPED_TRACE(dashes.size());
    const std::unique_ptr<cad::Hatch> hatch = hatchOf(big, 30, {0, 0}, {-1.5, 2.6}, dashes);
    BezierPath whole, culled;
    ASSERT_TRUE(patternPath(*hatch, toSheet, 100000000, whole));
    ASSERT_TRUE(patternPath(*hatch, toSheet, 100000000, culled, &window));
    EXPECT_LT(culled.elements().size() * 4, whole.elements().size());
    // A dot is a dash of no length: counted apart, as the crop drops it.
    std::size_t dots = 0, dotsShown = 0;
    for (const Segment& s : segmentsOf(culled)) {
      dots += s.a.x == s.b.x && s.a.y == s.b.y;
      dotsShown += s.a.x == s.b.x && s.a.y == s.b.y && window.contains(s.a);
    }
    std::size_t wholeDotsShown = 0;
    for (const Segment& s : segmentsOf(whole)) wholeDotsShown += s.a.x == s.b.x && s.a.y == s.b.y && window.contains(s.a);
    EXPECT_EQ(dotsShown, wholeDotsShown);
    EXPECT_EQ(dots > 0, !dashes.empty());
    expectSameSegments(within(segmentsOf(culled), window), within(segmentsOf(whole), window), 1e-6);
  }
}

// The dashes a path of lines draws, as segments on the sheet: each subpath's pattern from its phase.
std::vector<Segment> dashesOf(const BezierPath& path) {
  std::vector<Segment> out;
  double every = 0;
  for (double run : path.dashes) every += run;
  Point at, start;
  double into = 0;  // where the pattern stands at `at`
  for (const BezierPath::Element& e : path.elements()) {
    if (e.kind == Kind::moveTo) {
      at = start = e.points[0];
      into = std::fmod(path.dashPhase, every);
      continue;
    }
    const Point end = e.kind == Kind::close ? start : e.points[0];
    const double length = std::hypot(end.x - at.x, end.y - at.y);
    const auto point = [&](double d) {
      return length > 0 ? Point{at.x + (end.x - at.x) * d / length, at.y + (end.y - at.y) * d / length} : at;
    };
    // Walk the runs from where the pattern stands; dots (no length) are left to the phase the dashes show.
    double d = -into;
    std::size_t run = 0;
    while (d < length) {
      const double from = d, to = d + path.dashes[run];
      if (run % 2 == 0 && to > 0 && to > from) out.push_back({point(std::max(from, 0.0)), point(std::min(to, length))});
      d = to;
      run = (run + 1) % path.dashes.size();
    }
    into = std::fmod(length + into, every);
    at = end;
  }
  return out;
}

std::vector<Segment> dashesOf(const std::vector<BezierPath>& pieces) {
  std::vector<Segment> all;
  for (const BezierPath& p : pieces) {
    const std::vector<Segment> some = dashesOf(p);
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

// Dashes cut to the part of the sheet that shows: the same dashes show there as the whole path draws, and far
// fewer are drawn; a path that shows whole is left as it is.
TEST(PatternGeometry, DashesCutToTheWindowShowAsTheWholePathShows) {
  const graphics::Rect window{100, 100, 200, 150};
  struct Case {
    const char* name;
    std::vector<std::vector<Point>> subpaths;
    bool closed;
    std::size_t mostPieces;
  };
  std::vector<Point> zigzag;  // in and out of the window by steps shorter than a period
  for (int i = 0; i < 200; ++i) zigzag.push_back({95.0 + i * 1.3, i % 2 == 0 ? 97.0 : 104.0});
  const Case cases[] = {
      {"a long line across the window", {{{-5000, 130}, {5000, 170}}}, false, 1},
      {"lines crossing it both ways, and one beside it", {{{150, -3000}, {160, 4000}}, {{3000, 120}, {-3000, 140}}, {{-100, 0}, {-50, 0}}}, false, 1},
      {"a zigzag in and out along its edge", {zigzag}, false, 200},
      {"a closed outline larger than the window", {{{50, 50}, {5000, 60}, {4000, 4000}, {200, 200}}}, true, 4},
      {"a line wholly inside", {{{110, 110}, {290, 240}}}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierPath path;
    for (const auto& points : c.subpaths) {
      path.moveTo(points[0]);
      for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
      if (c.closed) path.close();
    }
    path.lineWidth = 0.5;
    applyLinetype(path, {1.5, -0.75, 0, -0.75}, 2);
    ASSERT_FALSE(path.dashes.empty());
    const ShownDashes shown = shownDashes(path, window);
    ASSERT_FALSE(shown.pieces.empty());
    EXPECT_LE(shown.pieces.size(), c.mostPieces);
    double counted = 0;
    for (const BezierPath& piece : shown.pieces) counted += dashesDrawn(piece);
    EXPECT_DOUBLE_EQ(shown.dashes, counted);
    EXPECT_LE(shown.dashes, dashesDrawn(path));
    if (c.name == std::string("a long line across the window")) {
      EXPECT_LT(shown.dashes, dashesDrawn(path) / 20);
      EXPECT_EQ(shown.pieces[0].dashPhase, path.dashPhase);  // stroked with the rest of its kind
    }
    expectSameSegments(within(dashesOf(shown.pieces), window), within(dashesOf(path), window), 1e-6);
  }
}

// A wide bulged segment is drawn as cubic pieces that keep within the flatness of its true sides, however large
// it is on the sheet, and not at all where it is off the part that shows.
TEST(PatternGeometry, AWideBulgedSegmentKeepsWithinTheFlatnessInFewPieces) {
  for (const double scale : {1.0, 40.0, 3000.0}) {
    SCOPED_TRACE(scale);
    cad::Polyline pline;
    pline.vertices = {{{0, 0}, 1, 2, 6}, {{10, 0}, 0.4, 6, 1}, {{14, 3}}};
    WidePolyline wide;
    const graphics::AffineTransform toSheet{scale, 0, 0, scale, 0, 0};
    ASSERT_TRUE(widePolyline(pline, toSheet, wide));
    std::size_t curves = 0;
    Point at;
    int segment = -1;
    // The true sides of each segment: c + ρ(t)·(cos t, sin t), ρ running with the width.
    struct Side {
      double cx, cy, r, w0, w1, from, sweep;
    };
    std::vector<Side> sides;
    for (std::size_t i = 0; i + 1 < pline.vertices.size(); ++i) {
      cad::ArcPiece arc;
      const auto& a = pline.vertices[i];
      ASSERT_TRUE(cad::bulgeArc(a.pt, pline.vertices[i + 1].pt, a.bulge, 0, arc));
      sides.push_back({arc.c.x, arc.c.y, arc.u.x, a.startWidth / 2, a.endWidth / 2, arc.t0, arc.sweep});
    }
    // How far a point strays from the nearer side of its segment, in points on the sheet.
    const auto stray = [&](Point p) {
      const Side& s = sides[static_cast<std::size_t>(segment)];
      const double x = p.x / scale - s.cx, y = p.y / scale - s.cy;
      double t = std::atan2(y, x) - s.from;
      t = std::remainder(t - s.sweep / 2, 2 * std::numbers::pi) + s.sweep / 2;
      const double f = std::clamp(t / s.sweep, 0.0, 1.0), w = s.w0 + (s.w1 - s.w0) * f;
      const double rho = std::hypot(x, y);
      return std::min(std::fabs(rho - (s.r + w)), std::fabs(rho - (s.r - w))) * scale;
    };
    ASSERT_EQ(wide.fills.size(), 1u);
    for (const BezierPath::Element& e : wide.fills[0].elements()) {
      if (e.kind == Kind::moveTo) ++segment;
      if (e.kind == Kind::curveTo) {
        ++curves;
        for (double u : {0.25, 0.5, 0.75, 1.0}) {
          const double v = 1 - u;
          const Point p{v * v * v * at.x + 3 * v * v * u * e.points[0].x + 3 * v * u * u * e.points[1].x + u * u * u * e.points[2].x,
                        v * v * v * at.y + 3 * v * v * u * e.points[0].y + 3 * v * u * u * e.points[1].y + u * u * u * e.points[2].y};
          EXPECT_LT(stray(p), kSheetFlatness * 1.5) << u;
        }
      }
      if (e.kind != Kind::close) at = e.points[e.kind == Kind::curveTo ? 2 : 0];
    }
    EXPECT_EQ(segment, 1);
    // A half turn takes a few pieces a side where points spaced within the flatness would take hundreds.
    EXPECT_LT(curves, scale < 100 ? 40u : 120u);
    EXPECT_GT(curves, 3u);
  }
  // Many segments are filled a few thousand at a time, every one of them drawn.
  cad::Polyline many;
  for (int i = 0; i <= 10000; ++i) many.vertices.push_back({{i % 2 * 10.0, i * 0.01}, 1, 0.2, 0.4});
  WidePolyline manyWide;
  ASSERT_TRUE(widePolyline(many, {}, manyWide));
  std::size_t outlines = 0;
  for (const BezierPath& fill : manyWide.fills) {
    std::size_t here = 0;
    for (const BezierPath::Element& e : fill.elements()) here += e.kind == Kind::moveTo;
    EXPECT_LE(here, 4096u);
    outlines += here;
  }
  EXPECT_EQ(outlines, 10000u);
  EXPECT_GT(manyWide.fills.size(), 1u);
  // Off the part of the sheet that shows, nothing is drawn; partly on, the segment is drawn.
  cad::Polyline pline;
  pline.vertices = {{{0, 0}, 1, 2, 6}, {{10, 0}, 0, 1, 1}, {{5000, 0}}};
  const graphics::Rect reach{-100, -100, 300, 300};
  WidePolyline wide;
  ASSERT_TRUE(widePolyline(pline, {}, wide, &reach));
  std::size_t moves = 0;
  for (const BezierPath& fill : wide.fills) {
    for (const BezierPath::Element& e : fill.elements()) moves += e.kind == Kind::moveTo;
  }
  EXPECT_EQ(moves, 2u);
  const graphics::Rect off{1000, 1000, 100, 100};
  WidePolyline none;
  ASSERT_TRUE(widePolyline(pline, {}, none, &off));
  for (const BezierPath& fill : none.fills) EXPECT_TRUE(fill.isEmpty());
}

// The pattern's lines and the edges they meet are charged to the page's meter as they are made: a page held to
// a small limit stops inside one hatch.
TEST(PatternGeometry, AHatchIsChargedToThePagesMeter) {
  std::vector<cad::Point2d> island;
  for (int i = 0; i < 20000; ++i) {
    const double t = 2 * std::numbers::pi * i / 20000;
    island.push_back({50 + 30 * std::cos(t), 50 + 30 * std::sin(t)});
  }
  // 20,000 lines, a hundredth of a unit apart, a point on the sheet.
  const std::unique_ptr<cad::Hatch> hatch = hatchOf({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, island}, 45, {0, 0}, {-0.005, 0.005});
  const graphics::AffineTransform toSheet{100, 0, 0, 100, 0, 0};
  BezierPath path;
  {
    WorkMeter meter({1e9, std::size_t{1} << 40});
    ASSERT_TRUE(patternPath(*hatch, toSheet, 10000000, path));
    EXPECT_GT(meter.work(), 2 * WorkMeter::kPollEvery);
  }
  WorkMeter meter({1000, std::size_t{1} << 40});
  BezierPath stopped;
  EXPECT_THROW(patternPath(*hatch, toSheet, 10000000, stopped), PageStopped);
  EXPECT_LT(stopped.elements().size(), path.elements().size());
}

}  // namespace

namespace {

// The open budget counts the dashes of a model line seen through a viewport as the page draws them: sized on
// paper where $PSLTSCALE says so, along no more of the line than the viewport shows.
TEST(PatternGeometry, DashesSizedOnPaperAreCountedOnPaper) {
  const auto drawing = [](int psltscale) {
    return "0\nSECTION\n2\nHEADER\n9\n$PSLTSCALE\n70\n" + std::to_string(psltscale) +
           "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nHALF\n70\n0\n3\nhalf\n72\n65\n"
           "73\n2\n40\n1.0\n49\n0.5\n49\n-0.5\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n6\nHALF\n"
           "10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";
  };
  struct Case {
    int psltscale;
    double zoom, span;
    double dashes;  // beyond the two a unit line draws in model units
  };
  const Case cases[] = {
      {1, 28000, 488, 489 - 2},  // a dash a paper unit along the 488 units the viewport shows
      {1, 100, 488, 101 - 2},    // the whole line shows: 100 paper units of it
      {1, 0.5, 488, 0},          // smaller on paper than in the model: no more than counted
      {0, 28000, 488, 0},        // sized in the model: counted there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    cad::DxfReadResult read = cad::readDxfText(drawing(c.psltscale));
    ASSERT_TRUE(read.database) << read.error;
    const cad::Database& db = *read.database;
    auto* model = dynamic_cast<const cad::BlockTableRecord*>(db.objectAt(db.modelSpaceId()));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->entityIds.size(), 1u);
    auto* line = cad::Entity::cast(db.objectAt(model->entityIds[0]));
    ASSERT_NE(line, nullptr);
    const cad::WorkCounter counter(db);
    double length = 0;
    cad::drawnWork(*line, &counter, &length);
    EXPECT_DOUBLE_EQ(length, 1);
    EXPECT_NEAR(counter.paperDashWork(*line, length, c.zoom, c.span), cad::kLinetypeDashWork * c.dashes, 1e-9);
  }
}

}  // namespace
