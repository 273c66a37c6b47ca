// Entities of the BLOCKS and ENTITIES sections.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cad/db/annotation_entities.h"
#include "cad/db/curve_entities.h"
#include "cad/db/plan_entities.h"
#include "loader.h"

namespace cad::dxf {

// Gives the groups that belong to the record itself, without application groups, extended data or
// an embedded object. The result is either `groups` itself or `scratch`, so it stays valid only
// until `scratch` is next filled. For example, codes 5, 102 "{ACAD_REACTORS", 330, 102 "}", 8 give
// 5 and 8.
const std::vector<Group>& ownFieldsOf(const std::vector<Group>& groups, std::vector<Group>& scratch) {
  // Most records have no application groups, extended data or embedded object: all their groups are their own.
  std::size_t own = 0;
  while (own < groups.size() && groups[own].code != 102 && groups[own].code != 1001 && groups[own].code != 101) ++own;
  // Fast path: no 102, 1001 or 101 appears, so nothing is copied and the caller's own vector comes
  // back.
  if (own == groups.size()) return groups;
  scratch.clear();
  // When the first special code is 1001 or 101, everything from it onward is extended data or an
  // embedded object, so the own groups are exactly the prefix before it.
  if (groups[own].code != 102) {
    scratch.assign(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(own));
    return scratch;
  }
  // A 102 whose value starts with '{' opens an application group and any other 102 (such as "}")
  // closes it. Groups inside are dropped, and the walk stops at the first 1001 or 101.
  bool inApplicationGroup = false;
  for (const Group& g : groups) {
    if (g.code == 1001 || g.code == 101) break;
    if (g.code == 102) {
      // An empty or blank 102 value counts as a closing marker, which keeps the test on `front()`
      // away from an empty view.
      inApplicationGroup = !trim(g.value).empty() && trim(g.value).front() == '{';
      continue;
    }
    if (!inApplicationGroup) scratch.push_back(g);
  }
  return scratch;
}

// Leaves the own groups in `out` in every case. A copy is made only when `ownFieldsOf` handed back
// the input vector rather than `out`.
void ownFields(const std::vector<Group>& groups, std::vector<Group>& out) {
  const std::vector<Group>& own = ownFieldsOf(groups, out);
  if (&own != &out) out.assign(own.begin(), own.end());
}

// Gives the trimmed value of the first group with `code` inside the named application's extended
// data. Each 1001 starts a new application, so a match under another name is ignored. The result
// is empty when nothing matches.
std::string_view extendedDataValue(const std::vector<Group>& groups, std::string_view application, int code) {
  bool inApplication = false;
  for (const Group& g : groups) {
    // Groups before the first 1001 never match, because `inApplication` starts false.
    if (g.code == 1001) {
      inApplication = trim(g.value) == application;
    } else if (inApplication && g.code == code) {
      return trim(g.value);
    }
  }
  return {};
}

// Looks for the 360 handle inside the "{ACAD_XDICTIONARY" application group. It searches only up
// to the extended data, since a 360 there would belong to something else.
std::string_view extensionDictionaryHandle(const std::vector<Group>& groups) {
  bool inGroup = false;
  for (const Group& g : groups) {
    if (g.code == 1001) break;
    if (g.code == 102) {
      // Any other 102, the closing "}" included, ends the group, so a later 360 outside it is not
      // taken.
      inGroup = trim(g.value) == "{ACAD_XDICTIONARY";
    } else if (inGroup && g.code == 360) {
      return trim(g.value);
    }
  }
  return {};
}

std::wstring widenHandle(std::string_view handle) {
  handle = trim(handle);
  std::wstring out;
  for (char c : handle) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// True when `type` is the same word as any of `names`, as `sameWord` compares them.
bool isAny(std::string_view type, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (sameWord(type, name)) return true;
  }
  return false;
}

// A kind left out, as a plot names it: its type.
std::string leftOutName(std::string_view type) {
  std::string name = excerpt(type);
  // Only ASCII 'a' to 'z' are raised, by subtracting 32; every other byte is kept as it is.
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return name;
}

// Collects the properties every entity kind shares. For each code the last group wins, except the
// owner, which is the first 330 before any subclass marker. Conversion failures are left in the
// scanner, which callers check through `failed()`.
EntityCommon readCommon(const std::vector<Group>& fields, Scanner& scanner) {
  EntityCommon common;
  bool subclassSeen = false;
  for (const Group& g : fields) {
    switch (g.code) {
      case 5: common.handle = g.value; break;
      case 100: subclassSeen = true; break;
      case 330:
        // The owner comes before the subclass markers; later 330s point elsewhere (a hatch's boundaries).
        if (!subclassSeen && common.owner.empty()) common.owner = g.value;
        break;
      case 8: common.layer = g.value; break;
      case 62: common.color = scanner.integer(g); break;
      case 67: common.paper = scanner.integer(g) != 0; break;
      case 410: common.layout = g.value; break;
      case 6: common.linetype = g.value; break;
      case 48: common.linetypeScale = scanner.real(g); break;
      case 370: common.lineWeight = scanner.integer(g); break;
      // Only the low 24 bits are kept, so a value such as 0x12FF8000 keeps 0xFF8000.
      case 420: common.trueColor = static_cast<std::uint32_t>(scanner.integer(g)) & 0xFFFFFFu; break;
      case 60: common.invisible = scanner.integer(g) != 0; break;
      default: break;
    }
  }
  return common;
}

}  // namespace

