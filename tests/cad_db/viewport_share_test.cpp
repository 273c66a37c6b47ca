// What the open budget counts of model space for each paper viewport: every entity whose extents its view
// meets. The budget finds most entities' boxes from their own fields rather than their extents; those boxes
// must hold the extents, or a view would draw more than was counted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "cad/extents/model_views.h"
#include "test_support.h"

using namespace cad;

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string drawing(const std::string& blocks, const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + body + "0\nENDBLK\n";
}

// A polyline of `count` vertices from 0,0 along X, `step` apart and zigzagging a little; the first segment
// bulges by `bulge`.
std::string polyline(int count, double step, double bulge = 0) {
  std::string out = "0\nLWPOLYLINE\n90\n" + std::to_string(count) + "\n70\n0\n";
  for (int k = 0; k < count; ++k) {
    out += "10\n" + number(k * step) + "\n20\n" + number((k % 2) * 0.001) + "\n";
    if (k == 0 && bulge != 0) out += "42\n" + number(bulge) + "\n";
  }
  return out;
}

// A single-line text: horizontal and vertical alignment (72, 73), rotation in degrees and width factor.
std::string text(const std::string& contents, double x, double y, double height, int horizontal = 0,
                 int vertical = 0, double degrees = 0, double widthFactor = 1) {
  return "0\nTEXT\n10\n" + number(x) + "\n20\n" + number(y) + "\n11\n" + number(x) + "\n21\n" + number(y) +
         "\n40\n" + number(height) + "\n1\n" + contents + "\n50\n" + number(degrees) + "\n41\n" +
         number(widthFactor) + "\n72\n" + std::to_string(horizontal) + "\n73\n" + std::to_string(vertical) + "\n";
}

// A reference with optional rotation, scale and array, followed by its attributes.
std::string insert(const std::string& name, double x, double y, const std::string& attributes = "",
                   double degrees = 0, double xScale = 1, double yScale = 1, int columns = 1, int rows = 1,
                   double spacing = 0) {
  std::string out = "0\nINSERT\n" + std::string(attributes.empty() ? "" : "66\n1\n") + "2\n" + name + "\n10\n" +
                    number(x) + "\n20\n" + number(y) + "\n41\n" + number(xScale) + "\n42\n" + number(yScale) +
                    "\n50\n" + number(degrees) + "\n";
  if (columns > 1 || rows > 1) {
    out += "70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) + "\n44\n" + number(spacing) +
           "\n45\n" + number(spacing) + "\n";
  }
  return attributes.empty() ? out : out + attributes + "0\nSEQEND\n";
}

std::string attribute(const std::string& value, double x, double y, double height, int horizontal = 0,
                      double degrees = 0) {
  return "0\nATTRIB\n10\n" + number(x) + "\n20\n" + number(y) + "\n11\n" + number(x) + "\n21\n" + number(y) +
         "\n40\n" + number(height) + "\n1\n" + value + "\n2\nTAG\n70\n0\n50\n" + number(degrees) + "\n72\n" +
         std::to_string(horizontal) + "\n";
}

// The sheet's own viewport, then `count` viewports each showing model space about (x, y), `height` high.
std::string views(int count, double x, double y, double height) {
  std::string out = "0\nVIEWPORT\n67\n1\n10\n200\n20\n150\n40\n400\n41\n300\n68\n1\n69\n1\n";
  for (int k = 0; k < count; ++k) {
    out += "0\nVIEWPORT\n67\n1\n10\n" + number(5 + 10 * (k % 40)) + "\n20\n" + number(5 + 10 * (k / 40)) +
           "\n40\n10\n41\n10\n68\n1\n69\n" + std::to_string(k + 2) + "\n12\n" + number(x) + "\n22\n" + number(y) +
           "\n45\n" + number(height) + "\n";
  }
  return out;
}

bool holds(const PlanBox& box, const Extents3d& e) {
  return box.x0 <= e.minPoint.x && box.y0 <= e.minPoint.y && box.x1 >= e.maxPoint.x && box.y1 >= e.maxPoint.y;
}

}  // namespace

