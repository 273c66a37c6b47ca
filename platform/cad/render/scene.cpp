/*
 * Draws a space's entities onto a graphics context, going down through block references, arrays,
 * dimensions, tables, leader blocks and viewports. drawSpace sets up a Frame (sheet transform,
 * linetype unit, view height) and queries the space's index for what meets the visible box.
 * drawEntity filters each entity by its layers and by freezing in the viewport, then resolves its
 * look. It then recurses through drawBlock or drawViewport, or hands the entity to the painter.
 * Scene keeps state across these calls: the blocks being drawn, cached draw orders and empty-block
 * answers, the records already reported, and the paper-space transform that viewports read. Direct
 * use of the context always flushes the painter first, so that what is queued lands before a clip,
 * restore or border.
 */
#include "cad/render/scene.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "cad/base/interruption.h"
#include "cad/db/annotation_entities.h"
#include "cad/db/database.h"
#include "cad/db/plan_entities.h"
#include "cad/extents/block_extents.h"
#include "cad/render/curve_paths.h"
#include "cad/render/draw_order.h"
#include "cad/render/work_meter.h"

namespace cad::render {
namespace {

using graphics::AffineTransform;

// A block transform as the plan view shows it: x and y of the result from x and y of the block.
AffineTransform planAffine(const Matrix3d& m) {
  // Keeps the x and y rows of the block's 2D part and its translation: a scale of 2 moved by (5,
  // 7) gives {2, 0, 0, 2, 5, 7}; z in and out is dropped.
  return {m.m[0][0], m.m[1][0], m.m[0][1], m.m[1][1], m.m[0][3], m.m[1][3]};
}

AffineTransform then(const AffineTransform& first, const AffineTransform& second) {
  // Reads as first, then second: blockToOwner followed by the owner's toSheet, as the calls below
  // chain them.
  return AffineTransform::concat(first, second);
}

// Transforms from degenerate blocks or views are turned away before anything is drawn with them.
bool finite(const AffineTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx) &&
         std::isfinite(t.ty);
}

Box2 boxOf(const graphics::Rect& r) { return {r.minX(), r.minY(), r.maxX(), r.maxY()}; }

// An entity's kind as the drawing's file names it, for the reason a page gives when it stops.
const char* kindName(const Entity& entity) {
  // Used only for the work meter's report; kinds not listed report as "entity".
  switch (entity.kind()) {
    case ObjectKind::kLine: return "LINE";
    case ObjectKind::kPolyline: return "LWPOLYLINE";
    case ObjectKind::kPolyline2d:
    case ObjectKind::kPolyline3d: return "POLYLINE";
    case ObjectKind::kCircle: return "CIRCLE";
    case ObjectKind::kArc: return "ARC";
    case ObjectKind::kEllipse: return "ELLIPSE";
    case ObjectKind::kSpline: return "SPLINE";
    case ObjectKind::kText: return "TEXT";
    case ObjectKind::kAttributeReference: return "ATTRIB";
    case ObjectKind::kAttributeDefinition: return "ATTDEF";
    case ObjectKind::kMText: return "MTEXT";
    case ObjectKind::kHatch: return "HATCH";
    case ObjectKind::kSolid: return "SOLID";
    case ObjectKind::kTrace: return "TRACE";
    case ObjectKind::kPoint: return "POINT";
    case ObjectKind::kWipeout: return "WIPEOUT";
    case ObjectKind::kXline: return "XLINE";
    case ObjectKind::kRay: return "RAY";
    case ObjectKind::kFace3d: return "3DFACE";
    case ObjectKind::kLeader: return "LEADER";
    case ObjectKind::kMLeader: return "MULTILEADER";
    case ObjectKind::kMLine: return "MLINE";
    case ObjectKind::kHelix: return "HELIX";
    case ObjectKind::kSubDMesh: return "MESH";
    case ObjectKind::kPolyFaceMesh:
    case ObjectKind::kPolygonMesh: return "POLYLINE";
    case ObjectKind::kTolerance: return "TOLERANCE";
    case ObjectKind::kProxyGraphics: return "ACAD_PROXY_ENTITY";
    case ObjectKind::kShape: return "SHAPE";
    case ObjectKind::kRasterImage: return "IMAGE";
    case ObjectKind::kOle2Frame: return "OLE2FRAME";
    default: return "entity";
  }
}

}  // namespace

