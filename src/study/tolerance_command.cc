/*
 * Runs a tolerance study for the command line, or joins the shards of one, and turns failures and
 * cancelling into exceptions and return codes. ToleranceCommand has CheckStudy settle the request
 * first and then runs the rows: a local function sends their text to the output or the files, and
 * a whole study's numbers go to a table. A whole study ends in Report, which summarises that table
 * and puts the files in place. ToleranceMergeCommand builds the same kind of table from the joined
 * text and ends in the same Report.
 */
#include "study/tolerance_command.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "params/parameter_set.h"
#include "params/value_names.h"
#include "platform/command_error.h"
#include "platform/program_error.h"
#include "sim/output_file.h"
#include "sim/worker_pool.h"
#include "study/grid.h"
#include "study/shards.h"
#include "study/study_outputs.h"
#include "study/study_progress.h"
#include "study/sweep.h"
#include "study/tolerance.h"

namespace vortanx {
namespace {

// Goes into the shard line and into the reading and joining of shards, so both commands must use
// the same word.
constexpr const char* kStudy = "tolerance";

std::optional<ToleranceTarget> TargetOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return ParseToleranceTarget(text);
}

// The summary and the chart of a whole study, and its files. The chart is drawn before any
// file is put in place, and the files are put in place both or neither.
void Report(const ToleranceTable& table, const std::optional<ToleranceTarget>& target,
            const std::string& heading, const StudyOutputs& outputs, StudyFiles& files,
            const ToleranceChartWriter& drawChart, bool json, int jobs, std::ostream& out,
            std::ostream& err) {
  const ToleranceSummary summary = SummariseTolerance(table, target, jobs);
  if (!outputs.chart.empty()) {
    const std::string name = outputs.chart.filename().string();
    try {
      // Calling an empty std::function would throw bad_function_call; this error has readable
      // words instead, and the catch below adds the chart's name to it.
      if (!drawChart) throw std::runtime_error("no chart drawing in this program");
      // The title is the heading's first line alone, so a study's "sampled:" line stays out of the
      // chart.
      files.AddChart(drawChart(table, summary, heading.substr(0, heading.find('\n')), name));
    } catch (const std::exception& e) {
      throw CommandFailure(FileFailure(name, e));
    }
  }
  out << (json ? ToleranceSummaryJson(summary) : ToleranceSummaryText(summary, heading));
  // Standard output holds the JSON alone for a script to read; the files written are said
  // beside it.
  files.Commit(json ? err : out);
}

// What the summary says of the study before its figures.
std::string Heading(const TolerancePlan& plan) {
  // Needs plan.base already read, since the set's name comes from it.
  std::string heading = plan.base.SetName + ": " + std::to_string(plan.samples) +
                        " samples, seed " + std::to_string(plan.seed) +
                        (plan.autoStart ? ", auto-start" : "") +
                        (plan.model.Coupled() ? ", coupled model" : "") + "\n";
  heading += "sampled:";
  // The first value is told by its address, which works only while s is a reference: a copy would
  // have its own address and every value would get a comma. Value numbers count from 1, hence the
  // - 1.
  for (const SampledValue& s : plan.sampled)
    heading += std::string(&s == &plan.sampled.front() ? " " : ", ") + kValueNames[s.value - 1] +
               " " + s.distribution.Text();
  return heading + "\n";
}

// Leaves plan.base as it is by default; CheckStudy fills it later. The order of the --vary options
// is kept, as it is the order of the CSV's columns.
TolerancePlan PlanOf(const ToleranceRequest& request) {
  TolerancePlan plan;
  for (const std::string& option : request.vary) plan.sampled.push_back(ParseSampledValue(option));
  plan.samples = request.samples;
  plan.seed = request.seed;
  plan.autoStart = request.autoStart;
  plan.model = request.model;
  plan.outsideLimits = request.outsideLimits;
  CheckTolerancePlan(plan);
  return plan;
}

// What a study runs on, checked before the first run.
struct CheckedStudy {
  TolerancePlan plan;
  std::optional<ToleranceTarget> target;
  StudyOutputs outputs;
};

// Usage is checked before the parameter file is read, so a wrong option is reported even when the
// file is missing too. The braces evaluate from left to right: a bad --vary is reported before a
// bad --target.
CheckedStudy CheckStudy(const Workspace& workspace, const ToleranceRequest& request) {
  CheckedStudy study{PlanOf(request), TargetOf(request.target), {}};
  study.outputs = CheckStudyOutputs(workspace, request.csv, request.chart);
  // A shardN of 0 means the whole study. A shard has only part of the rows, so figures or a chart
  // made from it would not be the study's; --csv stays allowed.
  if (request.shardN != 0 && (study.target || !request.chart.empty() || request.json))
    throw StudyUsageError(
        "--target, --chart and --json go with the whole study or the merge of its shards, not "
        "with --shard");
  try {
    study.plan.base = ReadParameterFile(workspace, request.parameterFile);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(request.parameterFile, e));
  }
  return study;
}

}  // namespace

