/*
 * Remembers, for one scan, what each block definition is and what each reference is named, so each
 * is worked out once. facts opens a definition only on its first request and records the outcome
 * even when opening fails, so a failing id is not retried. referenceName keys names by definition,
 * then by dynamic definition. isDynamic combines the cached facts with the reference's own dynamic
 * record.
 */
#include "recognition/block_definition_cache.h"

#include "cad/db/database.h"
#include "recognition/frame_geometry.h"
#include "recognition/predicates.h"

const VexBatchBlockDefinitionFacts& VexBatchBlockDefinitionCache::facts(cad::ObjectId definitionId) {
  auto found = facts_.find(definitionId);
  if (found != facts_.end()) return found->second;
  VexBatchBlockDefinitionFacts facts;
  cad::BlockTableRecord* definition = nullptr;
  // A null id or a failed open leaves every flag false, and that result is cached too.
  if (!definitionId.isNull() && cad::acdbOpenObject(definition, definitionId, cad::kForRead) == cad::eOk) {
    facts.opened = true;
    facts.dynamicDefinition = definition->isDynamicBlock();
    facts.externalReference = definition->isFromExternalReference() || definition->isFromOverlayReference();
    facts.frameSignature = vexBatchBlockDefinitionHasFrameSignature(definition, 0);
    definition->close();
  }
  // The reference stays valid because later insertions into an unordered_map do not move existing
  // elements.
  return facts_.emplace(definitionId, facts).first->second;
}

const std::wstring& VexBatchBlockDefinitionCache::referenceName(const cad::BlockReference& reference) {
  // The name depends on the definition and, for a dynamic block, on the dynamic definition behind it.
  auto& byDynamic = names_[reference.blockTableRecord()];
  auto found = byDynamic.find(reference.dynamicBlockTableRecord());
  if (found != byDynamic.end()) return found->second;
  return byDynamic.emplace(reference.dynamicBlockTableRecord(), vexBatchBlockReferenceName(&reference)).first->second;
}

bool VexBatchBlockDefinitionCache::isDynamic(const cad::BlockReference& reference) {
  const VexBatchBlockDefinitionFacts& definition = facts(reference.blockTableRecord());
  if (!definition.opened) return false;
  cad::ObjectId dynamicId = reference.dynamicBlockTableRecord();
  // A reference whose dynamic record differs from its own definition counts as dynamic even when
  // the definition's flag says otherwise.
  bool anonymousRepresentation = !dynamicId.isNull() && dynamicId != reference.blockTableRecord();
  return definition.dynamicDefinition || anonymousRepresentation;
}
