#pragma once
// What a text's style changes of where its glyphs' ink reaches, for extents and plots alike: a style that names a
// big font draws its wide (CJK) characters from it, each a square the text's height high and, times the width
// factor, as wide (its other characters come from its main font); a style's slant leans every glyph, and its width
// factor widens a multiline text's.

#include <string>

#include "cad/db/tables.h"

namespace cad {

// Whether texts of this style draw their wide characters from a big font.
bool namesBigFont(const TextStyleTableRecord& style);

// The style named `styleName` in the drawing `store` (a database; none: no style) where it changes its texts'
// reach (a big font, a slant, a width factor); null for a style that changes nothing, or none of that name.
const TextStyleTableRecord* reachingStyle(const ObjectStore* store, const std::wstring& styleName);

// A wide character's advance and height from a big font, in text heights.
inline constexpr double kBigFontAdvance = 1.0;

}  // namespace cad
