#include "cad/render/linetypes.h"

#include <algorithm>
#include <cmath>

namespace cad::render {
namespace {

// A pattern shorter than this (points) reads as a continuous line, and is drawn as one.
constexpr double kFinestPattern = 0.5;

// An empty piece stroked as `path` is, its pattern at `phase`.
graphics::BezierPath styledLike(const graphics::BezierPath& path, double phase) {
  graphics::BezierPath piece;
  piece.lineWidth = path.lineWidth;
  piece.lineCap = path.lineCap;
  piece.lineJoin = path.lineJoin;
  piece.windingRule = path.windingRule;
  piece.dashes = path.dashes;
  piece.dashPhase = phase;
  return piece;
}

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
    piece = styledLike(path, phase);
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

namespace {

// Cut ends stay this far (points) beyond the window, past the pen's width: their caps never show.
constexpr double kCutMargin = 2;

bool within(const graphics::Rect& outer, const graphics::Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// The stretch [a, b] of the segment p + f·(q − p), 0 ≤ f ≤ 1, inside `box`, as fractions; false for none.
bool clipped(graphics::Point p, graphics::Point q, const graphics::Rect& box, double& a, double& b) {
  a = 0, b = 1;
  return clipToBox(p, {q.x - p.x, q.y - p.y}, box, a, b);
}

}  // namespace

bool clipToBox(graphics::Point p, graphics::Point v, const graphics::Rect& box, double& t0, double& t1) {
  const auto slab = [&](double from, double delta, double low, double high) {
    if (delta == 0) return from >= low && from <= high;
    double f0 = (low - from) / delta, f1 = (high - from) / delta;
    if (f0 > f1) std::swap(f0, f1);
    t0 = std::max(t0, f0), t1 = std::min(t1, f1);
    return t0 <= t1;
  };
  return slab(p.x, v.x, box.minX(), box.maxX()) && slab(p.y, v.y, box.minY(), box.maxY());
}

ShownDashes shownDashes(graphics::BezierPath path, const graphics::Rect& window) {
  ShownDashes shown;
  const double every = period(path);
  const graphics::Rect box = window.insetBy(-(path.lineWidth + kCutMargin), -(path.lineWidth + kCutMargin));
  if (path.dashes.empty() || !(every > 0) || within(box, path.bounds())) {
    shown.dashes = dashesDrawn(path);
    shown.pieces.push_back(std::move(path));
    return shown;
  }
  const auto empty = [&](double phase) { return styledLike(path, phase); };
  shown.pieces.push_back(empty(path.dashPhase));
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t drawing = kNone;  // the piece the subpath goes on in, from `at`; none while it is off the window
  bool whole = false;           // the subpath drawn so far, from its start, into the first piece
  graphics::Point at, start;
  double along = 0;  // from the subpath's start to `at`
  // Starts a piece at `p`, `into` the pattern's period from where a subpath's pattern starts: the first piece
  // where that is nothing.
  const auto begin = [&](graphics::Point p, double into) {
    if (into == 0) {
      drawing = 0;
    } else {
      drawing = shown.pieces.size();
      shown.pieces.push_back(empty(std::fmod(path.dashPhase + into, every)));
    }
    shown.pieces[drawing].moveTo(p);
  };
  for (const Element& e : path.elements()) {
    if (e.kind == Element::Kind::moveTo) {
      at = start = e.points[0];
      along = 0;
      drawing = kNone;
      whole = true;
      continue;
    }
    const double length = lengthOf(e, at, start);
    const graphics::Point end = endOf(e, start);
    if (e.kind == Element::Kind::curveTo) {
      graphics::BezierPath hull;
      hull.moveTo(at);
      hull.curveTo(e.points[2], e.points[0], e.points[1]);
      if (hull.bounds().intersects(box)) {
        if (drawing == kNone) begin(at, std::fmod(along, every));
        whole = whole && drawing == 0;
        shown.pieces[drawing].curveTo(e.points[2], e.points[0], e.points[1]);
      } else {
        drawing = kNone;
        whole = false;
      }
    } else {
      double a = 0, b = 0;
      const auto point = [&](double f) {
        return graphics::Point{at.x + (end.x - at.x) * f, at.y + (end.y - at.y) * f};
      };
      if (!clipped(at, end, box, a, b)) {
        drawing = kNone;
        whole = false;
      } else {
        if (drawing == kNone || a > 0) {
          // Taken up a whole number of periods into the subpath, where this segment reaches back so far.
          const double entry = a * length;
          const double back = length > 0 ? std::floor((along + entry) / every) * every - along : -1;
          if (back >= 0 && back <= entry) {
            a = back / length;
            begin(point(a), 0);
          } else {
            begin(point(a), std::fmod(along + entry, every));
          }
          whole = whole && a == 0 && drawing == 0;
        }
        if (b >= 1) {
          if (e.kind == Element::Kind::close && whole) shown.pieces[drawing].close();
          else shown.pieces[drawing].lineTo(end);
        } else {
          shown.pieces[drawing].lineTo(point(b));
          drawing = kNone;
          whole = false;
        }
      }
    }
    along += length;
    at = end;
  }
  std::erase_if(shown.pieces, [](const graphics::BezierPath& piece) { return piece.isEmpty(); });
  for (const graphics::BezierPath& piece : shown.pieces) shown.dashes += dashesDrawn(piece);
  return shown;
}

}  // namespace cad::render
