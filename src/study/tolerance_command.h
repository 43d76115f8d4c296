// The tolerance command: a tolerance study of a stored set, its shards and their merge.
//
//   vortanx tolerance NAME[.PAR] --vary PARAM=DIST [--vary ...] --samples N [--seed S]
//                     [--target COLUMN OP VALUE] [--csv FILE] [--chart FILE] [--jobs N]
//                     [--shard K/N] [--auto-start] [--outside-limits] [--dir DIR]
//   vortanx tolerance --merge FILE... [--target ...] [--csv FILE] [--chart FILE] [--dir DIR]
//
// The whole study prints its summary on `out`; --csv writes its rows to that file of the
// workspace and --chart draws its chart, both only once every row has run (replaced
// atomically, "wrote FILE" on `out`). A shard prints its CSV (shard line, header, its rows)
// on `out` or writes it to --csv, and no summary: the merge of the shards gives the whole
// study's CSV, byte for byte, and its summary and chart.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "sim/engine.h"
#include "study/tolerance_summary.h"

namespace vortanx {

// Draws the chart of a study into the bytes of the file `fileName` names (the format by its
// extension), `title` over it. Given by the caller, who has the drawing code; throws on a
// failure.
using ToleranceChartWriter =
    std::function<std::string(const ToleranceTable& table, const ToleranceSummary& summary,
                              const std::string& title, const std::string& fileName)>;

struct ToleranceRequest {
  std::string parameterFile;      // the base set's parameter file, extension included
  std::vector<std::string> vary;  // the PARAM=DIST texts, in order
  std::uint64_t samples = 0;
  std::uint64_t seed = 1;
  std::string target;  // "" for none
  std::string csv;     // a workspace file, or ""
  std::string chart;   // a .png, .svg or .pdf file (a plain name is in the workspace), or ""
  int jobs = 0;        // threads; 0 for one per core
  std::uint64_t shardK = 0, shardN = 0;  // 0/0: the whole study
  bool autoStart = false;
  ModelChoice model{};
  bool outsideLimits = false;
  bool progress = false;  // a progress line on `err` (for a terminal)
  bool json = false;      // the summary as JSON (ToleranceSummaryJson); "wrote FILE" on `err`
  const std::atomic<bool>* cancel = nullptr;  // stops the study when set
  ToleranceChartWriter drawChart;
};

// Runs the study. Returns 0 when every row ran (rows that fault or are outside the limits are
// rows too), 130 when `cancel` stopped it (no file written). Throws StudyUsageError for bad
// usage, before anything runs; CommandFailure when the base file cannot be read, the chart
// cannot be drawn or a file cannot be written. The progress line goes to `err`.
int ToleranceCommand(const Workspace& workspace, const ToleranceRequest& request, std::ostream& out,
                     std::ostream& err);

struct ToleranceMergeRequest {
  std::vector<std::string> files;  // shard CSVs, paths as given
  std::string target, csv, chart;  // as in ToleranceRequest
  bool json = false;
  ToleranceChartWriter drawChart;
};

// Joins the shards into the whole study's CSV and prints its summary. Returns 0; throws
// StudyUsageError for bad usage, CommandFailure when a file cannot be read or written or the
// shards do not form one whole study.
int ToleranceMergeCommand(const Workspace& workspace, const ToleranceMergeRequest& request,
                          std::ostream& out, std::ostream& err);

}  // namespace vortanx
