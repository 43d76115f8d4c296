// The sweep command: a parameter sweep of a stored set as CSV, its shards, and their merge.
//
//   vortanx sweep NAME[.PAR] --vary PARAM=VALUES [--vary ...] [--jobs N] [--csv FILE]
//                 [--auto-start] [--shard K/N] [--max-rows N] [--outside-limits] [--dir DIR]
//   vortanx sweep --merge FILE... [--csv FILE] [--dir DIR]
//
// The CSV goes to `out`, or with --csv to that file (sim/output_file.h: checked before the
// first run, replaced atomically, written only when every row has run).
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "sim/engine.h"
#include "study/grid.h"

namespace vortanx {

struct SweepRequest {
  std::string parameterFile;      // the base set's parameter file, extension included
  std::vector<std::string> vary;  // the PARAM=VALUES texts, in order
  int jobs = 0;                   // threads; 0 for one per core
  std::string csv;                // the CSV's file (see sim/output_file.h); "" for `out`
  bool autoStart = false;
  ModelChoice model{};
  std::uint64_t shardK = 0, shardN = 0;  // 0/0: the whole sweep, no shard line
  std::uint64_t mostRows = kDefaultMostRows;
  bool outsideLimits = false;
  bool progress = false;  // a progress line on `err` (for a terminal)
  // Stops the sweep when set (the command's SIGINT handler sets its own flag too).
  const std::atomic<bool>* cancel = nullptr;
};

// Runs the sweep (with --csv, "wrote FILE" on `out` once the file is in place). Returns 0 when
// every row ran (a row whose calculation faults is a row with ending "fault"); 130 when Ctrl+C
// (SIGINT) or `cancel` stopped it, said on `err`, in which case no --csv file is written.
// Throws StudyUsageError for bad usage, before anything runs; CommandFailure when the base file
// cannot be read or the CSV cannot be written. The progress line goes to `err`.
int SweepCommand(const Workspace& workspace, const SweepRequest& request, std::ostream& out,
                 std::ostream& err);

// Joins shard CSVs (paths as given) into the whole sweep's CSV, to `out` or the workspace file
// `csv` ("wrote FILE" on `out`). Returns 0; throws CommandFailure when a file cannot be read or
// written or the shards do not form one whole sweep.
int MergeCommand(const Workspace& workspace, const std::vector<std::string>& files,
                 const std::string& csv, std::ostream& out, std::ostream& err);

// "K/N" with 1 <= K <= N. Throws StudyUsageError.
std::pair<std::uint64_t, std::uint64_t> ParseShard(const std::string& text);
// A whole number of at least `least` for `option`. Throws StudyUsageError.
std::uint64_t ParseCount(const std::string& option, const std::string& text, std::uint64_t least);

}  // namespace vortanx