// Reads one component by the DXF layout: x at `base`, y at `base + 10`, z at `base + 20`. Base
// 210, for example, takes 210, 220 and 230. Returning true when the group was used lets callers
// chain calls with `||`, so each group goes to the first point that takes it.
bool coordinate(const Group& g, int base, Point3d& p, Scanner& scanner) {
  if (g.code == base) p.x = scanner.real(g);
  else if (g.code == base + 10) p.y = scanner.real(g);
  else if (g.code == base + 20) p.z = scanner.real(g);
  else return false;
  return true;
}

// Goes through a point that is copied from `v`, so the two components the group does not name keep
// their values.
bool coordinate(const Group& g, int base, Vector3d& v, Scanner& scanner) {
  Point3d p{v.x, v.y, v.z};
  if (!coordinate(g, base, p, scanner)) return false;
  v = {p.x, p.y, p.z};
  return true;
}

// Maps a point in the plane of `normal` (object coordinates) into world coordinates by way of
// `Matrix3d::planeToWorld`.
Point3d toWorld(const Point3d& p, const Vector3d& normal) { return Matrix3d::planeToWorld(normal).apply(p); }

namespace {

// The start and end points are stored as read, without `toWorld`. The normal is kept beside them.
std::unique_ptr<Entity> readLine(const std::vector<Group>& fields, Scanner& s) {
  auto line = std::make_unique<Line>();
  for (const Group& g : fields) {
    coordinate(g, 10, line->start, s) || coordinate(g, 11, line->end, s) || coordinate(g, 210, line->normal, s);
  }
  return line;
}

// Each 10 starts a vertex. The 20, 40, 41 and 42 groups that follow it fill in the last vertex,
// and any that come before the first 10 are dropped.
std::unique_ptr<Entity> readLwPolyline(const std::vector<Group>& fields, Scanner& s) {
  auto pline = std::make_unique<Polyline>();
  // The count (90) is not trusted for sizing: vertices are taken as they come, after counting them.
  pline->vertices.reserve(static_cast<std::size_t>(
      std::count_if(fields.begin(), fields.end(), [](const Group& g) { return g.code == 10; })));
  for (const Group& g : fields) {
    // Taken before the switch, so for a 10 it points at the previous vertex and is unused.
    Polyline::Vertex* last = pline->vertices.empty() ? nullptr : &pline->vertices.back();
    switch (g.code) {
      // y starts at 0 until the vertex's 20 arrives.
      case 10: pline->vertices.push_back({{s.real(g), 0}}); break;
      case 20: if (last) last->pt.y = s.real(g); break;
      case 40: if (last) last->startWidth = s.real(g); break;
      case 41: if (last) last->endWidth = s.real(g); break;
      case 42: if (last) last->bulge = s.real(g); break;
      // Only bit 1 of the flags closes the polyline; other bits are ignored here.
      case 70: pline->closed = (s.integer(g) & 1) != 0; break;
      case 38: pline->elevation = s.real(g); break;
      case 43: pline->constantWidth = s.real(g); break;
      default: coordinate(g, 210, pline->normal, s); break;
    }
  }
  return pline;
}

// Reads CIRCLE and ARC alike; `arc` chooses the result. Without 50 and 51 the angles default to 0
// and 360 degrees, and without 210 the normal defaults to +Z.
std::unique_ptr<Entity> readCircle(const std::vector<Group>& fields, Scanner& s, bool arc) {
  Point3d centre;
  Vector3d normal{0, 0, 1};
  double radius = 0, start = 0, end = 360;
  for (const Group& g : fields) {
    switch (g.code) {
      case 40: radius = s.real(g); break;
      case 50: start = s.real(g); break;
      case 51: end = s.real(g); break;
      default: coordinate(g, 10, centre, s) || coordinate(g, 210, normal, s); break;
    }
  }
  // The file gives the centre in object coordinates; the database keeps world coordinates.
  if (arc) {
    auto a = std::make_unique<Arc>();
    a->center = toWorld(centre, normal);
    a->radius = radius;
    a->normal = normal;
    // The angles in the file are in degrees; `kDegrees` converts them. They stay relative to the
    // object plane, while the centre is moved into world coordinates.
    a->startAngle = start * kDegrees;
    a->endAngle = end * kDegrees;
    return a;
  }
  auto c = std::make_unique<Circle>();
  c->center = toWorld(centre, normal);
  c->radius = radius;
  c->normal = normal;
  return c;
}

}  // namespace