Scene::Scene(graphics::GraphicsContext& context, const Database& db, const PagePens& pens, SpaceIndexCache& indexes)
    : context_(context), db_(db), pens_(pens), indexes_(indexes), painter_(context, db, pens) {
  // A $LTSCALE of 0, below 0 or NaN counts as 1; any $PSLTSCALE other than 0 scales model-space
  // patterns in viewports by paper space.
  const double ltscale = db.headerNumber(L"$LTSCALE", 1);
  ltscale_ = ltscale > 0 ? ltscale : 1;
  paperLinetypes_ = db.headerNumber(L"$PSLTSCALE", 1) != 0;
}

// An entity's own frozen layer hides it even when it inherits another; with no effective layer it
// shows; otherwise that layer must be thawed, on and plottable.
bool Scene::shows(const LayerTableRecord* own, const LayerTableRecord* effective) {
  if (own != nullptr && own->isFrozen()) return false;
  if (effective == nullptr) return true;
  return !effective->isFrozen() && !effective->isOff() && effective->isPlottable();
}

bool Scene::frozenInView(const Frame& frame, const LayerTableRecord* own, const LayerTableRecord* effective) {
  // Outside a viewport there is no frozen list, and nothing is frozen here.
  if (frame.frozenHere == nullptr || frame.frozenHere->empty()) return false;
  const auto frozen = [&](const LayerTableRecord* layer) {
    return layer != nullptr &&
           std::find(frame.frozenHere->begin(), frame.frozenHere->end(), layer->objectId()) != frame.frozenHere->end();
  };
  return frozen(own) || frozen(effective);
}

void Scene::stopIfInterrupted() {
  // Looked at before every entity and every repetition of a block, so that a page of any size ends at once.
  if (interruptionSignal() != 0) {
    if (WorkMeter* meter = WorkMeter::current()) meter->poll();
  }
}

void Scene::drawSpace(ObjectId recordId, const AffineTransform& toSheet, const Box2& visible, bool paperSpace) {
  auto* record = dynamic_cast<const BlockTableRecord*>(db_.objectAt(recordId));
  const std::shared_ptr<const SpaceIndex> index = indexes_.indexOf(db_, recordId);
  if (record == nullptr || !index || !finite(toSheet)) return;
  // Viewports drawn later in this space read this transform when $PSLTSCALE is set, so it must be
  // set before the entities are drawn.
  if (paperSpace) paperToSheet_ = toSheet;
  noteLeftOut(*record);
  noteDrawingNothing(*record, *index);
  Frame frame;
  frame.toSheet = toSheet;
  // One pattern unit on the sheet: $LTSCALE times the space's sheet scale.
  frame.linetypeUnit = ltscale_ * sheetScale(toSheet);
  frame.viewHeight = (visible.y1 - visible.y0) * sheetScale(toSheet);
  // Only entities whose boxes meet the visible box; those without a box are reported by
  // noteDrawingNothing.
  for (std::uint32_t i : index->query(visible)) {
    stopIfInterrupted();
    if (auto* entity = dynamic_cast<const Entity*>(db_.objectAt(record->entityIds[i]))) {
      drawEntity(*entity, frame, paperSpace);
    }
  }
  painter_.flush();
}

