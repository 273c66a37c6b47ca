// Entities beyond the basic kinds: ellipses, splines, 3D polylines, solids and traces, dimensions and
// attribute definitions.
#include <cmath>

#include "cad/annotation_entities.h"
#include "cad/curve_entities.h"
#include "cad/solid_entities.h"
#include "loader.h"

namespace cad::dxf {

namespace {

// The defaults make a full ellipse about the x axis, since the end parameter stays 2π unless group
// 42 gives one. Each other group goes to the first of centre (10), major axis (11) or normal (210)
// whose coordinate call returns true.
std::unique_ptr<Entity> readEllipse(const std::vector<Group>& fields, Scanner& s) {
  auto ellipse = std::make_unique<Ellipse>();
  Vector3d major{1, 0, 0};
  double end = 2 * std::numbers::pi;
  for (const Group& g : fields) {
    switch (g.code) {
      case 40: ellipse->radiusRatio = s.real(g); break;
      case 41: ellipse->startParam = s.real(g); break;
      case 42: end = s.real(g); break;
      default:
        coordinate(g, 10, ellipse->center, s) || coordinate(g, 11, major, s) || coordinate(g, 210, ellipse->normal, s);
        break;
    }
  }
  ellipse->majorAxis = major;
  ellipse->endParam = end;
  // A ratio beyond (0, 1] is not an ellipse the format allows; it is kept inside it.
  if (!(ellipse->radiusRatio > 0)) ellipse->radiusRatio = 1e-6;
  if (ellipse->radiusRatio > 1) ellipse->radiusRatio = 1;
  return ellipse;
}

std::unique_ptr<Entity> readSpline(const std::vector<Group>& fields, Scanner& s) {
  auto spline = std::make_unique<Spline>();
  int flags = 0;
  for (const Group& g : fields) {
    // These are taken afresh for each group because a push_back below may move the vector's
    // storage. A y or z that comes before any x of its point has nowhere to go and is dropped.
    Point3d* control = spline->controlPoints.empty() ? nullptr : &spline->controlPoints.back();
    Point3d* fit = spline->fitPoints.empty() ? nullptr : &spline->fitPoints.back();
    switch (g.code) {
      case 70: flags = s.integer(g); break;
      case 71: spline->degree = s.integer(g); break;
      case 40: spline->knots.push_back(s.real(g)); break;
      case 41: spline->weights.push_back(s.real(g)); break;
      case 10: spline->controlPoints.push_back({s.real(g), 0, 0}); break;
      case 20: if (control) control->y = s.real(g); break;
      case 30: if (control) control->z = s.real(g); break;
      case 11: spline->fitPoints.push_back({s.real(g), 0, 0}); break;
      case 21: if (fit) fit->y = s.real(g); break;
      case 31: if (fit) fit->z = s.real(g); break;
      default: break;
    }
  }
  // The flag bits are 1 closed, 2 periodic and 4 rational; weights are kept only for a rational
  // spline.
  spline->closed = (flags & 1) != 0;
  spline->periodic = (flags & 2) != 0;
  spline->rational = (flags & 4) != 0;
  if (!spline->rational) spline->weights.clear();
  return spline;
}

std::unique_ptr<Entity> readSolid(const std::vector<Group>& fields, Scanner& s, bool trace) {
  // A trace is read exactly as a solid is; only the object made differs.
  std::unique_ptr<Solid> solid = trace ? std::make_unique<Trace>() : std::make_unique<Solid>();
  Point3d corners[4];
  bool fourth = false;
  for (const Group& g : fields) {
    // Code 13 is tried first so that its presence is remembered; the other codes stop at the first
    // call that matches.
    if (coordinate(g, 13, corners[3], s)) fourth = true;
    else coordinate(g, 10, corners[0], s) || coordinate(g, 11, corners[1], s) || coordinate(g, 12, corners[2], s) ||
        coordinate(g, 210, solid->normal, s);
  }
  // Without a fourth corner the solid is the triangle of the first three.
  if (!fourth) corners[3] = corners[2];
  for (int i = 0; i < 4; ++i) {
    // Every corner lies in the plane of the first (its z is the solid's elevation).
    corners[i].z = corners[0].z;
    solid->corners[i] = toWorld(corners[i], solid->normal);
  }
  return solid;
}

// The block's name goes to `blockName`, for resolveDimensions to look up once all blocks are
// known, not onto the dimension itself.
std::unique_ptr<Entity> readDimension(const std::vector<Group>& fields, Scanner& s, TextDecoder& decoder,
                                      std::wstring& blockName) {
  auto dimension = std::make_unique<Dimension>();
  Point3d textPosition, insertion;
  for (const Group& g : fields) {
    switch (g.code) {
      case 2: blockName = decoder.decode(g.value); break;
      case 3: dimension->styleName = decoder.decode(g.value); break;
      case 1: dimension->textOverride = decoder.decode(g.value); break;
      case 42: dimension->measurement = s.real(g); break;
      // Only the low four bits give the dimension type, so 0x22 reads as 2.
      case 70: dimension->dimensionType = s.integer(g) & 0x0F; break;
      default:
        coordinate(g, 10, dimension->dimLinePoint, s) || coordinate(g, 11, textPosition, s) ||
            coordinate(g, 12, insertion, s) || coordinate(g, 13, dimension->defPoint1, s) ||
            coordinate(g, 14, dimension->defPoint2, s) || coordinate(g, 15, dimension->defPoint3, s) ||
            coordinate(g, 16, dimension->defPoint4, s) || coordinate(g, 210, dimension->normal, s);
        break;
    }
  }
  // Only the text position is taken to world coordinates here; the insertion point is kept as
  // read.
  dimension->textPosition = toWorld(textPosition, dimension->normal);
  dimension->blockInsertion = insertion;
  return dimension;
}

// The block comes by its name (2); a file without one gives its handle (343), looked up at once: block records
// are read before any entity. 342 is the table style, not the block.
std::unique_ptr<Entity> readTable(const std::vector<Group>& fields, Scanner& s, TextDecoder& decoder,
                                  std::wstring& blockName, std::string_view& blockHandle) {
  auto table = std::make_unique<Table>();
  Vector3d direction{1, 0, 0};
  // Codes 41-43 and 50 mean scale and rotation only in the block reference's part; the table's own part
  // uses codes of those numbers for its cells.
  enum class Part { kOther, kReference, kTable } part = Part::kOther;
  double rotation = 0;
  bool hasRotation = false;
  for (const Group& g : fields) {
    if (g.code == 100) {
      const std::string_view marker = trim(g.value);
      // Each subclass marker switches which part the groups after it belong to. Groups before any
      // marker, or after an unknown one, are read as kOther.
      part = marker == "AcDbBlockReference" ? Part::kReference : marker == "AcDbTable" ? Part::kTable : Part::kOther;
      continue;
    }
    // In the table's own part only the block handle and the horizontal direction are taken; every
    // other code there is cell data and is skipped.
    if (part == Part::kTable) {
      if (g.code == 343) blockHandle = trim(g.value);
      else if (g.code == 11 || g.code == 21 || g.code == 31) coordinate(g, 11, direction, s);
      continue;
    }
    switch (g.code) {
      // Here the name is canonicalized, unlike a dimension's.
      case 2: blockName = canonicalBlockName(decoder.decode(g.value)); break;
      case 41:
        if (part == Part::kReference) table->scale.x = s.real(g);
        break;
      case 42:
        if (part == Part::kReference) table->scale.y = s.real(g);
        break;
      case 43:
        if (part == Part::kReference) table->scale.z = s.real(g);
        break;
      case 50:
        if (part == Part::kReference) rotation = s.real(g) * kDegrees, hasRotation = true;
        break;
      default: coordinate(g, 10, table->position, s) || coordinate(g, 210, table->normal, s); break;
    }
  }
  // The horizontal direction is in world coordinates; the rotation is measured in the table's plane.
  const Matrix3d plane = Matrix3d::planeToWorld(table->normal);
  // x and y are the dot products of the direction with the plane matrix's first two columns. An
  // explicit rotation (50) wins; otherwise their angle is used, and a direction with no x or y
  // component gives 0.
  const double x = direction.x * plane.m[0][0] + direction.y * plane.m[1][0] + direction.z * plane.m[2][0];
  const double y = direction.x * plane.m[0][1] + direction.y * plane.m[1][1] + direction.z * plane.m[2][1];
  table->rotation = hasRotation ? rotation : (x != 0 || y != 0 ? std::atan2(y, x) : 0);
  return table;
}

std::unique_ptr<Entity> readAttributeDefinition(const std::vector<Group>& fields, Scanner& s, TextDecoder& decoder) {
  auto definition = std::make_unique<AttributeDefinition>();
  // The shared text groups are read first, then tag (2), prompt (3) and flags (70) are taken from
  // the same groups. Flag bit 1 hides the attribute and bit 2 makes it constant.
  readTextFields(fields, s, decoder, *definition, true);
  for (const Group& g : fields) {
    switch (g.code) {
      case 2: definition->tag = decoder.decode(g.value); break;
      case 3: definition->prompt = decoder.decode(g.value); break;
      case 70: {
        const int flags = s.integer(g);
        definition->invisible = (flags & 1) != 0;
        definition->constant = (flags & 2) != 0;
        break;
      }
      default: break;
    }
  }
  return definition;
}

}  // namespace

// The types are tried in order, and any type not matched here goes on to makePlanEntity.
std::unique_ptr<Entity> Loader::makeOtherEntity(const Record& record, const std::vector<Group>& fields,
                                                PendingEntity& pending) {
  const std::string_view type = record.type;
  if (sameWord(type, "ELLIPSE")) return readEllipse(fields, scanner_);
  if (sameWord(type, "SPLINE")) return readSpline(fields, scanner_);
  if (sameWord(type, "SOLID")) return readSolid(fields, scanner_, false);
  if (sameWord(type, "TRACE")) return readSolid(fields, scanner_, true);
  if (sameWord(type, "DIMENSION")) return readDimension(fields, scanner_, decoder_, pending.blockName);
  if (sameWord(type, "ATTDEF")) return readAttributeDefinition(fields, scanner_, decoder_);
  if (sameWord(type, "ACAD_TABLE")) {
    std::string_view blockHandle;
    auto table = readTable(fields, scanner_, decoder_, pending.blockName, blockHandle);
    // The handle is looked up only when no name was given. If it does not name a block record, the
    // table's block stays as it was and resolveDimensions decides.
    if (pending.blockName.empty()) {
      if (auto* block = BlockTableRecord::cast(db_->objectAt(idOfHandle(blockHandle)))) {
        static_cast<Table*>(table.get())->blockId = block->objectId();
      }
    }
    return table;
  }
  if (sameWord(type, "POLYLINE")) {
    auto pline = std::make_unique<Polyline3d>();
    for (const Group& g : fields) {
      // Only bit 1 of group 70, closed, is taken from this header record.
      if (g.code == 70) pline->closed = (scanner_.integer(g) & 1) != 0;
    }
    return pline;  // its vertices follow
  }
  return makePlanEntity(record, fields);  // null for kinds the database does not hold
}

void Loader::resolveDimensions() {
  // A dimension or table whose block the file lacks keeps a null block and is drawn by nothing.
  struct Missing {
    std::size_t count = 0, line = 0;
  } dimensions, tables;
  // Each recorded reference is a table or, when that cast fails, is taken to be a dimension. The
  // block named in the file replaces any block already set only when it names a block record that
  // is not a layout.
  for (const ReferenceRecord& record : dimensions_) {
    Object* object = db_->objectAt(record.reference);
    auto* table = Table::cast(object);
    ObjectId& blockId = table != nullptr ? table->blockId : static_cast<Dimension*>(object)->blockId;
    const ObjectId block = record.blockName.empty() ? ObjectId{} : blockRecordNamed(record.blockName);
    // A layout's own block is no dimension's drawing: a damaged file that names one would draw a space in itself.
    auto* definition = static_cast<BlockTableRecord*>(db_->objectAt(block));
    if (definition != nullptr && !definition->isLayout()) blockId = block;
    // A layout block that reached blockId some other way, such as through a table's handle, is
    // cleared as well.
    if (auto* own = BlockTableRecord::cast(db_->objectAt(blockId)); own != nullptr && own->isLayout()) blockId = {};
    Missing& missing = table != nullptr ? tables : dimensions;
    // Only the first missing reference's line is kept, and the warning points there.
    if (blockId.isNull() && missing.count++ == 0) missing.line = record.line;
  }
  // One warning is given per kind, whatever the count: one missing dimension gets the singular
  // message, and 3 get "3 dimensions have no block to draw them".
  const auto tell = [&](const Missing& missing, const char* one, const char* many) {
    if (missing.count == 0) return;
    warn(missing.line, missing.count == 1 ? std::string("a ") + one + " has no block to draw it; it shows nothing"
                                          : std::to_string(missing.count) + " " + many +
                                                " have no block to draw them; they show nothing");
  };
  tell(dimensions, "dimension", "dimensions");
  tell(tables, "table", "tables");
}

}  // namespace cad::dxf
