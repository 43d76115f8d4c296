// The command line of vortanx: one table of commands on CLI11.
//
// Adding a command is one entry in kCommands: its name, its usage line (what --help and the
// usage errors show), a summary, and a function that declares the command's options on a
// CLI::App, binding each into the command's request, and returns the one library call that
// runs the command on that request. The words are read by CLI11 (--opt value and --opt=value;
// `vortanx CMD --help` shows the command's usage and options).
//
// Two forms end a command, both made here only:
//   bad usage  "vortanx CMD: what is wrong" and the command's usage lines, exit status 2 (a
//              UsageError, thrown by a validator, the parse or the library's checks);
//   a failure  "vortanx CMD: what went wrong", exit status 1 (any other error thrown, or a
//              failed write to standard output).
// What a library call says on standard error while it goes on (a run of a batch that failed,
// a warning, progress) gets the same "vortanx CMD: " in front of each line.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "figures/figures.h"
#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "params/settings.h"
#include "platform/command_error.h"
#include "platform/headless_backend.h"
#include "platform/program_error.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/workspace.h"
#include "plot/comparison_picture.h"
#include "plot/plot_pictures.h"
#include "printout/printout_viewer.h"
#include "sim/batch.h"
#include "sim/output_file.h"
#include "sim/worker_pool.h"
#include "study/new_set.h"
#include "study/run_export.h"
#include "study/sensitivity.h"
#include "study/solve.h"
#include "study/sweep_command.h"
#include "study/tolerance.h"
#include "study/tolerance_command.h"

namespace vortanx {
namespace {

constexpr const char* kVersion = "vortanx 2.0.0";

constexpr const char* kHelpEnd =
    "\n"
    "'vortanx CMD --help' shows one command with its options.\n"
    "DIR defaults to the current directory. The printer sink is the file LPT1.PRN in the\n"
    "workspace unless VORTANX_LPT1 names a file or \"|command\".\n"
    "Exit status: 0 success, 1 fatal error, 2 bad usage, 3 headless script ran out.\n";

// The most runs that go at once (--jobs): the most threads the worker pool starts.
constexpr int kMostJobs = static_cast<int>(kMostPoolThreads);

// The most characters of one line the program says on standard error: a name or a file's text
// echoed in a message is cut there. Control characters are shown as \xNN.
constexpr std::size_t kMostShown = 300;
// The longest line a headless script may have: no valid line comes near it.
constexpr std::size_t kMostScriptLine = 65536;

// The library call a command's options were bound for; it returns the exit status.
using CommandCall = std::function<int(std::ostream& out, std::ostream& err)>;

// Entries of the same name are one command with several usage lines; the first entry's
// `define` declares the options of all of them.
struct Command {
  const char* name;     // the first word; "" for the interactive program
  const char* usage;    // the words after the name, as --help and the usage errors show them
  const char* summary;  // what it does, for --help ('\n' continues it on the next line)
  CommandCall (*define)(CLI::App& app);
};

// ---- Options shared by several commands -------------------------------------------------

// A validator whose failure is the line `message` says for the text given.
CLI::Validator Check(std::function<bool(const std::string&)> ok,
                     std::function<std::string(const std::string&)> message) {
  return CLI::Validator([ok = std::move(ok), message = std::move(message)](
                            std::string& text) { return ok(text) ? std::string() : message(text); },
                        "");
}

// A whole number (decimal digits only) from `least` to `most`.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t least,
                                         std::uint64_t most) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, v);
  if (text.empty() || error != std::errc() || stop != end || v < least || v > most)
    return std::nullopt;
  return v;
}

// A validator of a WholeNumber from `least` to `most`, whose failure is the line `message` says
// for the text given. It passes the number on without leading zeros, which the option's own
// conversion would read as octal ("010" is ten).
CLI::Validator WholeNumberCheck(std::uint64_t least, std::uint64_t most,
                                std::function<std::string(const std::string&)> message) {
  return CLI::Validator(
      [least, most, message = std::move(message)](std::string& text) {
        const std::optional<std::uint64_t> v = WholeNumber(text, least, most);
        if (!v) return message(text);
        text = std::to_string(*v);
        return std::string();
      },
      "");
}

void DirOption(CLI::App& app, std::string& dir) {
  app.add_option("--dir", dir, "the workspace folder (default: the current directory)")
      ->type_name("DIR");
}

void JobsOption(CLI::App& app, int& jobs, const char* byDefault) {
  app.add_option("--jobs", jobs,
                 "runs at once, 1 to " + std::to_string(kMostJobs) + " (default " + byDefault + ")")
      ->type_name("N")
      ->transform(WholeNumberCheck(1, kMostJobs, [](const std::string& t) {
        return "--jobs needs a whole number from 1 to " + std::to_string(kMostJobs) + ", not '" +
               t + "'";
      }));
}

void UnitsOption(CLI::App& app, std::string& units, const char* what) {
  app.add_option("--units", units, what)
      ->type_name("SI|MKS|English")
      ->check(Check([](const std::string& t) { return UnitSystemFromText(t).has_value(); },
                    [](const std::string&) { return "--units takes SI, MKS or English"; }));
}

// The workspace of --dir for a command: an existing folder, cleared of the temporaries that
// killed writers left there (Workspace::Open).
Workspace CommandWorkspace(const std::filesystem::path& dir) {
  try {
    return Workspace::Open(dir);
  } catch (const ProgramError& e) {
    throw std::runtime_error(e.detail() + " (create one with 'vortanx init " + dir.string() + "')");
  }
}

