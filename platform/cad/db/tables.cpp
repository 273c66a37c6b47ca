/*
 * Case-insensitive name matching, with the lookups built on it, sits beside the entity iterator of
 * block table records. folded lowers ASCII letters directly and hands other characters to ICU case
 * folding when the library is there, so namesEqual and foldedName agree. The iterator walks
 * entityIds by index: skip() resolves each id once and caches the object for getEntity. Both getAt
 * lookups scan linearly and take the first match.
 */
#include "cad/db/tables.h"

#include "cad/db/rx_class_definition.h"
#include "foundation/icu_library.h"
#include "foundation/text.h"

namespace cad {

namespace {
char32_t folded(wchar_t c) {
  // ASCII needs no ICU: 'Q' (0x51) becomes 'q' (0x71), and other ASCII characters pass through.
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<char32_t>(c + 32) : static_cast<char32_t>(c);
  const auto value = static_cast<std::uint32_t>(c);
  // Values past the Unicode range skip ICU. Without ICU a character is compared as it is, so
  // non-ASCII names then match only exactly.
  const foundation::IcuLibrary* icu = value > 0x10FFFF ? nullptr : foundation::icuLibrary();
  if (icu == nullptr) return value;
  return static_cast<char32_t>(icu->foldCase(static_cast<UChar32>(value), U_FOLD_CASE_DEFAULT));
}
}  // namespace

bool namesEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Equal code units skip folding; each code unit is folded on its own.
    if (a[i] != b[i] && folded(a[i]) != folded(b[i])) return false;
  }
  return true;
}

std::wstring foldedName(std::wstring_view name) {
  std::wstring out;
  out.reserve(name.size());
  // Folds each code unit as namesEqual does, so two names namesEqual calls equal give the same
  // key.
  for (wchar_t c : name) out.push_back(static_cast<wchar_t>(folded(c)));
  return out;
}

BlockTableRecordIterator::BlockTableRecordIterator(const BlockTableRecord& record, bool skipErased)
    : record_(&record), skipErased_(skipErased) {}

void BlockTableRecordIterator::start() {
  // start() must run before the first done(), since positioning and the first lookup happen in
  // skip(); newIterator calls it when atBeginning is set.
  index_ = 0;
  skip();
}

bool BlockTableRecordIterator::done() const { return index_ >= record_->entityIds.size(); }

void BlockTableRecordIterator::step() {
  // Stepping at the end does nothing, so index_ never passes entityIds.size().
  if (done()) return;
  ++index_;
  skip();
}

void BlockTableRecordIterator::skip() {
  current_ = nullptr;
  const ObjectStore* store = record_->objectStore();
  // Without a store, current_ stays null and index_ is not advanced, so nothing is skipped;
  // getEntity then opens by id.
  if (store == nullptr) return;
  for (; !done(); ++index_) {
    current_ = store->objectAt(record_->entityIds[index_]);
    // With skipErased_ off, the first index is taken even if its id resolves to nothing. With it
    // on, missing and erased entities are both passed over.
    if (!skipErased_ || (current_ != nullptr && !current_->isErased())) return;
  }
  current_ = nullptr;
}

ObjectId BlockTableRecordIterator::objectId() const { return done() ? ObjectId{} : record_->entityIds[index_]; }

ErrorStatus BlockTableRecordIterator::getEntity(Entity*& entity, OpenMode mode) const {
  entity = nullptr;
  if (done()) return eInvalidIndex;
  // With nothing cached the entity is opened by id. The open-erased flag is the inverse of
  // skipErased_, so a walk that keeps erased entities can open them.
  if (current_ == nullptr) return acdbOpenObject(entity, record_->entityIds[index_], mode, !skipErased_);
  // The record's store is the entity's: it was found there.
  ErrorStatus es = const_cast<ObjectStore*>(record_->objectStore())->openObject(current_, mode, !skipErased_);
  if (es != eOk) return es;
  entity = Entity::cast(current_);
  // An object of another kind is closed again, so a failed cast leaves nothing open.
  if (entity == nullptr) {
    current_->close();
    return eNotThatKindOfClass;
  }
  return eOk;
}

ErrorStatus SymbolTableRecord::getName(std::wstring& out) const {
  if (failName) return eNotApplicable;
  out = name;
  return eOk;
}

ErrorStatus BlockTableRecord::newIterator(std::unique_ptr<BlockTableRecordIterator>& it, bool atBeginning,
                                          bool skipErased) const {
  // Cleared first, so on failure the caller holds no iterator.
  it.reset();
  if (failIterator) return eNotApplicable;
  it.reset(new BlockTableRecordIterator(*this, skipErased));
  if (atBeginning) {
    it->start();
  } else {
    // Starting at the end needs no lookup: done() is already true and current_ stays null.
    it->index_ = entityIds.size();
  }
  return eOk;
}

ErrorStatus SymbolTable::getAt(const std::wstring& name, ObjectId& id) const {
  if (const ObjectStore* store = objectStore()) {
    for (ObjectId recordId : recordIds) {
      auto* record = SymbolTableRecord::cast(store->objectAt(recordId));
      // Erased records and ids that resolve to no record are passed over; the first match in
      // stored order wins.
      if (record != nullptr && !record->isErased() && namesEqual(record->name, name)) {
        id = recordId;
        return eOk;
      }
    }
  }
  // On a miss, including a missing store, id is reset to null.
  id = {};
  return eKeyNotFound;
}

bool SymbolTable::has(const std::wstring& name) const {
  ObjectId id;
  return getAt(name, id) == eOk;
}

ErrorStatus Dictionary::getAt(const std::wstring& name, ObjectId& id) const {
  for (const auto& [key, value] : entries) {
    // Erasure is not checked here; of keys equal under folding, the earlier entry wins.
    if (namesEqual(key, name)) {
      id = value;
      return eOk;
    }
  }
  id = {};
  return eKeyNotFound;
}

ErrorStatus Layout::getName(const wchar_t*& name) const {
  if (failName) {
    name = nullptr;
    return eNotApplicable;
  }
  name = layoutName.c_str();
  return eOk;
}

QUODL_RX_CLASS(BlockTableRecord, L"AcDbBlockTableRecord")
QUODL_RX_CLASS(LayerTableRecord, L"AcDbLayerTableRecord")
QUODL_RX_CLASS(TextStyleTableRecord, L"AcDbTextStyleTableRecord")
QUODL_RX_CLASS(BlockTable, L"AcDbBlockTable")
QUODL_RX_CLASS(LayerTable, L"AcDbLayerTable")
QUODL_RX_CLASS(TextStyleTable, L"AcDbTextStyleTable")
QUODL_RX_CLASS(Dictionary, L"AcDbDictionary")
QUODL_RX_CLASS(Layout, L"AcDbLayout")

std::wstring leftOutKindsText(const std::vector<std::pair<std::string, std::size_t>>& kinds) {
  std::wstring text;
  for (const auto& [kind, count] : kinds) {
    // Entries are written in the given order, with repeated kinds neither merged nor sorted; ", "
    // goes only between entries.
    text += (text.empty() ? L"" : L", ") + std::to_wstring(count) + L" " + foundation::wideFromUtf8Lossy(kind);
  }
  return text.empty() ? text : text + L" left out";
}

}  // namespace cad
