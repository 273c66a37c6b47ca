// The TABLES section (layers, text styles, block records) and the BLOCKS section.
#include <climits>

#include "loader.h"

namespace cad::dxf {

namespace {

// The entries of the symbol tables, which name their table.
bool tableEntry(std::string_view type) {
  // Nine entry record types, compared ASCII case-insensitively. An entry found where a TABLE
  // record should be lets readTables open the table it implies instead of failing.
  for (const char* entry : {"LAYER", "LTYPE", "STYLE", "BLOCK_RECORD", "VPORT", "VIEW", "UCS", "APPID", "DIMSTYLE"}) {
    if (sameWord(type, entry)) return true;
  }
  return false;
}

// Names a table in warnings. excerpt shortens the word first, so a long damaged word cannot swell
// the message; then lower-case ASCII letters are raised, so "layer" gives "LAYER".
std::string upper(std::string_view word) {
  std::string out = excerpt(word);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return out;
}

}  // namespace

// Reads the section one table at a time: a TABLE record, then its entries up to ENDTAB. It gives
// true only on reaching ENDSEC, and false once the scanner holds an error or the text ends.
// Linetype links are made only at ENDSEC, after every table has been read, so a layer may come
// before the linetype it names.
bool Loader::readTables() {
  Group g;
  // At this level every group must start a record (code 0): a TABLE, a stray table entry, or
  // ENDSEC.
  while (scanner_.next(g)) {
    const std::string_view word = trim(g.value);
    if (g.code != 0) {
      scanner_.fail(g.line, "expected TABLE in the TABLES section, found group code " + std::to_string(g.code));
      return false;
    }
    if (sameWord(word, "ENDSEC")) {
      linkLayerLinetypes();
      return true;
    }
    // "?" names the table in messages when its TABLE record has no code 2 field.
    std::string tableName = "?";
    if (sameWord(word, "TABLE")) {
      // The TABLE record's fields are gathered into record_. If code 2 is repeated, the last one
      // names the table.
      collect(record_, g);
      for (const Group& field : record_.groups) {
        if (field.code == 2) tableName = excerpt(trim(field.value));
      }
    } else if (tableEntry(word)) {
      // Entries whose TABLE was lost: read as their table's.
      tableName = upper(word);
      warn(g.line, "the file's " + tableName + " table had no start; it was read as if it had one");
      // Pushed back so that the inner loop reads this entry as the first of its table.
      scanner_.pushBack(g);
    } else {
      scanner_.fail(g.line, "expected TABLE in the TABLES section, found " + quoted(word));
      return false;
    }
    bool closed = false;
    // Each code-0 record of the table is either its end, a sign that a lost ENDTAB closed it, a
    // fatal section break, or an entry.
    while (!closed && scanner_.next(g)) {
      const std::string_view type = trim(g.value);
      if (sameWord(type, "ENDTAB")) {
        collect(follower_, g);
        closed = true;
      } else if (sameWord(type, "ENDSEC") || sameWord(type, "TABLE")) {
        // The next table, or the section's end, closes a table whose ENDTAB was lost.
        warn(g.line, "the file's " + tableName + " table had no end; it was read as if it had one");
        // Pushed back so that the outer loop sees it: ENDSEC ends the section, and TABLE starts
        // the next table.
        scanner_.pushBack(g);
        closed = true;
      } else if (sameWord(type, "SECTION") || sameWord(type, "EOF")) {
        // A new section or the file's end inside a table cannot be recovered by assuming an
        // ENDTAB, unlike TABLE or ENDSEC.
        scanner_.fail(g.line, "the " + tableName + " table has no ENDTAB before " + quoted(type));
        return false;
      } else {
        // Every other record is collected, so that its fields are consumed. Only layers, styles,
        // block records, linetypes and dimension styles are read from it; VPORT, VIEW, UCS, APPID
        // and the rest are dropped.
        collect(record_, g);
        if (sameWord(type, "LAYER")) readLayer(record_);
        else if (sameWord(type, "STYLE")) readStyle(record_);
        else if (sameWord(type, "BLOCK_RECORD")) readBlockRecord(record_);
        else if (sameWord(type, "LTYPE")) readLinetype(record_);
        else if (sameWord(type, "DIMSTYLE")) readDimensionStyle(record_);
        // A reader may have recorded an error while converting a value (scanner_.integer or real).
        // Stopping here keeps later records from being read after the first error.
        if (scanner_.failed()) return false;
      }
    }
    // next() gave false with the table still open: the text ended, or an error was recorded.
    if (!closed) {
      failUnterminated("the " + tableName + " table", "ENDTAB");
      return false;
    }
  }
  // The scan stopped before ENDSEC.
  failUnterminated("the TABLES section", "ENDSEC");
  return false;
}

// Tables may come in any order: a layer read before the linetype it names gets it once the section is read.
void Loader::linkLayerLinetypes() {
  // Entries whose linetype is now known get their link and leave the list. The rest stay, with
  // their layer keeping a null linetype. For example, a layer naming "DASHED" is linked here only
  // if a linetype folding to that name was read anywhere in the section.
  std::erase_if(layersAwaitingLinetype_, [&](const auto& waiting) {
    auto it = linetypesByName_.find(waiting.second);
    if (it == linetypesByName_.end()) return false;
    // waiting.first is the layer's own id, recorded by readLayer, so the cast finds the layer
    // created or updated there.
    LayerTableRecord::cast(db_->objectAt(waiting.first))->linetypeId = it->second;
    return true;
  });
}

// Defaults stand for absent fields: colour 7, the default line weight, plottable. When a code is
// repeated, the last value is taken.
void Loader::readLayer(const Record& record) {
  ownFields(record.groups, fields_);
  std::string_view name, handle, linetype;
  int flags = 0, color = 7, lineWeight = kLnWtByLwDefault;
  std::optional<std::uint32_t> trueColor;
  bool plottable = true;
  for (const Group& g : fields_) {
    switch (g.code) {
      case 2: name = g.value; break;
      case 6: linetype = g.value; break;
      case 370: lineWeight = scanner_.integer(g); break;
      // Only the low 24 bits are kept. A stored -1 therefore becomes 0xFFFFFF, and 0x01FF0000
      // becomes 0xFF0000.
      case 420: trueColor = static_cast<std::uint32_t>(scanner_.integer(g)) & 0xFFFFFFu; break;
      case 5: handle = g.value; break;
      case 70: flags = scanner_.integer(g); break;
      case 62: color = scanner_.integer(g); break;
      case 290: plottable = scanner_.integer(g) != 0; break;
      default: break;
    }
  }
  // An entry without a name cannot be referred to and is skipped. After an error nothing more is
  // stored.
  if (scanner_.failed() || trim(name).empty()) return;
  const std::wstring decoded = decoder_.decode(name);
  LayerTableRecord* layer = nullptr;
  // A second entry whose name folds to the same key updates the first layer, whose later fields
  // win, instead of adding a layer.
  auto it = layersByName_.find(foldedName(decoded));
  if (it != layersByName_.end()) {
    layer = LayerTableRecord::cast(db_->objectAt(it->second));
  } else {
    auto created = std::make_unique<LayerTableRecord>();
    created->name = decoded;
    layer = created.get();
    // The new record is owned by the layer table and listed in its recordIds. The name map makes
    // later entries and lookups find it.
    const ObjectId id = db_->addObject(std::move(created), db_->layerTableId(), handleNumber(handle));
    static_cast<SymbolTable*>(db_->objectAt(db_->layerTableId()))->recordIds.push_back(id);
    layersByName_.emplace(foldedName(decoded), id);
  }
  // Bit 1 of code 70 freezes the layer; bit 4 locks it.
  layer->frozen = (flags & 1) != 0;
  layer->locked = (flags & 4) != 0;
  layer->off = color < 0;  // a negative colour is a layer turned off
  // The index is the magnitude of the colour: -3 gives an off layer of colour 3. INT_MIN has no
  // positive counterpart in an int, so it falls back to 7 rather than being negated.
  layer->colorIndex = color == INT_MIN ? 7 : (color < 0 ? -color : color);
  layer->plottable = plottable;
  layer->trueColor = trueColor;
  layer->lineWeight = lineWeight;
  layer->linetypeId = linetypeNamed(linetype);
  // A named linetype not read yet is remembered under its decoded, folded name, for
  // linkLayerLinetypes to resolve at ENDSEC.
  if (layer->linetypeId.isNull() && !trim(linetype).empty()) {
    layersAwaitingLinetype_.emplace_back(layer->objectId(), foldedName(decoder_.decode(linetype)));
  }
}

// Unlike layers, a second style whose name folds to the same key is ignored: the first one read is
// kept. The code 50 angle is scaled by kDegrees as it is read.
void Loader::readStyle(const Record& record) {
  ownFields(record.groups, fields_);
  std::string_view name, handle, font, bigFont;
  double size = 0, xScale = 1, oblique = 0;
  for (const Group& g : fields_) {
    switch (g.code) {
      case 2: name = g.value; break;
      case 5: handle = g.value; break;
      case 3: font = g.value; break;
      case 4: bigFont = g.value; break;
      case 40: size = scanner_.real(g); break;
      case 41: xScale = scanner_.real(g); break;
      case 50: oblique = scanner_.real(g) * kDegrees; break;
      default: break;
    }
  }
  // Shape-file entries have no name: nothing a text can refer to.
  if (scanner_.failed() || trim(name).empty()) return;
  const std::wstring decoded = decoder_.decode(name);
  if (stylesByName_.count(foldedName(decoded)) != 0) return;
  auto style = std::make_unique<TextStyleTableRecord>();
  style->name = decoded;
  style->fileName = decoder_.decode(font);
  style->bigFontFileName = decoder_.decode(bigFont);
  style->textSize = size;
  style->xScale = xScale;
  style->obliqueAngle = oblique;
  const ObjectId id = db_->addObject(std::move(style), db_->textStyleTableId(), handleNumber(handle));
  static_cast<SymbolTable*>(db_->objectAt(db_->textStyleTableId()))->recordIds.push_back(id);
  stylesByName_.emplace(foldedName(decoded), id);
}

// blockRecordsRead_ is set for every record, even one with no name, so that it tells whether the
// table held records at all.
void Loader::readBlockRecord(const Record& record) {
  ownFields(record.groups, fields_);
  std::string_view name, handle, layout;
  for (const Group& g : fields_) {
    switch (g.code) {
      case 2: name = g.value; break;
      case 5: handle = g.value; break;
      case 340: layout = g.value; break;
      default: break;
    }
  }
  blockRecordsRead_ = true;
  if (trim(name).empty()) return;
  const std::wstring canonical = canonicalBlockName(decoder_.decode(name));
  // Two records with the same canonical name are an error that ends the scan, not a merge.
  if (!blockRecordNamed(canonical).isNull()) {
    scanner_.fail(record.line, "two block records are named " + quoted(canonical));
    return;
  }
  const ObjectId id = createBlockRecord(canonical, handle);
  BlockInfo& info = blockInfo_[id];
  info.layoutHandle = normalisedHandle(layout);
  // The block's representation handle is the 1005 value in the "AcDbBlockRepBTag" application's
  // extended data. All three handles are normalised before being kept in blockInfo_.
  info.representationOf = normalisedHandle(extendedDataValue(record.groups, "AcDbBlockRepBTag", 1005));
  info.extensionDictionary = normalisedHandle(extensionDictionaryHandle(record.groups));
}

ObjectId Loader::blockRecordNamed(const std::wstring& name) const {
  auto it = blocksByName_.find(foldedName(name));
  // A null ObjectId means no record by that folded name.
  return it == blocksByName_.end() ? ObjectId{} : it->second;
}

ObjectId Loader::createBlockRecord(const std::wstring& name, std::string_view handle) {
  auto record = std::make_unique<BlockTableRecord>();
  record->name = name;
  // The record is owned by the block table and listed in its recordIds. readBlock passes an empty
  // handle for a BLOCK that had no record.
  const ObjectId id = db_->addObject(std::move(record), db_->blockTableId(), handleNumber(handle));
  static_cast<SymbolTable*>(db_->objectAt(db_->blockTableId()))->recordIds.push_back(id);
  blocksByName_.emplace(foldedName(name), id);
  return id;
}

bool Loader::readBlocks() {
  Group g;
  // Every record here must be a BLOCK (read whole with its entities by readBlock) or the closing
  // ENDSEC.
  while (scanner_.next(g)) {
    const std::string_view word = trim(g.value);
    if (g.code != 0) {
      scanner_.fail(g.line, "expected BLOCK in the BLOCKS section, found group code " + std::to_string(g.code));
      return false;
    }
    if (sameWord(word, "ENDSEC")) return true;
    if (!sameWord(word, "BLOCK")) {
      scanner_.fail(g.line, "expected BLOCK in the BLOCKS section, found " + quoted(word));
      return false;
    }
    collect(record_, g);
    // readBlock gives false only when an error is recorded, so the section stops at once.
    if (!readBlock(record_)) return false;
  }
  failUnterminated("the BLOCKS section", "ENDSEC");
  return false;
}

// The name is taken from code 2, or from code 3 if code 2 is blank. The record is looked up
// through the owner handle (330), but only when that record carries the same name; then by name;
// and a record is created if neither finds one. A block defined twice ends the scan.
bool Loader::readBlock(const Record& header) {
  ownFields(header.groups, fields_);
  std::string_view name, otherName, owner, path;
  int flags = 0;
  Point3d base;
  for (const Group& g : fields_) {
    switch (g.code) {
      case 2: name = g.value; break;
      case 3: otherName = g.value; break;
      case 330: owner = g.value; break;
      case 1: path = g.value; break;
      case 70: flags = scanner_.integer(g); break;
      case 10: base.x = scanner_.real(g); break;
      case 20: base.y = scanner_.real(g); break;
      case 30: base.z = scanner_.real(g); break;
      default: break;
    }
  }
  if (trim(name).empty()) name = otherName;
  if (scanner_.failed()) return false;
  if (trim(name).empty()) {
    scanner_.fail(header.line, "a block has no name");
    return false;
  }
  const std::wstring canonical = canonicalBlockName(decoder_.decode(name));
  ObjectId id;
  // The owner handle may name nothing or an object that is not a block record; in either case the
  // cast gives null and the name lookup follows.
  if (auto* byOwner = BlockTableRecord::cast(db_->objectAt(idOfHandle(owner)))) {
    if (namesEqual(byOwner->name, canonical)) id = byOwner->objectId();
  }
  if (id.isNull()) id = blockRecordNamed(canonical);
  if (id.isNull()) id = createBlockRecord(canonical, {});
  BlockInfo& info = blockInfo_[id];
  // The defined flag belongs to the record, so a second BLOCK reaching the same record, by owner
  // or by name, is refused.
  if (info.defined) {
    scanner_.fail(header.line, "block " + quoted(canonical) + " is defined twice");
    return false;
  }
  info.defined = true;
  auto* record = static_cast<BlockTableRecord*>(db_->objectAt(id));
  record->origin_ = base;
  record->anonymous = (flags & 1) != 0;
  record->fromExternalReference = (flags & 4) != 0;
  record->fromOverlayReference = (flags & 8) != 0;
  record->pathName = decoder_.decode(path);

  Group terminator;
  // readEntityList leaves in terminator the group that stopped it; what follows decides whether
  // that was a proper end.
  if (!readEntityList(id, terminator)) return false;
  if (terminator.code == 0 && sameWord(trim(terminator.value), "ENDBLK")) {
    collect(follower_, terminator);
    return true;
  }
  // The next block, or the section's end, closes a block whose ENDBLK was lost.
  const std::string_view next = trim(terminator.value);
  if (terminator.code == 0 && (sameWord(next, "BLOCK") || sameWord(next, "ENDSEC"))) {
    warn(terminator.line, "block " + quoted(canonical) + " had no end; it was read as if it had one");
    // Pushed back so that readBlocks reads the next BLOCK, or ENDSEC, itself.
    scanner_.pushBack(terminator);
    return true;
  }
  // Any other record is named in the message; a group with a non-zero code means the block never
  // reached a record boundary.
  if (terminator.code == 0) {
    scanner_.fail(terminator.line,
                  "block " + quoted(canonical) + " has no ENDBLK before " + quoted(trim(terminator.value)));
  } else {
    failUnterminated("block " + quoted(canonical), "ENDBLK");
  }
  return false;
}

}  // namespace cad::dxf