// The one name a command takes.
const std::string& OneName(const std::vector<std::string>& names, const char* what) {
  if (names.empty()) throw UsageError("no " + std::string(what));
  if (names.size() > 1)
    throw UsageError("one " + std::string(what) + " only ('" + names[1] + "' is a second)");
  return names[0];
}

std::vector<std::string> ParameterFileNames(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(ParameterFileNameOf(name));
  return files;
}

// ---- What is said on standard error ------------------------------------------------------

// Whether the UTF-8 bytes at `at` are a character that changes how a terminal shows the text
// after it: a C1 control (U+0080 to U+009F) or a bidirectional control (U+200E, U+200F, U+202A
// to U+202E, U+2066 to U+2069). Returns its length in bytes, 0 for any other.
std::size_t HiddenControl(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
  if (byte(0) != 0xE2) return 0;
  const unsigned b1 = byte(1), b2 = byte(2);
  if (b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) return 3;
  if (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return 3;
  return 0;
}

// `text` as it is shown on standard error: control characters and the hidden controls above
// as \xNN for each of their bytes.
std::string Shown(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t hidden = HiddenControl(text, i);
    if (hidden == 0 && (c < 0x20 || c == 0x7F)) hidden = 1;
    if (hidden == 0) {
      shown += text[i++];
      continue;
    }
    for (; hidden > 0; --hidden, ++i) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[i]));
      shown += code;
    }
  }
  return shown;
}

// The end of a line that was cut: how much of it is not shown.
std::string CutNote(std::size_t left) {
  return " ... (" + std::to_string(left) + " more characters)";
}

// One line `text` for standard error, shown and cut to kMostShown characters.
std::string ShownLine(std::string_view text) {
  const std::string shown = Shown(text);
  if (shown.size() <= kMostShown) return shown;
  return shown.substr(0, kMostShown) + CutNote(shown.size() - kMostShown);
}

// ---- The commands ---------------------------------------------------------------------------

struct SessionRequest {
  std::string dir = ".", script;
  std::vector<std::string> names;
};

CommandCall DefineInteractive(CLI::App& app) {
  auto r = std::make_shared<SessionRequest>();
  DirOption(app, r->dir);
  app.add_option("WORD", r->names)->type_name("");
  return [r](std::ostream&, std::ostream& err) {
    if (!r->names.empty()) throw UsageError("unknown argument '" + r->names[0] + "'");
    const std::filesystem::path dir = CommandWorkspace(r->dir).dir();
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      err << "vortanx: the interactive program needs a terminal (use --headless --script FILE)\n";
      return 2;
    }
    TerminalBackend backend;
    return RunSession(backend, dir, err);
  };
}

// The text of a headless script; none when a line is longer than kMostScriptLine (a script of
// no line ends, such as /dev/zero, is refused without reading it all).
std::optional<std::string> ReadScript(std::istream& in) {
  std::string text;
  std::size_t lineLength = 0;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::string_view chunk(buffer, static_cast<std::size_t>(in.gcount()));
    for (char c : chunk) {
      lineLength = c == '\n' ? 0 : lineLength + 1;
      if (lineLength > kMostScriptLine) return std::nullopt;
    }
    text += chunk;
  }
  return text;
}

CommandCall DefineHeadless(CLI::App& app) {
  auto r = std::make_shared<SessionRequest>();
  app.add_option("--script", r->script, "the script of keys and checks")->type_name("FILE");
  DirOption(app, r->dir);
  app.add_option("WORD", r->names)->type_name("");
  return [r](std::ostream&, std::ostream& err) {
    if (!r->names.empty()) throw UsageError("unknown argument '" + r->names[0] + "'");
    if (r->script.empty()) throw UsageError("--headless needs --script FILE");
    const std::filesystem::path dir = CommandWorkspace(r->dir).dir();
    std::ifstream in(r->script, std::ios::binary);
    std::error_code ec;
    // A folder opens like a file but reads as nothing: it is said, not run as an empty script.
    if (!in || std::filesystem::is_directory(r->script, ec)) {
      err << "vortanx: cannot read script " << ShownLine(r->script) << "\n";
      return 2;
    }
    const std::optional<std::string> text = ReadScript(in);
    if (!text) {
      err << "vortanx: " << ShownLine(r->script) << ": a line is longer than " << kMostScriptLine
          << " characters\n";
      return 2;
    }
    std::unique_ptr<HeadlessBackend> backend;
    try {
      backend = std::make_unique<HeadlessBackend>(*text, std::filesystem::current_path());
    } catch (const std::invalid_argument& e) {
      err << "vortanx: " << ShownLine(r->script + ": " + e.what()) << "\n";
      return 2;
    }
    return RunSession(*backend, dir, err);
  };
}

// Takes back the folders a failed `init` created (`created`, outermost first), once they are
// empty: the files of the workspace are written as a set, so a failure leaves none of them.
void UndoInit(const std::vector<std::filesystem::path>& created) {
  std::error_code ec;
  for (auto it = created.rbegin(); it != created.rend(); ++it) std::filesystem::remove(*it, ec);
}

// Creates `dir` and the folders above it that are missing; returns those it created,
// outermost first.
std::vector<std::filesystem::path> CreateFolders(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path p = std::filesystem::absolute(dir, ec);
       !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    if (p == p.parent_path()) break;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    UndoInit(missing);
    throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  }
  return missing;
}