// Fills `text` from TEXT fields, or from ATTRIB fields when `attribute` is set. For an attribute
// the vertical mode comes from 74 and 73 is ignored; for TEXT it is the other way round. Position
// and alignment are turned into world coordinates by the text's normal.
void readTextFields(const std::vector<Group>& fields, Scanner& s, TextDecoder& decoder, Text& text, bool attribute) {
  bool hasAlignment = false;
  Point3d position, alignment;
  std::string_view contents, style;
  for (const Group& g : fields) {
    switch (g.code) {
      case 1: contents = g.value; break;
      case 7: style = g.value; break;
      case 40: text.height = s.real(g); break;
      case 41: text.widthFactor = s.real(g); break;
      case 50: text.rotation = s.real(g) * kDegrees; break;
      case 51: text.oblique = s.real(g) * kDegrees; break;
      case 71: text.generationFlags = s.integer(g); break;
      case 72: text.horizontalMode = s.integer(g); break;
      case 73: if (!attribute) text.verticalMode = s.integer(g); break;
      case 74: if (attribute) text.verticalMode = s.integer(g); break;
      default:
        // Any of 11, 21 or 31 marks the alignment point as given. Without one, the alignment falls
        // back to the position.
        if (coordinate(g, 11, alignment, s)) hasAlignment = true;
        else coordinate(g, 10, position, s) || coordinate(g, 210, text.normal, s);
        break;
    }
  }
  text.contents = decoder.contents(contents);
  // With no 7 group the style name keeps whatever `text` already held.
  if (!style.empty()) text.styleName = decoder.name(style);
  text.position = toWorld(position, text.normal);
  text.alignment = hasAlignment ? toWorld(alignment, text.normal) : text.position;
}

