#include "sim/run_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "params/parameter_set.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/set_lock.h"
#include "sim/run_data.h"

namespace vortanx {
namespace {

// The point count in the trailer of a file's items (NPTS + 1 counted from the end).
double TrailerCount(const std::vector<double>& items) {
  // The -1 turns the 1-based trailer position into an index: 9 items give 9 - 5 + 1 - 1 = 4, the
  // fifth item, just after 4 samples. Needs at least 5 items, as the unsigned subtraction wraps
  // below that.
  return items[items.size() - kTrailerLength + kTrailerCount - 1];
}

// True when a trailer's count item is a whole number of points a series can hold.
bool IsPointCount(double count) {
  // The upper bound also keeps the count within an int for CountText.
  return count >= 0 && count < kRunDataSize && count == std::floor(count);
}

// Call only with a count that passed IsPointCount, since the cast drops any fraction.
std::string CountText(double count) { return std::to_string(static_cast<int>(count)); }

// Every required file holds its trailer, the first fits a series, and the others hold at least
// as many items as the first.
void CheckLengths(const RunFiles& run, int first, const std::vector<int>& required) {
  const std::string firstName = run.runName + kRunDataExtensions[first];
  for (int v : required)
    if (run.items[v].size() < static_cast<std::size_t>(kTrailerLength))
      throw RunFileRefused(run.runName + kRunDataExtensions[v] + ": it holds " +
                           std::to_string(run.items[v].size()) +
                           " numbers, fewer than the 5 of its trailer");
  const std::size_t n = run.items[first].size();
  if (n > static_cast<std::size_t>(kRunDataSize - 1))
    throw RunFileRefused(firstName + ": it holds more than " + std::to_string(kRunDataSize - 1) +
                         " numbers");
  // Only shortness is refused here; a longer file goes on to the trailer comparison in
  // CheckCounts.
  for (int v : required)
    if (run.items[v].size() < n)
      throw RunFileRefused(run.runName + kRunDataExtensions[v] + ": it holds fewer numbers than " +
                           firstName);
}

// Every present file of `run` holds its trailer and counts the points that the file of
// `first` counts: files left by two runs (a run stopped while replacing them) disagree.
void CheckCounts(const RunFiles& run, int first) {
  const std::string firstName = run.runName + kRunDataExtensions[first];
  // `first` leads the list, and comes up again in its turn, so that a short reference file is
  // reported before the others. All lengths are checked before any call to TrailerCount.
  for (int v : {first, 0, 1, 2, 3, 4, 5}) {
    if (!run.present[v]) continue;
    const std::string name = run.runName + kRunDataExtensions[v];
    const std::size_t n = run.items[v].size();
    if (n < static_cast<std::size_t>(kTrailerLength))
      throw RunFileRefused(name + ": it holds " + std::to_string(n) +
                           " numbers, fewer than the 5 of its trailer");
  }
  const double count = TrailerCount(run.items[first]);
  if (!IsPointCount(count))
    throw RunFileRefused(firstName + ": it is cut short or damaged: its trailer holds " +
                         NumberItem(static_cast<float>(count)) + " where it counts its points");
  for (int v = 0; v < kVariableCount; ++v) {
    if (v == first || !run.present[v]) continue;
    const std::string name = run.runName + kRunDataExtensions[v];
    // In a file cut short this position holds some other number: the 7 items 1, 2, .25, 1, 0, 0, 0
    // give index 2, so .25 is taken for the count and refused.
    const double other = TrailerCount(run.items[v]);
    if (!IsPointCount(other))
      throw RunFileRefused(name + ": it is cut short or damaged: its trailer holds " +
                           NumberItem(static_cast<float>(other)) + " where " + firstName +
                           " counts its " + CountText(count) + " points");
    // Exact comparison of doubles is sound here because both are whole numbers in range.
    if (other != count)
      throw RunFileRefused(name + ": its " + CountText(other) + " points are not the " +
                           CountText(count) + " of " + firstName + " (the files are of two runs)");
  }
}

// The modification time of a file, in nanoseconds; -1 when it cannot be had.
long long ModifiedAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Refuses (or, with force, notes) run data files older than the parameter file.
void CheckFresh(const Workspace& workspace, const RunLoadOptions& options, RunFiles& run) {
  const long long parameters = ModifiedAt(workspace.PathOf(options.parameterFile));
  for (int v = 0; v < kVariableCount; ++v) {
    if (!run.present[v]) continue;
    const std::string name = run.runName + kRunDataExtensions[v];
    const long long data = ModifiedAt(workspace.PathOf(name));
    if (parameters < 0 || data < 0 || data >= parameters) continue;
    const std::string parameterName = workspace.PathOf(options.parameterFile).filename().string();
    if (!options.force)
      throw StaleRun(parameterName + " is newer than its run data file " + name +
                     ": the run is of the set as it was; run it again, or give --force to "
                     "use it as it is");
    run.note = "Run data older than " + parameterName;
    return;
  }
  // A run of another parameter file that names the same set (it ran since) is not this file's,
  // where the run recorded the values it ran with.
  const std::string recorded = RecordedValuesLine(workspace, run.runName);
  if (recorded.empty()) return;
  const ParameterSet set = ReadParameterFile(workspace, options.parameterFile);
  if (RunSetValuesLine(set) == recorded) return;
  const std::string parameterName = workspace.PathOf(options.parameterFile).filename().string();
  if (!options.force)
    throw StaleRun(parameterName + ": the run data of set " + run.runName +
                   " are of another parameter file of that set name, which ran since; run " +
                   parameterName + " again, or give --force to use them as they are");
  run.note = "Run data not of " + parameterName;
}

// The files of the run, read and checked once.
RunFiles LoadOnce(const Workspace& workspace, const std::string& runName,
                  const RunLoadOptions& options);

// How long a reader waits for the writer of a set it met in mid-write.
constexpr int kWriterWaitMs = 10000;

}  // namespace

std::vector<std::vector<double>> RunFiles::ItemsOf(const std::vector<int>& variables) const {
  std::vector<std::vector<double>> out;
  if (variables.empty()) return out;
  const std::string firstName = runName + kRunDataExtensions[variables[0]];
  const std::size_t n = items[variables[0]].size();
  if (n > static_cast<std::size_t>(kRunDataSize - 1))
    throw RunFileRefused(firstName + ": it holds more than " + std::to_string(kRunDataSize - 1) +
                         " numbers");
  for (int v : variables) {
    if (items[v].size() < n)
      throw RunFileRefused(runName + kRunDataExtensions[v] + ": it holds fewer numbers than " +
                           firstName);
    // Extra items are dropped from the end, so all the returned vectors have n items.
    out.emplace_back(items[v].begin(), items[v].begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

RunFiles LoadRun(const Workspace& workspace, const std::string& runName,
                 const RunLoadOptions& options) {
  try {
    return LoadOnce(workspace, runName, options);
  } catch (const StaleRun&) {
    throw;
  } catch (const RunFileRefused&) {
    // Files met while a writer replaces the set are of two runs for a moment: once the writer
    // is done, they are read again.
    WaitForSetWriters(workspace, runName, kWriterWaitMs);
    return LoadOnce(workspace, runName, options);
  }
}

namespace {

RunFiles LoadOnce(const Workspace& workspace, const std::string& runName,
                  const RunLoadOptions& options) {
  RunFiles run;
  run.runName = runName;
  std::array<std::string, kVariableCount> contents;
  std::vector<int> order = options.required;
  for (int v = 0; v < kVariableCount; ++v)
    if (std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
  for (int v : order) {
    const std::string name = runName + kRunDataExtensions[v];
    const bool required =
        std::find(options.required.begin(), options.required.end(), v) != options.required.end();
    if (!required && !workspace.Exists(name)) continue;
    contents[v] = workspace.Read(name);
    run.items[v] = ReadRunDataItems(contents[v], name);
    run.present[v] = true;
  }
  int first = options.required.empty() ? -1 : options.required.front();
  for (int v = 0; first < 0 && v < kVariableCount; ++v)
    if (run.present[v]) first = v;
  if (first < 0) return run;
  CheckLengths(run, first, options.required);
  CheckCounts(run, first);
  CheckRunSetIdentity(workspace, runName, contents, run.present);
  if (!options.parameterFile.empty()) CheckFresh(workspace, options, run);
  return run;
}

}  // namespace

std::optional<ProfileFile> FreshProfile(const Workspace& workspace, const std::string& runName) {
  const std::string name = runName + kProfileExtension;
  if (!workspace.Exists(name)) return std::nullopt;
  const std::string identity = runName + kRunSetIdentityExtension;
  const std::string runFile =
      workspace.Exists(identity) ? identity : runName + kRunDataExtensions[0];
  const long long profileTime = ModifiedAt(workspace.PathOf(name));
  const long long runTime = ModifiedAt(workspace.PathOf(runFile));
  if (profileTime < 0 || runTime < 0 || profileTime < runTime) return std::nullopt;
  return ProfileFromText(workspace.Read(name), workspace.PathOf(name).filename().string());
}

StoredRun LoadStoredRun(const Workspace& workspace, std::string_view name, bool force) {
  StoredRun run;
  run.set = ReadParameterFile(workspace, ParameterFileNameOf(name));
  RunLoadOptions options;
  options.parameterFile = ParameterFileNameOf(name);
  options.force = force;
  const RunFiles files = LoadRun(workspace, run.set.SetName, options);
  run.note = files.note;
  std::string firstFile;
  for (int v = 0; v < kVariableCount; ++v) {
    const std::string file = run.set.SetName + kRunDataExtensions[v];
    const std::vector<double> items = files.ItemsOf({v})[0];
    const std::size_t held = items.size() - kTrailerLength;
    const double counted = items[held + kTrailerCount - 1];
    if (counted != double(held))
      throw RunFileRefused(file + ": its trailer counts " +
                           NumberItem(static_cast<float>(counted)) + " samples, but it holds " +
                           std::to_string(held));
    if (v == 0) {
      run.points = static_cast<int>(held);
      firstFile = file;
    } else if (static_cast<int>(held) != run.points) {
      throw RunFileRefused(file + ": it holds " + std::to_string(held) + " samples, " + firstFile +
                           " " + std::to_string(run.points));
    }
    run.samples[v].assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(held));
    run.firstExtreme[v] = static_cast<float>(items[held + kTrailerFirst - 1]);
    run.zeroValue[v] = static_cast<float>(items[held + kTrailerZero - 1]);
  }
  run.profile = FreshProfile(workspace, run.set.SetName);
  return run;
}

}  // namespace vortanx