CommandCall DefineInit(CLI::App& app) {
  auto folders = std::make_shared<std::vector<std::string>>();
  app.add_option("DIR", *folders, "the folder of the new workspace (created when missing)");
  return [folders](std::ostream& out, std::ostream&) {
    const std::filesystem::path dir = OneName(*folders, "folder");
    const std::vector<std::filesystem::path> created = CreateFolders(dir);
    std::vector<std::string> written;
    try {
      written = InitWorkspace(CommandWorkspace(dir));
    } catch (...) {
      // A full disk or a refused write leaves nothing behind: no half workspace.
      UndoInit(created);
      throw;
    }
    const Workspace ws(dir);
    for (const auto& name : written) out << "created " << ws.PathOf(name).string() << "\n";
    if (written.empty()) out << "workspace " << dir.string() << " already complete\n";
    return 0;
  };
}

struct RunRequest {
  std::vector<std::string> names;
  std::string dir = ".";
  BatchOptions options;
};

CommandCall DefineRun(CLI::App& app) {
  auto r = std::make_shared<RunRequest>();
  app.add_option("NAME", r->names, "parameter files (.PAR is added to a name without one)");
  DirOption(app, r->dir);
  app.add_flag("--display", r->options.display, "report every step, as display option 3 does");
  app.add_flag("--printer", r->options.printer, "send the printer report to the printer sink");
  app.add_option("--print-interval", r->options.printInterval,
                 "print every 1st, 5th or 10th displayed step")
      ->type_name("1|5|10")
      ->check(Check([](const std::string& t) { return t == "1" || t == "5" || t == "10"; },
                    [](const std::string&) { return "--print-interval takes 1, 5 or 10"; }));
  JobsOption(app, r->options.jobs, "1");
  app.add_flag("--auto-start", r->options.autoStart,
               "find a start factor for a run that does not start");
  return [r](std::ostream& out, std::ostream& err) {
    if (r->names.empty()) throw UsageError("no parameter file");
    r->options.progress = ::isatty(STDERR_FILENO);
    return RunBatch(CommandWorkspace(r->dir), ParameterFileNames(r->names), r->options, out, err);
  };
}

// The --png PREFIX of the plot pictures as the output rule places it (sim/output_file.h),
// checked with the name of its first picture (PREFIX + `first`); "" stays "" (the default).
std::string PicturePrefix(const Workspace& workspace, const std::string& prefix,
                          const std::string& first) {
  if (prefix.empty()) return "";
  const std::string path = OutputPath(workspace, prefix + first, "--png").string();
  return path.substr(0, path.size() - first.size());
}

struct PlotRequest {
  std::vector<std::string> names;
  std::string dir = ".", set = "all", units, png, compare, variable;
  bool printer = false, force = false;
};

// `vortanx plot --compare`: the comparison screen of the runs named as a PNG.
int PlotComparison(const PlotRequest& r, std::ostream& out, std::ostream& err) {
  if (!r.names.empty())
    throw UsageError("--compare takes the run names ('" + r.names[0] + "' is one more)");
  if (r.set != "all") throw UsageError("--set does not go with --compare");
  if (r.printer) throw UsageError("--printer does not go with --compare");
  ComparisonPictureOptions options;
  std::istringstream list(r.compare);
  for (std::string name; std::getline(list, name, ',');) options.runs.push_back(name);
  if (options.runs.size() < 2 || options.runs.size() > 3 || r.compare.ends_with(',') ||
      std::count(options.runs.begin(), options.runs.end(), "") != 0)
    throw UsageError("--compare takes two or three run names: A,B or A,B,C");
  options.compareVariable = CompareVariableOf(r.variable.empty() ? "DX" : r.variable);
  if (!r.units.empty()) options.units = *UnitSystemFromText(r.units);
  options.force = r.force;
  const Workspace workspace = CommandWorkspace(r.dir);
  options.prefix = PicturePrefix(workspace, r.png, ".png");
  return WriteComparisonPicture(workspace, options, out, err);
}

CommandCall DefinePlot(CLI::App& app) {
  auto r = std::make_shared<PlotRequest>();
  app.add_option("NAME", r->names, "the run's parameter file");
  DirOption(app, r->dir);
  app.add_option("--set", r->set, "the plot set to draw (default: all four)")
      ->type_name("1-4|all")
      ->check(Check(
          [](const std::string& t) {
            return t == "all" || (t.size() == 1 && t[0] >= '1' && t[0] <= '4');
          },
          [](const std::string&) { return "--set takes 1, 2, 3, 4 or all"; }));
  UnitsOption(app, r->units, "the plots' units (default: those of StartUp.set)");
  app.add_option("--png", r->png, "the pictures' name before -N.png (default: the run's name)")
      ->type_name("PREFIX");
  app.add_flag("--printer", r->printer, "print each screen on the printer sink");
  app.add_option("--compare", r->compare, "the comparison screen of these runs")
      ->type_name("A,B[,C]");
  app.add_option("--variable", r->variable, "the variable compared (default DX)")
      ->type_name("VT|IC|PR|VL|DX|LX")
      ->check(
          Check([](const std::string& t) { return CompareVariableOf(t) != 0; },
                [](const std::string&) { return "--variable takes VT, IC, PR, VL, DX or LX"; }));
  app.add_flag("--force", r->force,
               "with --compare: draw runs whose parameter file is newer than their data");
  return [r](std::ostream& out, std::ostream& err) {
    if (!r->compare.empty()) return PlotComparison(*r, out, err);
    if (r->force) throw UsageError("--force goes with --compare");
    if (!r->variable.empty()) throw UsageError("--variable goes with --compare");
    const std::string& name = OneName(r->names, "run name");
    PlotPictureOptions options;
    if (r->set != "all") options.sets = {r->set[0] - '0'};
    if (!r->units.empty()) options.units = UnitSystemFromText(r->units);
    const Workspace workspace = CommandWorkspace(r->dir);
    options.prefix = PicturePrefix(workspace, r->png, "-1.png");
    options.printer = r->printer;
    options.pictures = !r->printer || !r->png.empty();
    return WritePlotPictures(workspace, ParameterFileNameOf(name), options, out, err);
  };
}

