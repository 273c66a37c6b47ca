#pragma once
// Reads an ASCII or binary DXF drawing (R12, R2000 to R2018) into a database. Files are recognised by content:
// a DWG is refused with a clear message, damaged text with an error naming its line (its byte, in binary DXF).
// On success the layouts are bound to their blocks, viewports are numbered and the current layout follows
// $TILEMODE; kinds the database does not hold (ellipses, splines, dimensions, …) are skipped. Damage the
// drawing can be read past (a missing EOF after complete sections, a section the format does not have, a
// section or table whose start, name or end was lost, a block without its end, references to blocks that
// cannot be drawn) is kept in the warnings, each saying what was mended.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db/database.h"

namespace cad {

struct [[nodiscard]] DxfReadResult {
  std::unique_ptr<Database> database;  // null on failure: never a half-filled drawing
  std::string error;                   // names the line for damaged input
  std::vector<std::string> warnings;   // one line each, for the person who opened the drawing
};

DxfReadResult readDxfText(std::string_view text);
// Regular files only, opened without blocking (a named pipe is refused, never waited on). The error gives the
// reason ("no such file", "permission denied", "is a directory", "not a regular file", …) but not the path,
// which the caller names once.
DxfReadResult readDxfFile(const std::string& path);

// The group pairs of a DXF text alone, scanned and typed as the reader takes them but read into no drawing: for
// testing the tokenizers on their own.
struct DxfPairsResult {
  std::size_t pairs = 0;      // pairs read before the end or the error
  std::size_t lastPlace = 0;  // the place of the last pair read: its line, or twice its byte offset in binary DXF
  std::string error;          // empty when the text ended cleanly
};
DxfPairsResult scanDxfPairs(std::string_view text);

}  // namespace cad