namespace {

// Reads INSERT and MINSERT. The block's canonical name goes out through `blockName` so the
// reference can be bound to its block later.
std::unique_ptr<BlockReference> readInsert(const std::vector<Group>& fields, Scanner& s, TextDecoder& decoder,
                                           std::wstring& blockName) {
  auto ref = std::make_unique<BlockReference>();
  Point3d position;
  for (const Group& g : fields) {
    switch (g.code) {
      case 2: blockName = canonicalBlockName(decoder.decode(g.value)); break;
      case 41: ref->scale.x = s.real(g); break;
      case 42: ref->scale.y = s.real(g); break;
      case 43: ref->scale.z = s.real(g); break;
      case 50: ref->rotation_ = s.real(g) * kDegrees; break;
      // Columns and rows are at least 1, so a count of 0 or a negative count reads as a single
      // copy.
      case 70: ref->columns = std::max(1, s.integer(g)); break;
      case 71: ref->rows = std::max(1, s.integer(g)); break;
      case 44: ref->columnSpacing = s.real(g); break;
      case 45: ref->rowSpacing = s.real(g); break;
      default: coordinate(g, 10, position, s) || coordinate(g, 210, ref->normal_, s); break;
    }
  }
  ref->position_ = toWorld(position, ref->normal_);
  return ref;
}

// R12 keeps a viewport's view in the ACAD application's extended data: after "MVIEW", "{" and a version come
// the view target, the view direction, the twist, the view height and the view centre.
void readViewportExtendedData(const std::vector<Group>& groups, Scanner& s, Viewport& viewport) {
  // `items` counts the 1070, 1010 and 1040 values after "MVIEW". After the version (1070), the
  // target and the direction (1010 each) it reaches 3, so the first 1040 kept is the twist and the
  // kept reals are twist, height, centre x and centre y.
  bool inAcad = false, inView = false;
  std::vector<double> reals;
  std::vector<Point3d> points;
  int items = 0;
  for (const Group& g : groups) {
    if (g.code == 1001) {
      inAcad = trim(g.value) == "ACAD";
      continue;
    }
    if (!inAcad) continue;
    if (g.code == 1000) {
      // Any other 1000 string under ACAD ends the view data.
      inView = trim(g.value) == "MVIEW";
      continue;
    }
    if (!inView) continue;
    switch (g.code) {
      case 1010: points.push_back({s.real(g), 0, 0}); ++items; break;
      case 1020: if (!points.empty()) points.back().y = s.real(g); break;
      case 1030: if (!points.empty()) points.back().z = s.real(g); break;
      case 1040: if (items >= 3) reals.push_back(s.real(g)); ++items; break;
      case 1070: ++items; break;
      default: break;
    }
  }
  // Only the first two points are used, and only when both were read; likewise the reals need all
  // four.
  if (points.size() >= 2) {
    viewport.viewTarget = points[0];
    viewport.viewDirection = {points[1].x, points[1].y, points[1].z};
  }
  if (reals.size() >= 4) {
    viewport.twistAngle = reals[0] * kDegrees;
    viewport.viewHeight = reals[1];
    viewport.viewCenter = {reals[2], reals[3]};
  }
}

// Reads a VIEWPORT from its own fields. It falls back to the R12 extended data only when neither a
// view centre x (12) nor a view height (45) was given.
std::unique_ptr<Entity> readViewport(const std::vector<Group>& fields, const std::vector<Group>& groups,
                                     Scanner& s) {
  auto viewport = std::make_unique<Viewport>();
  int status = 1, flags = 0;
  bool hasView = false;
  for (const Group& g : fields) {
    switch (g.code) {
      case 40: viewport->width_ = s.real(g); break;
      case 41: viewport->height_ = s.real(g); break;
      case 68: status = s.integer(g); break;
      case 69: viewport->fileId = s.integer(g); break;
      case 12: viewport->viewCenter.x = s.real(g); hasView = true; break;
      case 22: viewport->viewCenter.y = s.real(g); break;
      case 45: viewport->viewHeight = s.real(g); hasView = true; break;
      case 51: viewport->twistAngle = s.real(g) * kDegrees; break;
      case 90: flags = s.integer(g); break;
      default:
        coordinate(g, 10, viewport->center, s) || coordinate(g, 17, viewport->viewTarget, s) ||
            coordinate(g, 16, viewport->viewDirection, s);
        break;
    }
  }
  // Status 0 is off; -1 is on but off screen. Flag 0x20000 turns a viewport off as well.
  viewport->on = status != 0 && (flags & 0x20000) == 0;
  if (!hasView) readViewportExtendedData(groups, s, *viewport);
  return viewport;
}

}  // namespace

// Finds or creates the layer for an entity's raw layer text and returns its id, with the record's
// interned name in `canonical`. Results are cached under the raw text, so " A" and "A" are
// separate cache entries that lead to the same layer.
ObjectId Loader::layerFor(std::string_view rawName, Name& canonical) {
  auto cached = layerCache_.find(rawName);
  if (cached != layerCache_.end()) {
    canonical = cached->second.second;
    return cached->second.first;
  }
  // A blank layer name stands for layer "0".
  const std::wstring decoded = trim(rawName).empty() ? std::wstring(L"0") : decoder_.decode(rawName);
  // Layers are matched by folded name, so an entity's spelling need not equal the table's.
  const std::wstring key = foldedName(decoded);
  ObjectId id;
  auto it = layersByName_.find(key);
  if (it != layersByName_.end()) {
    id = it->second;
  } else {
    // An entity on a layer the table lacks: the layer is made, as the host does when it repairs a drawing.
    id = db_->addLayer(decoded);
    layersByName_.emplace(key, id);
  }
  // The name comes from the layer record, not from the entity's text, so every entity on a layer
  // shares the same interned spelling.
  canonical = db_->names().intern(static_cast<LayerTableRecord*>(db_->objectAt(id))->name);
  layerCache_.emplace(rawName, std::make_pair(id, canonical));
  return id;
}

