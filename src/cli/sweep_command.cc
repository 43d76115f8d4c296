// `vortanx sweep`: a parameter sweep as CSV, its shards and their merge.
#include "study/sweep_command.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/parameter_set.h"
#include "platform/command_error.h"

namespace vortanx::cli {
namespace {

// The words of a sweep or of a merge; which of the two it is shows only in whether merge is empty.
struct SweepArgs {
  std::vector<std::string> names;
  // shard and mostRows are kept as text and parsed in the call; an empty one means the option was
  // not given, and the request's default stands.
  std::string dir = ".", merge, shard, mostRows;
  SweepRequest request;
  ModelArgs model;
};

}  // namespace

CommandCall DefineSweep(CLI::App& app) {
  auto a = std::make_shared<SweepArgs>();
  app.add_option("NAME", a->names, "the base set's parameter file (with --merge: more shards)");
  // expected(1) lets each --vary take a single word, so a NAME typed after it is not swallowed.
  // take_all keeps the values of a repeated --vary, in order, so several parameters can be varied.
  app.add_option("--vary", a->request.vary,
                 "a parameter and its values: a:b:n, a:b:n:log or v1,v2,...")
      ->type_name("PARAM=VALUES")
      ->expected(1)
      ->take_all();
  JobsOption(app, a->request.jobs, "one per core");
  app.add_option("--csv", a->request.csv, "write the CSV to this file, not to standard output")
      ->type_name("FILE");
  app.add_flag("--auto-start", a->request.autoStart,
               "find a start factor for a run that does not start");
  app.add_option("--shard", a->shard, "run the K-th of N equal parts of the rows")
      ->type_name("K/N");
  app.add_option("--max-rows", a->mostRows, "refuse a sweep of more rows (default 1000000)")
      ->type_name("N");
  app.add_flag("--outside-limits", a->request.outsideLimits,
               "take values outside the entry limits");
  app.add_option("--merge", a->merge, "join these shard CSVs into the whole sweep")
      ->type_name("FILE...");
  ModelOptions(app, a->model);
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    SweepRequest& request = a->request;
    // A merge returns before the base set's name and the model are resolved, because it runs
    // nothing and its names are shard files.
    if (!a->merge.empty()) {
      if (!request.vary.empty()) throw UsageError("--vary does not go with --merge");
      // --merge takes one word and the rest land in NAME: `--merge a.csv b.csv c.csv` gives merge
      // a.csv and names b.csv and c.csv, joined here as a, b, c.
      std::vector<std::string> files = {a->merge};
      files.insert(files.end(), a->names.begin(), a->names.end());
      return MergeCommand(CommandWorkspace(a->dir), files, request.csv, out, err);
    }
    request.parameterFile = ParameterFileNameOf(OneName(a->names, "parameter file"));
    // Both numbers are set together from the one word, K first, as in 2/5 for the second of five
    // parts.
    if (!a->shard.empty()) std::tie(request.shardK, request.shardN) = ParseShard(a->shard);
    if (!a->mostRows.empty()) request.mostRows = ParseCount("--max-rows", a->mostRows, 1);
    request.progress = ::isatty(STDERR_FILENO);
    const Workspace workspace = CommandWorkspace(a->dir);
    request.model = ModelChoiceOf(a->model, workspace, request.parameterFile);
    return SweepCommand(workspace, request, out, err);
  };
}

}  // namespace vortanx::cli
