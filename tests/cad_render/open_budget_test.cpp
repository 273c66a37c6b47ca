// What an open may read: the entities of a drawing's layouts and blocks and its clip boundaries are counted as they
// are read, so that a drawing beyond what any drawing may draw is refused before it is built whole, naming where it
// passed; the uses of clip boundaries are counted where the references expand; draw-order tables are merged as one;
// and an interrupting signal ends an open in the middle of any of it. The limits are set small for the test
// (QUODL_TEST_OPEN_LIMITS).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bound_drawings.h"
#include "cad/db/entities.h"
#include "cad/db/tables.h"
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

// A block's entities are held whether or not a layout draws the block: they are counted as they are read, and a
// block past the budget is refused by its name at the entity that passes it, drawn or not.
TEST_F(OpenBudget, ABlockIsCountedAsItIsReadDrawnOrNot) {
  const std::string spare = "0\nBLOCK\n2\nSPARE\n70\n0\n10\n0\n20\n0\n" + lineEntities(100000, false) + "0\nENDBLK\n";
  for (const std::string& entities : {std::string(), std::string("0\nINSERT\n2\nSPARE\n10\n0\n20\n0\n")}) {
    SCOPED_TRACE(entities.empty() ? "not inserted" : "inserted");
    const cad::DxfReadResult read = cad::readDxfText(withEntities(entities + lineEntities(100, false), spare));
    EXPECT_FALSE(read.database);
    EXPECT_NE(read.error.find("(block \"SPARE\" the most)"), std::string::npos) << read.error;
    EXPECT_LT(errorLine(read.error), 1002u * 16 + 20);
  }
  // Within the budget, blocks and all, the drawing opens.
  const cad::DxfReadResult within =
      cad::readDxfText(withEntities(lineEntities(400, false), "0\nBLOCK\n2\nSPARE\n70\n0\n10\n0\n20\n0\n" +
                                                                  lineEntities(400, false) + "0\nENDBLK\n"));
  EXPECT_TRUE(within.database) << within.error;
}

// A clip boundary is held once however many references share it, and drawn again for every reference and every
// cell of an array: its vertices are counted once as it is read, and each use of it where the references expand.
TEST_F(OpenBudget, AClipBoundaryIsCountedOnceAndEachUseOfIt) {
  struct Case {
    const char* name;
    std::string content;
    const char* said;  // in the refusal; empty: the drawing opens
  };
  const Case cases[] = {
      {"one boundary past the budget", clippedReferencesDrawing(1, 2500), "(the clip boundaries the most)"},
      {"ten references sharing one", clippedReferencesDrawing(10, 150), ""},
      {"thirty references sharing one", clippedReferencesDrawing(30, 150), "the drawing would draw about 2.37e+03"},
      {"an array of 25 clipped cells", clippedReferencesDrawing(1, 150, 5, 5), "the drawing would draw about 1.95e+03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cad::DxfReadResult read = cad::readDxfText(c.content);
    if (*c.said == 0) {
      ASSERT_TRUE(read.database) << read.error;
      // Every reference holds the one clip.
      std::vector<const cad::BlockReference::Clip*> clips;
      const auto* model = cad::BlockTableRecord::cast(read.database->objectAt(read.database->modelSpaceId()));
      ASSERT_NE(model, nullptr);
      for (const cad::ObjectId id : model->entityIds) {
        if (auto* reference = cad::BlockReference::cast(read.database->objectAt(id)))
          clips.push_back(reference->clip.get());
      }
      ASSERT_EQ(clips.size(), 10u);
      EXPECT_NE(clips.front(), nullptr);
      EXPECT_EQ(std::count(clips.begin(), clips.end(), clips.front()), 10);
      continue;
    }
    EXPECT_FALSE(read.database);
    EXPECT_NE(read.error.find(c.said), std::string::npos) << read.error;
  }
}

// However many draw-order tables name a block, its entities are drawn in the order all their pairs give, as one
// table with all of them gives it.
TEST_F(OpenBudget, DrawOrderTablesAreMergedAsOne) {
  unsetenv("QUODL_TEST_OPEN_LIMITS");
  const cad::DxfReadResult one = cad::readDxfText(drawOrderDrawing(3000, 1));
  const cad::DxfReadResult many = cad::readDxfText(drawOrderDrawing(3000, 1000));
  ASSERT_TRUE(one.database && many.database) << one.error << many.error;
  const auto sortHandles = [](const cad::Database& db) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    const auto* model = cad::BlockTableRecord::cast(db.objectAt(db.modelSpaceId()));
    for (const auto& [id, sort] : model->sortHandles) out.emplace_back(db.objectAt(id)->handleNumber(), sort);
    return out;
  };
  EXPECT_EQ(sortHandles(*many.database).size(), 3000u);
  EXPECT_EQ(sortHandles(*many.database), sortHandles(*one.database));
}

// A real signal, sent while the open is held by the test hook inside the ENTITIES section, inside a record as long
// as the file, inside the merge of draw-order tables and inside the making of a clip boundary: cadhost ends by
// it there, without reading or making the rest.
TEST(OpenInterrupted, AnInterruptingSignalEndsCadhostInTheMiddleOfAnOpen) {
  TempFolder folder("open-budget-test");
  struct Case {
    const char* name;
    std::string content;
    const char* limits;
    const char* paused;
  };
  const Case cases[] = {
      {"entities", withEntities(lineEntities(20000, false)), "1e9,500", "DXF reader: paused at 500 entities"},
      {"a long record", multilineTextDrawing(70000, 4), "1e9,1,record", "DXF reader: paused in record"},
      {"draw-order tables", drawOrderDrawing(200, 20), "1e9,1,merge", "DXF reader: paused in merge"},
      {"a clip boundary", clippedReferencesDrawing(2, 70000), "1e9,1,clips", "DXF reader: paused in clips"},
  };
  for (const Case& c : cases) {
    const std::string drawing = folder / "drawing.dxf";
    std::ofstream(drawing, std::ios::trunc) << c.content;
    for (const int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(c.name) + ", " + strsignal(signal));
      RunOptions options;
      options.workingDirectory = folder.path();
      options.environment = {{"HOME", folder / "home"},
                             {"XDG_CONFIG_HOME", folder / "config"},
                             {"XDG_DATA_HOME", folder / "data"},
                             {"QUODL_TEST_OPEN_LIMITS", c.limits}};
      InteractiveProgram host(CADHOST_PROGRAM, {"--no-autoload", drawing}, options);
      ASSERT_TRUE(host.waitForOutput(c.paused)) << host.output();
      host.sendSignal(signal);
      EXPECT_EQ(host.wait(), -1) << host.output();
      EXPECT_EQ(host.endSignal(), signal) << host.output();
      EXPECT_NE(host.output().find("the open was interrupted"), std::string::npos) << host.output();
    }
  }
}

}  // namespace