// Reads entities up to the next section, block or table marker, which is handed back in
// `terminator` for the caller to act on. At the end of the input `terminator` is empty and the
// result is true unless the scanner failed. A group other than code 0 where an entity should start
// is an error.
bool Loader::readEntityList(ObjectId blockRecord, Group& terminator) {
  Group g;
  while (scanner_.next(g)) {
    if (g.code != 0) {
      scanner_.fail(g.line, "expected an entity (group code 0), found group code " + std::to_string(g.code));
      return false;
    }
    const std::string_view type = trim(g.value);
    if (isAny(type, {"ENDSEC", "ENDBLK", "BLOCK", "SECTION", "EOF", "TABLE", "ENDTAB"})) {
      terminator = g;
      return true;
    }
    // `record_` is reused for every entity the loop reads.
    collect(record_, g);
    if (scanner_.failed() || !readEntity(record_, blockRecord)) return false;
    // What lies well behind the scan is not read again but for a few names: a mapped file's pages before it
    // are let go, so that the file and the drawing it becomes are never both held whole.
    constexpr std::size_t kDropEvery = std::size_t{4} << 20;
    // Pages are let go once the scan is 8 MiB past the last drop point, keeping the last 4 MiB.
    // From `dropped_` 0, a position of 8 MiB drops to 4 MiB, and the next drop comes at 12 MiB.
    if (bytes_ != nullptr && scanner_.position() >= dropped_ + 2 * kDropEvery) {
      dropped_ = scanner_.position() - kDropEvery;
      bytes_->dropBefore(dropped_);
    }
  }
  terminator = Group{};
  return !scanner_.failed();
}

// Turns one record into an entity. It reads the common properties, builds the entity (a
// placeholder when the kind is not held), reads POLYLINE or INSERT followers, applies layer,
// colour and properties, and charges the open budget. The entity is then placed in its block, or
// kept back when `blockRecord` is null (the ENTITIES section).
bool Loader::readEntity(Record& record, ObjectId blockRecord) {
  // Followers without their leader (a stray VERTEX, ATTRIB or SEQEND) are skipped.
  if (isAny(record.type, {"VERTEX", "ATTRIB", "SEQEND"})) return true;
  const std::vector<Group>& fields = ownFieldsOf(record.groups, fields_);
  PendingEntity pending;
  pending.line = record.line;
  if (sameWord(record.type, "ACAD_TABLE")) {
    // A table's own part repeats common codes for its cells (62 a cell's text colour): the entity's are before it.
    const auto own = std::find_if(fields.begin(), fields.end(),
                                  [](const Group& g) { return g.code == 100 && trim(g.value) == "AcDbTable"; });
    // When no AcDbTable marker exists, `own` is the end and all the fields are read as common
    // ones.
    pending.common = readCommon(std::vector<Group>(fields.begin(), own), scanner_);
  } else {
    pending.common = readCommon(fields, scanner_);
  }
  pending.handle = handleNumber(pending.common.handle);
  pending.entity = makeEntity(record, fields, pending);
  // What the database does not hold is placed all the same, to be counted by its block and named by plots.
  if (!pending.entity) pending.entity = std::make_unique<LeftOutEntity>(leftOutName(record.type));
  if (LeftOutEntity::cast(pending.entity.get()) != nullptr) ++leftOutEntities_;
  if (BlockReference::cast(pending.entity.get()) != nullptr) {
    // Read from the full groups, since `fields` no longer holds the 102 application groups.
    pending.extensionDictionary = handleNumber(extensionDictionaryHandle(record.groups));
  }
  if (isAny(record.type, {"POLYLINE", "INSERT", "MINSERT"})) {
    // A POLYLINE is followed by VERTEX records, and an INSERT or MINSERT by ATTRIB records.
    readFollowers(pending, sameWord(record.type, "POLYLINE") ? "VERTEX" : "ATTRIB");
    if (auto* mesh = WireEntity::cast(pending.entity.get())) finishMesh(*mesh);
  }
  // Checked after the followers, which read further records, and before any layer is made for a
  // failed entity.
  if (scanner_.failed()) return false;
  Name layer;
  const ObjectId layerId = layerFor(pending.common.layer, layer);
  pending.entity->setLayer(layer, layerId);
  pending.entity->setColorIndex(pending.common.color);
  pending.entity->properties = propertiesFor(pending.common);
  // A refusal has already been recorded as a scanner failure at the entity's line, so the read
  // stops there.
  if (!chargeRead(pending, blockRecord)) return false;
  if (blockRecord.isNull()) {
    defer(std::move(pending));
  } else {
    place(std::move(pending), blockRecord);
  }
  return true;
}

