// A page's work meter: past its limits a page stops at once with the reason, naming what draws the most; an
// interrupting signal stops it wherever it is. Through cadhost's PLOT, with small limits set for the test, a
// stopped page leaves no file of the plot; an array of a block that draws nothing is not walked cell by cell; each
// use of a clip boundary is charged.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bound_drawings.h"
#include "cad/base/interruption.h"
#include "cad/render/work_meter.h"
#include "cadhost_run.h"
#include "foundation/files.h"
#include "interactive_program.h"
#include "test_files.h"

namespace {

using cad::render::PageLimits;
using cad::render::PageStopped;
using cad::render::Work;
using cad::render::WorkMeter;

// Charges `kind` until the meter stops the page; its reason, or "" when it never does.
std::string chargedUntilStopped(WorkMeter& meter, Work kind, int times = 100000) {
  try {
    for (int i = 0; i < times; ++i) meter.charge(kind, 10);
  } catch (const PageStopped& stopped) {
    EXPECT_FALSE(stopped.interrupted());
    return stopped.what();
  }
  return "";
}

TEST(WorkMeter, APagePastItsLimitsStopsNamingWhatDrawsTheMost) {
  const std::wstring walls = L"Walls", notes = L"Notes", grid = L"Grid";
  {
    WorkMeter meter({.work = 1e5, .memory = std::size_t{1} << 40});
    EXPECT_EQ(WorkMeter::current(), &meter);
    meter.drawing("TEXT", &notes, nullptr);
    meter.charge(Work::glyph, 100);
    meter.drawing("LINE", &walls, &grid);
    EXPECT_EQ(chargedUntilStopped(meter, Work::segment),
              "The page needs more drawing than one page may take (most is drawn by LINE on layer \"Walls\" in "
              "block \"Grid\")");
    // Stopped within a poll of its limit.
    EXPECT_LE(meter.work(), 1e5 + WorkMeter::kPollEvery + 30);
  }
  EXPECT_EQ(WorkMeter::current(), nullptr);
  {
    WorkMeter meter({.work = 1e12, .memory = 1 << 20});
    meter.drawing("TEXT", &notes, nullptr);
    EXPECT_EQ(chargedUntilStopped(meter, Work::glyph),
              "The page needs more memory than one page may hold (most is drawn by TEXT on layer \"Notes\")");
    EXPECT_LE(meter.held(), (1 << 20) + 2 * WorkMeter::kPollEvery * cad::render::heldBytes(Work::glyph));
  }
  {
    // Memory the page holds beyond what is charged counts as well.
    WorkMeter meter({.work = 1e12, .memory = 1 << 20});
    meter.hold(2 << 20);
    EXPECT_THROW(meter.poll(), PageStopped);
  }
  {
    // Within its limits, nothing stops it.
    WorkMeter meter({.work = 1e7, .memory = std::size_t{1} << 30});
    EXPECT_EQ(chargedUntilStopped(meter, Work::segment, 1000), "");
  }
}

TEST(WorkMeter, AnInterruptingSignalStopsThePageAtTheNextPoll) {
  cad::installInterruptionHandlers();
  WorkMeter meter(cad::render::defaultPageLimits());
  meter.charge(Work::segment, 1);
  ASSERT_EQ(::raise(SIGTERM), 0);
  bool interrupted = false;
  try {
    for (int i = 0; i < 1000000; ++i) meter.charge(Work::point, 1);
  } catch (const PageStopped& stopped) {
    interrupted = stopped.interrupted();
    EXPECT_STREQ(stopped.what(), "the plot was interrupted");
  }
  cad::clearInterruption();
  EXPECT_TRUE(interrupted);
}

TEST(WorkMeter, TheTestHookReadsLimitsOnlyInTheirForm) {
  const PageLimits defaults = cad::render::defaultPageLimits();
  struct Case {
    const char* text;
    std::optional<std::vector<double>> limits;  // work, memory, pause
  };
  const Case cases[] = {
      {"", std::vector<double>{defaults.work, static_cast<double>(defaults.memory), 0}},
      {"5000,1e6", std::vector<double>{5000, 1e6, 0}},
      {"1e15,1e15,4000", std::vector<double>{1e15, 1e15, 4000}},
      {"5000", std::nullopt},
      {"5000,", std::nullopt},
      {"5000,1e6,", std::nullopt},
      {"5000,1e6,1,2", std::nullopt},
      {"0,1e6", std::nullopt},
      {"5000,-1", std::nullopt},
      {"nan,1e6", std::nullopt},
      {"5000,1e6 trailing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PageLimits> read = cad::render::pageLimitsFrom(c.text);
    ASSERT_EQ(read.has_value(), c.limits.has_value());
    if (!read) continue;
    EXPECT_EQ((std::vector<double>{read->work, static_cast<double>(read->memory), read->pauseAt}), *c.limits);
  }
}

// A 300 × 300 array of a block of one line on layer "WALLS": 90,000 lines in one entity.
std::string gridDrawing() {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nGRID\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n0.7\n21\n"
         "0.7\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nGRID\n10\n0\n20\n0\n70\n300\n71\n300\n"
         "44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// A 30,000 × 30,000 array of an empty block whose reference carries one attribute.
std::string emptyArrayDrawing() {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nTAG\n70\n2\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nINSERT\n66\n1\n2\nTAG\n10\n0\n20\n0\n70\n30000\n71\n30000\n44\n1\n45\n1\n"
         "0\nATTRIB\n10\n0\n20\n0\n40\n0.5\n1\nA-1\n2\nNO\n70\n0\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
}

// `count` points in rows of a hundred, one unit apart, each drawn as a cross in a circle `size` across.
std::string pointsDrawing(int count, double size) {
  std::string out = "0\nSECTION\n2\nHEADER\n9\n$PDMODE\n70\n34\n9\n$PDSIZE\n40\n" + std::to_string(size) +
                    "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int k = 0; k < count; ++k) {
    out += "0\nPOINT\n8\nMARKS\n10\n" + std::to_string(k % 100) + "\n20\n" + std::to_string(k / 100) + "\n";
  }
  return out + "0\nENDSEC\n0\nEOF\n";
}

class PageLimitsInCadhost : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"out", "tmp", "home"}) ASSERT_TRUE(foundation::createDirectory(folder_ / folder, true));
  }
  RunOptions options(const std::string& limits) const {
    RunOptions o;
    o.workingDirectory = folder_ / "out";
    o.environment = {{"HOME", folder_ / "home"},
                     {"XDG_CONFIG_HOME", folder_ / "home/config"},
                     {"XDG_DATA_HOME", folder_ / "home/data"},
                     {"XDG_RUNTIME_DIR", folder_ / "home/run"},
                     {"TMPDIR", folder_ / "tmp"},
                     {"QUODL_TEST_PAGE_LIMITS", limits}};
    return o;
  }
  std::string drawing(const std::string& content) const {
    const std::string path = folder_ / "drawing.dxf";
    std::ofstream(path) << content;
    return path;
  }
  // Nothing of a plot is left: no output, no work file beside it, no folder of drawn pages.
  void expectNothingLeft() const {
    EXPECT_EQ(folderEntries(folder_ / "out"), std::vector<std::string>{});
    EXPECT_EQ(folderEntries(folder_ / "tmp"), std::vector<std::string>{});
  }

  TempFolder folder_{"page-meter-test"};
};

