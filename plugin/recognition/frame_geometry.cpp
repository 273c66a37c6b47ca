/*
 * Decides whether a block definition is drawn as a sheet frame, and reads an axis-aligned
 * rectangle out of a polyline. vexBatchBlockDefinitionHasFrameSignature walks the definition once,
 * growing the box of all drawn entities and collecting candidate borders: rectangular polylines,
 * legacy rectangles, nested frame references and axis-parallel lines. A border box that covers
 * most of that box, or four lines that close around it, counts as the signature. Nested references
 * recurse back into the signature test with a larger depth, and vexBatchExtractAxisAlignedFrame
 * serves both this walk and outside callers.
 */
#include "recognition/frame_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "cad/db/database.h"
#include "recognition/box.h"
#include "recognition/entity_extents.h"

namespace {

// Used both as an absolute floor and as a factor scaled by a size, as in max(kTiny, kTiny * span).
constexpr double kTiny = 0.000001;

// Long side over short side: 297 by 210 gives 1.414, allowed either way; a square gives 1.0,
// allowed only with wideRatio. Callers reject sides at or below kTiny first, so the division never
// sees zero.
bool ratioAllowed(double w, double h, bool wideRatio) {
  double ratio = std::max(w, h) / std::min(w, h);
  return wideRatio ? (ratio >= 1.0 && ratio <= 6.0) : (ratio >= 1.1 && ratio <= 2.0);
}

// Four corner points of the polyline, or false. A fifth vertex that repeats the first closes an open
// polyline; a polyline that is neither flagged nor so closed is no rectangle.
bool readCorners(const cad::Polyline& polyline, const cad::Matrix3d& transform, std::array<cad::Point3d, 4>& out) {
  unsigned count = polyline.numVerts();
  if ((count != 4 && count != 5) || !polyline.isOnlyLines()) return false;
  if (count == 4 && !polyline.isClosed()) return false;
  std::array<cad::Point3d, 5> points;
  for (unsigned i = 0; i < count; ++i) {
    cad::Point3d p;
    if (polyline.getPointAt(i, p) != cad::eOk) return false;
    points[i] = transform.apply(p);
  }
  if (count == 5) {
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (unsigned i = 1; i < 4; ++i) {
      minX = std::min(minX, points[i].x);
      maxX = std::max(maxX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
    }
    // Scaled to the span of the first four corners: a span of 1000 allows 0.001, never less than
    // kTiny.
    double tol = std::max(kTiny, kTiny * std::max(maxX - minX, maxY - minY));
    // Written negated so a NaN distance also rejects.
    if (!(points[4].distanceTo(points[0]) <= tol)) return false;
  }
  std::copy_n(points.begin(), 4, out.begin());
  return true;
}

// The turn of the first edge against the nearer axis, when the four points form a rectangle of an allowed
// ratio; 0 otherwise.
double turnDegrees(const std::array<cad::Point3d, 4>& p, bool wideRatio) {
  std::array<double, 4> dx{}, dy{}, length{};
  for (int i = 0; i < 4; ++i) {
    dx[i] = p[(i + 1) % 4].x - p[i].x;
    dy[i] = p[(i + 1) % 4].y - p[i].y;
    length[i] = std::hypot(dx[i], dy[i]);
    // Edges wrap from the last corner back to the first; the negated test also rejects NaN
    // lengths.
    if (!(length[i] > kTiny)) return 0;
  }
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    double product = length[i] * length[j];
    if (!(product > 1e-12)) return 0;
    // The cosine between adjacent edges must stay within 1e-5, about 0.0006 degrees off square.
    if (std::fabs(dx[i] * dx[j] + dy[i] * dy[j]) / product > 0.00001) return 0;
  }
  // Only the first two edges set the ratio; with all four corners square, opposite edges match.
  if (!ratioAllowed(length[0], length[1], wideRatio)) return 0;
  double a = std::fabs(std::atan2(dy[0], dx[0])) * 180.0 / std::numbers::pi;
  // Folds the angle to the nearer axis: a first edge at 100 degrees gives fmod 10 and min(10, 80)
  // = 10; at 30 degrees it gives 30. The result lies in 0 to 45, and 0 also stands for no
  // rectangle.
  double d = std::fmod(a, 90.0);
  return std::min(d, 90.0 - d);
}

// For a horizontal line, position is its y and low..high its x range; for a vertical one the axes
// swap.
struct BorderLine {
  bool horizontal = false;
  double position = 0;
  double low = 0;
  double high = 0;
};

VexBatchBox boundsOf(const cad::Extents3d& e) { return {e.minPoint.x, e.minPoint.y, e.maxPoint.x, e.maxPoint.y}; }

// The box of everything drawn in a definition, grown entity by entity.
struct Extent {
  // Separates an empty extent from a real box at the origin.
  bool set = false;
  VexBatchBox box;
  void grow(const cad::Extents3d& e) {
    if (!set) {
      set = true;
      box = boundsOf(e);
      return;
    }
    box.minX = std::min(box.minX, e.minPoint.x);
    box.minY = std::min(box.minY, e.minPoint.y);
    box.maxX = std::max(box.maxX, e.maxPoint.x);
    box.maxY = std::max(box.maxY, e.maxPoint.y);
  }
};

// The border b spans most of the drawn extent u.
bool coversExtent(const VexBatchBox& b, const VexBatchBox& u) {
  double uw = vexBatchWidth(u);
  double uh = vexBatchHeight(u);
  double w = vexBatchWidth(b);
  double h = vexBatchHeight(b);
  if (!(w > kTiny) || !(h > kTiny)) return false;
  // Worked case: u is 100 by 100, b runs 5 to 95 on both axes; the area ratio is 0.81 and each
  // edge is 5 inside, under the 12 allowed.
  return w * h / (uw * uh) >= 0.65 && b.minX <= u.minX + 0.12 * uw && b.maxX >= u.maxX - 0.12 * uw &&
         b.minY <= u.minY + 0.12 * uh && b.maxY >= u.maxY - 0.12 * uh;
}

// A legacy 2D polyline of four straight sides that fills its extents: its extents are a border box.
bool legacyRectangleBounds(const cad::Polyline2d& polyline, VexBatchBox& out) {
  std::size_t vertices = 0;
  for (cad::ObjectId vertexId : polyline.vertexIds) {
    // Counting stops at the sixth vertex, so long polylines are not opened in full.
    if (++vertices > 5) return false;
    cad::Vertex2d* vertex = nullptr;
    // Each vertex is opened and closed before the next; one that cannot be opened rejects the
    // polyline.
    if (cad::acdbOpenObject(vertex, vertexId, cad::kForRead) != cad::eOk) return false;
    double bulge = vertex->bulge();
    vertex->close();
    if (std::fabs(bulge) > 1e-9) return false;
  }
  if (vertices < 4 || !polyline.isClosed()) return false;
  cad::Extents3d extents;
  if (!vexBatchFiniteExtents(polyline, extents)) return false;
  double area = 0;
  if (polyline.getArea(area) != cad::eOk) return false;
  double w = extents.maxPoint.x - extents.minPoint.x;
  double h = extents.maxPoint.y - extents.minPoint.y;
  double boxArea = w * h;
  if (!(w > kTiny) || !(h > kTiny) || !(boxArea > kTiny)) return false;
  // Catches shapes whose extents are a box but whose outline is not: a square of side 10 turned 45
  // degrees has area 100 against an extents area of about 200.
  if (!(std::fabs(std::fabs(area) - boxArea) / boxArea <= 0.005)) return false;
  out = boundsOf(extents);
  return true;
}

bool axisLine(const cad::Line& line, BorderLine& out) {
  cad::Point3d a = line.startPoint();
  cad::Point3d b = line.endPoint();
  double length = a.distanceTo(b);
  // The tolerance grows with the line, so long lines may lean by the same small fraction.
  double tol = std::max(kTiny * length, kTiny);
  if (!(length > kTiny)) return false;
  double dx = std::fabs(b.x - a.x);
  double dy = std::fabs(b.y - a.y);
  // Tested before the vertical case, so a line that passes both is taken as horizontal.
  if (dy <= tol) {
    out = {true, (a.y + b.y) / 2, std::min(a.x, b.x), std::max(a.x, b.x)};
    return true;
  }
  if (dx <= tol) {
    out = {false, (a.x + b.x) / 2, std::min(a.y, b.y), std::max(a.y, b.y)};
    return true;
  }
  return false;
}

// A nested reference whose own definition has the signature contributes its extents as a border box.
bool nestedFrameBounds(const cad::BlockReference& reference, const cad::BlockTableRecord& block, int depth,
                       VexBatchBox& out) {
  // Each nested level adds one: from depth 0, definitions at depths 1 and 2 are examined and
  // references inside depth 2 are not followed.
  if (depth >= 2) return false;
  cad::Extents3d extents;
  if (!vexBatchFiniteExtents(reference, extents)) return false;
  cad::ObjectId definitionId = reference.blockTableRecord();
  // Only a direct self-reference is skipped here; longer cycles end at the depth limit.
  if (definitionId.isNull() || definitionId == block.objectId()) return false;
  cad::BlockTableRecord* definition = nullptr;
  if (cad::acdbOpenObject(definition, definitionId, cad::kForRead) != cad::eOk) return false;
  bool signature = vexBatchBlockDefinitionHasFrameSignature(definition, depth + 1);
  definition->close();
  if (!signature) return false;
  out = boundsOf(extents);
  return true;
}

bool fourLineBorder(const std::vector<BorderLine>& lines, const VexBatchBox& u) {
  double uw = vexBatchWidth(u);
  double uh = vexBatchHeight(u);
  // One percent of the extent's short side, used for matching vertical ends and positions.
  double tol = std::max(0.01 * std::min(uw, uh), kTiny);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].horizontal) continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (!lines[j].horizontal) continue;
      double bottom = std::min(lines[i].position, lines[j].position);
      double top = std::max(lines[i].position, lines[j].position);
      double left = std::max(lines[i].low, lines[j].low);
      double right = std::min(lines[i].high, lines[j].high);
      // The two horizontals must share at least 65 percent of the extent's width and stand apart
      // at least 65 percent of its height.
      if (!(right - left >= 0.65 * uw) || !(top - bottom >= 0.65 * uh)) continue;
      bool leftFound = false;
      bool rightFound = false;
      for (const BorderLine& v : lines) {
        // A vertical counts only if it spans from the bottom to the top within tol.
        if (v.horizontal || !(v.low <= bottom + tol) || !(v.high >= top - tol)) continue;
        if (std::fabs(v.position - left) <= tol) leftFound = true;
        if (std::fabs(v.position - right) <= tol) rightFound = true;
      }
      // The rectangle of the pair's shared span must still pass the same coverage test as a border
      // box.
      if (leftFound && rightFound && coversExtent({left, bottom, right, top}, u)) return true;
    }
  }
  return false;
}

}  // namespace