// Charges the open budget for the entity in its space. `lastSpace_` caches the last block record's
// class (0 model space, 1 paper space, -1 ordinary block), so consecutive entities of one block
// look up the record only once.
bool Loader::chargeRead(const PendingEntity& pending, ObjectId blockRecord) {
  // The ENTITIES section's entities are in a layout; a block's in its space when it is a layout's, else in the
  // block, held whether or not anything draws it.
  OpenBudget::Space space = pending.common.paper ? OpenBudget::Space::kPaper : OpenBudget::Space::kModel;
  const std::wstring* block = nullptr;
  if (!blockRecord.isNull()) {
    if (lastSpace_.first != blockRecord) {
      auto* record = BlockTableRecord::cast(db_->objectAt(blockRecord));
      const std::wstring name = record != nullptr ? canonicalBlockName(record->name) : std::wstring();
      lastSpace_ = {blockRecord, name == L"*Model_Space" ? 0 : name.starts_with(L"*Paper_Space") ? 1 : -1};
      // Points into the block record's name, which the budget is given for ordinary blocks.
      lastBlockName_ = record != nullptr ? &record->name : nullptr;
    }
    if (lastSpace_.second < 0) {
      space = OpenBudget::Space::kBlock;
      block = lastBlockName_;
    } else {
      space = lastSpace_.second == 1 ? OpenBudget::Space::kPaper : OpenBudget::Space::kModel;
    }
  }
  std::string refusal;
  if (budget_.charge(*pending.entity, space, block, refusal)) return true;
  scanner_.fail(pending.line, refusal);
  return false;
}

// Builds the entity for the record's type. Kinds not handled here go to `makeOtherEntity`, which
// may give null for a kind the database does not hold.
std::unique_ptr<Entity> Loader::makeEntity(const Record& record, const std::vector<Group>& fields,
                                           PendingEntity& pending) {
  const std::string_view type = record.type;
  if (sameWord(type, "LINE")) return readLine(fields, scanner_);
  if (sameWord(type, "LWPOLYLINE")) return readLwPolyline(fields, scanner_);
  if (sameWord(type, "CIRCLE")) return readCircle(fields, scanner_, false);
  if (sameWord(type, "ARC")) return readCircle(fields, scanner_, true);
  if (sameWord(type, "TEXT")) {
    auto text = std::make_unique<Text>();
    readTextFields(fields, scanner_, decoder_, *text, false);
    return text;
  }
  if (sameWord(type, "MTEXT")) return readMText(record.groups, fields, scanner_, decoder_);
  if (sameWord(type, "INSERT") || sameWord(type, "MINSERT")) {
    return readInsert(fields, scanner_, decoder_, pending.blockName);
  }
  if (sameWord(type, "VIEWPORT")) {
    std::unique_ptr<Entity> viewport = readViewport(fields, record.groups, scanner_);
    // Layers frozen in it: 331 as files carry them, 341 in older references. Layers are read before any entity,
    // so the handles find them at once; a handle that is no layer freezes nothing.
    for (const Group& g : fields) {
      if (g.code != 331 && g.code != 341) continue;
      // A handle that finds no layer record freezes nothing.
      const ObjectId layer = idOfHandle(trim(g.value));
      if (LayerTableRecord::cast(db_->objectAt(layer)) != nullptr) {
        static_cast<Viewport&>(*viewport).frozenLayers.push_back(layer);
      }
    }
    return viewport;
  }
  if (sameWord(type, "HATCH")) return readHatch(fields, scanner_);
  if (sameWord(type, "POLYLINE")) {
    int flags = 0;
    Point3d elevation;
    Vector3d normal{0, 0, 1};
    double startWidth = 0, endWidth = 0, thickness = 0;
    // The 10, 20 and 30 of a POLYLINE give only the elevation; only its z is used.
    for (const Group& g : fields) {
      if (g.code == 70) flags = scanner_.integer(g);
      else if (g.code == 39) thickness = scanner_.real(g);
      else if (g.code == 40) startWidth = scanner_.real(g);
      else if (g.code == 41) endWidth = scanner_.real(g);
      else coordinate(g, 10, elevation, scanner_) || coordinate(g, 210, normal, scanner_);
    }
    // Flag 16 marks a polygon mesh and 64 a polyface mesh; both are read as meshes.
    if ((flags & (16 | 64)) != 0) return readMeshPolyline(fields);
    // Flag 8 is a 3D polyline, which `makeOtherEntity` builds.
    if ((flags & 8) != 0) return makeOtherEntity(record, fields, pending);
    auto pline = std::make_unique<Polyline2d>();
    pline->closed = (flags & 1) != 0;
    pline->elevation = elevation.z;
    pline->normal = normal;
    pline->defaultStartWidth = startWidth;
    pline->defaultEndWidth = endWidth;
    // A thickness that is not finite becomes 0.
    pline->thickness = std::isfinite(thickness) ? thickness : 0;
    return pline;
  }
  return makeOtherEntity(record, fields, pending);
}