// Heavy entities that a view meets only by a part their own points do not give: each is counted for every view
// that shows that part, and the drawing is refused; the same views a little way off count nothing.
TEST(ViewportShare, AViewMeetingOnlyWhatAnEntityReachesCountsIt) {
  // A polyline of 100,000 vertices weighs about 50,000 lines.
  const std::string heavy = block("H", polyline(100000, 1e-5));
  struct Case {
    const char* name;
    std::string blocks, model;
    double x, y, height;  // what a view sees: only that part
    int views;
  };
  const Case cases[] = {
      {"a reference's attribute, far from its block", heavy,
       insert("H", 0, 0, attribute("FAR", 5000, 5000, 10)), 5005, 5005, 2, 100},
      {"an array's far instance", heavy, insert("H", 0, 0, "", 0, 1, 1, 2, 1, 10000), 10000.5, 0, 2, 100},
      // The block runs from 0,0 to 1,0: turned a quarter and mirrored, it runs down.
      {"a turned, mirrored reference", heavy, insert("H", 0, 0, "", 90, -1, 1), 0, -0.9, 0.2, 100},
      // A positive bulge of 1,000 on a short first segment is nearly a whole circle 5 across, below it.
      {"a polyline's bulge", "", polyline(100000, 1e-2, 1000), 0.005, -4.5, 2, 100},
      // 20,000 characters weigh about 10,000 lines; the text runs left from its alignment point.
      {"a right-aligned text's far end", "", text(std::string(20000, 'W'), 0, 0, 1, 2), -11000, 0.5, 2, 500},
      {"a turned text's far end", "", text(std::string(20000, 'W'), 0, 0, 1, 0, 0, 90), -0.5, 11000, 2, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DxfReadResult seen = readDxfText(drawing(c.blocks, c.model + views(c.views, c.x, c.y, c.height)));
    EXPECT_TRUE(seen.database == nullptr);
    EXPECT_NE(seen.error.find("beyond the 4e+06 any drawing may draw"), std::string::npos) << seen.error;
    const DxfReadResult away = readDxfText(drawing(c.blocks, c.model + views(c.views, c.x, c.y + 1e6, c.height)));
    EXPECT_TRUE(away.database != nullptr) << away.error;
  }
}

// The box the budget takes for each entity holds the entity's extents, and it has none exactly where the
// entity has none (such an entity counts for every view).
TEST(ViewportShare, BoxesFoundCheaplyHoldTheExtents) {
  std::string model;
  for (double r : {0.0, 1.0, -3.0, 1e7}) {
    model += "0\nCIRCLE\n10\n" + number(r) + "\n20\n5\n40\n" + number(r) + "\n";
    model += "0\nARC\n10\n5\n20\n" + number(r) + "\n40\n" + number(r) + "\n50\n10\n51\n370\n";
  }
  model += "0\nLINE\n10\n-5\n20\n7\n30\n1\n11\n3\n21\n-2\n31\n4\n";
  for (double bulge : {1e-12, 0.3, -0.5, 1.0, -1.0, 2.5, -7.0, 1e4}) {
    model += "0\nLWPOLYLINE\n90\n3\n70\n1\n38\n2\n10\n0\n20\n0\n42\n" + number(bulge) + "\n10\n10\n20\n3\n42\n" +
             number(-bulge) + "\n10\n4\n20\n9\n42\n" + number(bulge / 3) + "\n";
  }
  const char* contents[] = {"W", "ROOM 12-3", "\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xBE A-01", "%%c250"};
  for (int horizontal : {0, 1, 2, 3, 4, 5}) {
    for (int vertical : {0, 1, 2, 3}) {
      for (double degrees : {0.0, 30.0, 90.0, 200.0}) {
        for (const char* c : contents) model += text(c, 7, -3, 2.5, horizontal, vertical, degrees, 0.8);
      }
    }
  }
  model += text("MIRRORED", 0, 0, -4, 1, 2, 45, -2);
  const std::string attributes = attribute("NUMBER A-0001", 10, 2, 3.5) + attribute("TITLE", 0, 50, 2, 2, 30);
  for (double degrees : {0.0, 37.0, 90.0}) {
    model += insert("F", 100, 200, attributes, degrees, 2, -3);
    model += insert("F", -50, 20, "", degrees, 1, 1, 3, 2, 40);
  }
  model += insert("F", 0, 0, attribute("", 3, 3, 2) + attribute("FIT", 1, 1, 1, 5));
  model += insert("EMPTY", 0, 0, attribute("ONLY", 1, 1, 1));
  // No extents: no characters, a code that shows nothing, and no block.
  model += text("", 1, 1, 1) + text("%%u", 1, 1, 1) + insert("EMPTY", 5, 5);
  const std::string blocks = block("F", polyline(4, 10, 0.7) + "0\nCIRCLE\n10\n20\n20\n-8\n40\n6\n" +
                                            text("IN BLOCK", 0, 0, 2)) +
                             block("EMPTY", "");
  const DxfReadResult read = readDxfText(drawing(blocks, model));
  ASSERT_NE(read.database, nullptr) << read.error;
  const Database& db = *read.database;
  ReachBoxes reach;
  std::size_t withExtents = 0, larger = 0;
  for (Entity* entity : cadtest::entitiesOf(db, db.modelSpaceId())) {
    SCOPED_TRACE(cadtest::utf8(entity->isA()->name()));
    Extents3d extents;
    PlanBox box;
    const bool has = entity->getGeomExtents(extents) == eOk;
    ASSERT_EQ(reach.boxOf(*entity, box), has);
    if (!has) continue;
    ++withExtents;
    EXPECT_TRUE(holds(box, extents)) << box.x0 << " " << box.y0 << " " << box.x1 << " " << box.y1 << " against "
                                     << extents.minPoint.x << " " << extents.minPoint.y << " " << extents.maxPoint.x
                                     << " " << extents.maxPoint.y;
    larger += box.x1 - box.x0 > extents.maxPoint.x - extents.minPoint.x;
  }
  EXPECT_EQ(withExtents, cadtest::entitiesOf(db, db.modelSpaceId()).size() - 3);
  // Texts and bulges are given boxes of their reach, not their extents: the cheap way was taken.
  EXPECT_GT(larger, 100u);

  // An entity whose extents fail says so, whatever its fields give.
  auto* line = cadtest::ofKind<Line>(cadtest::entitiesOf(db, db.modelSpaceId())).front();
  line->entityFaults.extents = true;
  PlanBox box;
  EXPECT_FALSE(reach.boxOf(*line, box));
}

// The grid finds for any box just the views a walk over all of them finds: views of every size, the same view
// twice, views off in the distance and views that are no box at all.
TEST(ViewportShare, ViewsNearABoxAreTheViewsThatMeetIt) {
  std::mt19937 random(47);
  std::uniform_real_distribution<double> place(-1000, 1000), size(0, 50);
  std::vector<PlanBox> views;
  for (int k = 0; k < 300; ++k) {
    const double x = place(random), y = place(random);
    views.push_back({x, y, x + size(random) * (k % 10 == 0 ? 30 : 1), y + size(random)});
  }
  views.push_back(views.front());
  views.push_back({5000, 5000, 5000, 5000});
  views.push_back({-HUGE_VAL, 0, HUGE_VAL, 1});
  views.push_back({NAN, NAN, NAN, NAN});
  ModelViews grid(views);
  std::vector<std::uint32_t> found;
  for (int k = 0; k < 20000; ++k) {
    const double x = place(random) * 1.2, y = place(random) * 1.2, reach = k % 100 == 0 ? 700 : size(random);
    const PlanBox box{x, y, x + reach, y + reach};
    std::vector<std::uint32_t> met;
    for (std::uint32_t i = 0; i < views.size(); ++i) {
      if (box.meets(views[i])) met.push_back(i);
    }
    grid.meeting(box, found);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, met) << x << " " << y << " " << reach;
  }
  grid.meeting({5000, 5000, 5001, 5001}, found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{static_cast<std::uint32_t>(views.size() - 3)});
  EXPECT_GT(grid.tests(), 0);
}