void Scene::drawEntity(const Entity& entity, const Frame& frame, bool paperSpace) {
  // Charged before the filters, so erased and invisible entities count as work too.
  chargeWork(Work::entity, 1);
  if (entity.isErased() || !entity.properties.visible) return;
  auto* own = dynamic_cast<const LayerTableRecord*>(db_.objectAt(entity.layerId()));
  const LayerTableRecord* effective = effectiveLayer(db_, entity, frame.inherited);
  // Frozen in the viewport, as frozen everywhere: a block reference hides all it draws.
  if (frozenInView(frame, own, effective)) return;
  static const LayerTableRecord kNoLayer;
  const LayerTableRecord& layer = effective != nullptr ? *effective : kNoLayer;

  if (auto* viewport = dynamic_cast<const Viewport*>(&entity)) {
    // Only a layout's own viewports show model space; its paper-space viewport (number 1) is the sheet itself.
    if (!paperSpace || viewport->number() <= 1 || !viewport->isOn() || (own != nullptr && own->isFrozen())) return;
    drawViewport(*viewport, frame, shows(own, effective), lookOf(db_, entity, layer, frame.inherited));
    return;
  }
  auto* reference = dynamic_cast<const BlockReference*>(&entity);
  Matrix3d drawnTransform;
  const ObjectId drawnBlock = reference == nullptr ? blockDrawnBy(entity, drawnTransform) : ObjectId{};
  if (reference != nullptr || Dimension::cast(&entity) != nullptr || Table::cast(&entity) != nullptr) {
    // A frozen layer hides the whole block; one that is off or not plotted only what is drawn on layer 0.
    if ((own != nullptr && own->isFrozen()) || (effective != nullptr && effective->isFrozen())) return;
    if (const char* nothing = nothingDrawnBy(entity)) {
      painter_.leaveOut(nothing, 1);
      return;
    }
    const Look look = lookOf(db_, entity, layer, frame.inherited);
    const Inherited inherited = inheritedFrom(look, layer);
    if (reference != nullptr) {
      // Rows or columns of an array that all land within the flatness of one another print as one.
      const auto origin = [&](int row, int column) {
        const AffineTransform t = then(planAffine(reference->instanceTransform(row, column)), frame.toSheet);
        return graphics::Point{t.tx, t.ty};
      };
      const auto apart = [](graphics::Point a, graphics::Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
      // Counts below 1 count as 1.
      int rows = std::max(reference->rows, 1), columns = std::max(reference->columns, 1);
      // Reached only when the reference has attributes (nothingDrawnBy returned earlier
      // otherwise): no cells are drawn, only the attributes below.
      if (drawsNothing(reference->blockTableRecord())) rows = columns = 0;
      if (rows > 1 || columns > 1) {
        const graphics::Point first = origin(0, 0);
        // Only the last cell is measured against the first: 10 columns 0.001 units apart, at 1
        // point per unit, end 0.009 points apart, and print as one column whenever that is within
        // kSheetFlatness.
        if (columns > 1 && apart(first, origin(0, columns - 1)) <= kSheetFlatness) columns = 1;
        if (rows > 1 && apart(first, origin(rows - 1, 0)) <= kSheetFlatness) rows = 1;
      }
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          stopIfInterrupted();
          chargeWork(Work::arrayCell, 1);
          const AffineTransform blockToOwner = planAffine(reference->instanceTransform(row, column));
          // clipTo saves the graphics state only when it returns true, so the restore below
          // happens only then, after the cell's queued strokes are flushed into the clip.
          const bool clipped = reference->clip && clipTo(*reference->clip, then(blockToOwner, frame.toSheet));
          drawBlock(reference->blockTableRecord(), blockToOwner, frame, inherited);
          if (clipped) {
            painter_.flush();
            context_.restoreGState();
          }
        }
      }
      // Attributes are drawn once, not once for each cell, with the reference's look and as
      // entities outside paper space.
      for (ObjectId id : reference->attributes) {
        if (auto* attribute = dynamic_cast<const AttributeReference*>(db_.objectAt(id))) {
          Frame attributeFrame = frame;
          attributeFrame.inherited = inherited;
          drawEntity(*attribute, attributeFrame, false);
        }
      }
    } else {
      // A dimension or table is drawn as the block it draws, placed by its transform.
      drawBlock(drawnBlock, planAffine(drawnTransform), frame, inherited);
    }
    return;
  }
  if (!shows(own, effective)) return;
  if (const char* nothing = nothingDrawnBy(entity)) {
    painter_.leaveOut(nothing, 1);
    return;
  }
  const Look look = lookOf(db_, entity, layer, frame.inherited);
  // A multileader's block is drawn before the leader itself goes to the painter.
  if (auto* leader = MLeader::cast(&entity); leader != nullptr && !leader->blockId.isNull()) {
    drawBlock(leader->blockId, planAffine(leader->blockTransform), frame, inheritedFrom(look, layer));
  }
  if (WorkMeter* meter = WorkMeter::current()) {
    meter->drawing(kindName(entity), effective != nullptr ? &effective->name : nullptr, frame.block);
  }
  // drewAny_ records that the page drew at least one entity or border.
  painter_.draw(entity, look, {frame.toSheet, frame.linetypeUnit, frame.viewHeight});
  drewAny_ = true;
}

bool Scene::drawsNothing(ObjectId block) {
  if (auto known = drawsNothing_.find(block); known != drawsNothing_.end()) return known->second;
  // Looked at once a page; a block inside itself draws, as far as this is concerned, until it is known.
  drawsNothing_[block] = false;
  auto* record = dynamic_cast<const BlockTableRecord*>(db_.objectAt(block));
  // A missing record draws something; an empty one draws nothing; the loop stops at the first
  // entity that draws.
  bool nothing = record != nullptr;
  for (std::size_t i = 0; nothing && record != nullptr && i < record->entityIds.size(); ++i) {
    chargeWork(Work::entity, 1);
    auto* entity = dynamic_cast<const Entity*>(db_.objectAt(record->entityIds[i]));
    if (entity == nullptr || entity->isErased() || !entity->properties.visible) continue;
    if (auto* definition = AttributeDefinition::cast(entity)) {
      // A constant attribute definition draws; a non-constant one does not, since only references
      // show its value.
      nothing = !definition->constant;
    } else if (auto* reference = dynamic_cast<const BlockReference*>(entity)) {
      nothing = reference->attributes.empty() && drawsNothing(reference->blockTableRecord());
    } else {
      nothing = false;
    }
  }
  return drawsNothing_[block] = nothing;
}

