// `vortanx tolerance`: how the scatter of a set-up spreads into the results; its shards and
// their merge.
#include "study/tolerance_command.h"

#include <unistd.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "figures/figures.h"
#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "study/sweep_command.h"
#include "study/tolerance.h"

namespace vortanx::cli {
namespace {

// Shared by the study and the merge: names holds the base set for the one and further shard files
// for the other.
struct ToleranceArgs {
  std::vector<std::string> names;
  std::string dir = ".", shard;
  std::vector<std::string> merge;
  // No value means --samples was not given, which is an error for a study but right for a merge;
  // CLI11 therefore cannot simply be told to require it.
  std::optional<std::uint64_t> samples;
  ToleranceRequest request;
  ModelArgs model;
  // The pointers belong to the CLI::App, which has to outlive the call that reads their counts.
  std::vector<const CLI::Option*> studyOptions;  // refused with --merge
};

// The tolerance study or the merge of its shards, as the words ask.
int RunTolerance(ToleranceArgs& args, std::ostream& out, std::ostream& err) {
  // Study results are written into the caller's request, so the arguments are changed by a run and
  // not only read.
  ToleranceRequest& request = args.request;
  if (!args.merge.empty()) {
    // count() tells whether the option was typed, whatever its value, so even a --seed equal to
    // the default is refused rather than ignored.
    for (const CLI::Option* option : args.studyOptions)
      if (option->count() > 0)
        throw UsageError(option->get_name() + " does not go with --merge (the shards hold it)");
    ToleranceMergeRequest merge;
    merge.files = args.merge;
    // Files after --merge come first and plain names follow: `c.csv --merge a.csv b.csv` is joined
    // as a, b, c.
    merge.files.insert(merge.files.end(), args.names.begin(), args.names.end());
    merge.target = request.target;
    merge.csv = request.csv;
    merge.chart = request.chart;
    merge.json = request.json;
    merge.drawChart = ToleranceChartFile;
    return ToleranceMergeCommand(CommandWorkspace(args.dir), merge, out, err);
  }
  // Reached only without --merge, so exactly one base set is wanted here.
  request.parameterFile = ParameterFileNameOf(OneName(args.names, "parameter file"));
  // Must precede the dereference of the optional below.
  if (!args.samples) throw UsageError("no --samples N given");
  request.samples = *args.samples;
  // Without --shard the request keeps its own shardK and shardN.
  if (!args.shard.empty()) std::tie(request.shardK, request.shardN) = ParseShard(args.shard);
  request.progress = ::isatty(STDERR_FILENO);
  request.drawChart = ToleranceChartFile;
  const Workspace workspace = CommandWorkspace(args.dir);
  // The file name was set above because the model choice depends on it.
  request.model = ModelChoiceOf(args.model, workspace, request.parameterFile);
  return ToleranceCommand(workspace, request, out, err);
}

}  // namespace

// Defines the options of the study and of the merge together. Which of them go together is checked
// in RunTolerance, once all the words are known, since they may come in any order.
CommandCall DefineTolerance(CLI::App& app) {
  auto a = std::make_shared<ToleranceArgs>();
  ToleranceRequest& r = a->request;
  app.add_option("NAME", a->names, "the base set's parameter file (with --merge: more shards)");
  // One word for each --vary, with repeats gathered, so that a NAME after it stays a NAME.
  app.add_option("--vary", r.vary,
                 "a parameter and its distribution: normal:MEAN:SD, uniform:LO:HI or "
                 "triangular:LO:MODE:HI (an SD or a half-width may be P% of the mean)")
      ->type_name("PARAM=DIST")
      ->expected(1)
      ->take_all();
  // The same constant gives the help, the bound and the message. The message function copies the
  // text because it is called after this function's locals are gone.
  const std::string most = std::to_string(kMostToleranceSamples);
  app.add_option("--samples", a->samples, "the number of samples, 1 to " + most)
      ->type_name("N")
      ->transform(WholeNumberCheck(1, kMostToleranceSamples, [most](const std::string& t) {
        return "--samples needs a whole number from 1 to " + most + ", not '" + t + "'";
      }));
  // The bounds span the whole of std::uint64_t, so 0 is a valid seed.
  app.add_option("--seed", r.seed, "the seed of the sampling (default 1)")
      ->type_name("S")
      ->transform(WholeNumberCheck(
          0, std::numeric_limits<std::uint64_t>::max(),
          [](const std::string& t) { return "--seed needs a whole number, not '" + t + "'"; }));
  app.add_option("--target", r.target,
                 "the share of samples that meet COLUMN>=VALUE, COLUMN<=VALUE or "
                 "COLUMN=between:LO:HI")
      ->type_name("COLUMN>=VALUE");
  app.add_option("--csv", r.csv,
                 "write the rows as CSV to this file (a shard's: not to standard "
                 "output)")
      ->type_name("FILE");
  app.add_option("--chart", r.chart, "draw the histogram and scatter plots (.png, .svg or .pdf)")
      ->type_name("FILE");
  JobsOption(app, r.jobs, "one per core");
  app.add_option("--shard", a->shard, "run the K-th of N equal parts of the rows")
      ->type_name("K/N");
  app.add_flag("--auto-start", r.autoStart, "find a start factor for a run that does not start");
  app.add_flag("--outside-limits", r.outsideLimits, "run samples outside the entry limits");
  app.add_flag("--json", r.json,
               "print the summary as JSON (the files written are said on standard error)");
  // Unlike a single-valued option, this one takes all the file names that follow it, up to the
  // next option.
  app.add_option("--merge", a->merge, "join these shard CSVs into the whole study")
      ->type_name("FILE...");
  // Has to come before the loop below, which looks up the model options by name: get_option throws
  // for a name not yet defined. An option renamed in ModelOptions or JobsOption must be renamed in
  // that list too.
  ModelOptions(app, a->model);
  DirOption(app, a->dir);
  // The options of a study that a merge cannot take (the shards hold what they ran).
  for (const char* name :
       {"--vary", "--samples", "--seed", "--jobs", "--shard", "--auto-start", "--outside-limits",
        "--model", "--segments", "--layers", "--solver-tol", "--crowbar", "--strain-limit"})
    a->studyOptions.push_back(app.get_option(name));
  // Holding the shared pointer keeps the bound storage alive until the call is dropped.
  return [a](std::ostream& out, std::ostream& err) { return RunTolerance(*a, out, err); };
}

}  // namespace vortanx::cli
