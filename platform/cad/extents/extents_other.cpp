// Outlines and extents of the kinds beyond lines, polylines, circles, arcs, texts, viewports and hatches.
#include <cmath>

#include "cad/db/annotation_entities.h"
#include "cad/db/curve_entities.h"
#include "cad/db/plan_entities.h"
#include "cad/db/solid_entities.h"
#include "cad/extents/block_extents.h"
#include "cad/extents/extents_outline.h"

namespace cad {
namespace {

// Samples between a spline's knots: enough for a box within a small fraction of a span.
constexpr int kSplineSamplesPerSpan = 16;

// Sends the entity's outline through a BoxSink that grows `e` in place, so whatever `e` already
// held stays in the box. The result is eInvalidExtents when the box is still empty afterwards, as
// for a kind that outlineOfOtherKind does not handle.
ErrorStatus boxOf(const Entity& entity, Extents3d& e) {
  BoxSink sink(e);
  outlineOf(entity, sink);
  return e.isEmpty() ? eInvalidExtents : eOk;
}

// The dimension line point and the text position are always added. Each defining point goes in
// only when it is off the origin, so a defining point lying exactly at the origin is left out as
// well.
void outlineOfDimensionPoints(const Dimension& dimension, OutlineSink& sink) {
  sink.point(dimension.dimLinePoint);
  sink.point(dimension.textPosition);
  for (const Point3d* p : {&dimension.defPoint1, &dimension.defPoint2, &dimension.defPoint3, &dimension.defPoint4}) {
    // Points the dimension's type leaves unused stay at the origin.
    if (p->x != 0 || p->y != 0 || p->z != 0) sink.point(*p);
  }
}

}  // namespace

// The casts are tried in this order and the first match wins. The result is true for a handled
// kind even when nothing reaches the sink, such as a wire with no paths. False means nothing was
// sent, and boxOf then reports eInvalidExtents.
bool outlineOfOtherKind(const Entity& entity, OutlineSink& sink) {
  if (auto* ellipse = dynamic_cast<const Ellipse*>(&entity)) {
    // The ellipse becomes one ArcPiece with its major axis as u and its minor axis as v. addArcBox
    // can then take its exact extremes instead of samples.
    sink.arc({ellipse->center, ellipse->majorAxis, ellipse->minorAxis(), ellipse->startParam, ellipse->sweep()});
  } else if (auto* spline = dynamic_cast<const Spline*>(&entity)) {
    // Only sampled points are sent, 16 per span here, so the box can fall a little inside the
    // curve between samples.
    for (const Point3d& p : spline->sampled(kSplineSamplesPerSpan)) sink.point(p);
  } else if (auto* pline = dynamic_cast<const Polyline3d*>(&entity)) {
    for (const Point3d& p : pline->points) sink.point(p);
  } else if (auto* solid = dynamic_cast<const Solid*>(&entity)) {
    for (const Point3d& p : solid->corners) sink.point(p);
  } else if (auto* dimension = dynamic_cast<const Dimension*>(&entity)) {
    outlineOfDimensionPoints(*dimension, sink);
  } else if (auto* wire = WireEntity::cast(&entity)) {
    for (const WireEntity::Path& path : wire->paths) {
      for (const Point3d& p : path.points) sink.point(p);
    }
    // A leader's multiline text and any wire's texts widen the box beyond the paths' own points.
    if (auto* leader = MLeader::cast(wire); leader != nullptr && leader->text) outlineOfMText(*leader->text, sink);
    if (auto* annotated = WireWithTexts::cast(wire)) {
      for (const auto& text : annotated->texts) outlineOfText(*text, sink);
    }
  } else if (auto* point = PointEntity::cast(&entity)) {
    sink.point(point->position);
  } else if (auto* wipeout = Wipeout::cast(&entity)) {
    for (const Point3d& p : wipeout->boundary) sink.point(p);
  } else if (auto* shape = Shape::cast(&entity)) {
    sink.point(shape->position);
  } else {
    return false;
  }
  return true;
}

// Builds a throwaway Text carrying the definition's placement, and outlines it with the
// definition's own store so its style can still be looked up.
void outlineOfAttributeDefinition(const AttributeDefinition& definition, OutlineSink& sink) {
  const bool inBlock = definition.inBlockDefinition();
  // A non-constant definition shows in references as their attributes, not itself.
  if (inBlock && !definition.constant) return;
  Text shown;
  shown.position = definition.position;
  shown.alignment = definition.alignment;
  shown.height = definition.height;
  shown.rotation = definition.rotation;
  shown.widthFactor = definition.widthFactor;
  shown.horizontalMode = definition.horizontalMode;
  shown.verticalMode = definition.verticalMode;
  shown.generationFlags = definition.generationFlags;
  shown.oblique = definition.oblique;
  shown.normal = definition.normal;
  // Inside a block definition a constant definition shows its contents. Anywhere else, including
  // when there is no store, it shows its tag.
  shown.contents = inBlock ? definition.contents : definition.tag;
  shown.styleName = definition.styleName;
  outlineOfText(shown, definition.objectStore(), sink);
}

// True only when the owner is a block table record that is not a layout. Without a store the
// result is false, so the definition is outlined by its tag.
bool AttributeDefinition::inBlockDefinition() const {
  const ObjectStore* store = objectStore();
  if (store == nullptr) return false;
  auto* owner = dynamic_cast<const BlockTableRecord*>(store->objectAt(ownerId()));
  return owner != nullptr && !owner->isLayout();
}

// A pure translation that carries the block's origin onto blockInsertion, with no rotation or
// scale. For example, origin (1,2,0) and insertion (10,10,0) shift every point by (9,8,0). With no
// store or no record, the origin stays at zero.
Matrix3d Dimension::blockTransform() const {
  Point3d origin;
  if (const ObjectStore* store = objectStore()) {
    if (auto* record = dynamic_cast<const BlockTableRecord*>(store->objectAt(blockId))) origin = record->origin();
  }
  return Matrix3d::translation({blockInsertion.x - origin.x, blockInsertion.y - origin.y, blockInsertion.z - origin.z});
}

ErrorStatus Dimension::computeExtents(Extents3d& e) const {
  const ObjectStore* store = objectStore();
  std::shared_ptr<const Outline> geometry = store == nullptr ? nullptr : blockGeometry(*store, blockId);
  // With no block geometry to use, the box falls back to the dimension's own points through
  // outlineOfDimensionPoints.
  if (!geometry) return boxOf(*this, e);
  BoxSink sink(e);
  const Matrix3d m = blockTransform();
  for (const Point3d& p : geometry->points) sink.point(m.apply(p));
  for (const ArcPiece& a : geometry->arcs) sink.arc(transformed(a, m));
  return e.isEmpty() ? eInvalidExtents : eOk;
}

// Read right to left: move the block origin to zero, scale, turn by `rotation` about the plane's
// Z, map into the plane of `normal`, then move to `position`. A rotation of π/2 sends the block's
// X axis onto the plane's Y.
Matrix3d Table::blockTransform() const {
  Point3d origin;
  if (const ObjectStore* store = objectStore()) {
    if (auto* record = BlockTableRecord::cast(store->objectAt(blockId))) origin = record->origin();
  }
  Matrix3d turn;
  turn.m[0][0] = std::cos(rotation);
  turn.m[0][1] = -std::sin(rotation);
  turn.m[1][0] = std::sin(rotation);
  turn.m[1][1] = std::cos(rotation);
  return Matrix3d::translation({position.x, position.y, position.z}) * Matrix3d::planeToWorld(normal) * turn *
         Matrix3d::scaling(scale.x, scale.y, scale.z) * Matrix3d::translation({-origin.x, -origin.y, -origin.z});
}

ErrorStatus Table::computeExtents(Extents3d& e) const {
  const ObjectStore* store = objectStore();
  std::shared_ptr<const Outline> geometry = store == nullptr ? nullptr : blockGeometry(*store, blockId);
  if (!geometry) return eInvalidExtents;  // a table without its block shows nothing
  BoxSink sink(e);
  const Matrix3d m = blockTransform();
  for (const Point3d& p : geometry->points) sink.point(m.apply(p));
  for (const ArcPiece& a : geometry->arcs) sink.arc(transformed(a, m));
  return e.isEmpty() ? eInvalidExtents : eOk;
}

// Gives the block a dimension or table draws with and sets `transform` to place it. Any other kind
// gets a null id, and `transform` is left untouched.
ObjectId blockDrawnBy(const Entity& entity, Matrix3d& transform) {
  if (auto* dimension = Dimension::cast(&entity)) {
    transform = dimension->blockTransform();
    return dimension->dimBlockId();
  }
  if (auto* table = Table::cast(&entity)) {
    transform = table->blockTransform();
    return table->blockId;
  }
  return {};
}

ErrorStatus Ellipse::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus Spline::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus Polyline3d::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus Solid::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus AttributeDefinition::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus PointEntity::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus Wipeout::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus WireEntity::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
ErrorStatus Shape::computeExtents(Extents3d& e) const { return boxOf(*this, e); }
// Without end, as the host's: no box.
ErrorStatus Xline::computeExtents(Extents3d&) const { return eInvalidExtents; }

// The leader's own outline plus its block's content, placed by the stored blockTransform. The
// block part is skipped when there is no store, the id is null or no geometry comes back.
ErrorStatus MLeader::computeExtents(Extents3d& e) const {
  BoxSink sink(e);
  outlineOf(*this, sink);
  if (const ObjectStore* store = objectStore(); store != nullptr && !blockId.isNull()) {
    if (auto g = blockGeometry(*store, blockId)) {
      for (const Point3d& p : g->points) sink.point(blockTransform.apply(p));
      for (const ArcPiece& a : g->arcs) sink.arc(transformed(a, blockTransform));
    }
  }
  return e.isEmpty() ? eInvalidExtents : eOk;
}

}  // namespace cad
