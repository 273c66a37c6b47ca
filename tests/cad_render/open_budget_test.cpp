// What an open may read: the entities of a drawing's layouts are counted as they are read, so that a drawing
// beyond what any drawing may draw is refused before it is built whole, naming where it passed; and an
// interrupting signal ends an open in the middle. The limits are set small for the test (QUODL_TEST_OPEN_LIMITS).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "cad/dxf/dxf_reader.h"
#include "cadhost_run.h"
#include "interactive_program.h"
#include "temp_folder.h"

namespace {

// `count` LINEs, each 16 lines of the file, in model space or on the sheet.
std::string lineEntities(int count, bool paper) {
  std::string out;
  for (int k = 0; k < count; ++k) {
    out += std::string("0\nLINE\n8\n0\n") + (paper ? "67\n1\n" : "67\n0\n") + "10\n" + std::to_string(k % 100) +
           "\n20\n" + std::to_string(k / 100) + "\n30\n0\n11\n" + std::to_string(k % 100) + ".5\n21\n" +
           std::to_string(k / 100) + "\n";
  }
  return out;
}

std::string withEntities(const std::string& entities, const std::string& blocks = "") {
  return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

// The line the error names ("line N: …"), 0 for none.
std::size_t errorLine(const std::string& error) {
  return error.starts_with("line ") ? std::stoul(error.substr(5)) : 0;
}

class OpenBudget : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QUODL_TEST_OPEN_LIMITS", "1000", 1); }
  void TearDown() override { unsetenv("QUODL_TEST_OPEN_LIMITS"); }
};

// 100,000 lines against a budget of 1,000: the open stops at the entity that passes it, some 1,500,000 lines
// of the file before its end, and says which space's own entities drew the most.
TEST_F(OpenBudget, ADrawingPastTheBudgetIsRefusedWhereItPassesIt) {
  struct Case {
    const char* name;
    std::string content;
    const char* said;
  };
  const Case cases[] = {
      {"model space", withEntities(lineEntities(100000, false)), "(model space's own entities the most)"},
      {"the sheet", withEntities(lineEntities(100000, true)), "(the layouts' own entities the most)"},
      {"the sheet's block", withEntities("", "0\nBLOCK\n2\n*Paper_Space\n70\n0\n10\n0\n20\n0\n" +
                                                 lineEntities(100000, true) + "0\nENDBLK\n"),
       "(the layouts' own entities the most)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cad::DxfReadResult read = cad::readDxfText(c.content);
    EXPECT_FALSE(read.database);
    EXPECT_NE(read.error.find("the drawing would draw more than 1e+03 lines' worth"), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(c.said), std::string::npos) << read.error;
    // The 1,001st line entity, and none after it.
    EXPECT_GT(errorLine(read.error), 1000u * 16);
    EXPECT_LT(errorLine(read.error), 1002u * 16 + 20);
  }
}

// A polyface mesh is counted by the edges it draws, as any entity: one of 1,000 triangles (1,500 lines' worth)
// passes a budget of 1,000; of 600 (900 lines' worth) it opens.
TEST_F(OpenBudget, AMeshIsCountedByWhatItDraws) {
  const auto mesh = [](int faces) {
    std::string out = "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n";
    for (int k = 0; k < 3; ++k) {
      out += "0\nVERTEX\n8\n0\n70\n192\n10\n" + std::to_string(k) + "\n20\n" + std::to_string(k % 2) + "\n30\n0\n";
    }
    for (int k = 0; k < faces; ++k) out += "0\nVERTEX\n8\n0\n70\n128\n10\n0\n20\n0\n30\n0\n71\n1\n72\n2\n73\n3\n";
    return withEntities(out + "0\nSEQEND\n8\n0\n");
  };
  const cad::DxfReadResult refused = cad::readDxfText(mesh(1000));
  EXPECT_FALSE(refused.database);
  EXPECT_NE(refused.error.find("the drawing would draw more than 1e+03 lines' worth"), std::string::npos)
      << refused.error;
  const cad::DxfReadResult opened = cad::readDxfText(mesh(600));
  EXPECT_TRUE(opened.database) << opened.error;
}

// Within the budget a drawing opens; a block that no layout draws is not counted as it is read.
TEST_F(OpenBudget, WhatNoLayoutDrawsIsNotCounted) {
  const cad::DxfReadResult read = cad::readDxfText(
      withEntities(lineEntities(900, false), "0\nBLOCK\n2\nSPARE\n70\n0\n10\n0\n20\n0\n" +
                                                 lineEntities(100000, false) + "0\nENDBLK\n"));
  EXPECT_TRUE(read.database) << read.error;
}

// A real signal, sent while the open is held inside the ENTITIES section by the test hook: cadhost ends by it at
// once, without reading the rest of the file.
TEST(OpenInterrupted, AnInterruptingSignalEndsCadhostInTheMiddleOfAnOpen) {
  TempFolder folder("open-budget-test");
  const std::string drawing = folder / "drawing.dxf";
  std::ofstream(drawing) << withEntities(lineEntities(20000, false));
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    RunOptions options;
    options.workingDirectory = folder.path();
    options.environment = {{"HOME", folder / "home"},
                           {"XDG_CONFIG_HOME", folder / "config"},
                           {"XDG_DATA_HOME", folder / "data"},
                           {"QUODL_TEST_OPEN_LIMITS", "1e9,500"}};
    InteractiveProgram host(CADHOST_PROGRAM, {"--no-autoload", drawing}, options);
    ASSERT_TRUE(host.waitForOutput("DXF reader: paused at 500 entities")) << host.output();
    host.sendSignal(signal);
    EXPECT_EQ(host.wait(), -1) << host.output();
    EXPECT_EQ(host.endSignal(), signal) << host.output();
    EXPECT_NE(host.output().find("the open was interrupted"), std::string::npos) << host.output();
  }
}

}  // namespace
