// `vortanx run`: parameter sets run without the screen.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "platform/command_error.h"
#include "platform/set_lock.h"
#include "sim/batch.h"

namespace vortanx::cli {
namespace {

// What the words of the command fill in. The options are completed in two steps: the flags while
// parsing, then progress and the model when the call runs.
struct RunRequest {
  std::vector<std::string> names;
  std::string dir = ".";
  BatchOptions options;
  ModelArgs model;
  bool noWait = false;
};

}  // namespace

CommandCall DefineRun(CLI::App& app) {
  auto r = std::make_shared<RunRequest>();
  app.add_option("NAME", r->names, "parameter files (.PAR is added to a name without one)");
  DirOption(app, r->dir);
  app.add_flag("--display", r->options.display, "report every step, as display option 3 does");
  app.add_flag("--printer", r->options.printer, "send the printer report to the printer sink");
  // The word is compared as text, not as a number, so 5 is accepted while 05 and 5.0 are refused.
  app.add_option("--print-interval", r->options.printInterval,
                 "print every 1st, 5th or 10th displayed step")
      ->type_name("1|5|10")
      ->check(Check([](const std::string& t) { return t == "1" || t == "5" || t == "10"; },
                    [](const std::string&) { return "--print-interval takes 1, 5 or 10"; }));
  JobsOption(app, r->options.jobs, "1");
  app.add_flag("--auto-start", r->options.autoStart,
               "find a start factor for a run that does not start");
  app.add_flag("--no-wait", r->noWait,
               "fail at once when another writer is writing a set of the same name");
  ModelOptions(app, r->model);
  return [r](std::ostream& out, std::ostream& err) {
    // Checked before the lock options are changed or the folder is looked at, so this error leaves
    // no state behind.
    if (r->names.empty()) throw UsageError("no parameter file");
    // Runs of one set name in other processes: wait for them (saying so) or fail at once.
    SetSetLockOptions(
        {!r->noWait, [&err](const std::string& notice) { err << (notice + "\n") << std::flush; }});
    // The notice function refers to err, which belongs to the caller. The destructor puts the
    // default lock options back on each way out, an exception from RunBatch included, so that no
    // later lock calls a function whose stream is gone.
    const struct Reset {
      ~Reset() { SetSetLockOptions({}); }
    } reset;
    // Progress is asked for only when standard error is a terminal, so output sent to a file or a
    // pipe does not get it.
    r->options.progress = ::isatty(STDERR_FILENO);
    const Workspace workspace = CommandWorkspace(r->dir);
    // Each set's material card is read with its run.
    r->options.model = ModelChoiceOf(r->model, workspace, "");
    return RunBatch(workspace, ParameterFileNames(r->names), r->options, out, err);
  };
}

}  // namespace vortanx::cli
