#pragma once
// Telling the host apart from other running applications: the releases 2025 to 2027, by bundle identifier
// or, failing that, by display name.

#include <optional>
#include <string>

// A missing value counts as empty text; both are trimmed of white space and line breaks and compared without
// regard to case. A value outside ASCII needs the Unicode library to fold its case; without it the application
// cannot be told apart.
enum class Recognition { kOther, kAutoCAD, kCannotTell };
Recognition recognizeAutoCAD(const std::optional<std::string>& bundleIdentifier,
                             const std::optional<std::string>& localizedName);

// Whether the application is the host; one that cannot be told apart counts as the host.
bool QDLIsAutoCAD(const std::optional<std::string>& bundleIdentifier, const std::optional<std::string>& localizedName);

// What the running applications show: the host when any of them is it; otherwise whether one of them cannot be
// told apart, and which.
struct RunningHost {
  Recognition recognition = Recognition::kOther;
  std::string undecided;  // the application that cannot be told apart, by name, or identifier
  int processIdentifier = 0;
};
RunningHost runningAutoCAD();