CommandCall DefinePrintout(CLI::App& app) {
  auto files = std::make_shared<std::vector<std::string>>();
  auto png = std::make_shared<std::string>();
  app.add_option("FILE", *files, "the printer file");
  app.add_option("--png", *png, "the pages' name before -N.png (default: FILE without extension)")
      ->type_name("PREFIX");
  return [files, png](std::ostream& out, std::ostream& err) {
    return ViewPrinterFile(OneName(*files, "printer file"), *png, out, err);
  };
}

CommandCall DefineReport(CLI::App& app) {
  auto r = std::make_shared<ReportRequest>();
  auto names = std::make_shared<std::vector<std::string>>();
  app.add_option("NAME", *names, "1 to 8 runs, their names joined by commas");
  UnitsOption(app, r->units, "the figure's units (default: those of StartUp.set)");
  app.add_option("--out", r->out, "the figure (default NAME-report.png or CSV-COLUMN.png)")
      ->type_name("FILE");
  app.add_flag("--force", r->force, "draw runs whose parameter file is newer than their data");
  app.add_option("--size", r->size, "the figure's size in pixels (default 1400x1000)")
      ->type_name("WxH")
      ->check(Check([](const std::string& t) { return IsFigureSize(t); },
                    [](const std::string&) {
                      return "--size takes WxH, each from 200 to 10000 (e.g. 1400x1000)";
                    }));
  DirOption(app, r->dir);
  app.add_option("--sweep", r->sweep, "a sweep's CSV to chart")->type_name("FILE.csv");
  app.add_option("--x", r->x, "the varied parameter along the x axis")->type_name("PARAM");
  app.add_option("--y", r->y, "the result column charted")->type_name("COLUMN");
  app.add_option("--group", r->group, "a curve for each value of this parameter")
      ->type_name("PARAM");
  return [r, names](std::ostream& out, std::ostream& err) {
    if (names->size() > 1)
      throw UsageError("one list of run names only (join them with commas: '" + (*names)[1] +
                       "' is a second)");
    if (!names->empty()) r->names = RunNamesOf(names->front());
    return ReportFigures(*r, out, err);
  };
}

struct SweepArgs {
  std::vector<std::string> names;
  std::string dir = ".", merge, shard, mostRows;
  SweepRequest request;
};

CommandCall DefineSweep(CLI::App& app) {
  auto a = std::make_shared<SweepArgs>();
  app.add_option("NAME", a->names, "the base set's parameter file (with --merge: more shards)");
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
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    SweepRequest& request = a->request;
    if (!a->merge.empty()) {
      if (!request.vary.empty()) throw UsageError("--vary does not go with --merge");
      std::vector<std::string> files = {a->merge};
      files.insert(files.end(), a->names.begin(), a->names.end());
      return MergeCommand(CommandWorkspace(a->dir), files, request.csv, out, err);
    }
    request.parameterFile = ParameterFileNameOf(OneName(a->names, "parameter file"));
    if (!a->shard.empty()) std::tie(request.shardK, request.shardN) = ParseShard(a->shard);
    if (!a->mostRows.empty()) request.mostRows = ParseCount("--max-rows", a->mostRows, 1);
    request.progress = ::isatty(STDERR_FILENO);
    return SweepCommand(CommandWorkspace(a->dir), request, out, err);
  };
}

struct SolveArgs {
  std::vector<std::string> names;
  std::string dir = ".";
  SolveRequest request;
};

CommandCall DefineSolve(CLI::App& app) {
  auto a = std::make_shared<SolveArgs>();
  SolveRequest& r = a->request;
  app.add_option("NAME", a->names, "the base set's parameter file");
  app.add_option("--target", r.target, "the result column and the value it should reach")
      ->type_name("COLUMN=VALUE");
  app.add_option("--vary", r.vary, "the parameter searched and its range")
      ->type_name("PARAM=LOW:HIGH");
  app.add_option("--tol", r.tolerance, "the relative tolerance of the target (default 0.005)")
      ->type_name("REL");
  app.add_flag("--auto-start", r.autoStart, "find a start factor for a run that does not start");
  app.add_option("--write", r.write, "write the set found as NEWNAME.PAR")->type_name("NEWNAME");
  app.add_flag("--force", r.force, "replace an existing NEWNAME.PAR");
  app.add_flag("--outside-limits", r.outsideLimits, "take values outside the entry limits");
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    a->request.parameterFile = ParameterFileNameOf(OneName(a->names, "parameter file"));
    return SolveCommand(CommandWorkspace(a->dir), a->request, out, err);
  };
}

struct SensitivityArgs {
  std::vector<std::string> names;
  std::string dir = ".";
  SensitivityRequest request;
};