bool vexBatchExtractAxisAlignedFrame(const cad::Polyline* polyline, const cad::Matrix3d& transform,
                                     const std::wstring& inheritedLayer, bool wideRatio,
                                     VexBatchPrintFrameRecord& frame, bool* rotated, double* rotationDegrees) {
  // Reset first, so every early return leaves no rotation reported.
  if (rotated != nullptr) *rotated = false;
  if (rotationDegrees != nullptr) *rotationDegrees = 0;
  std::array<cad::Point3d, 4> p;
  if (polyline == nullptr || !readCorners(*polyline, transform, p)) return false;

  double angle = turnDegrees(p, wideRatio);
  // Written before the axis test below, so a rotated rectangle reports its turn even though the
  // function returns false.
  if (rotationDegrees != nullptr) *rotationDegrees = angle;
  if (rotated != nullptr && angle > 0.1) *rotated = true;

  frame.minX = frame.maxX = p[0].x;
  frame.minY = frame.maxY = p[0].y;
  for (const cad::Point3d& q : p) {
    frame.minX = std::min(frame.minX, q.x);
    frame.maxX = std::max(frame.maxX, q.x);
    frame.minY = std::min(frame.minY, q.y);
    frame.maxY = std::max(frame.maxY, q.y);
  }
  double w = frame.maxX - frame.minX;
  double h = frame.maxY - frame.minY;
  if (!(w > kTiny) || !(h > kTiny)) return false;

  double tol = std::max(kTiny, kTiny * std::max(w, h));
  for (int i = 0; i < 4; ++i) {
    const cad::Point3d& a = p[i];
    const cad::Point3d& b = p[(i + 1) % 4];
    // Every corner must sit on a bounding x and a bounding y, and every edge must be exactly one
    // of horizontal or vertical; any turned rectangle fails here.
    bool onX = std::fabs(a.x - frame.minX) <= tol || std::fabs(a.x - frame.maxX) <= tol;
    bool onY = std::fabs(a.y - frame.minY) <= tol || std::fabs(a.y - frame.maxY) <= tol;
    bool horizontal = std::fabs(b.y - a.y) <= tol;
    bool vertical = std::fabs(b.x - a.x) <= tol;
    if (!onX || !onY || horizontal == vertical) return false;
  }
  // The ratio is checked again on the bounding box, the size actually stored.
  if (!ratioAllowed(w, h, wideRatio)) return false;

  // When the host gives no layer, frame.layer keeps its prior value.
  if (const wchar_t* layer = polyline->layer()) frame.layer = layer;
  bool baseLayer = frame.layer.empty() || frame.layer == L"0";
  // A frame drawn on layer 0, or none, takes the inherited layer unless that too is empty or 0.
  if (baseLayer && !inheritedLayer.empty() && inheritedLayer != L"0") frame.layer = inheritedLayer;
  return true;
}

