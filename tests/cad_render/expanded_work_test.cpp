// Small drawings that expand to a great deal of drawing (long texts, long polylines and splines, huge curves,
// fine hatch patterns, each repeated by references, arrays and nesting), each plotted by a fresh cadhost: it
// plots within bounded memory, or is refused at open with the block named. And an interrupting signal
// ends cadhost in the middle of a long page, leaving nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cad/dxf/dxf_reader.h"
#include "cadhost_run.h"
#include "render_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using rendertest::RenderTest;

class ExpandedWork : public RenderTest {
 protected:
  RunOptions options() const {
    RunOptions o;
    o.workingDirectory = folder_->path();
    o.environment = {{"HOME", path("home")},
                     {"XDG_CONFIG_HOME", path("config")},
                     {"XDG_DATA_HOME", path("data")},
                     {"TMPDIR", path("tmp")}};
    return o;
  }
  void SetUp() override {
    RenderTest::SetUp();
    std::filesystem::create_directories(path("tmp"));
  }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << content;
  }
  // What the plot left in the folders: the plot's work file beside it, the pages' folder in the temporary one.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> left;
    for (const auto& folder : {folder_->path(), path("tmp")}) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Plot-") || name.starts_with("plot-pages-") || name.ends_with(".pdf"))
          left.push_back(name);
      }
    }
    return left;
  }
};

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string drawing(const std::string& blocks, const std::string& entities) {
  return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + body + "0\nENDBLK\n";
}

std::string insert(const std::string& name, double x = 0, double y = 0) {
  return "0\nINSERT\n2\n" + name + "\n10\n" + number(x) + "\n20\n" + number(y) + "\n";
}

// `count` references side by side.
std::string inserts(const std::string& name, int count, double step) {
  std::string out;
  for (int k = 0; k < count; ++k) out += insert(name, (k % 100) * step, (k / 100) * step);
  return out;
}

std::string array(const std::string& name, int rows, int columns, double step) {
  return "0\nINSERT\n2\n" + name + "\n10\n0\n20\n0\n70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) +
         "\n44\n" + number(step) + "\n45\n" + number(step) + "\n";
}

// `inner` referenced `fan` times in each of `levels` blocks N1…, each holding the one before; the last is
// referenced once, and named.
std::string nested(const std::string& innerBlocks, const std::string& inner, int fan, int levels, double step,
                   std::string& outermost) {
  std::string blocks = innerBlocks, below = inner;
  for (int level = 1; level <= levels; ++level) {
    const std::string name = std::string("N").append(std::to_string(level));
    blocks += block(name, inserts(below, fan, step));
    below = name;
  }
  outermost = below;
  return drawing(blocks, insert(below));
}

std::string text(std::size_t characters) {
  return "0\nTEXT\n10\n0\n20\n0\n40\n2.5\n1\n" + std::string(characters, 'W') + "\n";
}

std::string mtext(std::size_t characters) {
  std::string words;
  while (words.size() < characters) words += "word ";
  words.resize(characters);
  return "0\nMTEXT\n10\n0\n20\n0\n40\n2.5\n41\n200\n71\n1\n1\n" + words + "\n";
}

std::string spline(int points) {
  std::string out = "0\nSPLINE\n70\n8\n71\n3\n72\n0\n73\n" + std::to_string(points) + "\n74\n0\n";
  for (int k = 0; k < points; ++k) out += "10\n" + number(k * 0.01) + "\n20\n" + number(k % 2) + "\n30\n0\n";
  return out;
}

std::string polyline(int vertices) {
  std::string out = "0\nLWPOLYLINE\n90\n" + std::to_string(vertices) + "\n70\n0\n";
  for (int k = 0; k < vertices; ++k) out += "10\n" + number(k * 0.001) + "\n20\n" + number(k % 2) + "\n";
  return out;
}

std::string circle(double radius) { return "0\nCIRCLE\n10\n0\n20\n0\n40\n" + number(radius) + "\n"; }

// A short stretch of a circle of radius 1e12: its drawing is a few units long, its circle far off the page.
std::string hugeArc() { return "0\nARC\n10\n0\n20\n-1e12\n40\n1e12\n50\n89.9999999999\n51\n90.0000000001\n"; }

// A 100 × 100 square hatched with lines `spacing` apart, dashed every `dash`.
std::string hatch(double spacing, double dash) {
  return "0\nHATCH\n10\n0\n20\n0\n30\n0\n2\nFINE\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n"
         "10\n0\n20\n0\n10\n100\n20\n0\n10\n100\n20\n100\n10\n0\n20\n100\n97\n0\n75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n"
         "78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n" +
         number(spacing) + "\n79\n2\n49\n" + number(dash) + "\n49\n" + number(-dash) + "\n98\n0\n";
}