// Reads the records after a POLYLINE or INSERT, up to and including SEQEND. How each follower is
// read depends on what the leader became: a 2D polyline, a mesh, a 3D polyline or a block
// reference. Followers of any other leader are consumed and dropped. Reading stops at the first
// scanner failure.
void Loader::readFollowers(PendingEntity& pending, std::string_view followerType) {
  auto* pline = Polyline2d::cast(pending.entity.get());
  auto* reference = BlockReference::cast(pending.entity.get());
  auto* pline3d = Polyline3d::cast(pending.entity.get());
  auto* mesh = PolyFaceMesh::cast(pending.entity.get()) != nullptr || PolygonMesh::cast(pending.entity.get()) != nullptr
                   ? static_cast<WireEntity*>(pending.entity.get())
                   : nullptr;
  Group g;
  while (scanner_.next(g)) {
    const std::string_view type = trim(g.value);
    const bool follower = sameWord(type, followerType);
    if (!follower && !sameWord(type, "SEQEND")) {
      scanner_.pushBack(g);  // a leader without SEQEND ends at the next entity
      return;
    }
    collect(follower_, g);
    // The SEQEND record is consumed and ends the sequence without adding a part.
    if (!follower) return;
    ownFields(follower_.groups, followerFields_);
    std::string_view handle;
    for (const Group& field : followerFields_) {
      if (field.code == 5) handle = field.value;
    }
    if (pline != nullptr) {
      auto vertex = std::make_unique<Vertex2d>();
      // A vertex that gives no width of its own takes the polyline's.
      vertex->startWidth = pline->defaultStartWidth;
      vertex->endWidth = pline->defaultEndWidth;
      for (const Group& field : followerFields_) {
        switch (field.code) {
          case 42: vertex->bulge_ = scanner_.real(field); break;
          case 40: vertex->startWidth = scanner_.real(field); break;
          case 41: vertex->endWidth = scanner_.real(field); break;
          case 70: vertex->vertexFlags = scanner_.integer(field); break;
          default: coordinate(field, 10, vertex->position, scanner_); break;
        }
      }
      // Each vertex takes the polyline's elevation; any z the vertex carried is overwritten.
      vertex->position.z = pline->elevation;
      pending.parts.emplace_back(std::move(vertex), handle);
    } else if (mesh != nullptr) {
      readMeshVertex(followerFields_);
    } else if (pline3d != nullptr) {
      Point3d position;
      int flags = 0;
      for (const Group& field : followerFields_) {
        if (field.code == 70) flags = scanner_.integer(field);
        else coordinate(field, 10, position, scanner_);
      }
      // A spline frame's control points shape the curve but are not on it.
      if ((flags & 16) == 0) pline3d->points.push_back(position);
    } else if (reference != nullptr) {
      auto attribute = std::make_unique<AttributeReference>();
      readTextFields(followerFields_, scanner_, decoder_, *attribute, true);
      for (const Group& field : followerFields_) {
        if (field.code == 2) attribute->tag = decoder_.decode(field.value);
        if (field.code == 70) attribute->invisible = (scanner_.integer(field) & 1) != 0;
      }
      Name layer;
      // Attributes carry a layer, colour and properties of their own, read from their own fields
      // rather than inherited from the reference.
      const EntityCommon common = readCommon(followerFields_, scanner_);
      const ObjectId layerId = layerFor(common.layer, layer);
      attribute->setLayer(layer, layerId);
      attribute->setColorIndex(common.color);
      attribute->properties = propertiesFor(common);
      pending.parts.emplace_back(std::move(attribute), handle);
    }
    if (scanner_.failed()) return;
  }
}

// Adds the entity to the database under `blockRecord` and lists it in the record. Its parts are
// added as objects owned by the entity. References are queued with their block name, and
// dimensions and tables with theirs, for later binding.
void Loader::place(PendingEntity pending, ObjectId blockRecord) {
  auto* record = static_cast<BlockTableRecord*>(db_->objectAt(blockRecord));
  // Taken before `pending.entity` is moved into the database, so it can still be inspected
  // afterwards.
  Entity* entity = pending.entity.get();
  const ObjectId id = db_->addObject(std::move(pending.entity), blockRecord, pending.handle);
  record->entityIds.push_back(id);
  if (auto* viewport = Viewport::cast(entity)) viewports_.emplace_back(blockRecord, viewport);
  // Entities with neither parts nor a block name are finished here.
  if (pending.parts.empty() && pending.blockName.empty()) return;
  auto* pline = Polyline2d::cast(entity);
  auto* reference = BlockReference::cast(entity);
  for (auto& [part, handle] : pending.parts) {
    const ObjectId partId = db_->addObject(std::move(part), id, handleNumber(handle));
    if (pline != nullptr) pline->vertexIds.push_back(partId);
    if (reference != nullptr) reference->attributes.push_back(partId);
  }
  if (reference != nullptr)
    references_.push_back({id, std::move(pending.blockName), pending.line, pending.extensionDictionary});
  else if (Dimension::cast(entity) != nullptr || Table::cast(entity) != nullptr)
    dimensions_.push_back({id, std::move(pending.blockName), pending.line});
}