CommandCall DefineSensitivity(CLI::App& app) {
  auto a = std::make_shared<SensitivityArgs>();
  SensitivityRequest& r = a->request;
  app.add_option("NAME", a->names, "the base set's parameter file");
  app.add_option("--output", r.output, "the result columns measured")
      ->type_name("COLUMN[,COLUMN...]");
  app.add_option("--step", r.step, "move each value by PCT % of itself (default 5)")
      ->type_name("PCT");
  app.add_flag("--auto-start", r.autoStart, "find a start factor for a run that does not start");
  JobsOption(app, r.jobs, "one per core");
  app.add_option("--csv", r.csv, "write the study as CSV to this file")->type_name("FILE");
  app.add_option("--chart", r.chart, "draw the tornado chart (.png, .svg or .pdf)")
      ->type_name("FILE");
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    a->request.parameterFile = ParameterFileNameOf(OneName(a->names, "parameter file"));
    a->request.drawChart = SensitivityChartFile;
    return SensitivityCommand(CommandWorkspace(a->dir), a->request, out, err);
  };
}

struct ToleranceArgs {
  std::vector<std::string> names;
  std::string dir = ".", shard;
  std::vector<std::string> merge;
  std::optional<std::uint64_t> samples;
  ToleranceRequest request;
  std::vector<const CLI::Option*> studyOptions;  // refused with --merge
};

// The tolerance study or the merge of its shards, as the words ask.
int RunTolerance(ToleranceArgs& args, std::ostream& out, std::ostream& err) {
  ToleranceRequest& request = args.request;
  if (!args.merge.empty()) {
    for (const CLI::Option* option : args.studyOptions)
      if (option->count() > 0)
        throw UsageError(option->get_name() + " does not go with --merge (the shards hold it)");
    ToleranceMergeRequest merge;
    merge.files = args.merge;
    merge.files.insert(merge.files.end(), args.names.begin(), args.names.end());
    merge.target = request.target;
    merge.csv = request.csv;
    merge.chart = request.chart;
    merge.json = request.json;
    merge.drawChart = ToleranceChartFile;
    return ToleranceMergeCommand(CommandWorkspace(args.dir), merge, out, err);
  }
  request.parameterFile = ParameterFileNameOf(OneName(args.names, "parameter file"));
  if (!args.samples) throw UsageError("no --samples N given");
  request.samples = *args.samples;
  if (!args.shard.empty()) std::tie(request.shardK, request.shardN) = ParseShard(args.shard);
  request.progress = ::isatty(STDERR_FILENO);
  request.drawChart = ToleranceChartFile;
  return ToleranceCommand(CommandWorkspace(args.dir), request, out, err);
}

CommandCall DefineTolerance(CLI::App& app) {
  auto a = std::make_shared<ToleranceArgs>();
  ToleranceRequest& r = a->request;
  app.add_option("NAME", a->names, "the base set's parameter file (with --merge: more shards)");
  app.add_option("--vary", r.vary,
                 "a parameter and its distribution: normal:MEAN:SD, uniform:LO:HI or "
                 "triangular:LO:MODE:HI (an SD or a half-width may be P% of the mean)")
      ->type_name("PARAM=DIST")
      ->expected(1)
      ->take_all();
  const std::string most = std::to_string(kMostToleranceSamples);
  app.add_option("--samples", a->samples, "the number of samples, 1 to " + most)
      ->type_name("N")
      ->transform(WholeNumberCheck(1, kMostToleranceSamples, [most](const std::string& t) {
        return "--samples needs a whole number from 1 to " + most + ", not '" + t + "'";
      }));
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
  app.add_option("--merge", a->merge, "join these shard CSVs into the whole study")
      ->type_name("FILE...");
  DirOption(app, a->dir);
  // The options of a study that a merge cannot take (the shards hold what they ran).
  for (const char* name :
       {"--vary", "--samples", "--seed", "--jobs", "--shard", "--auto-start", "--outside-limits"})
    a->studyOptions.push_back(app.get_option(name));
  return [a](std::ostream& out, std::ostream& err) { return RunTolerance(*a, out, err); };
}

struct SetArgs {
  std::vector<std::string> names;
  std::string dir = ".", from;
  std::optional<std::string> description;
  bool force = false, outsideLimits = false;
};

CommandCall DefineSet(CLI::App& app) {
  auto a = std::make_shared<SetArgs>();
  app.add_option("NEW", a->names, "the new set's name, then the values it changes");
  app.add_option("--from", a->from, "the base set's parameter file")->type_name("BASE");
  app.add_option("--description", a->description, "the new set's description (default: BASE's)")
      ->type_name("TEXT");
  app.add_flag("--force", a->force, "replace an existing NEW.PAR");
  app.add_flag("--outside-limits", a->outsideLimits, "take values outside the entry limits");
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    if (a->names.empty()) throw UsageError("no name for the new set");
    if (a->from.empty()) throw UsageError("no --from BASE");
    NewSetRequest request;
    request.name = a->names[0];
    request.baseFile = ParameterFileNameOf(a->from);
    request.assignments.assign(a->names.begin() + 1, a->names.end());
    request.description = a->description;
    request.force = a->force;
    request.outsideLimits = a->outsideLimits;
    return NewSetCommand(CommandWorkspace(a->dir), request, out, err);
  };
}

struct ExportArgs {
  std::vector<std::string> names;
  std::string dir = ".", units = "SI", csv;
  bool force = false;
};

CommandCall DefineExport(CLI::App& app) {
  auto a = std::make_shared<ExportArgs>();
  app.add_option("NAME", a->names, "the run's parameter file");
  UnitsOption(app, a->units, "the CSV's units (default SI)");
  app.add_option("--csv", a->csv, "write the CSV to this file, not to standard output")
      ->type_name("FILE");
  app.add_flag("--force", a->force, "export a run whose parameter file is newer than its data");
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    const std::string& name = OneName(a->names, "run name");
    return ExportCommand(CommandWorkspace(a->dir), ParameterFileNameOf(name),
                         *UnitSystemFromText(a->units), a->csv, out, err, a->force);
  };
}

