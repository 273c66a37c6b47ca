// A page past what one page may draw, through the plug-in in cadhost (the host's page limits made small for the
// test): the job fails with the page's reason in the full panel's status, the queue's row and the compact panel,
// leaves no file of the plot, and Resume asks as for any job no run can finish. An interrupting signal inside a
// page of the panel's export ends it and the host, and leaves nothing either.
#include <signal.h>

#include <string>
#include <vector>

#include "fault_script_fixture.h"
#include "interactive_program.h"

namespace {

const std::string kLayouts = std::string(QUODL_SAMPLES) + "/layouts-frames.dxf";
const std::string kExportAll = "QUODL\n@choose batchPrintPanel scope \"#2\"\n@click batchPrintPanel export\n";
constexpr char kPastLimits[] = "The page needs more drawing than one page may take (most is drawn by ";

class PageLimitsScriptTest : public FaultScriptTest {
 protected:
  // The host's pages held to `limits` (its test hook: work, bytes and where to pause).
  RunOptions limited(const std::string& limits) const {
    RunOptions o = options();
    o.environment.emplace_back("QUODL_TEST_PAGE_LIMITS", limits);
    return o;
  }
  CadhostRun runLimited(const std::string& script, const std::string& limits) const {
    EXPECT_TRUE(foundation::writeFileAtomically(home_ / "script.txt", script));
    return runProgram(QUODL_CADHOST, arguments({kLayouts}, home_ / "script.txt"), "", limited(limits));
  }
  // What a run left of its plots: the output folder and the temporary one.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> left = everythingIn(home_ / "out");
    for (const std::string& item : everythingIn(home_ / "tmp")) left.push_back("tmp/" + item);
    return left;
  }
};

TEST_F(PageLimitsScriptTest, APagePastItsLimitsFailsTheJobWithItsReasonWhereverTheJobIsShown) {
  writeDefaults(R"("Quodline.OutputPath": ")" + home + R"(/out", "Quodline.OutputLocationMode": 5, "Quodline.OutputMode": 1)");
  const CadhostRun panel = runLimited(kExportAll +
                                          "QUODL\n@read batchPrintPanel status\n@click batchPrintPanel resume\n"
                                          "@alert \"Discard job\"\n@read batchPrintPanel status\nQUIT\n",
                                      "50,1e12");
  ASSERT_EQ(panel.exitStatus, 0) << panel.output;
  EXPECT_NE(panel.output.find("DUZOZAREDEXEC=FAIL"), std::string::npos) << panel.output;
  EXPECT_NE(panel.output.find("Unfinished job cannot complete: Page plotting failed: "), std::string::npos)
      << panel.output;
  EXPECT_NE(panel.output.find("Alert: Unfinished job cannot complete — Page plotting failed: "), std::string::npos)
      << panel.output;
  EXPECT_NE(panel.output.find(kPastLimits), std::string::npos) << panel.output;
  EXPECT_NE(panel.output.find("status: Unfinished job discarded; PDFs already written are kept."), std::string::npos)
      << panel.output;
  EXPECT_EQ(leftOver(), std::vector<std::string>{});

  const CadhostRun lite = runLimited("CTAB\nA3 Block\nDUZOZAREDLITE\n@wait batchPrintLite filename layouts-frames.dxf\n"
                                     "@file \"" + home + "/out\"\n@click batchPrintLite output\n"
                                     "@wait batchPrintLite status \"Export failed: Page plotting failed\"\n"
                                     "@read batchPrintLite status\nQUIT\n",
                                     "50,1e12");
  ASSERT_EQ(lite.exitStatus, 0) << lite.output;
  EXPECT_NE(lite.output.find("DUZOZAREDLITEEXEC=FAIL error=Page plotting failed: "), std::string::npos) << lite.output;
  EXPECT_NE(lite.output.find("status: Export failed: Page plotting failed: "), std::string::npos) << lite.output;
  EXPECT_NE(lite.output.find(kPastLimits), std::string::npos) << lite.output;
  EXPECT_EQ(leftOver(), std::vector<std::string>{});

  ASSERT_TRUE(foundation::writeFileAtomically(home + "/drawings/plan.dwg", foundation::readFile(kLayouts).data));
  const CadhostRun queue = runLimited("DUZOZAREDFILES\n@file \"" + home + "/drawings\"\n"
                                      "@click fileQueuePanel addFolder\nDELAY\n1500\n@wait fileQueuePanel status \"1 DWG\"\n"
                                      "@file \"" + home + "/out\"\n@click fileQueuePanel chooseOutput\n"
                                      "@click fileQueuePanel startButton\nDELAY\n0\n@read fileQueuePanel queueTable\nQUIT\n",
                                      "50,1e12");
  ASSERT_EQ(queue.exitStatus, 0) << queue.output;
  const std::vector<std::vector<std::string>> rows = rowsIn(queue.output);
  ASSERT_EQ(rows.size(), 1u) << queue.output;
  EXPECT_EQ(rows[0][3], "Failed");
  EXPECT_NE(rows[0][4].find(kPastLimits), std::string::npos) << rows[0][4];
  // The queue's run folder is its own; no PDF is in it.
  for (const std::string& item : leftOver()) EXPECT_EQ(item.find(".pdf"), std::string::npos) << item;
}

TEST_F(PageLimitsScriptTest, AnInterruptingSignalInsideAPageOfThePanelsExportEndsItAndTheHost) {
  writeDefaults(R"("Quodline.OutputPath": ")" + home + R"(/out/job.pdf", "Quodline.OutputLocationMode": 5, "Quodline.OutputMode": 0)");
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    InteractiveProgram host(QUODL_CADHOST, arguments({kLayouts}), limited("1e15,1e15,200"));
    for (std::size_t start = 0, end; (end = kExportAll.find('\n', start)) != std::string::npos; start = end + 1) {
      host.writeLine(kExportAll.substr(start, end - start));
    }
    ASSERT_TRUE(host.waitForOutput("Page meter: paused at")) << host.output();
    host.sendSignal(signal);
    EXPECT_EQ(host.wait(), -1) << host.output();
    EXPECT_EQ(host.endSignal(), signal) << host.output();
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
  }
}

}  // namespace
