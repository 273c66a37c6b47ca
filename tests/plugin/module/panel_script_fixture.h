#pragma once
// cadhost driven by a script as a person drives the panels: a private home that holds the user's settings, the
// script and the host's settings, data and temporary folders; the fixture's modules loaded, the script run, then
// the drawings opened; and the check that every "@" line of the script did its part.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cadhost_run.h"
#include "foundation/files.h"
#include "foundation/json.h"

class PanelScriptTest : public ::testing::Test {
 protected:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // The plug-in loaded, in English, with the folders of its defaults, its temporary files and the outputs.
  void setUpEnglishPanel() {
    createFolders({".config/quodline/defaults", "tmp", "out"});
    writeDefaults(R"({"Quodline.Language": "en"})");
    modules_ = {QUODL_MODULE};
  }

  // The script's lines that export the full panel's sheets as one PDF to `target`, chosen in the save panel, and
  // let the export run.
  static std::string exportMergedTo(const std::string& target) {
    return "@choose batchPrintPanel outputMode \"#1\"\n@choose batchPrintPanel location \"#6\"\n@file \"" + target +
           "\"\n@click batchPrintPanel browse\n@click batchPrintPanel export\nDELAY 0\n";
  }

  void createFolders(std::initializer_list<const char*> folders) const {
    for (const char* folder : folders) ASSERT_TRUE(foundation::createDirectory(home_ / folder, true));
  }

  // The host's plot styles in the home's "styles", where the monochrome style gets installed.
  void keepHostStylesInHome() const {
    ASSERT_TRUE(foundation::writeFileAtomically(home_ / ".config/quodline-host/environment.json",
                                                R"({"PrinterStyleSheetDir": ")" + home_ / "styles" + R"("})"));
  }

  void writeDefaults(const std::string& json) const {
    ASSERT_TRUE(foundation::writeFileAtomically(home_ / ".config/quodline/defaults/standard.json", json));
  }

  foundation::Json defaults() const {
    return foundation::parseJson(foundation::readFile(home_ / ".config/quodline/defaults/standard.json").data).value;
  }

#ifdef QUODL_BUNDLE_DIR
  // The module as the bundle lays it out, beside the resources it ships.
  static std::string bundledModule() { return std::string(QUODL_BUNDLE_DIR) + "/Contents/Linux/Quodline.so"; }
#endif

  // `environment` besides the home's folders; a later value of a name takes the place of an earlier one.
  CadhostRun run(const std::string& script, const std::vector<std::string>& drawings,
                 const Environment& environment) const {
    EXPECT_TRUE(foundation::writeFileAtomically(home_ / "script.txt", script));
    RunOptions options;
    options.environment = {{"HOME", home_.path()},
                           {"XDG_CONFIG_HOME", home_ / ".config"},
                           {"XDG_DATA_HOME", home_ / "data"},
                           {"TMPDIR", home_ / "tmp"}};
    for (const auto& [name, value] : environment) {
      bool replaced = false;
      for (auto& entry : options.environment) {
        if (entry.first == name) {
          entry.second = value;
          replaced = true;
        }
      }
      if (!replaced) options.environment.emplace_back(name, value);
    }
    std::vector<std::string> arguments = {"--no-autoload"};
    for (const std::string& module : modules_) arguments.insert(arguments.end(), {"--load", module});
    arguments.insert(arguments.end(), {"--script", home_ / "script.txt"});
    arguments.insert(arguments.end(), drawings.begin(), drawings.end());
    return runProgram(QUODL_CADHOST, arguments, "", options);
  }

  CadhostRun run(const std::string& script, const std::vector<std::string>& drawings) const {
    return run(script, drawings, environment_);
  }

  // Nothing answered as the host answers a line that failed, nor with one of the fixture's failures_.
  void expectEveryLineWorked(const CadhostRun& r) const {
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    std::vector<std::string> failures = {"No window", "No view", "\" shows \"", "Usage:", "Unknown"};
    failures.insert(failures.end(), failures_.begin(), failures_.end());
    for (const std::string& failure : failures) {
      EXPECT_EQ(r.output.find(failure), std::string::npos) << failure << "\n" << r.output;
    }
  }

  ScratchHome home_;
  std::vector<std::string> modules_;   // loaded in this order
  Environment environment_;            // of every run, besides the home's folders
  std::vector<std::string> failures_;  // what else a line that failed answers, in this fixture's scripts
};