// A 1 × 1 square filled with a linear gradient of two colours.
std::string gradientHatch() {
  return "0\nHATCH\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n"
         "10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n20\n1\n97\n0\n75\n0\n76\n1\n98\n0\n"
         "450\n1\n451\n0\n452\n0\n453\n2\n460\n0\n461\n0\n463\n0\n63\n5\n421\n255\n463\n1\n63\n2\n421\n"
         "16776960\n470\nLINEAR\n";
}

// Points drawn as the figure `mode` (PDMODE) gives them.
std::string pointMode(int mode) {
  return "0\nSECTION\n2\nHEADER\n9\n$PDMODE\n70\n" + std::to_string(mode) + "\n9\n$PDSIZE\n40\n0.5\n0\nENDSEC\n";
}

// A line `length` long in the linetype DASHED.
std::string dashedLine(double length) {
  return "0\nLINE\n6\nDASHED\n10\n0\n20\n0\n11\n" + number(length) + "\n21\n0\n";
}

// A polyline in the linetype DASHED across and back `vertices` times, each segment 1,000 long.
std::string dashedZigzag(int vertices) {
  std::string out = "0\nLWPOLYLINE\n6\nDASHED\n90\n" + std::to_string(vertices) + "\n70\n0\n";
  for (int k = 0; k < vertices; ++k) out += "10\n" + number(k % 2 * 1000) + "\n20\n" + number(k * 0.01) + "\n";
  return out;
}

// The linetype DASHED: dashes and gaps `dash` long each.
std::string dashedLinetype(double dash) {
  return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDASHED\n70\n0\n3\ndashed\n72\n65\n73\n2\n40"
         "\n" +
         number(2 * dash) + "\n49\n" + number(dash) + "\n49\n" + number(-dash) + "\n0\nENDTAB\n0\nENDSEC\n";
}

// Paper-space viewports, the sheet's own and `count` more, each showing model space from 0,0 to 200,200.
// With `owner`, in the layout whose block record has that handle.
std::string viewports(int count, const std::string& owner = "") {
  const std::string head = "0\nVIEWPORT\n" + (owner.empty() ? std::string() : "330\n" + owner + "\n") + "67\n1\n";
  std::string out = head + "10\n200\n20\n150\n40\n400\n41\n300\n68\n1\n69\n1\n";
  for (int k = 0; k < count; ++k) {
    out += head + "10\n" + number(20 + 40 * (k % 10)) + "\n20\n" + number(20 + 40 * (k / 10)) +
           "\n40\n38\n41\n38\n68\n1\n69\n" + std::to_string(k + 2) + "\n12\n100\n22\n100\n45\n210\n";
  }
  return out;
}

struct Case {
  const char* name;
  std::string content;
  std::string refusedBlock;  // empty: it plots
};

