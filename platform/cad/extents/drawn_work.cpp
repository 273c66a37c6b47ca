/*
 * Estimates how much drawing an entity costs, in abstract work units: one for the entity, plus
 * weighted amounts for curves, vertices, text characters, hatch pattern dashes and linetype
 * dashes. WorkCounter reads the header values $LTSCALE, $PSLTSCALE and $PDMODE and scans the
 * linetype table once, when it is constructed. drawnWork then switches on the entity's type, adds
 * that type's work, and finds a length along which a linetype would lay dashes. If a counter is
 * given, dash work for that length is added at the end. Block references add their clip's per-cell
 * vertex work and recurse into their attributes.
 */
#include "cad/extents/drawn_work.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

#include "cad/db/curve_entities.h"
#include "cad/db/database.h"
#include "cad/db/entities.h"
#include "cad/db/linetype_table.h"
#include "cad/db/plan_entities.h"

namespace cad {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;

double textWork(std::size_t characters) {
  // Characters past kMostTextCharacters add nothing, so a very long string still has a bounded
  // cost.
  return kCharacterWork * static_cast<double>(std::min(characters, kMostTextCharacters));
}

// A stretch of a circle weighs its share of a whole one, and never less than a short curve does.
double arcWork(double sweep) { return std::max(2.0, kCircleWork * std::min(std::fabs(sweep), kTurn) / kTurn); }

// The dashes a pattern hatch draws over its boundary's box, as the renderer lays them out.
double patternDashes(const Hatch& hatch) {
  // If there are no loop points, the box stays inverted. The span then becomes infinite, and the
  // isfinite test below returns 0.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& loop : hatch.loops) {
    for (const Point2d& p : loop) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  }
  const double span = std::hypot(x1 - x0, y1 - y0);
  // The negated comparison also rejects a NaN span.
  if (hatch.solidFill || hatch.gradient || !(span >= 0) || !std::isfinite(span)) return 0;
  double dashes = 0;
  for (const Hatch::PatternLine& family : hatch.patternLines) {
    // This is the offset's component across the line direction, which is the gap between
    // neighbouring parallel lines. For example, angle 0 with offset (0.5, 2) gives a spacing of 2.
    const double spacing =
        std::fabs(family.offset.y * std::cos(family.angle) - family.offset.x * std::sin(family.angle));
    if (!(spacing > 0)) return 0;  // lines on top of each other are filled, not drawn
    double period = 0;
    for (double d : family.dashes) period += std::fabs(d);
    // One line per spacing across the diagonal, plus the first. Each line repeats the period along
    // the span, plus one, for every dash entry. A family with no period draws one stroke per line.
    // For example, span 10 and spacing 2 give 6 lines; period 1 with 2 entries gives 22 per line,
    // 132 in all.
    const double lines = span / spacing + 1;
    const double perLine = period > 0 ? (span / period + 1) * static_cast<double>(family.dashes.size()) : 1;
    dashes += lines * perLine;
    // The negated form also stops on NaN or infinity, and no further families are summed once the
    // cap is reached.
    if (!(dashes < static_cast<double>(kMostPatternDashes))) return static_cast<double>(kMostPatternDashes);
  }
  return dashes;
}

// Only x and y are used, so z differences add no length.
double apart(const Point3d& a, const Point3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double pointsLength(const std::vector<Point3d>& points, bool closed) {
  double length = 0;
  for (std::size_t k = 1; k < points.size(); ++k) length += apart(points[k - 1], points[k]);
  // A closed outline also counts the segment from the last point back to the first.
  if (closed && points.size() > 1) length += apart(points.back(), points.front());
  return length;
}

// A polyline's length and the work of its bulged segments, each an arc.
double bulgedLength(const std::vector<std::pair<Point3d, double>>& vertices, bool closed, double& arcs) {
  double length = 0;
  const std::size_t n = vertices.size();
  // An open polyline has n−1 segments. A closed one with more than one vertex has n, and the last
  // wraps to vertex 0 through the modulo. A single vertex has no segments.
  for (std::size_t k = 0; k + 1 < n || (closed && k < n && n > 1); ++k) {
    const auto& [from, bulge] = vertices[k];
    const double chord = apart(from, vertices[(k + 1) % n].first);
    // A bulge is the tangent of a quarter of the included angle. Arc length is the chord times
    // (θ/2)/sin(θ/2). For example, bulge 1 gives θ = π, a semicircle of chord·π/2. The arc work is
    // added to the caller's `arcs`.
    const double angle = 4 * std::atan(std::fabs(bulge));
    if (angle > 1e-9) {
      arcs += arcWork(angle);
      length += chord * (angle / 2) / std::sin(angle / 2);
    } else {
      length += chord;
    }
  }
  return length;
}

}  // namespace

