#pragma once
// One sheet of the full panel's list: what recognition found, or what the user drew, with the user's edits.
// The controller's row sets share these objects, so a row removed from one set is the same row in another.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/print_source.h"

struct VexBatchPrintRow {
  bool selected = false;  // checked for output
  std::string layoutName;  // the sheet's name as shown; the user may rename it
  std::string sourceName;  // the layout that holds the sheet, or the model-space label
  std::string setupName;   // device, or source and evidence, or layer, as shown
  // What the shown texts are composed from, so that they follow the interface language: the evidence as its
  // catalogue key ("实际图框", "视口推算", "手动补框", or "模型空间" for a model frame on no layer; empty when the
  // setup is the host's own text), the frame's layer, and a manual frame's number, whose default name
  // ("手动图框 01") follows the language until the user renames the row.
  std::string setupEvidence;
  std::string frameLayer;
  std::int64_t manualNumber = 0;
  bool renamed = false;
  std::string paperName;   // paper shown in the table
  std::int64_t sourceTabOrder = 0;  // the layout's tab order; the largest value for manual rows
  VexBatchPrintSource source = VexBatchPrintSourceLayout;
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  bool layoutWindow = false;     // a window inside a layout, not the whole layout
  bool exactPaperFrame = false;  // a real frame, not inferred from viewports
  bool manuallyAdded = false;
  std::int64_t enclosedViewportCount = 0;
  std::int64_t activeViewportCount = 0;
  double paperShortSide = 0;  // millimetres
  double paperLongSide = 0;
  std::string originalPaperName;  // as recognised, the shown text
  double originalPaperShortSide = 0;
  double originalPaperLongSide = 0;
  bool paperOverridden = false;
  std::int64_t contentScalePercent = 100;  // 1 to 100
  std::size_t removedAt = 0;               // while removed: its place in the list with every removed row in it
};

using VexBatchPrintRows = std::vector<std::shared_ptr<VexBatchPrintRow>>;