std::vector<Case> hostileCases() {
  std::vector<Case> cases;
  const auto add = [&](const char* name, std::string content, std::string refused) {
    cases.push_back({name, std::move(content), std::move(refused)});
  };
  // Refused at open: each expands to far more than any real drawing draws.
  add("a text of 1,800 characters in an array of 1,410 × 1,410",
      drawing(block("T", text(1800)), array("T", 1410, 1410, 10)), "T");
  add("a text of 20,000 characters referenced 10,000 times", drawing(block("T", text(20000)), inserts("T", 10000, 10)),
      "T");
  add("a multiline text of 20,000 characters referenced 10,000 times",
      drawing(block("M", mtext(20000)), inserts("M", 10000, 10)), "M");
  add("a spline of 10,000 points in an array of 100 × 100", drawing(block("S", spline(10000)), array("S", 100, 100, 5)),
      "S");
  std::string outermost;
  std::string nestedPolylines = nested(block("P", polyline(100000)), "P", 10, 3, 200, outermost);
  add("a polyline of 100,000 vertices nested three deep, ten each", std::move(nestedPolylines), outermost);
  add("a fine hatch pattern in an array of 100 × 100", drawing(block("H", hatch(0.05, 0.1)), array("H", 100, 100, 100)),
      "H");
  std::string nestedTexts = nested(block("T", text(3000)), "T", 100, 2, 10, outermost);
  add("a text of 3,000 characters nested twice, a hundred each", std::move(nestedTexts), outermost);
  add("a million circles of radius 1e12", drawing(block("C", circle(1e12)), array("C", 1000, 1000, 1)), "C");
  add("160,000 lines of 500 dashes each",
      dashedLinetype(0.1) + drawing(block("D", dashedLine(100)), array("D", 400, 400, 1)), "D");
  add("40,000 gradient fills", drawing(block("G", gradientHatch()), array("G", 200, 200, 1.5)), "G");
  add("250,000 points drawn as a cross in a circle and a square",
      pointMode(99) + drawing(block("P", "0\nPOINT\n10\n0\n20\n0\n30\n0\n"), array("P", 500, 500, 1)), "P");
  add("400 texts of 1,000 characters shown in 30 viewports",
      drawing(block("T", text(1000)), array("T", 20, 20, 10) + viewports(30)), "T");
  // Plotted, each as drawn: their neighbours that real drawings can hold.
  add("1,000 circles of radius 1e12 side by side", drawing(block("C", circle(1e12)), array("C", 1, 1000, 1e9)), "");
  add("10,000 stretches of circles of radius 1e12 crossing the page",
      drawing(block("A", hugeArc()), array("A", 100, 100, 1)), "");
  add("a text of 1,800 characters in an array of 10 × 10", drawing(block("T", text(1800)), array("T", 10, 10, 10)), "");
  add("a multiline text of 20,000 characters referenced 20 times",
      drawing(block("M", mtext(20000)), inserts("M", 20, 300)), "");
  add("a spline of 10,000 points referenced 10 times", drawing(block("S", spline(10000)), inserts("S", 10, 150)), "");
  add("a polyline of 100,000 vertices referenced 10 times",
      drawing(block("P", polyline(100000)), inserts("P", 10, 150)), "");
  add("a hatch pattern in an array of 10 × 10", drawing(block("H", hatch(1, 2)), array("H", 10, 10, 120)), "");
  add("400 gradient fills", drawing(block("G", gradientHatch()), array("G", 20, 20, 1.5)), "");
  add("10,000 points drawn as a cross in a circle and a square",
      pointMode(99) + drawing(block("P", "0\nPOINT\n10\n0\n20\n0\n30\n0\n"), array("P", 100, 100, 1)), "");
  // Once ran out of memory: the PDF surface outlined all its dashes at once.
  add("a polyline of 20,000 segments of 500 dashes each", dashedLinetype(1) + drawing("", dashedZigzag(20000)), "");
  add("400 texts of 1,000 characters shown in 3 viewports",
      drawing(block("T", text(1000)), array("T", 20, 20, 10) + viewports(3)), "");
  return cases;
}

TEST_F(ExpandedWork, HostileDrawingsPlotWithinBoundsOrAreRefusedAtOpenNamingTheBlock) {
  for (const Case& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    write("hostile.dxf", c.content);
    std::filesystem::remove(path("hostile.pdf"));
    const bool refused = !c.refusedBlock.empty();
    // The options' time limit is a guard against a hang, far past what any case takes on a loaded machine; a
    // drawing that slipped past its bounds is caught by its memory and its output, not by a clock.
    const CadhostRun run =
        runProgram(CADHOST_PROGRAM, {"--no-autoload", path("hostile.dxf")}, "PLOT\nhostile.pdf\nQUIT\n", options());
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, refused ? 1 : 0) << run.output;  // 1: the drawing given was refused
    EXPECT_EQ(run.output.find("bad_alloc"), std::string::npos) << run.output;
    EXPECT_LT(run.peakKilobytes, 2L << 20);
    if (refused) {
      EXPECT_NE(run.output.find("block \"" + c.refusedBlock + "\" the most), beyond the 4e+06 any drawing may draw"),
                std::string::npos)
          << run.output;
      EXPECT_FALSE(std::filesystem::exists(path("hostile.pdf")));
    } else {
      EXPECT_GT(std::filesystem::exists(path("hostile.pdf")) ? std::filesystem::file_size(path("hostile.pdf")) : 0, 0u)
          << run.output;
    }
    EXPECT_EQ(leftOver(), std::vector<std::string>(refused ? 0 : 1, "hostile.pdf"));
  }
}

// A page that takes long to draw: many long multiline texts, within what a drawing may draw.
std::string longPage() { return drawing(block("M", mtext(20000)), inserts("M", 300, 300)); }