double clipUseWork(const Entity& entity) {
  // Each cell of an array is clipped on its own: the page takes the boundary's vertices again every time.
  auto* reference = BlockReference::cast(&entity);
  if (reference == nullptr || !reference->clip) return 0;
  // Row or column counts below 1 count as 1. For example, a 3×4 array with a 5-vertex clip costs
  // 60 vertex works.
  const double cells = static_cast<double>(std::max(reference->rows, 1)) * std::max(reference->columns, 1);
  return kVertexWork * cells * static_cast<double>(reference->clip->boundary.size());
}

int pointMode(const Database& db) {
  const double mode = db.headerNumber(L"$PDMODE", 0);
  // Values outside 0 to 127 fall back to mode 0; fractional values are truncated.
  return mode >= 0 && mode < 128 ? static_cast<int>(mode) : 0;
}

WorkCounter::WorkCounter(const Database& db) : db_(db) {
  const double ltscale = db.headerNumber(L"$LTSCALE", 1);
  if (ltscale > 0) scale_ = ltscale;
  paperDashes_ = db.headerNumber(L"$PSLTSCALE", 1) != 0;
  // A dot or a tick, or a plus or a cross of two strokes; then a circle (32) and a square (64) about it.
  const int mode = pointMode(db);
  const int figure = mode & 7;
  // For example, mode 34 has figure 2 plus the circle bit, so it costs 2 + kCircleWork.
  pointWork_ = (figure == 2 || figure == 3 ? 2 : 1) + ((mode & 32) != 0 ? kCircleWork : 0) + ((mode & 64) != 0 ? 4 : 0);
  if (auto* table = dynamic_cast<const SymbolTable*>(db.objectAt(db.linetypeTableId()))) {
    for (ObjectId id : table->recordIds) {
      if (auto* linetype = LinetypeTableRecord::cast(db.objectAt(id))) {
        double period = 0, on = 0;
        // Non-negative entries are drawn dashes or dots, and negative ones are gaps. Only
        // linetypes with at least one gap count. densest_ keeps the highest dashes-per-unit, for
        // entities whose linetype comes from their block.
        for (double d : linetype->dashes) period += std::fabs(d), on += d >= 0;
        if (period > 0 && on < static_cast<double>(linetype->dashes.size())) densest_ = std::max(densest_, on / period);
      }
    }
  }
}

double WorkCounter::dashes(const Entity& entity, double length) const {
  const EntityProperties& p = entity.properties;
  ObjectId id;
  // A by-block linetype is not resolved here; it uses densest_ as its rate.
  switch (p.linetypeFrom) {
    case EntityProperties::LinetypeFrom::kOwn: id = p.linetypeId; break;
    case EntityProperties::LinetypeFrom::kLayer:
      if (auto* layer = LayerTableRecord::cast(db_.objectAt(entity.layerId()))) id = layer->linetypeId;
      break;
    case EntityProperties::LinetypeFrom::kBlock: break;
  }
  double perUnit = densest_;
  if (p.linetypeFrom != EntityProperties::LinetypeFrom::kBlock) {
    auto* linetype = id.isNull() ? nullptr : LinetypeTableRecord::cast(db_.objectAt(id));
    // An unresolvable linetype draws no dashes.
    if (linetype == nullptr) return 0;
    double period = 0, on = 0;
    for (double d : linetype->dashes) period += std::fabs(d), on += d >= 0;
    // A pattern of dashes alone is a continuous line.
    perUnit = period > 0 && on < static_cast<double>(linetype->dashes.size()) ? on / period : 0;
  }
  const double scale = scale_ * (p.linetypeScale > 0 ? p.linetypeScale : 1);
  // The global scale is multiplied by the entity's own scale when that is positive. For example,
  // length 10, 0.5 dashes per unit and scale 1 give 6 dashes. A non-finite count yields the cap.
  const double dashes = perUnit > 0 ? (length * perUnit / scale + 1) : 0;
  return std::isfinite(dashes) ? std::min(dashes, kMostLinetypeDashes) : kMostLinetypeDashes;
}

double WorkCounter::paperDashWork(const Entity& entity, double length, double zoom, double span) const {
  // With $PSLTSCALE off, or a non-positive length or zoom, nothing extra is drawn.
  if (!paperDashes_ || !(length > 0) || !(zoom > 0)) return 0;
  const double onPaper = std::min(length * zoom, span);
  // Only the dashes beyond those already counted at model length are charged, never a negative
  // amount. The paper length is held to `span`.
  return kLinetypeDashWork * std::max(0.0, dashes(entity, onPaper) - dashes(entity, length));
}

