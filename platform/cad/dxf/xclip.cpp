// Clip boundaries of block references (XCLIP): the SPATIAL_FILTER an INSERT's extension dictionary names
// (ACAD_FILTER, then SPATIAL), and, for an inverted clip, the boundary it was drawn with, which the filter's own
// extension dictionary keeps in a roundtrip record (ACAD_XREC_ROUNDTRIP). The filter's ring for an inverted
// clip runs round the block's box and in to that boundary; the boundary itself, inverted, is what shows.
#include <cmath>
#include <cstdio>

#include "loader.h"

namespace cad::dxf {
namespace {

// The 4×3 matrix of 12 values as files write them: each row of the column-vector form (x, y, z, then the
// translation), applied to a point of the boundary's plane.
Point2d applyRows(const double* v, const Point2d& p) {
  return {v[0] * p.x + v[1] * p.y + v[3], v[4] * p.x + v[5] * p.y + v[7]};
}

const DictionaryRecord* dictionaryOf(const std::unordered_map<std::string, const DictionaryRecord*>& dictionaries,
                                     const std::string& handle) {
  auto found = dictionaries.find(handle);
  return found != dictionaries.end() ? found->second : nullptr;
}

std::string entryOf(const DictionaryRecord* dictionary, const wchar_t* name) {
  if (dictionary == nullptr) return {};
  for (const auto& [key, handle] : dictionary->entries) {
    if (key == name) return handle;
  }
  return {};
}

std::string handleText(std::uint64_t handle) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  return text;
}

}  // namespace

void Loader::readSpatialFilter(const Record& record) {
  SpatialFilterRecord filter;
  std::uint64_t handle = 0;
  bool own = false;
  for (const Group& g : ownFieldsOf(record.groups, fields_)) {
    if (g.code == 5 && !own) handle = handleNumber(g.value);
    if (g.code == 100) {
      own = trim(g.value) == "AcDbSpatialFilter";
      continue;
    }
    if (!own) continue;
    switch (g.code) {
      case 10: filter.boundary.push_back({scanner_.real(g), 0}); break;
      case 20:
        if (!filter.boundary.empty()) filter.boundary.back().y = scanner_.real(g);
        break;
      case 40: filter.matrices.push_back(scanner_.real(g)); break;
      case 71: filter.enabled = scanner_.integer(g) != 0; break;
      case 290: filter.inverted = scanner_.integer(g) != 0; break;
      default: break;
    }
  }
  filter.extensionDictionary = handleNumber(extensionDictionaryHandle(record.groups));
  // Its vertices are held once, however many references it clips.
  std::string refusal;
  if (!budget_.chargeClip(filter.boundary.size(), refusal)) {
    scanner_.fail(record.line, refusal);
    return;
  }
  if (handle != 0) spatialFilters_[handle] = std::move(filter);
}

void Loader::readRoundtripRecord(const Record& record) {
  // Sections open with a 102 naming them; only the inverted clip's boundary is read. The 102 groups are the
  // record's own data here, not application groups.
  std::uint64_t handle = 0;
  bool inSection = false, found = false;
  std::vector<Point2d> boundary;
  for (const Group& g : record.groups) {
    if (g.code == 5 && handle == 0) handle = handleNumber(g.value);
    if (g.code == 102) {
      inSection = trim(g.value) == "ACAD_INVERTEDCLIP_ROUNDTRIP";
      found = found || inSection;
      continue;
    }
    if (!inSection) continue;
    if (g.code == 10) boundary.push_back({scanner_.real(g), 0});
    else if (g.code == 20 && !boundary.empty()) boundary.back().y = scanner_.real(g);
  }
  std::string refusal;
  if (!budget_.chargeClip(boundary.size(), refusal)) {
    scanner_.fail(record.line, refusal);
    return;
  }
  if (found && handle != 0) invertedClips_[handle] = std::move(boundary);
}

std::shared_ptr<const BlockReference::Clip> Loader::clipOf(
    std::uint64_t extensionDictionary, const std::unordered_map<std::string, const DictionaryRecord*>& dictionaries) {
  const DictionaryRecord* own = dictionaryOf(dictionaries, handleText(extensionDictionary));
  const std::string spatial = entryOf(dictionaryOf(dictionaries, entryOf(own, L"ACAD_FILTER")), L"SPATIAL");
  auto found = spatial.empty() ? spatialFilters_.end() : spatialFilters_.find(handleNumber(spatial));
  if (found == spatialFilters_.end()) return nullptr;
  // References that share a filter share its clip, made once.
  auto [made, first] = clipsOfFilter_.try_emplace(found->first);
  if (first) made->second = makeClip(found->second, dictionaries);
  return made->second;
}

std::shared_ptr<const BlockReference::Clip> Loader::makeClip(
    const SpatialFilterRecord& filter, const std::unordered_map<std::string, const DictionaryRecord*>& dictionaries) {
  // Switched off (XCLIP OFF), or too damaged to say where it clips: the whole block shows.
  if (!filter.enabled || filter.boundary.size() < 2 || filter.matrices.size() < 12) return nullptr;
  auto clip = std::make_shared<BlockReference::Clip>();
  std::vector<Point2d> boundary = filter.boundary;
  clip->inverted = filter.inverted;
  if (filter.extensionDictionary != 0) {
    const std::string roundtrip =
        entryOf(dictionaryOf(dictionaries, handleText(filter.extensionDictionary)), L"ACAD_XREC_ROUNDTRIP");
    auto inverted = roundtrip.empty() ? invertedClips_.end() : invertedClips_.find(handleNumber(roundtrip));
    if (inverted != invertedClips_.end() && inverted->second.size() >= 2) {
      boundary = inverted->second;
      clip->inverted = true;
    }
  }
  // The boundary is where the reference stood when it was clipped; the inverse of that reference's transform
  // (the first of the two matrices that end the filter) takes it into block coordinates.
  const double* inverse = filter.matrices.data() + (filter.matrices.size() >= 24 ? filter.matrices.size() - 24 : 0);
  if (boundary.size() == 2) {
    const Point2d a = boundary[0], b = boundary[1];
    boundary = {a, {b.x, a.y}, b, {a.x, b.y}};
  }
  clip->boundary.reserve(boundary.size());
  for (std::size_t i = 0; i < boundary.size(); ++i) {
    if ((i & 0xFFFF) == 0xFFFF && !budget_.stillWanted("clips", refusal_)) return nullptr;
    const Point2d q = applyRows(inverse, boundary[i]);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return nullptr;
    clip->boundary.push_back(q);
  }
  if (clip->boundary.size() > 2 && clip->boundary.front().x == clip->boundary.back().x &&
      clip->boundary.front().y == clip->boundary.back().y) {
    clip->boundary.pop_back();
  }
  if (clip->boundary.size() < 3) return nullptr;
  return clip;
}

}  // namespace cad::dxf