bool Scene::clipTo(const BlockReference::Clip& clip, const AffineTransform& blockToSheet) {
  if (!finite(blockToSheet)) return false;
  graphics::BezierPath path;
  const std::size_t n = clip.boundary.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The page takes the whole boundary again for every reference and cell it clips: charged as it is built, a
    // run of vertices at a time, so that the meter polls inside a long one.
    constexpr std::size_t kRun = 1024;
    // Charged at indices 0, 1024, 2048 and so on: a boundary of 2500 vertices charges 1024, 1024
    // and 452.
    if (i % kRun == 0) chargeWork(Work::fillPoint, static_cast<double>(std::min(kRun, n - i)));
    const graphics::Point p = blockToSheet.apply(graphics::Point{clip.boundary[i].x, clip.boundary[i].y});
    if (i == 0) path.moveTo(p);
    else path.lineTo(p);
  }
  path.close();
  if (clip.inverted) {
    // Everything the page shows but the boundary's inside.
    path.append(graphics::BezierPath::rect(context_.clipBoundingBox()));
    path.windingRule = graphics::WindingRule::evenOdd;
  }
  // Flushed before the state is saved, so that what is queued is not drawn inside the new clip.
  painter_.flush();
  context_.saveGState();
  context_.clipToPath(path);
  return true;
}

const char* Scene::nothingDrawnBy(const Entity& entity) {
  // A radius that is not above 0, NaN included, draws nothing; the returned text names the reason,
  // and null means something is drawn.
  if (auto* circle = Circle::cast(&entity); circle != nullptr && !(circle->radius > 0)) {
    return "CIRCLE (radius 0 or less)";
  }
  if (auto* arc = Arc::cast(&entity); arc != nullptr && !(arc->radius > 0)) return "ARC (radius 0 or less)";
  if (auto* reference = BlockReference::cast(&entity)) {
    return reference->attributes.empty() && drawsNothing(reference->blockTableRecord()) ? "INSERT (empty block)"
                                                                                          : nullptr;
  }
  Matrix3d unused;
  if (Dimension::cast(&entity) != nullptr && blockDrawnBy(entity, unused).isNull()) {
    return "DIMENSION (no picture block)";
  }
  if (Table::cast(&entity) != nullptr && blockDrawnBy(entity, unused).isNull()) return "ACAD_TABLE (no block)";
  return nullptr;
}

void Scene::noteDrawingNothing(const BlockTableRecord& record, const SpaceIndex& index) {
  // Each record is reported once a page; a second call finds its id already in the set.
  if (!drawingNothingNoted_.insert(record.objectId()).second) return;
  // A space's entities without extents are never met by a window; those that would draw something are named.
  for (std::uint32_t i : index.boxless()) {
    auto* entity = dynamic_cast<const Entity*>(db_.objectAt(record.entityIds[i]));
    if (entity == nullptr || !entity->properties.visible) continue;
    if (const char* nothing = nothingDrawnBy(*entity)) painter_.leaveOut(nothing, 1);
  }
}

void Scene::noteLeftOut(const BlockTableRecord& record) {
  // Records with no left-out kinds are not even added to the set.
  if (record.leftOutKinds.empty() || !leftOutNoted_.insert(record.objectId()).second) return;
  for (const auto& [kind, count] : record.leftOutKinds) painter_.leaveOut(kind, count);
}

