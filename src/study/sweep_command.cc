#include "study/sweep_command.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>

#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "platform/program_error.h"
#include "platform/streamed_file.h"
#include "sim/output_file.h"
#include "sim/worker_pool.h"
#include "study/shards.h"
#include "study/study_progress.h"
#include "study/sweep.h"
#include "study/variant.h"

namespace vortanx {

std::pair<std::uint64_t, std::uint64_t> ParseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  std::uint64_t k = 0, n = 0;
  auto number = [](std::string_view s, std::uint64_t& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
  };
  if (slash == std::string::npos || !number(std::string_view(text).substr(0, slash), k) ||
      !number(std::string_view(text).substr(slash + 1), n) || k < 1 || k > n)
    throw StudyUsageError("--shard needs K/N with 1 <= K <= N, not '" + text + "'");
  return {k, n};
}

std::uint64_t ParseCount(const std::string& option, const std::string& text, std::uint64_t least) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < least)
    throw StudyUsageError(option + " needs a whole number of at least " + std::to_string(least) +
                          ", not '" + text + "'");
  return v;
}

namespace {

// What a sweep runs: the base set and the grid over it, checked before the first run.
struct CheckedSweep {
  ParameterSet base;
  Grid grid;
  std::filesystem::path csv;  // the --csv file; empty for standard output
};

CheckedSweep CheckSweep(const Workspace& workspace, const SweepRequest& request) {
  if (request.vary.empty()) throw StudyUsageError("no --vary PARAM=VALUES given");
  std::vector<GridAxis> axes;
  for (const std::string& option : request.vary) axes.push_back(ParseVary(option));
  CheckedSweep sweep{{}, Grid(std::move(axes)), {}};
  if (!request.csv.empty()) sweep.csv = OutputPath(workspace, request.csv, "--csv");
  try {
    sweep.base = ReadParameterFile(workspace, request.parameterFile);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(request.parameterFile, e));
  }
  CheckGrid(sweep.base, sweep.grid, request.mostRows, request.outsideLimits);
  return sweep;
}

SweepOptions OptionsOf(const SweepRequest& request) {
  SweepOptions options;
  options.jobs = request.jobs > 0 ? request.jobs : DefaultJobs();
  options.autoStart = request.autoStart;
  options.model = request.model;
  if (request.shardN != 0) {
    options.shardK = request.shardK;
    options.shardN = request.shardN;
  }
  return options;
}

// Writes `text` as the file `csv` and says so once it is in place.
void WriteCsv(const std::filesystem::path& csv, const std::string& text, std::ostream& out) {
  try {
    WriteFileAtomically(csv, text);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(csv.filename().string(), e));
  }
  out << "wrote " << csv.string() << '\n';
}

// Where a sweep's lines go as they come: to standard output, or into the temporary of the
// --csv file, which becomes the file only when Commit is called.
class SweepLines {
 public:
  SweepLines(const std::filesystem::path& csv, std::ostream& out) : csv_(csv), out_(out) {
    try {
      if (!csv_.empty()) file_.emplace(csv_);
    } catch (const ProgramError& e) {
      throw Fault(e);
    }
  }

  // Adds a line; false once the lines cannot be written (the sweep then stops: its rows would
  // be lost).
  bool Add(std::string_view line) {
    if (!file_) {
      out_ << line << '\n';
      return static_cast<bool>(out_);
    }
    try {
      if (!fault_) {
        file_->Append(line);
        file_->Append("\n");
      }
    } catch (const ProgramError& e) {
      fault_ = e;
    }
    return !fault_;
  }

  // After the last line: throws CommandFailure when the file could not be written.
  void Check() const {
    if (fault_) throw Fault(*fault_);
  }

  // Makes the file of the lines and says so (nothing for standard output).
  void Commit() {
    if (!file_) return;
    try {
      file_->Commit();
    } catch (const ProgramError& e) {
      throw Fault(e);
    }
    out_ << "wrote " << csv_.string() << '\n';
  }

 private:
  CommandFailure Fault(const ProgramError& e) const {
    return CommandFailure(FileFailure(csv_.filename().string(), e));
  }

  std::filesystem::path csv_;
  std::ostream& out_;
  std::optional<StreamedFile> file_;
  std::optional<ProgramError> fault_;
};

}  // namespace

int SweepCommand(const Workspace& workspace, const SweepRequest& request, std::ostream& out,
                 std::ostream& err) {
  const CheckedSweep sweep = CheckSweep(workspace, request);
  SweepOptions options = OptionsOf(request);
  StudyRunWatch watch(request.cancel, request.progress, err, options);
  SweepLines lines(sweep.csv, out);
  auto emit = [&](std::string_view line) {
    if (!lines.Add(line) || watch.Cancelled()) watch.Stop();
  };
  if (request.shardN != 0)
    emit(ShardLine(
        options.shardK, options.shardN, sweep.grid.Rows(),
        SweepIdentity(sweep.base, sweep.grid, RunMethod(request.autoStart, request.model))));
  emit(CsvHeader(VariedValues(sweep.grid), request.model.Coupled()));
  const bool complete = RunSweep(sweep.base, sweep.grid, options, emit) && !watch.Cancelled();
  watch.End();
  out.flush();
  if (!out) return 1;  // the program says why standard output failed
  lines.Check();
  if (!complete) {
    err << "interrupted" << (sweep.csv.empty() ? "" : ", " + request.csv + " not written") << '\n';
    return 130;
  }
  lines.Commit();
  return 0;
}

int MergeCommand(const Workspace& workspace, const std::vector<std::string>& files,
                 const std::string& csv, std::ostream& out, std::ostream&) {
  if (files.empty()) throw StudyUsageError("--merge needs the shard files");
  const std::filesystem::path csvPath = csv.empty() ? "" : OutputPath(workspace, csv, "--csv");
  std::vector<ShardFile> shards;
  for (const std::string& name : files) shards.push_back({name, ReadShard(name, "sweep")});
  std::string merged;
  try {
    merged = MergeShards(shards);
  } catch (const MergeRefused& e) {
    throw CommandFailure(e.what());
  }
  if (csv.empty()) {
    out << merged;
    return 0;
  }
  WriteCsv(csvPath, merged, out);
  return 0;
}

}  // namespace vortanx
