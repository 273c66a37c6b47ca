/*
 * Recognizes the host among applications by comparing a trimmed, case-folded bundle identifier,
 * and then a display name, with fixed lists of exact texts. recognizeAutoCAD gives a match first
 * place and an identifier that cannot be compared second. QDLIsAutoCAD and runningAutoCAD build on
 * recognizeAutoCAD, the second over the workspace's running applications.
 */
#include "autocad_recognition.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/transforms.h"
#include "toolkit/workspace.h"

namespace {

// The whole of "^com\.autodesk\.autocad20(25|26|27)$" and "^autocad 20(25|26|27)$" ignoring case: after
// Unicode case folding, one of these texts exactly.
constexpr std::array<std::string_view, 3> kIdentifiers = {"com.autodesk.autocad2025", "com.autodesk.autocad2026",
                                                          "com.autodesk.autocad2027"};
constexpr std::array<std::string_view, 3> kNames = {"autocad 2025", "autocad 2026", "autocad 2027"};

Recognition matchOf(const std::optional<std::string>& value, const std::array<std::string_view, 3>& texts) {
  const std::optional<std::string> folded =
      foundation::checkedCaseFolded(foundation::trimmedWhitespace(value.value_or("")));
  // When folding yields no text, the value cannot be compared, so neither a match nor a mismatch
  // is claimed.
  if (!folded) return Recognition::kCannotTell;
  return std::find(texts.begin(), texts.end(), *folded) != texts.end() ? Recognition::kAutoCAD : Recognition::kOther;
}

}  // namespace

Recognition recognizeAutoCAD(const std::optional<std::string>& bundleIdentifier,
                             const std::optional<std::string>& localizedName) {
  const Recognition byIdentifier = matchOf(bundleIdentifier, kIdentifiers);
  if (byIdentifier == Recognition::kAutoCAD) return byIdentifier;
  const Recognition byName = matchOf(localizedName, kNames);
  if (byName == Recognition::kAutoCAD) return byName;
  // With no match, an undecided identifier outweighs the name's result; identifier kOther with
  // name kCannotTell gives kCannotTell, and both kOther gives kOther.
  return byIdentifier == Recognition::kCannotTell ? byIdentifier : byName;
}

bool QDLIsAutoCAD(const std::optional<std::string>& bundleIdentifier, const std::optional<std::string>& localizedName) {
  return recognizeAutoCAD(bundleIdentifier, localizedName) != Recognition::kOther;
}

RunningHost runningAutoCAD() {
  RunningHost found;
  for (const toolkit::RunningApplication& application : toolkit::Workspace::shared().runningApplications()) {
    const Recognition recognition = recognizeAutoCAD(application.bundleIdentifier, application.localizedName);
    // A match ends the scan at once, leaving the undecided text empty.
    if (recognition == Recognition::kAutoCAD) return {recognition, {}, application.processIdentifier};
    // Only the first undecided application is kept, since found stops being kOther once it is set.
    if (recognition == Recognition::kCannotTell && found.recognition == Recognition::kOther) {
      const std::string name = application.localizedName.value_or("");
      // An empty or missing name falls back to the identifier.
      found = {recognition, name.empty() ? application.bundleIdentifier.value_or("") : name,
               application.processIdentifier};
    }
  }
  // With no match and nothing undecided, this is the default: kOther, empty text, process 0.
  return found;
}
