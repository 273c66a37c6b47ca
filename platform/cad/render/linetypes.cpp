#include "cad/render/linetypes.h"

#include <cmath>

namespace cad::render {
namespace {

// A pattern shorter than this (points) reads as a continuous line, and is drawn as one.
constexpr double kFinestPattern = 0.5;

}  // namespace

void applyLinetype(graphics::BezierPath& path, const std::vector<double>& pattern, double unit) {
  path.dashes.clear();
  path.dashPhase = 0;
  // On and off lengths in turn, neighbours of one kind joined.
  std::vector<double> runs;
  bool firstOn = true, lastOn = false;
  double total = 0;
  for (double element : pattern) {
    const bool on = element >= 0;
    const double length = std::fabs(element) * unit;
    if (!std::isfinite(length)) return;
    total += length;
    if (!runs.empty() && on == lastOn) {
      runs.back() += length;
    } else {
      if (runs.empty()) firstOn = on;
      runs.push_back(length);
    }
    lastOn = on;
  }
  if (runs.size() < 2 || !(total >= kFinestPattern)) return;
  // The pattern repeats: runs of one kind at its two ends are one run, which the pattern starts into.
  double phase = 0;
  if (firstOn == lastOn) {
    phase = runs.back();
    runs.front() += runs.back();
    runs.pop_back();
  }
  if (runs.size() < 2) return;
  // The dashes are given dash first: a pattern that starts with a gap starts that far into them.
  if (!firstOn) {
    const double gap = runs.front();
    runs.erase(runs.begin());
    runs.push_back(gap);
    phase = std::fmod(total - gap + phase, total);
  }
  path.dashPhase = phase;
  path.dashes = std::move(runs);
}

namespace {

using Element = graphics::BezierPath::Element;

double period(const graphics::BezierPath& path) {
  double total = 0;
  for (double run : path.dashes) total += run;
  return total;
}

// The length of an element drawn from `at`: a curve's by sixteen chords, within a small part of a dash.
double lengthOf(const Element& e, graphics::Point at, graphics::Point subpathStart) {
  const auto apart = [](graphics::Point a, graphics::Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
  switch (e.kind) {
    case Element::Kind::moveTo: return 0;
    case Element::Kind::lineTo: return apart(at, e.points[0]);
    case Element::Kind::close: return apart(at, subpathStart);
    case Element::Kind::curveTo: break;
  }
  double length = 0;
  graphics::Point last = at;
  for (int k = 1; k <= 16; ++k) {
    const double t = k / 16.0, u = 1 - t;
    const auto along = [&](double a, double b, double c, double d) {
      return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    const graphics::Point p{along(at.x, e.points[0].x, e.points[1].x, e.points[2].x),
                            along(at.y, e.points[0].y, e.points[1].y, e.points[2].y)};
    length += apart(last, p);
    last = p;
  }
  return length;
}

graphics::Point endOf(const Element& e, graphics::Point subpathStart) {
  switch (e.kind) {
    case Element::Kind::moveTo:
    case Element::Kind::lineTo: return e.points[0];
    case Element::Kind::curveTo: return e.points[2];
    case Element::Kind::close: break;
  }
  return subpathStart;
}

}  // namespace

double dashesDrawn(const graphics::BezierPath& path) {
  const double every = period(path);
  if (path.dashes.empty() || !(every > 0)) return 0;
  const double onRuns = static_cast<double>(path.dashes.size() / 2);
  double dashes = 0, length = 0;
  graphics::Point at, start;
  // The pattern starts afresh on each subpath: each draws at least one dash.
  const auto endSubpath = [&] {
    dashes += (std::floor(length / every) + 1) * onRuns;
    length = 0;
  };
  bool open = false;
  for (const Element& e : path.elements()) {
    if (e.kind == Element::Kind::moveTo) {
      if (open) endSubpath();
      open = true;
      start = e.points[0];
    }
    length += lengthOf(e, at, start);
    at = endOf(e, start);
  }
  if (open) endSubpath();
  return std::isfinite(dashes) ? dashes : INFINITY;
}

std::vector<graphics::BezierPath> splitDashes(const graphics::BezierPath& path, double most) {
  const double every = period(path);
  const double onRuns = static_cast<double>(path.dashes.size() / 2);
  std::vector<graphics::BezierPath> pieces;
  graphics::BezierPath piece;
  double pieceDashes = 0;
  bool midway = false;  // the piece starts inside a subpath, its phase that far into the pattern
  const auto begin = [&](graphics::Point at, double phase, bool inside) {
    if (!piece.isEmpty()) pieces.push_back(std::move(piece));
    piece = {};
    piece.lineWidth = path.lineWidth;
    piece.lineCap = path.lineCap;
    piece.lineJoin = path.lineJoin;
    piece.windingRule = path.windingRule;
    piece.dashes = path.dashes;
    piece.dashPhase = phase;
    piece.moveTo(at);
    pieceDashes = onRuns;
    midway = inside;
  };
  graphics::Point at, start;
  double along = 0;  // from the subpath's start
  for (const Element& e : path.elements()) {
    if (e.kind == Element::Kind::moveTo) {
      at = start = e.points[0];
      along = 0;
      // A piece begun inside a subpath has its own phase, which a new subpath must not take.
      if (piece.isEmpty() || midway || pieceDashes >= most) {
        begin(at, path.dashPhase, false);
      } else {
        piece.moveTo(at);
        pieceDashes += onRuns;
      }
      continue;
    }
    const double length = lengthOf(e, at, start);
    const double dashes = length / every * onRuns + 1;
    if (piece.isEmpty()) begin(at, path.dashPhase, false);
    if (pieceDashes + dashes > most && piece.elements().size() > 1) {
      begin(at, std::fmod(path.dashPhase + along, every), true);
    }
    switch (e.kind) {
      case Element::Kind::lineTo: piece.lineTo(e.points[0]); break;
      case Element::Kind::curveTo: piece.curveTo(e.points[2], e.points[0], e.points[1]); break;
      // Back to the subpath's start, which a piece begun inside it does not start at.
      case Element::Kind::close:
        if (midway) piece.lineTo(start);
        else piece.close();
        break;
      case Element::Kind::moveTo: break;
    }
    pieceDashes += dashes;
    along += length;
    at = endOf(e, start);
  }
  if (!piece.isEmpty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace cad::render
