/*
 * Decides which entities may be taken as frames. It judges keywords in a name, layer and block
 * names compared without case, each layer's plot flag, and the recognition mode in the shared
 * recognition state. The entity match switches on gBatchFrameRecognitionMode: a layer-name
 * comparison, a search of the picked ids, or a block-name comparison, with every other mode
 * matching. Plot checks open the working database's layer table and then the layer record, closing
 * each before the next step. Any failure counts as plotted.
 */
#include "recognition/predicates.h"

#include <algorithm>
#include <cwctype>

#include "cad/db/database.h"
#include "recognition/recognition_state.h"

namespace {

// Lowers one wide character at a time with towlower, so only one-to-one case mappings apply.
std::wstring lowered(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

// Plot flag of a layer table record; an id that does not open counts as plotted.
bool layerRecordPlottable(cad::ObjectId layerId) {
  cad::LayerTableRecord* layer = nullptr;
  if (cad::acdbOpenObject(layer, layerId, cad::kForRead) != cad::eOk) return true;
  bool plottable = layer->isPlottable();
  layer->close();
  return plottable;
}

}  // namespace

bool vexBatchFrameLayerPreferred(const std::wstring& name) {
  static const wchar_t* const kWords[] = {L"图框", L"frame", L"border", L"title", L"tk"};
  // Every keyword is already lower case, so lowering only the name is enough: "TK_Border" becomes
  // "tk_border", which holds both "tk" and "border".
  std::wstring text = lowered(name);
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&](const wchar_t* word) { return text.find(word) != std::wstring::npos; });
}

bool vexBatchLayerNamesEqual(const std::wstring& a, const std::wstring& b) {
  // The length check comes first so the loop can index both strings with the same i.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}

bool vexBatchEntityMatchesFrameRecognition(const cad::Entity* entity) {
  if (entity == nullptr) return false;
  switch (gBatchFrameRecognitionMode) {
    case VexBatchFrameRecognitionDesignatedLayer:
      return !gBatchDesignatedFrameLayer.empty() &&
             vexBatchLayerNamesEqual(vexBatchEntityLayer(entity), gBatchDesignatedFrameLayer);
    case VexBatchFrameRecognitionPickedEntities:
      return vexBatchSelectedFrameContains(entity->objectId());
    case VexBatchFrameRecognitionDesignatedBlock: {
      auto* reference = cad::BlockReference::cast(entity);
      // A non-block entity, or no designated block, never matches in this mode. A reference whose
      // name cannot be read gives an empty name, which cannot equal the non-empty designated one.
      if (reference == nullptr || gBatchDesignatedFrameBlock.empty()) return false;
      return vexBatchLayerNamesEqual(vexBatchBlockReferenceName(reference), gBatchDesignatedFrameBlock);
    }
    default:
      return true;
  }
}

bool vexBatchLayerNameIsPlottable(const std::wstring& layer) {
  if (layer.empty()) return true;
  cad::Database* db = cad::acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return true;
  cad::LayerTable* table = nullptr;
  if (db->getLayerTable(table, cad::kForRead) != cad::eOk) return true;
  cad::ObjectId layerId;
  cad::ErrorStatus found = table->getAt(layer, layerId);
  // The table is closed before the layer record is opened, so no two objects are open at once
  // here.
  table->close();
  if (found != cad::eOk) return true;
  return layerRecordPlottable(layerId);
}

std::wstring vexBatchEntityLayer(const cad::Entity* entity) {
  if (entity == nullptr) return {};
  const wchar_t* name = entity->layer();
  return name == nullptr ? std::wstring() : std::wstring(name);
}

bool vexBatchEntityLayerIsPlottable(const cad::Entity* entity) {
  if (entity == nullptr) return true;
  return layerRecordPlottable(entity->layerId());
}

bool vexBatchEntityLayerIsAllowed(const cad::Entity* entity) {
  return gBatchIncludeNonPlottableLayers || vexBatchEntityLayerIsPlottable(entity);
}

std::wstring vexBatchBlockReferenceName(const cad::BlockReference* reference) {
  if (reference == nullptr || reference->blockTableRecord().isNull()) return {};
  // An anonymous representation of a dynamic block answers with the dynamic definition's name.
  cad::ObjectId recordId = reference->dynamicBlockTableRecord();
  if (recordId.isNull()) recordId = reference->blockTableRecord();
  cad::BlockTableRecord* record = nullptr;
  if (cad::acdbOpenObject(record, recordId, cad::kForRead) != cad::eOk) return {};
  std::wstring name;
  if (record->getName(name) != cad::eOk) name.clear();
  record->close();
  return name;
}

// A mode outside 1..3 (a damaged setting) is automatic here and in the entity match, so it never turns the
// automatic rules off while matching everything.
bool vexBatchExplicitFrameMode() {
  return gBatchFrameRecognitionMode >= VexBatchFrameRecognitionDesignatedLayer &&
         gBatchFrameRecognitionMode <= VexBatchFrameRecognitionDesignatedBlock;
}

// A linear search over the picked ids, run for each entity tested in picked mode.
bool vexBatchSelectedFrameContains(const cad::ObjectId& id) {
  return std::find(gBatchSelectedFrameEntityIds.begin(), gBatchSelectedFrameEntityIds.end(), id) !=
         gBatchSelectedFrameEntityIds.end();
}

bool vexBatchFrameMatchesDesignatedLayer(const std::wstring& layer) {
  if (gBatchFrameRecognitionMode != VexBatchFrameRecognitionDesignatedLayer) return true;
  // Mode 1 with no layer named accepts no frame, as the entity match does.
  if (gBatchDesignatedFrameLayer.empty()) return false;
  return vexBatchLayerNamesEqual(layer, gBatchDesignatedFrameLayer);
}