TEST_F(PageLimitsInCadhost, APagePastItsLimitsFailsWithItsReasonAndLeavesNoFile) {
  struct Case {
    const char* name;
    const char* limits;
    const char* said;
  };
  const Case cases[] = {
      {"work", "20000,1e12",
       "Plot failed: The page needs more drawing than one page may take (most is drawn by LINE on layer \"WALLS\" in "
       "block \"GRID\")."},
      {"memory", "1e12,100000",
       "Plot failed: The page needs more memory than one page may hold (most is drawn by LINE on layer \"WALLS\" in "
       "block \"GRID\")."},
  };
  const std::string grid = drawing(gridDrawing());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CadhostRun run = runProgram(CADHOST_PROGRAM, {"--no-autoload", grid}, "PLOT\ngrid.pdf\nQUIT\n", options(c.limits));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    expectNothingLeft();
  }
  // The same page within its limits plots.
  const CadhostRun within =
      runProgram(CADHOST_PROGRAM, {"--no-autoload", grid}, "PLOT\ngrid.pdf\nQUIT\n", options("1e7,1e9"));
  ASSERT_EQ(within.exitStatus, 0) << within.output;
  EXPECT_NE(within.output.find("Plot written to"), std::string::npos) << within.output;
}

// 900 million cells of a block that draws nothing cost nothing: the page plots within limits a walk of its cells
// would pass a thousand times over, and the reference's attribute is drawn once.
TEST_F(PageLimitsInCadhost, AnArrayOfABlockThatDrawsNothingIsNotWalked) {
  const CadhostRun run = runProgram(CADHOST_PROGRAM, {"--no-autoload", drawing(emptyArrayDrawing())},
                                    "PLOT\ntags.pdf\nQUIT\n", options("100000,1e9"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  ASSERT_NE(run.output.find("Plot written to"), std::string::npos) << run.output;
  const CadhostRun text = runProgram("/usr/bin/pdftotext", {folder_ / "out/tags.pdf", "-"}, "", RunOptions{});
  ASSERT_EQ(text.exitStatus, 0) << text.output;
  std::size_t shown = 0;
  for (std::size_t at = 0; (at = text.output.find("A-1", at)) != std::string::npos; ++at) ++shown;
  EXPECT_EQ(shown, 1u) << text.output;
}

// A point's figure costs the page what shows of it, as a circle does. A thousand figures far larger than the
// sheet (each cut down to the strokes that cross it) plot within limits that drawing their circles whole would
// pass many times over; a thousand circles the size of the sheet are charged the length they draw, past those
// limits, and the page names the points.
TEST_F(PageLimitsInCadhost, PointFiguresCostThePageWhatShowsOfThem) {
  struct Case {
    const char* name;
    double size;
    const char* said;
  };
  const Case cases[] = {
      {"a million units across", 1e6, "Plot written to"},
      {"1e300 units across", 1e300, "Plot written to"},
      {"the sheet's size", 50,
       "Plot failed: The page needs more drawing than one page may take (most is drawn by POINT on layer "
       "\"MARKS\")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_ / "out/points.pdf");
    const CadhostRun run = runProgram(CADHOST_PROGRAM, {"--no-autoload", drawing(pointsDrawing(1000, c.size))},
                                      "PLOT\npoints.pdf\nQUIT\n", options("50000,1e9"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// A clip boundary is handed to the page again for every reference it clips: forty references sharing one of
// 4,000 vertices cost the page 160,000 of them, past limits that the references' own drawing stays well within.
TEST_F(PageLimitsInCadhost, EachUseOfAClipBoundaryCostsThePage) {
  const std::string clipped = drawing(clippedReferencesDrawing(40, 4000));
  const CadhostRun past =
      runProgram(CADHOST_PROGRAM, {"--no-autoload", clipped}, "PLOT\nclipped.pdf\nQUIT\n", options("200000,1e12"));
  ASSERT_EQ(past.exitStatus, 0) << past.output;
  EXPECT_NE(past.output.find("Plot failed: The page needs more drawing than one page may take"), std::string::npos)
      << past.output;
  expectNothingLeft();
  const CadhostRun within =
      runProgram(CADHOST_PROGRAM, {"--no-autoload", clipped}, "PLOT\nclipped.pdf\nQUIT\n", options("1e7,1e12"));
  ASSERT_EQ(within.exitStatus, 0) << within.output;
  EXPECT_NE(within.output.find("Plot written to"), std::string::npos) << within.output;
}

// A real signal, sent from outside while the meter holds the plot inside one entity (an array of 90,000 lines,
// paused by the test hook at a known amount of its work): the plot and then cadhost end, and nothing is left.
TEST_F(PageLimitsInCadhost, AnInterruptingSignalInsideAnEntityEndsThePlotAndTheHost) {
  const std::string grid = drawing(gridDrawing());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    InteractiveProgram host(CADHOST_PROGRAM, {"--no-autoload", grid}, options("1e15,1e15,50000"));
    host.writeLine("PLOT");
    host.writeLine("grid.pdf");
    ASSERT_TRUE(host.waitForOutput("Page meter: paused at")) << host.output();
    EXPECT_EQ(folderEntries(folder_ / "out").size(), 1u) << "the plot is under way, its work file claimed";
    host.sendSignal(signal);
    EXPECT_EQ(host.wait(), -1) << host.output();
    EXPECT_EQ(host.endSignal(), signal) << host.output();
    EXPECT_NE(host.output().find("Plot failed: the plot was interrupted."), std::string::npos) << host.output();
    expectNothingLeft();
  }
}

}  // namespace
