#include "study/sweep_command.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include "params/parameter_set.h"
#include "platform/program_error.h"
#include "sim/worker_pool.h"
#include "study/shards.h"
#include "study/sweep.h"
#include "study/variant.h"

namespace vortanx {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

// SIGINT sets `interrupted` while an object of this class lives.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    interrupted = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptCatcher() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  struct sigaction previous_ {};
};

// The progress line: rows done of total, runs per second, time left; at most five a second.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err), start_(Clock::now()) {}

  void Show(std::uint64_t done, std::uint64_t total) {
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(200) && done != total) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::ostringstream line;
    line << "\rvortanx sweep: " << done << " of " << total << " rows, "
         << static_cast<long long>(rate + 0.5) << " runs/s";
    if (rate > 0)
      line << ", " << static_cast<long long>(static_cast<double>(total - done) / rate + 0.5)
           << " s left";
    line << "   ";
    err_ << line.str() << std::flush;
    shown_ = true;
  }
  void End() {
    if (shown_) err_ << '\n';
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  Clock::time_point start_, last_{};
  bool shown_ = false;
};

int Usage(std::ostream& err, const std::string& message) {
  err << "vortanx sweep: " << message << '\n';
  return 2;
}

// The cancel flag the sweep watches: SIGINT's or the caller's.
class CancelWatch {
 public:
  explicit CancelWatch(const std::atomic<bool>* other) : other_(other) {}
  bool Cancelled() const {
    return interrupted.load(std::memory_order_relaxed) ||
           (other_ && other_->load(std::memory_order_relaxed));
  }

 private:
  const std::atomic<bool>* other_;
};

}  // namespace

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

int SweepCommand(const Workspace& workspace, const SweepRequest& request, std::ostream& out,
                 std::ostream& err) {
  if (request.vary.empty()) return Usage(err, "no --vary PARAM=VALUES given");
  Grid grid;
  ParameterSet base;
  try {
    if (!request.csv.empty()) Workspace::CheckName(request.csv);
    std::vector<GridAxis> axes;
    for (const std::string& option : request.vary) axes.push_back(ParseVary(option));
    grid = Grid(std::move(axes));
  } catch (const StudyUsageError& e) {
    return Usage(err, e.what());
  } catch (const ProgramError&) {
    return Usage(err, "--csv needs a plain file name of the workspace, not '" + request.csv + "'");
  }
  try {
    base = ReadParameterFile(workspace, request.parameterFile);
  } catch (const ProgramError& e) {
    err << "vortanx sweep: " << FileFailure(request.parameterFile, e) << '\n';
    return 1;
  }
  try {
    CheckGrid(base, grid, request.mostRows, request.outsideLimits);
  } catch (const StudyUsageError& e) {
    return Usage(err, e.what());
  }

  const bool sharded = request.shardN != 0;
  SweepOptions options;
  options.jobs = request.jobs > 0 ? request.jobs : DefaultJobs();
  options.autoStart = request.autoStart;
  if (sharded) {
    options.shardK = request.shardK;
    options.shardN = request.shardN;
  }
  InterruptCatcher catcher;
  const CancelWatch watch(request.cancel);
  std::atomic<bool> cancel{false};
  options.cancel = &cancel;
  ProgressLine progress(err);
  options.progress = [&](std::uint64_t done, std::uint64_t total) {
    if (watch.Cancelled()) cancel = true;
    if (request.progress) progress.Show(done, total);
  };

  const bool toFile = !request.csv.empty();
  std::string text;
  auto emit = [&](std::string_view line) {
    if (watch.Cancelled()) cancel = true;
    if (toFile) {
      (text += line) += '\n';
    } else {
      out << line << '\n';
    }
  };
  if (sharded)
    emit(ShardLine(options.shardK, options.shardN, grid.Rows(),
                   SweepIdentity(base, grid, request.autoStart)));
  emit(CsvHeader(VariedValues(grid)));
  const bool complete = RunSweep(base, grid, options, emit) && !watch.Cancelled();
  progress.End();
  out.flush();
  if (!complete) {
    err << "vortanx sweep: interrupted" << (toFile ? ", " + request.csv + " not written" : "")
        << '\n';
    return 130;
  }
  if (toFile) {
    try {
      workspace.Write(request.csv, text);
    } catch (const ProgramError& e) {
      err << "vortanx sweep: " << FileFailure(request.csv, e) << '\n';
      return 1;
    }
  }
  return 0;
}

int MergeCommand(const Workspace& workspace, const std::vector<std::string>& files,
                 const std::string& csv, std::ostream& out, std::ostream& err) {
  if (files.empty()) return Usage(err, "--merge needs the shard files");
  std::vector<ShardFile> shards;
  for (const std::string& name : files) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      err << "vortanx sweep: cannot read " << name << '\n';
      return 1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    shards.push_back({name, content.str()});
  }
  std::string merged;
  try {
    merged = MergeShards(shards);
  } catch (const MergeRefused& e) {
    err << "vortanx sweep: " << e.what() << '\n';
    return 1;
  }
  if (csv.empty()) {
    out << merged;
    out.flush();
    return 0;
  }
  try {
    workspace.Write(csv, merged);
  } catch (const ProgramError& e) {
    err << "vortanx sweep: " << FileFailure(csv, e) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vortanx
