/*
 * Computes curve areas and reads polyline vertices for the entity kinds, and registers each kind's
 * runtime class name. Polyline and Polyline2d both gather parallel point and bulge lists and pass
 * them to bulgedArea. Polyline2d looks each vertex object up in its store. Each getArea returns
 * eNotApplicable before writing when entityFaults.area is set.
 */
#include "cad/db/entities.h"

#include <cmath>
#include <numbers>

#include "cad/db/rx_class_definition.h"

namespace cad {
namespace {

// Signed area of a closed chain of vertices with bulges: the shoelace sum plus each bulge's circular segment.
double bulgedArea(const std::vector<Point2d>& points, const std::vector<double>& bulges) {
  const std::size_t n = points.size();
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2d& a = points[i];
    // The modulo wraps the last vertex to the first, so the chain is always closed. With no
    // vertices the loop never runs and the area is 0.
    const Point2d& b = points[(i + 1) % n];
    area += (a.x * b.y - b.x * a.y) / 2;
    const double bulge = bulges[i];
    if (bulge == 0) continue;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // A bulge is the tangent of a quarter of the arc's included angle: bulge 1 gives theta = π, a
    // semicircle. A negative bulge gives a negative theta and subtracts its segment.
    const double theta = 4 * std::atan(bulge);
    const double sine = std::sin(theta / 2);
    // A zero-length chord or zero angle has no segment and would divide by zero below.
    if (chord == 0 || sine == 0) continue;
    // The chord equals 2r|sin(theta/2)|. For bulge 1 and chord 2, r = 1, and the segment term is
    // 1/2·(π − 0) = π/2, a half disc.
    const double r = chord / (2 * std::fabs(sine));
    // The segment lies outside the chord for a counter-clockwise bulge on a counter-clockwise chain.
    area += r * r / 2 * (theta - std::sin(theta));
  }
  return area;
}

}  // namespace

const Name& standardStyle() {
  static const Name standard(L"Standard");
  return standard;
}

ErrorStatus Curve::getArea(double& area) const {
  if (entityFaults.area) return eNotApplicable;
  area = 0;
  return eNotApplicable;
}

bool Polyline::isOnlyLines() const {
  for (const auto& v : vertices) {
    if (v.bulge != 0) return false;
  }
  return true;
}

ErrorStatus Polyline::getPointAt(unsigned index, Point3d& pt) const {
  Point2d p;
  const ErrorStatus es = getPointAt(index, p);
  if (es != eOk) return es;
  // The 2D point is lifted to the elevation as z, then carried to world coordinates by the
  // normal's plane.
  pt = Matrix3d::planeToWorld(normal).apply({p.x, p.y, elevation});
  return eOk;
}

ErrorStatus Polyline::getPointAt(unsigned index, Point2d& pt) const {
  // The range check comes first, so an index past the end reports eOutOfRange even if it is listed
  // in failVertexReads.
  if (index >= vertices.size()) return eOutOfRange;
  for (unsigned failing : failVertexReads) {
    if (failing == index) return eInvalidIndex;
  }
  pt = vertices[index].pt;
  return eOk;
}

ErrorStatus Polyline::getBulgeAt(unsigned index, double& bulge) const {
  if (index >= vertices.size()) return eOutOfRange;
  bulge = vertices[index].bulge;
  return eOk;
}

ErrorStatus Polyline::getArea(double& area) const {
  if (entityFaults.area) return eNotApplicable;
  std::vector<Point2d> points;
  std::vector<double> bulges;
  for (const auto& v : vertices) {
    points.push_back(v.pt);
    bulges.push_back(v.bulge);
  }
  area = bulgedArea(points, bulges);
  return eOk;
}

ErrorStatus Polyline2d::getArea(double& area) const {
  if (entityFaults.area) return eNotApplicable;
  const ObjectStore* store = objectStore();
  if (store == nullptr) return eNotApplicable;
  std::vector<Point2d> points;
  std::vector<double> bulges;
  for (ObjectId id : vertexIds) {
    auto* v = Vertex2d::cast(store->objectAt(id));
    // Missing and erased vertices and those with bit 16 set are left out, so the area covers only
    // the remaining vertices in stored order.
    if (v == nullptr || v->isErased() || (v->vertexFlags & 16) != 0) continue;
    points.push_back({v->position.x, v->position.y});
    bulges.push_back(v->bulge());
  }
  area = bulgedArea(points, bulges);
  return eOk;
}

ErrorStatus Circle::getArea(double& area) const {
  if (entityFaults.area) return eNotApplicable;
  // This is positive whatever the normal's direction.
  area = std::numbers::pi * radius * radius;
  return eOk;
}

QUODL_RX_CLASS(Line, L"AcDbLine")
QUODL_RX_CLASS(Polyline, L"AcDbPolyline")
QUODL_RX_CLASS(Vertex2d, L"AcDb2dVertex")
QUODL_RX_CLASS(Polyline2d, L"AcDb2dPolyline")
QUODL_RX_CLASS(Circle, L"AcDbCircle")
QUODL_RX_CLASS(Arc, L"AcDbArc")
QUODL_RX_CLASS(Text, L"AcDbText")
QUODL_RX_CLASS(AttributeReference, L"AcDbAttribute")
QUODL_RX_CLASS(MText, L"AcDbMText")
QUODL_RX_CLASS(BlockReference, L"AcDbBlockReference")
QUODL_RX_CLASS(Viewport, L"AcDbViewport")
QUODL_RX_CLASS(Hatch, L"AcDbHatch")

}  // namespace cad