CommandCall DefineVersion(CLI::App&) {
  return [](std::ostream& out, std::ostream&) {
    out << kVersion << "\n";
    return 0;
  };
}

CommandCall DefineHelp(CLI::App&);

// The commands, in the order --help lists them. The interactive program is the entry without
// a name; --headless may stand anywhere among its words.
constexpr Command kCommands[] = {
    {"", "[--dir DIR]", "start the program on workspace DIR", DefineInteractive},
    {"--headless", "--script FILE [--dir DIR]", "run the program on scripted input",
     DefineHeadless},
    {"init", "DIR", "create a workspace with the\ninstallation files", DefineInit},
    {"run",
     "NAME[.PAR]... [--dir DIR] [--display] [--printer] [--print-interval 1|5|10] [--jobs N] "
     "[--auto-start]",
     "run parameter sets without the screen", DefineRun},
    {"plot", "NAME [--dir DIR] [--set 1-4|all] [--units SI|MKS|English] [--png PREFIX] [--printer]",
     "the plot screens of a stored run as PNG\nor to the printer", DefinePlot},
    {"plot",
     "--compare A,B[,C] [--variable VT|IC|PR|VL|DX|LX] [--units SI|MKS|English] [--png PREFIX] "
     "[--force] [--dir DIR]",
     "the comparison screen of two or three\nstored runs as PNG", nullptr},
    {"printout", "FILE [--png PREFIX]", "a printer file as the pages a 9-pin\nprinter prints (PNG)",
     DefinePrintout},
    {"report",
     "NAME[,NAME...] [--units SI|MKS|English] [--out FILE] [--size WxH] [--force] [--dir DIR]",
     "a report figure of 1 to 8 runs\n(PNG, SVG or PDF by the --out extension)", DefineReport},
    {"report",
     "--sweep FILE.csv --x PARAM --y COLUMN [--group PARAM] [--out FILE] [--size WxH] [--dir DIR]",
     "a chart of a sweep's results", nullptr},
    {"sweep",
     "NAME[.PAR] --vary PARAM=VALUES [--vary ...] [--jobs N] [--csv FILE] [--auto-start] "
     "[--shard K/N] [--max-rows N] [--outside-limits] [--dir DIR]",
     "a parameter sweep as CSV (VALUES: a:b:n,\na:b:n:log or v1,v2,...)", DefineSweep},
    {"sweep", "--merge FILE... [--csv FILE] [--dir DIR]", "join the CSVs of --shard K/N runs",
     nullptr},
    {"solve",
     "NAME[.PAR] --target COLUMN=VALUE --vary PARAM=LOW:HIGH [--tol REL] [--auto-start] "
     "[--write NEWNAME] [--force] [--outside-limits] [--dir DIR]",
     "the value of PARAM in LOW..HIGH at which a\nresult column reaches VALUE", DefineSolve},
    {"sensitivity",
     "NAME[.PAR] --output COLUMN[,COLUMN...] [--step PCT] [--auto-start] [--jobs N] "
     "[--csv FILE] [--chart FILE] [--dir DIR]",
     "which values move the results most (each\nvalue moved by PCT %, default 5)",
     DefineSensitivity},
    {"tolerance",
     "NAME[.PAR] --vary PARAM=DIST [--vary ...] --samples N [--seed S] [--target COLUMN>=VALUE] "
     "[--csv FILE] [--chart FILE] [--json] [--jobs N] [--shard K/N] [--auto-start] "
     "[--outside-limits] [--dir DIR]",
     "how the scatter of a set-up spreads into\nthe results (DIST: normal:MEAN:SD,\n"
     "uniform:LO:HI or triangular:LO:MODE:HI)",
     DefineTolerance},
    {"tolerance",
     "--merge FILE... [--target COLUMN>=VALUE] [--csv FILE] [--chart FILE] [--json] [--dir DIR]",
     "join the CSVs of --shard K/N runs", nullptr},
    {"set",
     "NEW --from BASE [PARAM=VALUE ...] [--description TEXT] [--force] [--outside-limits] "
     "[--dir DIR]",
     "a new parameter file from a base set", DefineSet},
    {"export", "NAME [--units SI|MKS|English] [--csv FILE] [--force] [--dir DIR]",
     "a stored run as one CSV", DefineExport},
    {"--help", "| --version", "", DefineHelp},
    {"--version", "", "", DefineVersion},
};

// ---- Help and usage -----------------------------------------------------------------------

// The entries of the command `name` (one per usage line).
std::vector<const Command*> EntriesOf(std::string_view name) {
  std::vector<const Command*> entries;
  for (const Command& command : kCommands)
    if (command.name == name) entries.push_back(&command);
  return entries;
}

// The words of a usage line, a bracketed option with its value kept as one ("[--dir DIR]"),
// so that --help never breaks a line inside one.
std::vector<std::string> UsageGroups(std::string_view usage) {
  std::vector<std::string> groups;
  std::istringstream words{std::string(usage)};
  int depth = 0;
  for (std::string word; words >> word;) {
    if (depth > 0)
      groups.back() += " " + word;
    else
      groups.push_back(word);
    depth += static_cast<int>(std::count(word.begin(), word.end(), '[')) -
             static_cast<int>(std::count(word.begin(), word.end(), ']'));
  }
  return groups;
}

