#pragma once
// A space drawn onto the sheet: what shows (layers off, frozen, frozen in the viewport or not plotted are left out;
// an entity on layer 0 inside a block takes the reference's layer), block references with their nesting, scale,
// rotation and mirroring, their clip boundaries and attributes, dimensions and tables through their blocks, viewports
// showing model space clipped to their rectangles, and each block's draw order.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cad/db/entities.h"
#include "cad/db/object_id.h"
#include "cad/render/entity_drawing.h"
#include "cad/render/space_index.h"

namespace cad {
class BlockTableRecord;
}  // namespace cad

namespace cad::render {

class Scene {
 public:
  Scene(graphics::GraphicsContext& context, const Database& db, const PagePens& pens, SpaceIndexCache& indexes);

  // Draws the entities of a layout's space that meet `visible` (space coordinates). `toSheet` maps the space
  // onto the sheet; `paperSpace` says it is a layout's paper space, whose viewports show model space.
  void drawSpace(ObjectId record, const graphics::AffineTransform& toSheet, const Box2& visible, bool paperSpace);
  // What the drawn spaces left out or cut short.
  const LeftOut& leftOut() const { return painter_.leftOut(); }
  // Whether no entity of the drawn spaces was drawn.
  bool drewNothing() const { return !drewAny_; }
  // Where on the sheet what was drawn reaches.
  const InkReach& reach() const { return painter_.reach(); }

 private:
  struct Frame {
    graphics::AffineTransform toSheet;
    double linetypeUnit = 1;
    Inherited inherited;
    int depth = 0;
    double viewHeight = 0;  // points on the sheet: the height of the view it shows in
    const std::wstring* block = nullptr;  // the outermost block it is drawn through, for the page's meter
    const std::vector<ObjectId>* frozenHere = nullptr;  // layers the viewport it shows in freezes
  };
  void drawEntity(const Entity& entity, const Frame& frame, bool paperSpace);
  void drawBlock(ObjectId block, const graphics::AffineTransform& blockToOwner, const Frame& frame,
                 const Inherited& inherited);
  void drawViewport(const Viewport& viewport, const Frame& frame, bool border, const Look& look);
  // Whether an entity on this layer (its own, and the one it takes inside a block) is drawn.
  static bool shows(const LayerTableRecord* own, const LayerTableRecord* effective);
  // Whether the viewport the frame shows in freezes the entity's own layer, or the one it takes in a block.
  static bool frozenInView(const Frame& frame, const LayerTableRecord* own, const LayerTableRecord* effective);
  // Ends the page (PageStopped) once an interrupting signal has come.
  static void stopIfInterrupted();
  // Whether a block draws nothing wherever it is placed (it holds only attribute definitions, which show in
  // the references' attributes, and blocks of that kind): an array of it is not walked cell by cell.
  bool drawsNothing(ObjectId block);
  // Clips what follows to a reference's clip boundary (saving the state, which the caller restores after
  // flushing the painter); false, with nothing changed, where the boundary cannot be placed on the sheet.
  bool clipTo(const BlockReference::Clip& clip, const graphics::AffineTransform& blockToSheet);
  // Counts, once a page, the entities of kinds the reader left out of a space or block that is drawn.
  void noteLeftOut(const BlockTableRecord& record);
  // What a page names an entity by that has nothing to draw where its kind would draw (a circle of no radius, a
  // reference of an empty block, a dimension without its block); null for the others.
  const char* nothingDrawnBy(const Entity& entity);
  // Counts, once a page, the entities of a drawn space that have nothing to draw and no extents to be met by.
  void noteDrawingNothing(const BlockTableRecord& record, const SpaceIndex& index);

  graphics::GraphicsContext& context_;
  const Database& db_;
  const PagePens& pens_;
  SpaceIndexCache& indexes_;
  EntityPainter painter_;
  double ltscale_ = 1;
  bool paperLinetypes_ = true;     // model space in viewports takes paper-space linetype scaling
  std::vector<ObjectId> drawing_;  // blocks being drawn, outermost first: a block inside itself stops
  bool drewAny_ = false;
  graphics::AffineTransform paperToSheet_;
  std::unordered_map<ObjectId, bool> drawsNothing_;  // blocks looked at, and whether they draw nothing
  std::unordered_set<ObjectId> leftOutNoted_;        // spaces and blocks whose left-out kinds are counted
  std::unordered_set<ObjectId> drawingNothingNoted_;  // spaces whose entities without extents are looked at
  // Blocks with draw-order tables, and the order of their positions; node-based, so a reference stays valid.
  std::unordered_map<ObjectId, std::vector<std::uint32_t>> drawOrders_;
};

}  // namespace cad::render