int ToleranceCommand(const Workspace& workspace, const ToleranceRequest& request, std::ostream& out,
                     std::ostream& err) {
  const CheckedStudy study = CheckStudy(workspace, request);
  const TolerancePlan& plan = study.plan;
  const bool sharded = request.shardN != 0;
  ToleranceRunOptions options;
  options.jobs = request.jobs > 0 ? request.jobs : DefaultJobs();
  if (sharded) std::tie(options.shardK, options.shardN) = std::tie(request.shardK, request.shardN);
  // RunToleranceRows is handed the options and not the watch, so the watch is made from them
  // before the run starts.
  StudyRunWatch watch(request.cancel, request.progress, err, options);

  // A shard's CSV goes out as it runs (without --csv); the whole study's rows go into its
  // table as numbers and, with --csv, its text. Rows are made without their text where no text
  // is written.
  const bool streamed = sharded && request.csv.empty();
  // A whole study without --csv needs no text: its row.line goes unused and the summary comes from
  // the numbers alone.
  const bool withLines = sharded || !request.csv.empty();
  StudyFiles files(study.outputs);
  ToleranceTable table(ToleranceCsvHeader(plan));
  if (!sharded) table.Reserve(plan.samples);
  // Takes the shard line, the header and then the rows, all on this thread, so the stream, the
  // files and the table need no lock.
  auto emit = [&](std::string_view line) {
    // Stands before the withLines test so that a study without text also notices a cancel at each
    // row. A streamed shard stops as well once its output has failed, as when a pipe is closed.
    if (watch.Cancelled() || (streamed && !out)) watch.Stop();
    if (!withLines) return;
    if (streamed) {
      out << line << '\n';
      return;
    }
    files.AddCsv(line);
    files.AddCsv("\n");
  };
  // The shard line comes first and carries the study's identity, by which the merge can tell
  // shards of different studies apart.
  if (sharded)
    emit(ShardLine(options.shardK, options.shardN, plan.samples, ToleranceIdentity(plan), kStudy));
  emit(ToleranceCsvHeader(plan));
  // The second test also catches a cancel that came too late for RunToleranceRows to return false,
  // such as one during the last row.
  const bool complete = RunToleranceRows(plan, options, withLines,
                                         [&](ToleranceRow& row) {
                                           emit(row.line);
                                           if (!sharded) table.AddRow(row.ending, row.numbers);
                                         }) &&
                        !watch.Cancelled();
  // The progress line shares err with the message below, so it is ended first.
  watch.End();
  out.flush();
  // Returning before Report and Commit is what keeps a cancelled study from leaving files. 130 is
  // the shell's usual code for a program ended by an interrupt.
  if (!complete) {
    err << "interrupted" << (request.csv.empty() ? "" : ", no file written") << '\n';
    return 130;
  }
  if (!sharded)
    Report(table, study.target, Heading(plan), study.outputs, files, request.drawChart,
           request.json, options.jobs, out, err);
  else
    files.Commit(out);
  return 0;
}

int ToleranceMergeCommand(const Workspace& workspace, const ToleranceMergeRequest& request,
                          std::ostream& out, std::ostream& err) {
  if (request.files.empty()) throw StudyUsageError("--merge needs the shard files");
  const std::optional<ToleranceTarget> target = TargetOf(request.target);
  const StudyOutputs outputs = CheckStudyOutputs(workspace, request.csv, request.chart);
  std::vector<ShardFile> shards;
  for (const std::string& name : request.files) shards.push_back({name, ReadShard(name, kStudy)});
  std::string merged;
  ToleranceTable table;
  // Joining and reading back can both fail on the shards' content; the message is passed on
  // without a file name, since the fault may lie between files. ReadShard stays outside, so its
  // own errors pass unchanged.
  try {
    merged = MergeShards(shards, kStudy);
    table = ToleranceTable::FromCsv(merged);
  } catch (const std::exception& e) {
    throw CommandFailure(e.what());
  }
  // The shards give no plan to describe, so the heading counts the rows actually joined. It is one
  // line and so serves whole as the chart's title.
  const std::string heading = std::to_string(table.rows()) + " samples merged from " +
                              std::to_string(request.files.size()) +
                              (request.files.size() == 1 ? " file" : " files") + "\n";
  StudyFiles files(outputs);
  files.AddCsv(merged);
  Report(table, target, heading, outputs, files, request.drawChart, request.json, DefaultJobs(),
         out, err);
  return 0;
}

}  // namespace vortanx
