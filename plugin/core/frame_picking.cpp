// The picks of single entities and of selections: the frame layer, the frames themselves and the frame block.
#include "core/frame_picking.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/sysvars.h"
#include "cad/db/entities.h"
#include "core/host_bridge.h"
#include "core/panel_lifecycle.h"
#include "core/pick_outcome.h"
#include "core/recognition_link.h"
#include "core/work_active.h"
#include "foundation/user_defaults.h"

// Every source starts as the layout source until a panel sets one.
VexBatchPrintSource gBatchInteractionSource = VexBatchPrintSourceLayout;
// takeInteractionSource clears this flag on its first read, so one panel request serves exactly
// one pick.
bool gBatchInteractionSourceRequested = false;
VexBatchPrintSource gBatchRangeSource = VexBatchPrintSourceLayout;
VexBatchPrintSource gBatchManualSource = VexBatchPrintSourceLayout;

namespace {

// The entity behind a picked name, opened for reading; null when it cannot be.
cad::Entity* openPicked(const cad::ads_name name) {
  // Both failures return null. A non-null entity is open for reading, and the caller must close
  // it; each caller here closes it once it has read what it needs.
  cad::ObjectId id;
  if (cad::acdbGetObjectId(id, name) != cad::eOk) return nullptr;
  cad::Entity* entity = nullptr;
  if (cad::acdbOpenObject(entity, id, cad::kForRead) != cad::eOk) return nullptr;
  return entity;
}

// A closed shape fills its axis-aligned extents when their areas differ by 0.5 % at most.
bool fillsItsExtents(const cad::Curve& curve) {
  // A 100 by 50 rectangle has area 5000 and box 5000, a difference of 0, and is accepted. A circle
  // 100 across has area about 7854 against box 10000, a difference of about 0.21, and is rejected.
  // fabs takes the area's size whatever sign it comes with.
  double area = 0;
  if (curve.getArea(area) != cad::eOk) return false;
  cad::Extents3d extents;
  if (curve.getGeomExtents(extents) != cad::eOk) return false;
  const double w = extents.maxPoint.x - extents.minPoint.x;
  const double h = extents.maxPoint.y - extents.minPoint.y;
  const double box = w * h;
  // The && tests run in order, so box is known to be above 1 before it divides.
  return w > 1.0 && h > 1.0 && box > 1.0 && std::fabs(std::fabs(area) - box) / box <= 0.005;
}

}  // namespace

namespace {

// The space a pick works in: the one the panel asked for, once; otherwise the one the user works in.
VexBatchPrintSource takeInteractionSource() {
  // With no pending request, TILEMODE 1 means model, and 0 or an unreadable -1 means layout.
  if (!gBatchInteractionSourceRequested) {
    return vexBatchPrintSourceForCurrentSpace() == 1 ? VexBatchPrintSourceModel : VexBatchPrintSourceLayout;
  }
  gBatchInteractionSourceRequested = false;
  return gBatchInteractionSource;
}

}  // namespace

bool vexBatchActivateInteractionSpace(VexBatchPrintSource source) {
  if (source == VexBatchPrintSourceModel) return vexBatchActivateLayout(L"Model");
  // The layout source fails unless the current space already reads as layout; an unreadable
  // TILEMODE fails too.
  if (vexBatchPrintSourceForCurrentSpace() != VexBatchPrintSourceLayout) return false;
  // Leaves a viewport that was active: the picks work on the layout's paper.
  cad::acedPspace();
  return true;
}

bool vexBatchSelectableFrameEntity(const cad::Entity* entity) {
  // The null and layer checks come first. Any block reference on an allowed layer then passes
  // whatever its shape, while a curve must be closed and fill its extents.
  if (entity == nullptr || !linkedEntityLayerIsAllowed(entity)) return false;
  if (dynamic_cast<const cad::BlockReference*>(entity) != nullptr) return true;
  const auto* curve = dynamic_cast<const cad::Curve*>(entity);
  // A Line is a Curve, so it is turned away by name before the closed-shape test.
  if (curve == nullptr || dynamic_cast<const cad::Line*>(entity) != nullptr || !curve->isClosed()) return false;
  return fillsItsExtents(*curve);
}