double drawnWork(const Entity& entity, const WorkCounter* counter, double* drawnLength) {
  double work = 1;
  double length = 0;  // along which a linetype draws its dashes
  if (auto* line = Line::cast(&entity)) {
    length = apart(line->start, line->end);
  } else if (auto* circle = Circle::cast(&entity)) {
    work = kCircleWork;
    length = kTurn * std::fabs(circle->radius);
  } else if (auto* arc = Arc::cast(&entity)) {
    // The remainder folds the difference into [−π, π], and a non-positive result gets a full turn.
    // Equal angles therefore give a full circle; end − start = 3π/2 folds to −π/2 and comes back
    // to 3π/2.
    double sweep = std::remainder(arc->endAngle - arc->startAngle, kTurn);
    if (sweep <= 0) sweep += kTurn;
    work = arcWork(sweep);
    length = std::fabs(arc->radius) * sweep;
  } else if (auto* ellipse = Ellipse::cast(&entity)) {
    const double sweep = std::fabs(ellipse->sweep());
    work = arcWork(sweep);
    const double a = std::hypot(ellipse->majorAxis.x, ellipse->majorAxis.y, ellipse->majorAxis.z);
    // The perimeter is approximated by the quadratic mean of the two semi-axes times the sweep.
    length = a * std::sqrt((1 + ellipse->radiusRatio * ellipse->radiusRatio) / 2) * std::min(sweep, kTurn);
  } else if (auto* text = Text::cast(&entity)) {
    work += textWork(text->contents.size());
  } else if (auto* mtext = MText::cast(&entity)) {
    work += textWork(mtext->contents.size());
  } else if (auto* pline = Polyline::cast(&entity)) {
    std::vector<std::pair<Point3d, double>> vertices;
    vertices.reserve(pline->vertices.size());
    for (const auto& v : pline->vertices) vertices.push_back({{v.pt.x, v.pt.y, 0}, v.bulge});
    // bulgedLength adds each bulged segment's arc work straight into `work`.
    length = bulgedLength(vertices, pline->closed, work);
    work += kVertexWork * static_cast<double>(vertices.size());
  } else if (auto* legacy = Polyline2d::cast(&entity)) {
    std::vector<std::pair<Point3d, double>> vertices;
    const ObjectStore* store = legacy->objectStore();
    for (ObjectId id : legacy->vertexIds) {
      if (auto* v = store != nullptr ? dynamic_cast<const Vertex2d*>(store->objectAt(id)) : nullptr)
        vertices.push_back({v->position, v->bulge()});
    }
    length = bulgedLength(vertices, legacy->closed, work);
    // Every vertex id is charged, including those that do not resolve to a Vertex2d.
    work += kVertexWork * static_cast<double>(legacy->vertexIds.size());
  } else if (auto* pline3d = Polyline3d::cast(&entity)) {
    work += kVertexWork * static_cast<double>(pline3d->points.size());
    length = pointsLength(pline3d->points, pline3d->closed);
  } else if (auto* spline = Spline::cast(&entity)) {
    // Each control and fit point is charged kSplineSamplesPerSpan vertex works.
    work += kVertexWork * kSplineSamplesPerSpan *
            static_cast<double>(spline->controlPoints.size() + spline->fitPoints.size());
    // The control polygon is never shorter than the curve.
    length =
        std::max(pointsLength(spline->controlPoints, spline->closed), pointsLength(spline->fitPoints, spline->closed));
  } else if (auto* hatch = Hatch::cast(&entity)) {
    double points = 0;
    for (const auto& loop : hatch->loops) points += static_cast<double>(loop.size());
    // A gradient adds a fixed kGradientWork. patternDashes returns 0 for solid and gradient fills,
    // so those pay no dash work.
    work += kVertexWork * points + kPatternDashWork * patternDashes(*hatch) + (hatch->gradient ? kGradientWork : 0);
  } else if (auto* wire = WireEntity::cast(&entity)) {
    for (const auto& path : wire->paths) {
      work += kVertexWork * static_cast<double>(path.points.size());
      length += pointsLength(path.points, path.closed);
    }
    if (auto* leader = MLeader::cast(wire); leader != nullptr && leader->text)
      work += textWork(leader->text->contents.size());
    if (auto* annotated = WireWithTexts::cast(wire)) {
      for (const auto& text : annotated->texts) work += textWork(text->contents.size());
    }
  } else if (auto* wipeout = Wipeout::cast(&entity)) {
    work += kVertexWork * static_cast<double>(wipeout->boundary.size());
  } else if (auto* reference = BlockReference::cast(&entity)) {
    work += clipUseWork(*reference);
    const ObjectStore* store = reference->objectStore();
    for (ObjectId id : reference->attributes) {
      // Attributes are charged their full work, including their own linetype dashes, through the
      // same counter.
      if (auto* attribute = store != nullptr ? Entity::cast(store->objectAt(id)) : nullptr)
        work += drawnWork(*attribute, counter);
    }
  } else if (counter != nullptr && PointEntity::cast(&entity) != nullptr) {
    // Point work replaces the base unit, and only when a counter is given.
    work = counter->pointWork();
  }
  // This applies to every type whose branch set a length, including wires.
  if (counter != nullptr && length > 0) work += kLinetypeDashWork * counter->dashes(entity, length);
  // The length is reported even without a counter.
  if (drawnLength != nullptr) *drawnLength = length;
  return work;
}

}  // namespace cad