TEST_F(ExpandedWork, AnInterruptingSignalEndsCadhostInTheMiddleOfAPageLeavingNothing) {
  write("long.dxf", longPage());
  write("script.txt", "PLOT\nlong.pdf\nQUIT\n");
  for (const int sent : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sent));
    const int input = ::open(path("script.txt").c_str(), O_RDONLY);
    const int output = ::open(path("output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    const pid_t child =
        startProgram(CADHOST_PROGRAM, {"--no-autoload", path("long.dxf")}, options(), input, output, output);
    ::close(input);
    ::close(output);
    // The plot is under way once its work file is claimed beside its output, and its long page follows at once:
    // the signal goes then, and whichever step it finds (most likely the page's drawing), the plot ends leaving
    // nothing.
    const auto workFileClaimed = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
        if (entry.path().filename().string().starts_with("Plot-")) return true;
      }
      return false;
    };
    int status = 0;
    bool ended = false;
    for (const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(2); !workFileClaimed();) {
      if (waitpid(child, &status, WNOHANG) == child || Clock::now() > giveUp) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ended) << "cadhost ended, or never began the plot";
    ASSERT_EQ(kill(child, sent), 0);
    // A guard against a hang: past it cadhost is killed and the case fails.
    for (const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2); !ended;) {
      if (waitpid(child, &status, WNOHANG) == child) {
        ended = true;
      } else if (Clock::now() > deadline) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    std::ifstream said(path("output.txt"));
    const std::string printed((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(ended) << "cadhost went on for minutes after the signal\n" << printed;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sent) << printed;
    EXPECT_EQ(leftOver(), std::vector<std::string>{}) << printed;
  }
}

// `count` short lines across model space from 0,0 to 200,200, each seen by every viewport of viewports(...).
std::string lines(int count) {
  std::string out;
  for (int k = 0; k < count; ++k) {
    const double x = (k % 200) * 1.0, y = (k / 200) % 200 * 1.0;
    out += "0\nLINE\n10\n" + number(x) + "\n20\n" + number(y) + "\n11\n" + number(x + 0.5) + "\n21\n" + number(y) +
           "\n";
  }
  return out;
}

// The dearest part of a drawing refused at open is named, whatever it is: the views onto model space, a space's
// own entities, or a block (also where it is seen through views).
// Three layouts, their blocks' handles 1B, 23 and 27, each with the viewports of viewports(count) onto `model`.
std::string threeLayouts(int count, const std::string& model) {
  const std::string objects =
      "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_LAYOUT\n350\n1A\n"
      "0\nDICTIONARY\n5\n1A\n330\nC\n100\nAcDbDictionary\n3\nModel\n350\n22\n3\nA\n350\n1E\n3\nB\n350\n26\n3\nC\n"
      "350\n2A\n"
      "0\nLAYOUT\n5\n22\n330\n1A\n100\nAcDbLayout\n1\nModel\n71\n0\n330\n1F\n"
      "0\nLAYOUT\n5\n1E\n330\n1A\n100\nAcDbLayout\n1\nA\n71\n1\n330\n1B\n"
      "0\nLAYOUT\n5\n26\n330\n1A\n100\nAcDbLayout\n1\nB\n71\n2\n330\n23\n"
      "0\nLAYOUT\n5\n2A\n330\n1A\n100\nAcDbLayout\n1\nC\n71\n3\n330\n27\n";
  return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n"
         "0\nBLOCK_RECORD\n5\n1B\n2\n*Paper_Space\n0\nBLOCK_RECORD\n5\n23\n2\n*Paper_Space0\n"
         "0\nBLOCK_RECORD\n5\n27\n2\n*Paper_Space1\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n" +
         model + viewports(count, "1B") + viewports(count, "23") + viewports(count, "27") +
         "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" + objects + "0\nENDSEC\n0\nEOF\n";
}

TEST(DrawingRefusedAtOpen, NamesWhatCostsTheMost) {
  const std::string fineHatch = hatch(0.05, 0.1);  // its most pattern dashes: 200,000 lines' worth
  std::string modelHatches, paperLines;
  for (int k = 0; k < 21; ++k) modelHatches += fineHatch;
  // Each draws its most dashes, 10,000 lines' worth; they are counted once the linetypes are known.
  for (int k = 0; k < 420; ++k) paperLines += "0\nLINE\n67\n1\n6\nDASHED\n10\n0\n20\n0\n11\n100000\n21\n0\n";
  struct Case {
    const char* name;
    std::string content;
    const char* dearest;
  };
  const Case cases[] = {
      {"400 viewports onto 10,500 lines", drawing("", lines(10500) + viewports(400)),
       "(the viewports of layout \"Layout1\" the most)"},
      {"three layouts of 140 viewports onto 10,000 lines", threeLayouts(140, lines(10000)),
       "(the viewports of 3 layouts the most)"},
      {"21 fine hatches in model space", drawing("", modelHatches), "(model space's own entities the most)"},
      {"420 densely dashed lines on a sheet", dashedLinetype(0.1) + drawing("", paperLines),
       "(layout \"Layout1\"'s own entities the most)"},
      {"a block of 10,500 lines seen through 400 viewports", drawing(block("L", lines(10500)), insert("L") + viewports(400)),
       "(block \"L\" the most)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cad::DxfReadResult read = cad::readDxfText(c.content);
    EXPECT_FALSE(read.database);
    EXPECT_NE(read.error.find(c.dearest), std::string::npos) << read.error;
  }
}

}  // namespace
