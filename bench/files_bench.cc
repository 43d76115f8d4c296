// The cost of the run data files: writing a 1000-step run's set durably on a disk folder
// against a tmpfs folder (/dev/shm), and how many files loading runs opens.
//
// BM_RunSetDiskOverTmpfs writes the set nine times on each, in pairs (disk, then tmpfs, then
// the other order in the next pair), and reports the medians and the median of the pairs'
// ratios. The disk folder is VORTANX_DISK_DIR, else the current folder (run the benchmark from
// a build folder on a disk).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "params/parameter_set.h"
#include "platform/file_ops.h"
#include "platform/workspace.h"
#include "sim/memory_run.h"
#include "sim/run_data.h"
#include "sim/run_data_file.h"
#include "sim/run_loader.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

constexpr long kTmpfsMagic = 0x01021994;

// A fresh folder under `parent`, removed when it goes; null when none can be made there.
std::unique_ptr<TempDir> FolderIn(const fs::path& parent) {
  try {
    return std::make_unique<TempDir>(parent);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

bool IsTmpfs(const fs::path& folder) {
  struct statfs st {};
  return ::statfs(folder.c_str(), &st) == 0 && static_cast<long>(st.f_type) == kTmpfsMagic;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A recorded 1000-step run of the shipped set, trailers in place.
const RunData& ThousandStepRun() {
  static RunData data;
  static bool done = false;
  if (!done) {
    ParameterSet set = DefaultParameterSet();
    set.TimeStep = 0.1f;
    data.NPTS = RunInMemory(set, data).NPTS;
    CompleteTrailers(data, set.VBank);
    done = true;
  }
  return data;
}

double WriteSeconds(const Workspace& workspace, const RunData& data) {
  const auto start = std::chrono::steady_clock::now();
  WriteRunDataFiles(workspace, "P1000", data);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RunSetDiskOverTmpfs(benchmark::State& state) {
  const char* diskDir = std::getenv("VORTANX_DISK_DIR");
  const auto disk = FolderIn(diskDir ? fs::path(diskDir) : fs::current_path());
  const auto tmpfs = FolderIn("/dev/shm");
  if (!disk || !tmpfs || IsTmpfs(disk->path())) {
    state.SkipWithError("no disk folder and /dev/shm folder to compare");
    return;
  }
  const RunData& data = ThousandStepRun();
  const Workspace onDisk(disk->path()), inMemory(tmpfs->path());
  WriteSeconds(onDisk, data);  // the first write creates the files; the runs replace them
  WriteSeconds(inMemory, data);
  std::vector<double> diskTimes, tmpfsTimes, ratios;
  for (auto _ : state) {
    double d = 0, t = 0;
    if (diskTimes.size() % 2 == 0) {
      d = WriteSeconds(onDisk, data);
      t = WriteSeconds(inMemory, data);
    } else {
      t = WriteSeconds(inMemory, data);
      d = WriteSeconds(onDisk, data);
    }
    diskTimes.push_back(d);
    tmpfsTimes.push_back(t);
    ratios.push_back(d / t);
  }
  state.counters["disk_ms"] = Median(diskTimes) * 1e3;
  state.counters["tmpfs_ms"] = Median(tmpfsTimes) * 1e3;
  state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_RunSetDiskOverTmpfs)->Iterations(9)->Unit(benchmark::kMillisecond);

// The system's file operations, counting the files opened for reading.
class CountingFileOps : public SystemFileOps {
 public:
  int OpenForReading(const fs::path& path, int& fd) const override {
    ++opens;
    return SystemFileOps::OpenForReading(path, fd);
  }
  mutable int opens = 0;
};

// Loading 8 runs as every command that reads runs does: "opens_per_run" counts the run data
// files opened for each loaded run (6: each file once).
void BM_LoadEightRuns(benchmark::State& state) {
  const auto folder = FolderIn("/dev/shm");
  if (!folder) {
    state.SkipWithError("no /dev/shm folder");
    return;
  }
  CountingFileOps files;
  const Workspace workspace(folder->path(), files);
  for (int i = 1; i <= 8; ++i)
    WriteRunDataFiles(workspace, "RUN" + std::to_string(i), ThousandStepRun());
  files.opens = 0;
  long loads = 0;
  for (auto _ : state) {
    for (int i = 1; i <= 8; ++i) {
      benchmark::DoNotOptimize(LoadRun(workspace, "RUN" + std::to_string(i)));
      ++loads;
    }
  }
  state.counters["opens_per_run"] = static_cast<double>(files.opens) / static_cast<double>(loads);
}
BENCHMARK(BM_LoadEightRuns)->Unit(benchmark::kMillisecond);

// The interactive program's file list ("*.PAR") and a look-up of a new name without regard to
// case, in a workspace of a few sets (Arg 0) and in one with 5,000 more files (Arg 5000), as
// the program does them: "first" once after the folder changed (the folder's names are read
// then), the rest while it is unchanged (they are shared). Goal: the big workspace within 1.2
// times the small one, read aside.
void BM_FileListInWorkspace(benchmark::State& state) {
  const auto folder = FolderIn("/dev/shm");
  if (!folder) {
    state.SkipWithError("no /dev/shm folder");
    return;
  }
  const Workspace workspace(folder->path());
  for (int i = 1; i <= 8; ++i)
    WriteParameterFile(workspace, "SET" + std::to_string(i) + ".PAR", DefaultParameterSet());
  for (int i = 0; i < state.range(0); ++i)
    std::ofstream(folder->path() / ("Run" + std::to_string(i) + ".dat")) << i;
  // Dated back, the folder counts as settled: its names are read once and then shared.
  const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(folder->path(), settled);
  auto timed = [](auto f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
  };
  const double first = timed([&] { benchmark::DoNotOptimize(workspace.List("*.PAR")); });
  for (auto _ : state) {
    benchmark::DoNotOptimize(workspace.List("*.PAR"));
    benchmark::DoNotOptimize(workspace.PathOf("newset.dvt"));
  }
  state.counters["first_us"] = first;
}
BENCHMARK(BM_FileListInWorkspace)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
