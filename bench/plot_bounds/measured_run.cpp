// Runs a command and reports what it cost, as the kernel accounts for it:
//
//     bench_measured_run LIMIT_SECONDS REPORT COMMAND [ARGUMENT]...
//
// writes "WALL_SECONDS CPU_SECONDS PEAK_KILOBYTES EXIT_STATUS" to REPORT; past the limit the command is killed.
// The command is started from this small process rather than from the benchmark's script: a process's peak
// memory includes that of the process it was forked from, and the script holds its drawings in memory.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_measured_run LIMIT_SECONDS REPORT COMMAND [ARGUMENT]...\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(std::atof(argv[1]));
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, WNOHANG, &usage) != child) {
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  FILE* report = std::fopen(argv[2], "w");
  if (report == nullptr) return 1;
  std::fprintf(report, "%.3f %.3f %ld %d\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return std::fclose(report) == 0 ? 0 : 1;
}
