// The program as whole processes: what a command costs from exec to exit, start-up included.
//
// - BM_Version: `vortanx --version` against the hello beside this benchmark (bench/hello.cc),
//   in pairs, so "ratio" (the program's processor time over hello's) holds while the machine's
//   speed drifts. Goal: at most 1.5.
// - BM_Run1000: `vortanx run` of a 1000-step set in a workspace in /dev/shm (tmpfs), its
//   processor time in "cpu_ms" ("over_hello": over hello's, paired the same way). Goal: at
//   most 3 ms where hello takes 1.8 ms.
// - BM_PrintoutPages/N: `vortanx printout` of a file of N form feeds (N pages): "peak_MiB" the
//   largest resident size of the process, "ms_per_page". Goal: the peak the same for any N,
//   within 100 MB for 4,000 pages.
// - BM_SweepCsv/N: `vortanx sweep --csv` of N rows on 4 threads: "peak_MiB" the same for any N
//   (the rows go into the file as they come).
// - BM_BigWorkspace/...: the command in a workspace that holds 5,000 more files against the
//   same command in one without them, in pairs: "ratio" the processor time of the big over the
//   small one (median of the pairs' ratios). Goal: at most 1.2. `run` runs the shipped set again
//   and `sweep_csv` replaces its CSV, as a user repeating a command does: neither reads the
//   folder's names. `run_new_set` and `sweep_new_csv` create files of new names each time, which
//   reads the names once (to match the new names without regard to case, and to find the
//   temporaries killed writers left).
//
// The processor time of a child is the kernel's account of it (wait4), in whole processes;
// quote the medians of the repetitions. Runs here are not timed tests: nothing fails on a
// figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace vortanx {
namespace {

struct Usage {
  double cpuMs = 0;  // user + system
  double wallMs = 0;
  double peakMiB = 0;
};

// Runs `args` (the program first) with its output thrown away; throws unless it exits with 0.
Usage Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " " + (args.size() > 1 ? args[1] : "") + " failed");
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {ms(usage.ru_utime) + ms(usage.ru_stime),
          std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss / 1024.0};
}

// Where the benchmarks' scratch folders go: /dev/shm (tmpfs) where there is one.
std::filesystem::path ScratchParent() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path();
}

