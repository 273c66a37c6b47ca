// Opening the large generated drawing as a user does: a fresh cadhost process for every run, its start-up
// without a drawing subtracted, beside `cat FILE >/dev/null` of the same file. Prints the rate, the peak memory
// of the process (against the file's size) and the share of the open spent in the kernel. Best of several
// runs: the machine is shared, and other work can only slow a run. Given another build's cadhost, it opens the
// same drawing in turns with this one, and the two are put side by side.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "large_dxf_writer.h"

namespace {

struct Run {
  double seconds = 0;        // wall clock, start to exit
  double userSeconds = 0;    // processor time in the program
  double systemSeconds = 0;  // processor time in the kernel on its behalf
  long peakBytes = 0;        // the process's peak resident memory
  bool ok = false;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the program with `input` on its standard input and its output thrown away.
Run runProcess(const std::vector<std::string>& command, const std::string& input) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    dup2(pipeFds[0], STDIN_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[0]);
  if (!input.empty() && write(pipeFds[1], input.data(), input.size()) < 0) std::perror("write");
  close(pipeFds[1]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.userSeconds = seconds(usage.ru_utime);
  run.systemSeconds = seconds(usage.ru_stime);
  run.peakBytes = usage.ru_maxrss * 1024;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The run of least wall-clock time among `count`.
Run best(int count, const std::vector<std::string>& command, const std::string& input) {
  Run fastest;
  for (int i = 0; i < count; ++i) {
    const Run run = runProcess(command, input);
    if (!run.ok) return run;
    if (i == 0 || run.seconds < fastest.seconds) fastest = run;
  }
  return fastest;
}

// A program's runs: opening the drawing and starting without one, in turns with the other program's.
struct Series {
  explicit Series(std::string path) : program(std::move(path)) {}
  std::string program;
  std::vector<Run> idle, open;
  bool ok = true;
};

const Run& fastest(const std::vector<Run>& runs) {
  return *std::min_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The wall-clock time of each open beyond the fastest start-up alone.
std::vector<double> openSeconds(const Series& s) {
  std::vector<double> out;
  for (const Run& run : s.open) out.push_back(run.seconds - fastest(s.idle).seconds);
  return out;
}

long peakBytes(const Series& s) {
  long peak = 0;
  for (const Run& run : s.open) peak = std::max(peak, run.peakBytes);
  return peak;
}

void print(const Series& s, double megabytes, std::uintmax_t bytes) {
  const Run& idle = fastest(s.idle);
  const Run& open = fastest(s.open);
  const double openSeconds = open.seconds - idle.seconds;
  const double openSystem = open.systemSeconds - idle.systemSeconds;
  const double openUser = open.userSeconds - idle.userSeconds;
  std::vector<double> allSeconds;
  for (const Run& run : s.open) allSeconds.push_back(run.seconds);
  std::printf("%s\n", s.program.c_str());
  std::printf("  start-up alone                     (%.0f ms, peak %.1f MB)\n", idle.seconds * 1e3,
              static_cast<double>(idle.peakBytes) / 1e6);
  std::printf("  opening it            %8.1f MB/s  (%.0f ms beyond start-up; %.0f ms in all; median %.0f ms in all)\n",
              megabytes / openSeconds, openSeconds * 1e3, open.seconds * 1e3, median(allSeconds) * 1e3);
  std::printf("    in the program %.0f ms, in the kernel %.0f ms: the kernel's share %.0f %%\n", openUser * 1e3,
              openSystem * 1e3, 100 * openSystem / std::max(1e-9, openUser + openSystem));
  std::printf("  peak memory of the process %7.1f MB  %.2f times the file\n",
              static_cast<double>(peakBytes(s)) / 1e6, static_cast<double>(peakBytes(s)) / static_cast<double>(bytes));
}

}  // namespace

// bench_cadhost_open [CADHOST [RUNS [KEEP.dxf [BASELINE]]]]: KEEP.dxf keeps the drawing there, for a profiler;
// BASELINE, another build's cadhost, opens the same drawing, its runs taking turns with CADHOST's, and the two
// are put side by side.
int main(int argc, char** argv) {
  const std::string cadhost = argc > 1 ? argv[1] : CADHOST_PROGRAM;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const auto folder = std::filesystem::temp_directory_path() / ("quodl-bench-cadhost-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = argc > 3 && argv[3][0] != '\0' ? std::string(argv[3]) : (folder / "large-plan.dxf").string();
  constexpr std::uintmax_t kMinimum = 52ull * 1000 * 1000;
  const std::uintmax_t bytes = writeLargeDxf(path, kMinimum);
  if (bytes < kMinimum) {
    std::fprintf(stderr, "could not write the drawing to %s\n", path.c_str());
    std::filesystem::remove_all(folder);
    return 1;
  }
  const double megabytes = static_cast<double>(bytes) / 1e6;
  std::vector<Series> series{Series(cadhost)};
  if (argc > 4) series.emplace_back(argv[4]);
  std::printf("drawing %s, %.1f MB; each figure the best of %d fresh processes%s\n", path.c_str(), megabytes, runs,
              series.size() > 1 ? ", the two programs' runs taking turns" : "");

  const Run cat = best(runs, {"/bin/sh", "-c", "cat \"$0\" >/dev/null", path}, "");
  for (int i = 0; i < runs; ++i) {
    // Each program first in turn, so that neither always runs after the other.
    for (std::size_t k = 0; k < series.size(); ++k) {
      Series& s = series[(k + i) % series.size()];
      s.idle.push_back(runProcess({s.program, "--no-autoload"}, "QUIT\n"));
      s.open.push_back(runProcess({s.program, "--no-autoload", path}, "QUIT\n"));
      s.ok = s.ok && s.idle.back().ok && s.open.back().ok;
    }
  }
  std::filesystem::remove_all(folder);
  for (const Series& s : series) {
    if (!cat.ok || !s.ok) {
      std::fprintf(stderr, "a run failed (cat %d, %s %d)\n", cat.ok, s.program.c_str(), s.ok);
      return 1;
    }
  }
  std::printf("cat FILE >/dev/null       %8.1f MB/s  (%.0f ms)\n", megabytes / cat.seconds, cat.seconds * 1e3);
  for (const Series& s : series) print(s, megabytes, bytes);
  if (series.size() > 1) {
    const std::vector<double> mine = openSeconds(series[0]), theirs = openSeconds(series[1]);
    std::printf("against the baseline: the open %.2f times its time (best), %.2f times (median); the peak %.2f times\n",
                *std::min_element(mine.begin(), mine.end()) / *std::min_element(theirs.begin(), theirs.end()),
                median(mine) / median(theirs),
                static_cast<double>(peakBytes(series[0])) / static_cast<double>(peakBytes(series[1])));
  }
  return 0;
}