void vexBatchPrintPickLayer() {
  if (vexBatchPrintWorkActive()) return;
  // The request is taken even if activation then fails, so a failed pick still uses it up.
  if (!vexBatchActivateInteractionSpace(takeInteractionSource())) {
    return reportPickFailure(L"点选图层失败：无法进入当前选择的布局或模型空间。",
                             "Pick layer failed: cannot enter the chosen layout or model space.");
  }
  cad::ads_name picked;
  cad::ads_point at;
  const int answer = cad::acedEntSel(L"点选一个图形以取得图框图层: ", picked, at);
  if (answer == cad::RTCAN) return reportPickFailure(L"已取消点选图层。", "Pick layer cancelled.");
  // Empty space, or Enter: the pick ended without an object, which is no cancellation.
  if (answer != cad::RTNORM) {
    return reportPickFailure(L"点选图层失败：未选中任何对象。", "Pick layer failed: no object was picked.");
  }
  cad::Entity* entity = openPicked(picked);
  if (entity == nullptr)
    return reportPickFailure(L"点选图层失败：无法读取所选图形。", "Pick layer failed: cannot read the picked object.");
  // The layer and the layer check are read before close, because the entity must not be used once
  // it is closed.
  const std::wstring layer = linkedEntityLayer(entity);
  const bool allowed = linkedEntityLayerIsAllowed(entity);
  entity->close();
  if (layer.empty() || !allowed)
    return reportPickFailure(L"点选图层失败：所选图形所在图层不可打印。",
                             "Pick layer failed: the picked object's layer does not plot.");

  // The layer is also saved under the Quodline.FrameLayer default. Recognition mode 1 is stored
  // for layer recognition; the frame and block picks store 0.
  chooseFrameLayer(layer);
  foundation::UserDefaults& defaults = foundation::UserDefaults::standard();
  defaults.setString(vexBatchNSString(layer), "Quodline.FrameLayer");
  storeRecognitionMode(1);
  cad::acutPrintf(L"\n已取得图层：%ls；将按该图层识别全部可打印图框。", layer.c_str());
  vexBatchPrintPanelReload();
}

// Unlike the layer and block picks, this command has no work-active guard.
void vexBatchPrintPickFrames() {
  if (!vexBatchActivateInteractionSpace(takeInteractionSource())) {
    return reportPickFailure(L"点选范围失败：无法进入当前选择的布局或模型空间。",
                             "Pick objects failed: cannot enter the chosen layout or model space.");
  }
  cad::ads_name selection;
  // Any answer other than RTNORM is reported as a cancellation.
  if (cad::acedSSGet(nullptr, nullptr, nullptr, nullptr, selection) != cad::RTNORM) {
    return reportPickFailure(L"已取消点选范围。", "Pick objects cancelled.");
  }
  std::vector<cad::ObjectId> kept;
  // A selection can be large and name an entity many times over; each is kept once, in the order first met.
  std::unordered_set<cad::ObjectId> seen;
  std::int32_t length = 0;
  // If the length cannot be read, the loop is skipped and the selection ends up empty.
  if (cad::acedSSLength(selection, &length) == cad::RTNORM) {
    for (std::int32_t i = 0; i < length; ++i) {
      cad::ads_name member;
      if (cad::acedSSName(selection, i, member) != cad::RTNORM) continue;
      cad::Entity* entity = openPicked(member);
      if (entity == nullptr) continue;
      const cad::ObjectId id = entity->objectId();
      const bool frame = vexBatchSelectableFrameEntity(entity);
      entity->close();
      // seen holds only accepted ids, so entities that fail the frame test are never recorded.
      if (frame && seen.insert(id).second) kept.push_back(id);
    }
  }
  // The selection is freed once it has been walked, before the empty check can return.
  cad::acedSSFree(selection);
  if (kept.empty())
    return reportPickFailure(L"点选范围内没有可打印的图块或闭合矩形。",
                             "The picked objects hold no printable block or closed rectangle.");

  chooseFrameEntities(kept);
  storeRecognitionMode(0);
  cad::acutPrintf(L"\n点选范围包含 %ld 个图块或矩形；只打印这些对象。", static_cast<long>(kept.size()));
  vexBatchPrintPanelReload();
}

void vexBatchPrintPickBlock() {
  if (vexBatchPrintWorkActive()) return;
  if (!vexBatchActivateInteractionSpace(takeInteractionSource())) {
    return reportPickFailure(L"点选图块失败：无法进入当前选择的布局或模型空间。",
                             "Pick block failed: cannot enter the chosen layout or model space.");
  }
  cad::ads_name picked;
  cad::ads_point at;
  const int answer = cad::acedEntSel(L"点选一个图块以批量打印全部同名图块: ", picked, at);
  if (answer == cad::RTCAN) return reportPickFailure(L"已取消点选图块。", "Pick block cancelled.");
  if (answer != cad::RTNORM) {
    return reportPickFailure(L"点选图块失败：未选中任何对象。", "Pick block failed: no object was picked.");
  }
  cad::Entity* entity = openPicked(picked);
  if (entity == nullptr)
    return reportPickFailure(L"点选图块失败：无法读取所选对象。", "Pick block failed: cannot read the picked object.");
  // The block name and the layer check are read before close. After close, reference is used only
  // to test for null.
  const auto* reference = dynamic_cast<const cad::BlockReference*>(entity);
  const std::wstring block = reference != nullptr ? linkedBlockReferenceName(reference) : std::wstring();
  const bool allowed = linkedEntityLayerIsAllowed(entity);
  entity->close();
  // A missing reference, an empty block name and a layer that does not plot all give the same
  // message.
  if (reference == nullptr || block.empty() || !allowed) {
    return reportPickFailure(L"点选图块失败：请选择位于可打印图层的图块参照。",
                             "Pick block failed: pick a block reference on a layer that plots.");
  }

  chooseFrameBlock(block);
  storeRecognitionMode(0);
  cad::acutPrintf(L"\n已选择图块：%ls；将批量识别并打印全部同名图块。", block.c_str());
  vexBatchPrintPanelReload();
}
