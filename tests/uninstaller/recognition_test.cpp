/*
 * Checks, case by case, which pairs of bundle identifier and display name the recognition function
 * accepts as a host of releases 2025 to 2027. An identifier that names one of those releases
 * decides it; otherwise the name does, after Unicode trimming and case folding. Other releases,
 * other editions, helpers, spacing that differs and missing or empty values are refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "autocad_recognition.h"

namespace {

TEST(QDLIsAutoCAD, ReleasesFrom2025To2027ByIdentifierOrElseByName) {
  const struct {
    std::optional<std::string> identifier;
    std::optional<std::string> name;
    bool host;
  } cases[] = {
      {"com.autodesk.AutoCAD2025", std::nullopt, true},
      {"COM.AUTODESK.AUTOCAD2027", "", true},
      {"  com.autodesk.autocad2026\n", "Something", true},
      {"com.example.viewer", "AutoCAD 2026", true},  // an unrelated identifier, the name decides
      {std::nullopt, " AutoCAD 2026 ", true},
      {std::nullopt, "\u00A0autocad 2025\u2028", true},  // Unicode blanks and line breaks are trimmed too
      {"com.autodes\u212A.AutoCAD2026", std::nullopt, true},  // the Kelvin sign folds to "k"
      {"com.autodesk.AutoCAD2024", "AutoCAD 2024", false},
      {std::nullopt, "AutoCAD 2028", false},
      {std::nullopt, "AutoCAD  2026", false},
      {std::nullopt, "AutoCAD LT 2026", false},
      {"com.autodesk.AutoCAD2026.helper", "AutoCAD 2026 Helper", false},
      {"comXautodesk.AutoCAD2025", std::nullopt, false},  // the dots are dots
      {"com.autodesk.AutoCAD 2025", std::nullopt, false},
      {std::nullopt, std::nullopt, false},
      {"", "", false},
  };
  // Missing values print as "(none)" in a failure, so that an empty string can be told apart from
  // nullopt.
  for (const auto& c : cases) {
    EXPECT_EQ(QDLIsAutoCAD(c.identifier, c.name), c.host)
        << c.identifier.value_or("(none)") << " / " << c.name.value_or("(none)");
  }
}

}  // namespace
