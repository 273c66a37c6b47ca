#include "cad/extents/text_style.h"

#include <cmath>

#include "cad/db/database.h"

namespace cad {

bool namesBigFont(const TextStyleTableRecord& style) { return !style.bigFontFileName.empty(); }

const TextStyleTableRecord* reachingStyle(const ObjectStore* store, const std::wstring& styleName) {
  // Every store is a drawing's database: the store's constructor is the database's alone to call.
  auto* db = static_cast<const Database*>(store);
  auto* table = db == nullptr ? nullptr : TextStyleTable::cast(db->objectAt(db->textStyleTableId()));
  if (table == nullptr) return nullptr;
  // Most styles change nothing of a text's reach: a text costs a look at each, and a comparison of names only
  // with those that do.
  for (ObjectId id : table->recordIds) {
    auto* style = TextStyleTableRecord::cast(db->objectAt(id));
    if (style == nullptr || style->isErased()) continue;
    const bool reaches = namesBigFont(*style) || (style->obliqueAngle != 0 && std::isfinite(style->obliqueAngle)) ||
                         (style->xScale != 1 && style->xScale > 0 && std::isfinite(style->xScale));
    if (reaches && namesEqual(style->name, styleName)) return style;
  }
  return nullptr;
}

}  // namespace cad
