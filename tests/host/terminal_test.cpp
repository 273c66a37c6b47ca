// cadhost as a person meets it at a terminal: the prompt before the first line and each one after, and the exit
// status that tells a script whether the drawings it named could be opened.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

// cadhost on a pseudo-terminal: what it prints, and its exit status.
struct TerminalRun {
  std::string output;
  int exitStatus = -1;
};

// Reads what the terminal shows until `text` appears (from `from` on) or the host ends; a time limit guards
// against a hang only.
bool readUntil(int terminal, std::string& output, const std::string& text, std::size_t from) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (output.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > limit) return false;
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) return false;  // the host has ended
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TerminalRun atTerminal(const TempFolder& home, const std::vector<std::string>& lines) {
  TerminalRun run;
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::execl(CADHOST_PROGRAM, CADHOST_PROGRAM, "--no-autoload", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Each line is typed once the prompt for it shows, as a person types.
  std::size_t seen = 0;
  for (const std::string& line : lines) {
    if (!readUntil(terminal, run.output, "Command: ", seen)) break;
    seen = run.output.rfind("Command: ") + 1;
    const std::string typed = line + "\n";
    if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) break;
  }
  readUntil(terminal, run.output, "\x04never shown", 0);  // to the end of what it prints
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(terminal);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CadhostAtATerminal, ThePromptShowsBeforeEachLineIsTyped) {
  TempFolder home("cadhost-terminal");
  const TerminalRun run = atTerminal(home, {"NOSUCH", "QUIT"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // The first prompt comes before anything is typed; a typed line shows once, as the terminal echoes it.
  EXPECT_EQ(run.output.find("Command: "), run.output.find("Command: NOSUCH")) << run.output;
  EXPECT_NE(run.output.find("Unknown command \"NOSUCH\"."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("NOSUCH", run.output.find("NOSUCH") + 1), run.output.find("NOSUCH\"."))
      << "the line is not shown twice\n"
      << run.output;
  // The answer follows on the next line, as after Enter on the host's command line: no blank line between.
  EXPECT_NE(run.output.find("Command: NOSUCH\r\nUnknown command"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Command: QUIT"), std::string::npos) << run.output;
}

}  // namespace
