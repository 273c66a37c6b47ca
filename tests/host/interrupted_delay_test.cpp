// A script's DELAY ends at an interrupting signal, and cadhost with it, as a plot does: the plug-ins unload, the
// lines after it never run, and the host is gone from the running applications.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "interactive_program.h"
#include "temp_folder.h"
#include "test_files.h"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(InterruptedDelay, ASignalEndsALongDelayAndTheHostCleanly) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TempFolder home("cadhost-delay");
    ASSERT_TRUE(foundation::createDirectory(home / "tmp", false));
    const std::string script = home / "script.txt";
    // Ten minutes, then lines that must never run.
    ASSERT_TRUE(foundation::writeFileAtomically(script, "DELAY 600000\nHELLOTEST\nQUIT\n"));
    RunOptions options;
    options.environment = {{"HOME", home.path()},
                           {"XDG_CONFIG_HOME", home / "config"},
                           {"XDG_DATA_HOME", home / "data"},
                           {"TMPDIR", home / "tmp"},
                           {"XDG_RUNTIME_DIR", home / "run"}};
    InteractiveProgram host(CADHOST_PROGRAM, {"--no-autoload", "--load", QUODL_TEST_PLUGIN, "--script", script},
                            options);
    // The delay's answer is echoed as it is read: the wait comes next.
    ASSERT_TRUE(host.waitForOutput("Enter delay time (in milliseconds): 600000")) << host.output();
    EXPECT_EQ(folderEntries(home / "run/running-applications").size(), 1u);
    host.sendSignal(signal);
    // A guard against a hang only: the delay itself would take ten minutes.
    EXPECT_EQ(host.wait(60), -1) << host.output();
    EXPECT_EQ(host.endSignal(), signal) << host.output();
    EXPECT_NE(host.output().find("Test plug-in unloaded."), std::string::npos) << host.output();
    EXPECT_EQ(count(host.output(), "Hello from the test plug-in"), 0u) << host.output();
    EXPECT_EQ(folderEntries(home / "run/running-applications"), std::vector<std::string>{});
    EXPECT_EQ(folderEntries(home / "tmp"), std::vector<std::string>{});
  }
}

}  // namespace