void Scene::drawBlock(ObjectId block, const AffineTransform& blockToOwner, const Frame& frame,
                      const Inherited& inherited) {
  auto* record = dynamic_cast<const BlockTableRecord*>(db_.objectAt(block));
  // A missing record, a layout's block, too deep a nesting, a transform that is not finite, or a
  // block already on the stack of those being drawn (a block inside itself) draws nothing.
  if (record == nullptr || record->isLayout() || frame.depth >= kMaxBlockNesting || !finite(blockToOwner) ||
      std::find(drawing_.begin(), drawing_.end(), block) != drawing_.end()) {
    return;
  }
  Frame inner;
  inner.toSheet = then(blockToOwner, frame.toSheet);
  // Patterns are laid out in the block's own units and scale with it.
  inner.linetypeUnit = frame.linetypeUnit * sheetScale(blockToOwner);
  inner.inherited = inherited;
  inner.depth = frame.depth + 1;
  inner.viewHeight = frame.viewHeight;
  // The outermost block's name is handed down unchanged to everything it draws inside.
  inner.block = frame.block != nullptr ? frame.block : &record->name;
  inner.frozenHere = frame.frozenHere;
  noteLeftOut(*record);
  drawing_.push_back(block);
  // Without sort handles, entities draw in record order; otherwise in an order computed once for
  // each block and kept.
  if (record->sortHandles.empty()) {
    for (ObjectId id : record->entityIds) {
      stopIfInterrupted();
      if (auto* entity = dynamic_cast<const Entity*>(db_.objectAt(id))) drawEntity(*entity, inner, false);
    }
  } else {
    auto known = drawOrders_.find(block);
    if (known == drawOrders_.end()) known = drawOrders_.emplace(block, drawOrder(*record)).first;
    // Drawing nested blocks may add orders to the map, never move this one's vector.
    const std::vector<std::uint32_t>& order = known->second;
    for (std::uint32_t i : order) {
      stopIfInterrupted();
      if (auto* entity = dynamic_cast<const Entity*>(db_.objectAt(record->entityIds[i])))
        drawEntity(*entity, inner, false);
    }
  }
  // Popped once done, so that a later sibling may draw the same block again.
  drawing_.pop_back();
}

void Scene::drawViewport(const Viewport& viewport, const Frame& frame, bool border, const Look& look) {
  const double w = viewport.width(), h = viewport.height();
  const Point3d c = viewport.centerPoint();
  // A viewport with no width or height draws neither its contents nor its border.
  if (!(w > 0) || !(h > 0)) return;
  const graphics::Rect paper{c.x - w / 2, c.y - h / 2, w, h};
  const graphics::Rect onSheet = frame.toSheet.apply(paper);

  if (viewport.viewHeight > 0) {
    // Model space to paper: display coordinates of the view (target and twist), its centre on the viewport's.
    const double s = h / viewport.viewHeight;
    const AffineTransform display = then(AffineTransform::translation(-viewport.viewTarget.x, -viewport.viewTarget.y),
                                         AffineTransform::rotation(-viewport.twistAngle));
    const AffineTransform toPaper =
        then(display, AffineTransform{s, 0, 0, s, c.x - s * viewport.viewCenter.x, c.y - s * viewport.viewCenter.y});
    Frame model;
    model.toSheet = then(toPaper, frame.toSheet);
    // With $PSLTSCALE, patterns are measured in paper units, so every viewport shows them at one
    // size whatever its zoom; otherwise they grow and shrink with the view.
    const double linetypeScale = paperLinetypes_ ? sheetScale(paperToSheet_) : sheetScale(model.toSheet);
    model.linetypeUnit = ltscale_ * linetypeScale;
    model.viewHeight = std::fabs(onSheet.height());
    model.frozenHere = &viewport.frozenLayers;
    const std::shared_ptr<const SpaceIndex> index = indexes_.indexOf(db_, db_.modelSpaceId());
    auto* space = dynamic_cast<const BlockTableRecord*>(db_.objectAt(db_.modelSpaceId()));
    if (index && space != nullptr && finite(model.toSheet)) {
      noteLeftOut(*space);
      noteDrawingNothing(*space, *index);
      // The viewport's rectangle taken back into model coordinates, to query the model space's
      // index.
      const Box2 visible = boxOf(toPaper.inverted().apply(paper));
      painter_.flush();
      context_.saveGState();
      context_.clipToRect(onSheet);
      for (std::uint32_t i : index->query(visible)) {
        stopIfInterrupted();
        if (auto* entity = dynamic_cast<const Entity*>(db_.objectAt(space->entityIds[i]))) {
          drawEntity(*entity, model, false);
        }
      }
      painter_.flush();
      context_.restoreGState();
    }
  }
  // The border is drawn after the contents and outside their clip, with the viewport's own look.
  if (border) {
    graphics::BezierPath path = graphics::BezierPath::rect(onSheet);
    const Ink ink = pens_.inkFor(look);
    path.lineWidth = ink.width;
    painter_.flush();
    context_.strokePath(path, ink.color);
    drewAny_ = true;
  }
}

}  // namespace cad::render
