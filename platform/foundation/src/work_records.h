#pragma once
// Private to the work files: this process's records of its work items, kept in one file of the records folder,
// "<pid>-<UUID>.json", a record a line. A record is appended as its item is recorded and written over with
// blanks when it goes; the file goes with the last one, and is written anew without the blanks once they are
// many. Items made while others live share its pages, so that a run's bookkeeping costs the disk a page or two,
// not a file an item. Any thread; a forked child keeps its own file.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json.h"

namespace foundation::work_records {

// Where a record stands: its records folder and its number there; no record when `number` is 0.
struct Entry {
  std::string folder;
  std::uint64_t number = 0;
};

// Appends `record` to this process's file in `folder` (a private folder); no record when it cannot be written
// whole.
Entry add(const std::string& folder, const Json& record);
// Drops the record; the file goes with its last one, and the folder with the file when nothing else is in it
// (and the runtime folder above it too, unless the session gave one).
void drop(const Entry& entry);

// The records of a file as its writer left it: a line each, blanks and a last line cut short left out; a file
// holding one JSON object, as a single record was once written, is that record.
std::vector<Json> parse(const std::string& text);

}  // namespace foundation::work_records