// The command line of one entry: `line` ("Usage: vortanx") followed by the command's name and
// its usage words, wrapped at 92 columns, continued under the words after the name.
std::string UsageLine(std::string line, const Command& command) {
  constexpr std::size_t kWidth = 92;
  if (*command.name) line += std::string(" ") + command.name;
  const std::string continued(line.size() + 1, ' ');
  for (const std::string& word : UsageGroups(command.usage)) {
    const std::size_t lineStart = line.rfind('\n') + 1;  // 0 on the first line
    if (line.size() - lineStart + 1 + word.size() > kWidth)
      line += "\n" + continued + word;
    else
      line += " " + word;
  }
  return line;
}

// One entry's lines of --help: its command line, with its summary from column kSummaryColumn
// (below the line when the line is longer).
std::string HelpLines(const Command& command, bool first) {
  constexpr std::size_t kSummaryColumn = 48;
  const std::string indent(kSummaryColumn, ' ');
  std::string line = UsageLine(first ? "Usage: vortanx" : "       vortanx", command);
  std::string_view summary = command.summary;
  if (summary.empty()) return line + "\n";
  const std::size_t lastLength = line.size() - (line.rfind('\n') + 1);
  line +=
      lastLength < kSummaryColumn ? std::string(kSummaryColumn - lastLength, ' ') : "\n" + indent;
  for (std::size_t end; (end = summary.find('\n')) != std::string_view::npos;) {
    line += std::string(summary.substr(0, end)) + "\n" + indent;
    summary.remove_prefix(end + 1);
  }
  return line + std::string(summary) + "\n";
}

CommandCall DefineHelp(CLI::App&) {
  return [](std::ostream& out, std::ostream&) {
    bool first = true;
    for (const Command& command : kCommands) {
      if (std::string_view(command.name) == "--version") continue;  // on the --help line
      out << HelpLines(command, first);
      first = false;
    }
    out << kHelpEnd;
    return 0;
  };
}

// The usage lines of command `name` ("usage: vortanx NAME ..."), each wrapped as --help wraps
// it.
std::string UsageLines(std::string_view name) {
  std::string lines;
  for (const Command* entry : EntriesOf(name))
    lines += UsageLine(lines.empty() ? "usage: vortanx" : "       vortanx", *entry) + "\n";
  return lines;
}

// `vortanx CMD --help`: the command's usage lines, what it does, and its options.
void CommandHelp(std::string_view name, const CLI::App& app, std::ostream& out) {
  const std::vector<const Command*> entries = EntriesOf(name);
  out << UsageLines(name) << "\n";
  for (const Command* entry : entries) {
    std::string summary = entry->summary;
    std::replace(summary.begin(), summary.end(), '\n', ' ');
    if (!summary.empty()) out << (entries.size() > 1 ? "  " : "") << summary << "\n";
  }
  out << "\nOptions:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_description().empty() || option == app.get_help_ptr()) continue;
    std::string left = option->get_name();
    if (option->get_type_size() != 0 && !option->get_positional())
      left += " " + option->get_type_name();
    rows.emplace_back(left, option->get_description());
  }
  rows.emplace_back("-h, --help", "show this help");
  std::size_t width = 0;
  for (const auto& [left, right] : rows) width = std::max(width, left.size());
  for (const auto& [left, right] : rows)
    out << "  " << left << std::string(width - left.size() + 2, ' ') << right << "\n";
}

// The one line of a usage error CLI11 found, in the program's words.
std::string UsageLine(const CLI::ParseError& e) {
  std::string text = e.what();
  const std::size_t colon = text.find(": ");
  const std::string option = colon == std::string::npos ? "" : text.substr(0, colon);
  if (dynamic_cast<const CLI::ValidationError*>(&e) && colon != std::string::npos)
    return text.substr(colon + 2);  // the validator's own line, after CLI11's option name
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    if (text.find("At Most") != std::string::npos) return option + " is given more than once";
    if (!option.empty() && option.starts_with("--")) return option + " needs a value";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e) && text.find("flag") != std::string::npos)
    return option + " takes no value";
  return text;
}

// ---- Dispatch -------------------------------------------------------------------------------

// A stream buffer that puts "vortanx CMD: " before every line written through it (after a
// carriage return too, for progress lines that overwrite themselves), with each line shown as
// ShownLine shows it.
class PrefixedLines : public std::streambuf {
 public:
  PrefixedLines(std::streambuf* target, std::string prefix)
      : target_(target), prefix_(std::move(prefix)) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n' || c == '\r') {
      if (!Put(pending_) || (cut_ > 0 && !Raw(CutNote(cut_)))) return traits_type::eof();
      pending_.clear();
      started_ = false;
      shownCount_ = cut_ = 0;
      return target_->sputc(static_cast<char>(c));
    }
    pending_ += static_cast<char>(c);
    if (pending_.size() >= 4096 && !Put(pending_)) return traits_type::eof();
    return c;
  }
  int sync() override {
    if (!Put(pending_)) return -1;
    return target_->pubsync();
  }

 private:
  // Writes `text` of the current line (the prefix first), as far as the line may be shown.
  bool Put(std::string& text) {
    if (text.empty()) return true;
    if (!started_ && !Raw(prefix_)) return false;
    started_ = true;
    const std::string shown = Shown(text);
    text.clear();
    const std::size_t room = kMostShown - std::min(kMostShown, shownCount_);
    const std::size_t now = std::min(room, shown.size());
    shownCount_ += now;
    cut_ += shown.size() - now;
    return Raw(shown.substr(0, now));
  }
  bool Raw(const std::string& text) {
    return target_->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
           static_cast<std::streamsize>(text.size());
  }

  std::streambuf* target_;
  std::string prefix_;
  std::string pending_;         // the current line's text not written yet
  bool started_ = false;        // the current line's prefix is written
  std::size_t shownCount_ = 0;  // characters of the current line written
  std::size_t cut_ = 0;         // characters of the current line left out
};