bool vexBatchBlockDefinitionHasFrameSignature(const cad::BlockTableRecord* block, int depth) {
  if (block == nullptr) return false;
  std::unique_ptr<cad::BlockTableRecordIterator> it;
  if (block->newIterator(it) != cad::eOk || !it) return false;

  Extent u;
  std::vector<VexBatchBox> boxes;
  std::vector<BorderLine> lines;
  static const cad::Matrix3d kIdentity;
  for (it->start(); !it->done(); it->step()) {
    cad::Entity* entity = nullptr;
    // Entities that cannot be opened are skipped, not counted as failure.
    if (it->getEntity(entity, cad::kForRead) != cad::eOk) continue;
    cad::Extents3d extents;
    // Every entity with finite extents grows the drawn box, whatever its kind.
    if (vexBatchFiniteExtents(*entity, extents)) u.grow(extents);

    VexBatchBox box;
    BorderLine line;
    VexBatchPrintFrameRecord frame;
    // The first cast that matches decides which border test an entity gets.
    if (auto* reference = cad::BlockReference::cast(entity)) {
      if (nestedFrameBounds(*reference, *block, depth, box)) boxes.push_back(box);
    } else if (auto* polyline = cad::Polyline::cast(entity)) {
      // Polylines take the wide ratio and no inherited layer here; only the box of the result is
      // kept.
      if (vexBatchExtractAxisAlignedFrame(polyline, kIdentity, std::wstring(), true, frame, nullptr, nullptr)) {
        boxes.push_back(vexBatchBoxOf(frame));
      }
    } else if (auto* legacy = cad::Polyline2d::cast(entity)) {
      if (legacyRectangleBounds(*legacy, box)) boxes.push_back(box);
    } else if (auto* drawnLine = cad::Line::cast(entity)) {
      if (axisLine(*drawnLine, line)) lines.push_back(line);
    }
    entity->close();
  }

  if (!u.set) return false;
  double uw = vexBatchWidth(u.box);
  double uh = vexBatchHeight(u.box);
  // A definition with nothing measurable, or a box flat on either axis, has no signature; this
  // also keeps coversExtent from dividing by zero.
  if (!(uw > kTiny) || !(uh > kTiny) || !(uw * uh > kTiny)) return false;
  for (const VexBatchBox& b : boxes) {
    if (coversExtent(b, u.box)) return true;
  }
  // Line borders are tried only when no single box covers the extent.
  return fourLineBorder(lines, u.box);
}