// Keeps an ENTITIES-section entity until the layouts are known. Owner handles are stored once in
// `deferredOwners_`, and each entity holds an index into it. `lastDeferredOwner_` makes a run of
// entities with the same owner cost no map lookup.
void Loader::defer(PendingEntity pending) {
  DeferredEntity& deferred = entitiesSection_.emplace_back();
  deferred.entity = std::move(pending.entity);
  deferred.handle = pending.handle;
  deferred.paper = pending.common.paper ? 1 : 0;
  // Entities of one space come one after another, naming the same owner.
  const std::uint64_t owner = handleNumber(pending.common.owner);
  // An owner that reads as 0 takes index 0 and resets the run.
  if (owner == 0) {
    lastDeferredOwner_ = 0;
  } else if (owner != deferredOwners_[lastDeferredOwner_]) {
    auto [place, added] =
        deferredOwnerPlaces_.try_emplace(owner, static_cast<std::uint32_t>(deferredOwners_.size()));
    if (added) deferredOwners_.push_back(owner);
    lastDeferredOwner_ = place->second;
  }
  deferred.owner = lastDeferredOwner_;
  // Only references, dimensions and tables are named in messages by their line.
  const Entity* entity = deferred.entity.get();
  const bool named =
      BlockReference::cast(entity) != nullptr || Dimension::cast(entity) != nullptr || Table::cast(entity) != nullptr;
  // Most entities need nothing beyond the fixed fields. The rest get a `DeferredRare` entry, and
  // the index to it is kept in `rare`.
  if (pending.parts.empty() && pending.blockName.empty() && pending.common.layout.empty() && !named) return;
  // What waits beside it is kept in strings of its own: the file's text is gone by the time it is placed.
  deferred.rare = static_cast<std::uint32_t>(entitiesSectionRare_.size());
  DeferredRare& rare = entitiesSectionRare_.emplace_back();
  rare.layout = pending.common.layout;
  for (auto& [part, handle] : pending.parts) rare.parts.emplace_back(std::move(part), std::string(handle));
  rare.blockName = std::move(pending.blockName);
  rare.extensionDictionary = pending.extensionDictionary;
  rare.line = pending.line;
}

// Rebuilds a pending entity from what `defer` kept. Of the common properties only paper and layout
// come back, since layer and colour were already applied. The line is restored only from a rare
// entry.
PendingEntity Loader::takeDeferred(DeferredEntity& deferred) {
  PendingEntity pending;
  pending.entity = std::move(deferred.entity);
  pending.handle = deferred.handle;
  pending.common.paper = deferred.paper != 0;
  if (deferred.rare != DeferredEntity::kNoRare) {
    DeferredRare& rare = entitiesSectionRare_[deferred.rare];
    pending.common.layout = rare.layout;
    for (auto& [part, handle] : rare.parts) pending.parts.emplace_back(std::move(part), handle);
    pending.blockName = std::move(rare.blockName);
    pending.extensionDictionary = rare.extensionDictionary;
    pending.line = rare.line;
  }
  return pending;
}

// Removes left-out placeholders from each block's entity list and counts them per kind in
// `leftOutKinds`, in the order the kinds first appear. Each placeholder is then marked erased. A
// block holding ELLIPSE, ELLIPSE and SPLINE gets (ELLIPSE, 2) and (SPLINE, 1), and the three ids
// leave `entityIds`.
void Loader::countLeftOutKinds() {
  // Nothing is scanned when no placeholder was made.
  if (leftOutEntities_ == 0) return;
  auto* table = static_cast<BlockTable*>(db_->objectAt(db_->blockTableId()));
  for (ObjectId recordId : table->recordIds) {
    auto* record = BlockTableRecord::cast(db_->objectAt(recordId));
    if (record == nullptr) continue;
    auto& ids = record->entityIds;
    // `remove_if` keeps the remaining ids in their order, and `erase` then drops the tail.
    const auto kept = std::remove_if(ids.begin(), ids.end(), [&](ObjectId id) {
      auto* left = LeftOutEntity::cast(db_->objectAt(id));
      if (left == nullptr) return false;
      auto& kinds = record->leftOutKinds;
      auto known = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == left->kindName; });
      if (known == kinds.end()) kinds.emplace_back(left->kindName, 1);
      else ++known->second;
      left->setErased(true);
      return true;
    });
    ids.erase(kept, ids.end());
  }
}

}  // namespace cad::dxf