void BM_Version(benchmark::State& state) {
  double program = 0, hello = 0;
  for (auto _ : state) {
    hello += Spawn({VORTANX_HELLO}).cpuMs;
    const Usage u = Spawn({VORTANX_BINARY, "--version"});
    program += u.cpuMs;
    state.SetIterationTime(u.cpuMs / 1e3);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = program / n;
  state.counters["hello_cpu_ms"] = hello / n;
  state.counters["ratio"] = hello > 0 ? program / hello : 0;
}
BENCHMARK(BM_Version)->UseManualTime()->Iterations(100)->Repetitions(9)->ReportAggregatesOnly();

void BM_Run1000(benchmark::State& state) {
  const TempDir folder(ScratchParent());
  const std::string dir = folder.path().string();
  Spawn({VORTANX_BINARY, "init", dir});
  ParameterSet set = DefaultParameterSet();
  set.TimeStep = 0.1f;  // 1000 steps
  WriteParameterFile(Workspace(folder.path()), "P1000.PAR", set);
  double cpu = 0, wall = 0, hello = 0;
  for (auto _ : state) {
    hello += Spawn({VORTANX_HELLO}).cpuMs;
    const Usage u = Spawn({VORTANX_BINARY, "run", "P1000", "--dir", dir});
    cpu += u.cpuMs;
    wall += u.wallMs;
    state.SetIterationTime(u.cpuMs / 1e3);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / n;
  state.counters["wall_ms"] = wall / n;
  state.counters["hello_cpu_ms"] = hello / n;
  state.counters["over_hello"] = hello > 0 ? cpu / hello : 0;
}
BENCHMARK(BM_Run1000)->UseManualTime()->Iterations(50)->Repetitions(9)->ReportAggregatesOnly();

void BM_PrintoutPages(benchmark::State& state) {
  const TempDir folder(ScratchParent());
  const auto pages = static_cast<std::size_t>(state.range(0));
  const std::string file = (folder.path() / "FEEDS.PRN").string();
  std::ofstream(file, std::ios::binary) << std::string(pages, '\f');
  const std::string prefix = (folder.path() / "page").string();
  double peak = 0, wall = 0;
  for (auto _ : state) {
    const Usage u = Spawn({VORTANX_BINARY, "printout", file, "--png", prefix});
    peak = std::max(peak, u.peakMiB);
    wall += u.wallMs;
    state.SetIterationTime(u.wallMs / 1e3);
  }
  state.counters["peak_MiB"] = peak;
  state.counters["ms_per_page"] = wall / static_cast<double>(state.iterations() * pages);
}
BENCHMARK(BM_PrintoutPages)
    ->Arg(40)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

void BM_SweepCsv(benchmark::State& state) {
  const TempDir folder(ScratchParent());
  const std::string dir = folder.path().string();
  Spawn({VORTANX_BINARY, "init", dir});
  const std::string values = "VBank=3000:8000:" + std::to_string(state.range(0) / 10);
  double peak = 0;
  for (auto _ : state) {
    const Usage u = Spawn({VORTANX_BINARY, "sweep", "PDEFAULT", "--dir", dir, "--vary", values,
                           "--vary", "CBank=50:200:10", "--csv", "S.CSV", "--jobs", "4"});
    peak = std::max(peak, u.peakMiB);
    state.SetIterationTime(u.wallMs / 1e3);
  }
  state.counters["peak_MiB"] = peak;
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SweepCsv)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The words of one command in workspace `dir`; `i` numbers the run.
using CommandWords = std::vector<std::string> (*)(const std::string& dir, int i);

void BigWorkspace(benchmark::State& state, CommandWords words) {
  const TempDir small(ScratchParent()), big(ScratchParent());
  for (const TempDir* folder : {&small, &big}) {
    const std::string dir = folder->path().string();
    Spawn({VORTANX_BINARY, "init", dir});
    Spawn({VORTANX_BINARY, "run", "PDEFAULT", "--dir", dir});
  }
  for (int i = 0; i < 5000; ++i)
    std::ofstream(big.path() / ("Run" + std::to_string(i) + ".dat")) << i;
  std::vector<double> ratios;
  double smallCpu = 0, bigCpu = 0;
  int i = 0;
  for (auto _ : state) {
    const double a = Spawn(words(small.path().string(), i)).cpuMs;
    const double b = Spawn(words(big.path().string(), i)).cpuMs;
    ++i;
    smallCpu += a;
    bigCpu += b;
    if (a > 0) ratios.push_back(b / a);
    state.SetIterationTime(b / 1e3);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["small_cpu_ms"] = smallCpu / n;
  state.counters["big_cpu_ms"] = bigCpu / n;
  state.counters["ratio"] = Median(ratios);
}

std::vector<std::string> RunWords(const std::string& dir, int) {
  return {VORTANX_BINARY, "run", "PDEFAULT", "--dir", dir};
}
std::vector<std::string> NewSetWords(const std::string& dir, int i) {
  // A set of its own name: its run data files are new to the workspace.
  const std::string name = "B" + std::to_string(i);
  ParameterSet set = DefaultParameterSet();
  set.SetName = name;
  WriteParameterFile(Workspace(dir), name + ".PAR", set);
  return {VORTANX_BINARY, "run", name, "--dir", dir};
}
std::vector<std::string> ReportWords(const std::string& dir, int) {
  return {VORTANX_BINARY, "report", "PDEFAULT", "--dir", dir, "--out", "R.SVG"};
}
std::vector<std::string> SweepWords(const std::string& dir, const std::string& csv) {
  return {VORTANX_BINARY,      "sweep", "PDEFAULT", "--dir", dir, "--vary",
          "VBank=3000:6000:5", "--csv", csv};
}
std::vector<std::string> SameCsvWords(const std::string& dir, int) {
  return SweepWords(dir, "s.csv");
}
std::vector<std::string> NewCsvWords(const std::string& dir, int i) {
  return SweepWords(dir, "s" + std::to_string(i) + ".csv");
}
BENCHMARK_CAPTURE(BigWorkspace, run, RunWords)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BigWorkspace, run_new_set, NewSetWords)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BigWorkspace, report, ReportWords)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BigWorkspace, sweep_csv, SameCsvWords)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BigWorkspace, sweep_new_csv, NewCsvWords)->UseManualTime()->Iterations(40);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
