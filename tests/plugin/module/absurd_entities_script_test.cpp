// A drawing with entities made of numbers at the ends of the double range, opened in cadhost: the full panel
// still lists every sheet frame in model space. A curve drawn inside a frame is its content whatever its knots,
// weights or parameters say, and a frame too large for its size to be a number hides no other frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dxf_groups.h"
#include "foundation/files.h"
#include "panel_script_fixture.h"
#include "test_files.h"

namespace {

using dxftest::Groups;

void rectangle(Groups& g, const std::string& x0, const std::string& y0, const std::string& x1, const std::string& y1,
               const std::string& layer) {
  g(0, "LWPOLYLINE")(8, layer)(90, "4")(70, "1");
  g(10, x0)(20, y0)(10, x1)(20, y0)(10, x1)(20, y1)(10, x0)(20, y1);
}

// A cubic of one span over four control points, with its knots and (when given) its weights.
void spline(Groups& g, const std::vector<std::string>& knots,
            const std::vector<std::pair<std::string, std::string>>& points,
            const std::vector<std::string>& weights = {}) {
  g(0, "SPLINE")(8, "0")(70, weights.empty() ? "8" : "12")(71, "3");
  g(72, std::to_string(knots.size()))(73, std::to_string(points.size()));
  for (const std::string& k : knots) g(40, k);
  for (const std::string& w : weights) g(41, w);
  for (const auto& [x, y] : points) g(10, x)(20, y)(30, "0");
}

// Five A3 sheets in a row, 500 apart, on layer TK. The first holds a line; each of the others holds one curve
// alone, made of absurd numbers but drawn inside it. Beside them, a rectangle too large to measure around a
// line, and a title block scaled until its area is no number, around everything.
std::string drawing() {
  Groups g;
  g(0, "SECTION")(2, "BLOCKS")(0, "BLOCK")(8, "0")(2, "TK-A3")(70, "0")(10, "0")(20, "0")(30, "0")(3, "TK-A3");
  rectangle(g, "0", "0", "420", "297", "0");
  g(0, "ENDBLK")(0, "ENDSEC")(0, "SECTION")(2, "ENTITIES");
  for (int sheet = 0; sheet < 5; ++sheet) {
    const int x = 500 * sheet;
    rectangle(g, std::to_string(x), "0", std::to_string(x + 420), "297", "TK");
  }
  const std::string max = "1.7976931348623157e308";
  const std::vector<std::pair<std::string, std::string>> inSecond = {
      {"600", "100"}, {"650", "200"}, {"750", "100"}, {"800", "200"}};
  g(0, "LINE")(8, "0")(10, "50")(20, "50")(11, "200")(21, "150");
  spline(g, {"-1e308", "-1e308", "-1e308", "-1e308", "1e308", "1e308", "1e308", "1e308"}, inSecond);
  spline(g, {"0", "0", "0", "0", "1", "1", "1", "1"},
         {{"1100", "100"}, {"1150", "200"}, {"1250", "100"}, {"1300", "200"}}, {"1", "1e308", "1", "1"});
  spline(g, {"0", "0", "0", "0", "1", "1", "1", "1"},
         {{"1600", "100"}, {max, "150"}, {"-" + max, "200"}, {"1800", "250"}});
  g(0, "ELLIPSE")(8, "0")(10, "2200")(20, "150")(30, "0")(11, "50")(21, "0")(31, "0")(40, "0.5");
  g(41, "-1e308")(42, "1e308");
  rectangle(g, "1e200", "1e200", "2e200", "2e200", "TK");
  g(0, "LINE")(8, "0")(10, "1.2e200")(20, "1.2e200")(11, "1.5e200")(21, "1.5e200");
  g(0, "INSERT")(8, "0")(2, "TK-A3")(10, "-1e160")(20, "-1e160")(30, "0")(41, "1e158")(42, "1e158")(43, "1");
  g(0, "ENDSEC")(0, "EOF");
  return g.text();
}

class AbsurdEntitiesScript : public PanelScriptTest {
 protected:
  void SetUp() override {
    createFolders({".config/quodline/defaults", "tmp"});
    writeDefaults(R"({"Quodline.Language": "en"})");
    modules_ = {QUODL_MODULE};
  }
};

TEST_F(AbsurdEntitiesScript, TheFullPanelListsEveryFrameInModelSpace) {
  const std::string dxf = home_ / "absurd.dxf";
  ASSERT_TRUE(foundation::writeFileAtomically(dxf, drawing()));
  const CadhostRun r = run("QUODL\n@read batchPrintPanel table\n@read batchPrintPanel status\nQUIT\n", {dxf});
  ASSERT_EQ(r.exitStatus, 0) << r.output;

  const std::vector<std::vector<std::string>> rows = rowsIn(r.output);
  ASSERT_EQ(rows.size(), 5u) << r.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i].size(), 6u);
    EXPECT_EQ(rows[i][2], "模型图框 0" + std::to_string(i + 1));
    EXPECT_EQ(rows[i][3], "TK");
    EXPECT_EQ(rows[i][4], "A3｜420 × 297");
  }
  EXPECT_NE(r.output.find("status: Model frames use physical boundaries without viewports."), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("No frames found"), std::string::npos);
}

}  // namespace
