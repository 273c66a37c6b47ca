#pragma once
// Unicode string transforms (ICU underneath, kept out of this header). Text in and out is UTF-8; ill-formed
// input is read with U+FFFD in place of the bad bytes.
//
// ASCII text never needs the library. Where it cannot be loaded, text outside ASCII is handled as far as can be
// done without it (ASCII letters change case, the rest stays as written, names sort by code): callers for whom
// that would change a decision use the checked forms, which give nothing instead, or say once that the transforms
// are not available.

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Whether the library loads, so that text outside ASCII is transformed in full. Loads it.
bool textTransformsAvailable();

// Simplified → Traditional Chinese, the "Simplified-Traditional" (Hans-Hant) transform. The text comes back
// unchanged when the transform is unavailable.
std::string simplifiedToTraditional(std::string_view text);
// Canonical composition (NFC).
std::string normalizedNFC(std::string_view text);
// Full Unicode lower-casing, independent of language ("ẞ" → "ß", "İ" → "i̇").
std::string lowercased(std::string_view text);
// Full case folding, for comparing texts without regard to case.
std::string caseFolded(std::string_view text);
// The same, or nothing when the text is not ASCII and the library cannot be loaded.
std::optional<std::string> checkedCaseFolded(std::string_view text);
// Whether `text` contains `part`, ignoring case (an empty part is contained everywhere).
bool containsIgnoringCase(std::string_view text, std::string_view part);
// The text without leading and trailing Unicode white space and line breaks. Needs no library.
std::string trimmedWhitespace(std::string_view text);

// The order a file browser shows names in: digit runs compare by value ("Sheet 2" < "Sheet 10"), case is
// ignored ("a" equals "A"), accents count. Returns -1, 0 or 1. A strict weak ordering, so naturalLess can be
// handed to std::sort and std::stable_sort.
int naturalCompare(std::string_view a, std::string_view b);
inline bool naturalLess(std::string_view a, std::string_view b) { return naturalCompare(a, b) < 0; }

}  // namespace foundation