// Finds the command of `args` (taking its name off them).
const Command& FindCommand(std::vector<std::string>& args) {
  for (const Command& command : kCommands) {
    if (!args.empty() && args[0] == command.name && args[0].find('-') != 0) {
      args.erase(args.begin());
      return command;
    }
  }
  // The options of the interactive program stand in any order. --help and --version take
  // precedence over all other words, which they ignore.
  for (std::string_view name : {"--help", "-h", "--version", "--headless"}) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) continue;
    if (name == "--headless") {
      args.erase(it);
    } else {
      args.clear();
    }
    if (name == "-h") name = "--help";
    for (const Command& command : kCommands)
      if (command.name == name) return command;
  }
  return kCommands[0];
}

// Says a usage error: its line, then the command's usage lines (or where to find them).
int SayUsage(const Command& command, const std::string& who, const std::string& problem) {
  std::cerr << who << ": " << ShownLine(problem) << "\n";
  if (*command.name == '\0' || *command.name == '-') {
    std::cerr << "Try 'vortanx --help' for more information.\n";
  } else {
    std::cerr << UsageLines(command.name);
  }
  return 2;
}

// Standard output as the commands write it: buffered, written with write(2), the first failure
// kept (a full disk, a closed pipe) so that the command can say it.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  ~StandardOutput() override { Drain(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes what is buffered and closes standard output: "" when all went out, else the line
  // that says why not.
  std::string Close() {
    Drain();
    if (error_ == 0 && ::close(STDOUT_FILENO) != 0 && errno != EINTR) error_ = errno;
    closed_ = true;
    return error_ == 0 ? "" : "cannot write standard output: " + std::string(std::strerror(error_));
  }

 protected:
  int overflow(int c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) sputc(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const char* at = pbase();
    while (error_ == 0 && !closed_ && at < pptr()) {
      const ssize_t n = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        break;
      }
      at += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }

  char buffer_[1 << 16];
  int error_ = 0;
  bool closed_ = false;
};

// Ends standard output; a failure there is the command's failure.
int EndOutput(StandardOutput& output, const std::string& who, int status) {
  const std::string fault = output.Close();
  if (fault.empty()) return status;
  std::cerr << who << ": " << fault << "\n";
  return status == 0 ? 1 : status;
}

// True when the command draws a figure: report (its help too: its words are the figure
// program's), or a command given --chart, unless it asks for its help. (A word that only looks
// like one of these hands the command over needlessly, never wrongly.)
bool DrawsFigure(const Command& command, const std::vector<std::string>& words) {
  if (std::string_view(command.name) == "report") return true;
  auto given = [&](auto pick) { return std::any_of(words.begin(), words.end(), pick); };
  return !given([](const std::string& w) { return w == "--help" || w == "-h"; }) &&
         given([](const std::string& w) { return w == "--chart" || w.starts_with("--chart="); });
}

int Main(std::vector<std::string> args) {
  const std::vector<std::string> given = args;
  const Command& command = FindCommand(args);
  const bool named = *command.name && command.name[0] != '-';
  const std::string who = named ? std::string("vortanx ") + command.name : "vortanx";
  const bool session = command.define == DefineInteractive || command.define == DefineHeadless;
  PrefixedLines prefixed(std::cerr.rdbuf(), who + ": ");
  std::ostream err(session ? std::cerr.rdbuf() : &prefixed);
  StandardOutput standardOutput;
  std::ostream out(&standardOutput);
  // A closed pipe on standard output is said as a failure of the command, not a silent end.
  if (!session) std::signal(SIGPIPE, SIG_IGN);
  // The terminal's character set is the environment's; nothing else follows the locale (the
  // program's numbers and files are the same everywhere).
  if (session) std::setlocale(LC_CTYPE, "");
  int status = 0;
  try {
    // A figure is drawn by the program that has the drawing libraries: the whole command runs
    // there, with the same words.
    if (!ProgramDrawsFigures() && DrawsFigure(command, args)) HandToFigureProgram(given);
    CLI::App app(command.summary, who);
    app.allow_extras();
    app.set_help_flag(named ? "-h,--help" : "", "show this help");
    const CommandCall call = command.define(app);
    std::reverse(args.begin(), args.end());
    try {
      app.parse(args);
    } catch (const CLI::CallForHelp&) {
      CommandHelp(command.name, app, out);
      return EndOutput(standardOutput, who, 0);
    } catch (const CLI::ParseError& e) {
      return SayUsage(command, who, UsageLine(e));
    }
    for (const std::string& extra : app.remaining())
      if (extra.size() > 1 && extra[0] == '-') throw UsageError("unknown option '" + extra + "'");
    status = call(session ? std::cout : out, err);
  } catch (const UsageError& e) {
    err.flush();
    return SayUsage(command, who, e.what());
  } catch (const std::exception& e) {
    // The terminal is already restored: the interactive program restores it on its way out.
    err.flush();
    std::cerr << who << ": " << ShownLine(e.what()) << "\n";
    return 1;
  }
  err.flush();
  return session ? status : EndOutput(standardOutput, who, status);
}

}  // namespace
}  // namespace vortanx

int main(int argc, char** argv) {
  return vortanx::Main(std::vector<std::string>(argv + 1, argv + argc));
}
