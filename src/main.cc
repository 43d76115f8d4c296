// The command line of vortanx: one table of commands, each a usage line and a plain library
// call. A new command is one table entry (its name, its usage line, what it does, the function
// that reads its words and calls the library); --help lists the table.
//
// The words after a command's name are read by the options its usage line shows: "--opt WORD"
// (bracketed or not) takes a value, "[--flag]" none, every other word is a name. A bad word is
// a usage error (one line, the command's usage, exit status 2); anything a command throws ends
// it with one line and exit status 1.
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/session.h"
#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "params/settings.h"
#include "platform/headless_backend.h"
#include "platform/program_error.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/workspace.h"
#include "plot/comparison_picture.h"
#include "plot/plot_pictures.h"
#include "printout/printout_viewer.h"
#include "report/report_command.h"
#include "report/tornado_chart.h"
#include "sim/batch.h"
#include "study/new_set.h"
#include "study/run_export.h"
#include "study/sensitivity.h"
#include "study/solve.h"
#include "study/sweep_command.h"

namespace vortanx {
namespace {

constexpr const char* kVersion = "vortanx 2.0.0";

constexpr const char* kHelpEnd =
    "\n"
    "DIR defaults to the current directory. The printer sink is the file LPT1.PRN in the\n"
    "workspace unless VORTANX_LPT1 names a file or \"|command\".\n"
    "Exit status: 0 success, 1 fatal error, 2 bad usage, 3 headless script ran out.\n";

// A word the command cannot take: said with the command's usage, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The words after a command's name, sorted by its usage line.
struct Words {
  std::vector<std::string> names;             // the words that are no option, in order
  std::map<std::string, std::string> values;  // an option with its value ("--dir" -> "W")
  std::map<std::string, std::vector<std::string>> repeated;  // every value of each option
  std::set<std::string> flags;                               // the options without a value given
  std::vector<std::string> given;                            // all of them as given, in order

  // The value of option `option`, `fallback` when it was not given.
  std::string Value(const std::string& option, std::string fallback = "") const {
    const auto it = values.find(option);
    return it == values.end() ? fallback : it->second;
  }
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> Values(const std::string& option) const {
    const auto it = repeated.find(option);
    return it == repeated.end() ? std::vector<std::string>{} : it->second;
  }
  bool Flag(const std::string& option) const { return flags.count(option) != 0; }
  // The one name a command takes.
  const std::string& OneName(const char* what) const {
    if (names.empty()) throw UsageError("no " + std::string(what));
    if (names.size() > 1)
      throw UsageError("one " + std::string(what) + " only ('" + names[1] + "' is a second)");
    return names[0];
  }
};

// Entries of the same name are one command with several usage lines (the first entry's
// function runs it).
struct Command {
  const char* name;     // the first word; "" for the interactive program
  const char* usage;    // the words after the name, as --help and the usage errors show them
  const char* summary;  // what it does, for --help ('\n' continues it on the next line)
  int (*run)(const Words& words, std::ostream& out, std::ostream& err);
};

// The workspace of --dir (or `dir`) for a command: an existing folder, cleared of the
// temporaries that killed writers left there (Workspace::Open). When it is no folder the
// command ends with the one line that says so (exit status 1).
Workspace CommandWorkspace(const std::filesystem::path& dir) {
  try {
    return Workspace::Open(dir);
  } catch (const ProgramError& e) {
    throw std::runtime_error(e.detail() + " (create one with 'vortanx init " + dir.string() + "')");
  }
}
Workspace CommandWorkspace(const Words& words) {
  return CommandWorkspace(words.Value("--dir", "."));
}

int Interactive(const Words& words, std::ostream&, std::ostream& err) {
  if (!words.names.empty()) throw UsageError("unknown argument '" + words.names[0] + "'");
  const std::filesystem::path dir = CommandWorkspace(words).dir();
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    err << "vortanx: the interactive program needs a terminal (use --headless --script FILE)\n";
    return 2;
  }
  TerminalBackend backend;
  return RunSession(backend, dir, err);
}

int Headless(const Words& words, std::ostream&, std::ostream& err) {
  if (!words.names.empty()) throw UsageError("unknown argument '" + words.names[0] + "'");
  const std::string script = words.Value("--script");
  if (script.empty()) throw UsageError("--headless needs --script FILE");
  const std::filesystem::path dir = CommandWorkspace(words).dir();
  std::ifstream in(script, std::ios::binary);
  std::error_code ec;
  // A folder opens like a file but reads as nothing: it is said, not run as an empty script.
  if (!in || std::filesystem::is_directory(script, ec)) {
    err << "vortanx: cannot read script " << script << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::unique_ptr<HeadlessBackend> backend;
  try {
    backend = std::make_unique<HeadlessBackend>(text.str(), std::filesystem::current_path());
  } catch (const std::invalid_argument& e) {
    err << "vortanx: " << script << ": " << e.what() << "\n";
    return 2;
  }
  return RunSession(*backend, dir, err);
}

int Init(const Words& words, std::ostream& out, std::ostream& err) {
  const std::filesystem::path dir = words.OneName("folder");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "vortanx: cannot create " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  const Workspace ws = CommandWorkspace(dir);
  const auto written = InitWorkspace(ws);
  for (const auto& name : written) out << "created " << ws.PathOf(name).string() << "\n";
  if (written.empty()) out << "workspace " << dir.string() << " already complete\n";
  return 0;
}

int Run(const Words& words, std::ostream& out, std::ostream& err) {
  if (words.names.empty()) throw UsageError("no parameter file");
  BatchOptions options;
  options.display = words.Flag("--display");
  options.printer = words.Flag("--printer");
  options.autoStart = words.Flag("--auto-start");
  const std::string interval = words.Value("--print-interval", "1");
  if (interval != "1" && interval != "5" && interval != "10")
    throw UsageError("--print-interval takes 1, 5 or 10");
  options.PrintInterval = std::stoi(interval);
  const std::string jobs = words.Value("--jobs", "1");
  std::size_t used = 0;
  try {
    options.jobs = std::stoi(jobs, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != jobs.size() || options.jobs < 1)
    throw UsageError("--jobs needs a number of at least 1");
  std::vector<std::string> fileNames;
  for (const std::string& name : words.names) fileNames.push_back(ParameterFileNameOf(name));
  return RunBatch(CommandWorkspace(words), fileNames, options, out, err);
}

// plot --compare A,B[,C]: the comparison picture.
int PlotComparison(const Words& words, std::ostream& out, std::ostream& err) {
  if (!words.names.empty())
    throw UsageError("--compare takes the run names ('" + words.names[0] + "' is one more)");
  if (words.values.count("--set")) throw UsageError("--set does not go with --compare");
  if (words.Flag("--printer")) throw UsageError("--printer does not go with --compare");
  ComparisonPictureOptions options;
  std::istringstream list(words.Value("--compare"));
  for (std::string name; std::getline(list, name, ',');) options.runs.push_back(name);
  const bool trailingComma = words.Value("--compare").ends_with(',');
  if (options.runs.size() < 2 || options.runs.size() > 3 || trailingComma ||
      std::count(options.runs.begin(), options.runs.end(), "") != 0)
    throw UsageError("--compare takes two or three run names: A,B or A,B,C");
  options.CompareVariable = CompareVariableOf(words.Value("--variable", "DX"));
  if (options.CompareVariable == 0) throw UsageError("--variable takes VT, IC, PR, VL, DX or LX");
  if (words.values.count("--units")) {
    const auto units = UnitSystemFromText(words.Value("--units"));
    if (!units) throw UsageError("--units takes SI, MKS or English");
    options.units = *units;
  }
  options.prefix = words.Value("--png");
  return WriteComparisonPicture(CommandWorkspace(words), options, out, err);
}

int Plot(const Words& words, std::ostream& out, std::ostream& err) {
  if (words.values.count("--compare")) return PlotComparison(words, out, err);
  if (words.values.count("--variable")) throw UsageError("--variable goes with --compare");
  const std::string& name = words.OneName("run name");
  PlotPictureOptions options;
  const std::string set = words.Value("--set", "all");
  if (set.size() == 1 && set[0] >= '1' && set[0] <= '4') {
    options.sets = {set[0] - '0'};
  } else if (set != "all") {
    throw UsageError("--set takes 1, 2, 3, 4 or all");
  }
  if (words.values.count("--units")) {
    options.units = UnitSystemFromText(words.Value("--units"));
    if (!options.units) throw UsageError("--units takes SI, MKS or English");
  }
  options.prefix = words.Value("--png");
  options.printer = words.Flag("--printer");
  options.pictures = !options.printer || words.values.count("--png") != 0;
  return WritePlotPictures(CommandWorkspace(words), ParameterFileNameOf(name), options, out, err);
}

int Printout(const Words& words, std::ostream& out, std::ostream& err) {
  return ViewPrinterFile(words.OneName("printer file"), words.Value("--png"), out, err);
}

int Report(const Words& words, std::ostream& out, std::ostream& err) {
  return ReportCommand(words.given, out, err);
}

int Sweep(const Words& words, std::ostream& out, std::ostream& err) {
  const Workspace workspace = CommandWorkspace(words);
  if (words.values.count("--merge")) {
    std::vector<std::string> files = {words.Value("--merge")};
    files.insert(files.end(), words.names.begin(), words.names.end());
    return MergeCommand(workspace, files, words.Value("--csv"), out, err);
  }
  SweepRequest request;
  try {
    request.parameterFile = ParameterFileNameOf(words.OneName("parameter file"));
    request.vary = words.Values("--vary");
    if (words.values.count("--jobs"))
      request.jobs = static_cast<int>(ParseCount("--jobs", words.Value("--jobs"), 1));
    if (words.values.count("--shard"))
      std::tie(request.shardK, request.shardN) = ParseShard(words.Value("--shard"));
    if (words.values.count("--max-rows"))
      request.mostRows = ParseCount("--max-rows", words.Value("--max-rows"), 1);
  } catch (const StudyUsageError& e) {
    throw UsageError(e.what());
  }
  request.csv = words.Value("--csv");
  request.autoStart = words.Flag("--auto-start");
  request.outsideLimits = words.Flag("--outside-limits");
  request.progress = &err == &std::cerr && ::isatty(STDERR_FILENO);
  return SweepCommand(workspace, request, out, err);
}

int Solve(const Words& words, std::ostream& out, std::ostream& err) {
  const Workspace workspace = CommandWorkspace(words);
  SolveRequest request;
  request.parameterFile = ParameterFileNameOf(words.OneName("parameter file"));
  request.target = words.Value("--target");
  request.vary = words.Value("--vary");
  request.tolerance = words.Value("--tol");
  request.autoStart = words.Flag("--auto-start");
  request.write = words.Value("--write");
  request.force = words.Flag("--force");
  request.outsideLimits = words.Flag("--outside-limits");
  return SolveCommand(workspace, request, out, err);
}

int Sensitivity(const Words& words, std::ostream& out, std::ostream& err) {
  const Workspace workspace = CommandWorkspace(words);
  SensitivityRequest request;
  request.parameterFile = ParameterFileNameOf(words.OneName("parameter file"));
  request.output = words.Value("--output");
  request.step = words.Value("--step");
  request.autoStart = words.Flag("--auto-start");
  try {
    if (words.values.count("--jobs"))
      request.jobs = static_cast<int>(ParseCount("--jobs", words.Value("--jobs"), 1));
  } catch (const StudyUsageError& e) {
    throw UsageError(e.what());
  }
  request.csv = words.Value("--csv");
  request.chart = words.Value("--chart");
  request.drawChart = DrawSensitivityChartFile;
  return SensitivityCommand(workspace, request, out, err);
}

int Set(const Words& words, std::ostream& out, std::ostream& err) {
  if (words.names.empty()) throw UsageError("no name for the new set");
  if (!words.values.count("--from")) throw UsageError("no --from BASE");
  NewSetRequest request;
  request.name = words.names[0];
  request.baseFile = ParameterFileNameOf(words.Value("--from"));
  request.assignments.assign(words.names.begin() + 1, words.names.end());
  if (words.values.count("--description")) request.description = words.Value("--description");
  request.force = words.Flag("--force");
  request.outsideLimits = words.Flag("--outside-limits");
  return NewSetCommand(CommandWorkspace(words), request, out, err);
}

int Export(const Words& words, std::ostream& out, std::ostream& err) {
  const std::string& name = words.OneName("run name");
  std::optional<UnitSystem> units = UnitSystem::kSI;
  if (words.values.count("--units")) {
    units = UnitSystemFromText(words.Value("--units"));
    if (!units) throw UsageError("--units takes SI, MKS or English");
  }
  return ExportCommand(CommandWorkspace(words), ParameterFileNameOf(name), *units,
                       words.Value("--csv"), out, err);
}

int Version(const Words&, std::ostream& out, std::ostream&) {
  out << kVersion << "\n";
  return 0;
}

int Help(const Words&, std::ostream& out, std::ostream&);

// The commands, in the order --help lists them. The interactive program is the entry without
// a name; --headless may stand anywhere among its words.
constexpr Command kCommands[] = {
    {"", "[--dir DIR]", "start the program on workspace DIR", Interactive},
    {"--headless", "--script FILE [--dir DIR]", "run the program on scripted input", Headless},
    {"init", "DIR", "create a workspace with the\ninstallation files", Init},
    {"run",
     "NAME[.PAR]... [--dir DIR] [--display] [--printer] [--print-interval 1|5|10] [--jobs N] "
     "[--auto-start]",
     "run parameter sets without the screen", Run},
    {"plot", "NAME [--dir DIR] [--set 1-4|all] [--units SI|MKS|English] [--png PREFIX] [--printer]",
     "the plot screens of a stored run as PNG\nor to the printer", Plot},
    {"plot",
     "--compare A,B[,C] [--variable VT|IC|PR|VL|DX|LX] [--units SI|MKS|English] [--png PREFIX] "
     "[--dir DIR]",
     "the comparison screen of two or three\nstored runs as PNG", Plot},
    {"printout", "FILE [--png PREFIX]", "a printer file as the pages a 9-pin\nprinter prints (PNG)",
     Printout},
    {"report", "NAME[,NAME...] [--units SI|MKS|English] [--out FILE] [--size WxH] [--dir DIR]",
     "a report figure of 1 to 8 runs\n(PNG, SVG or PDF by the --out extension)", Report},
    {"report",
     "--sweep FILE.csv --x PARAM --y COLUMN [--group PARAM] [--out FILE] [--size WxH] [--dir DIR]",
     "a chart of a sweep's results", Report},
    {"sweep",
     "NAME[.PAR] --vary PARAM=VALUES [--vary ...] [--jobs N] [--csv FILE] [--auto-start] "
     "[--shard K/N] [--max-rows N] [--outside-limits] [--dir DIR]",
     "a parameter sweep as CSV (VALUES: a:b:n,\na:b:n:log or v1,v2,...)", Sweep},
    {"sweep", "--merge FILE... [--csv FILE] [--dir DIR]", "join the CSVs of --shard K/N runs",
     Sweep},
    {"solve",
     "NAME[.PAR] --target COLUMN=VALUE --vary PARAM=LOW:HIGH [--tol REL] [--auto-start] "
     "[--write NEWNAME] [--force] [--outside-limits] [--dir DIR]",
     "the value of PARAM in LOW..HIGH at which a\nresult column reaches VALUE", Solve},
    {"sensitivity",
     "NAME[.PAR] --output COLUMN[,COLUMN...] [--step PCT] [--auto-start] [--jobs N] "
     "[--csv FILE] [--chart FILE] [--dir DIR]",
     "which values move the results most (each\nvalue moved by PCT %, default 5)", Sensitivity},
    {"set",
     "NEW --from BASE [PARAM=VALUE ...] [--description TEXT] [--force] [--outside-limits] "
     "[--dir DIR]",
     "a new parameter file from a base set", Set},
    {"export", "NAME [--units SI|MKS|English] [--csv FILE] [--dir DIR]", "a stored run as one CSV",
     Export},
    {"--help", "| --version", "", Help},
    {"--version", "", "", Version},
};

// The command line of `command`: "vortanx NAME USAGE".
std::string CommandLine(const Command& command) {
  std::string line = "vortanx";
  for (const char* part : {command.name, command.usage})
    if (*part) line += std::string(" ") + part;
  return line;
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

// --help: the command lines, each with its summary from column 48 (below it when the line is
// longer). A command line wider than 92 columns continues under the words after its name.
int Help(const Words&, std::ostream& out, std::ostream&) {
  constexpr std::size_t kSummaryColumn = 48, kWidth = 92;
  const std::string indent(kSummaryColumn, ' ');
  bool first = true;
  for (const Command& command : kCommands) {
    if (std::string_view(command.name) == "--version") continue;  // on the --help line
    std::string line = first ? "Usage: vortanx" : "       vortanx";
    first = false;
    if (*command.name) line += std::string(" ") + command.name;
    const std::string continued(line.size() + 1, ' ');
    for (const std::string& word : UsageGroups(command.usage)) {
      const std::size_t lineStart = line.rfind('\n') + 1;  // 0 on the first line
      if (line.size() - lineStart + 1 + word.size() > kWidth)
        line += "\n" + continued + word;
      else
        line += " " + word;
    }
    std::string_view summary = command.summary;
    if (summary.empty()) {
      out << line << "\n";
      continue;
    }
    const std::size_t lastLength = line.size() - (line.rfind('\n') + 1);
    line +=
        lastLength < kSummaryColumn ? std::string(kSummaryColumn - lastLength, ' ') : "\n" + indent;
    for (std::size_t end; (end = summary.find('\n')) != std::string_view::npos;) {
      line += std::string(summary.substr(0, end)) + "\n" + indent;
      summary.remove_prefix(end + 1);
    }
    out << line << summary << "\n";
  }
  out << kHelpEnd;
  return 0;
}

// Sorts `args` by the options of the usage lines of command `name`.
Words ReadWords(std::string_view name, const std::vector<std::string>& args) {
  std::set<std::string> valued, plain;
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    std::istringstream tokens{std::string(command.usage)};
    std::vector<std::string> parts;
    for (std::string t; tokens >> t;) parts.push_back(t);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::string option = parts[i].substr(parts[i].starts_with('[') ? 1 : 0);
      if (!option.starts_with("--")) continue;
      const bool closed = option.ends_with(']');
      if (closed) option.pop_back();
      const bool takesValue = !closed && i + 1 < parts.size() && !parts[i + 1].starts_with('-') &&
                              !parts[i + 1].starts_with('[');
      (takesValue ? valued : plain).insert(option);
    }
  }
  Words words;
  words.given = args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (valued.count(a)) {
      if (i + 1 == args.size()) throw UsageError(a + " needs a value");
      words.values[a] = args[++i];
      words.repeated[a].push_back(args[i]);
    } else if (plain.count(a)) {
      words.flags.insert(a);
    } else if (a.starts_with('-') && a.size() > 1) {
      throw UsageError("unknown option '" + a + "'");
    } else {
      words.names.push_back(a);
    }
  }
  return words;
}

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

int Main(std::vector<std::string> args) {
  const Command& command = FindCommand(args);
  const std::string who = *command.name && command.name[0] != '-'
                              ? std::string("vortanx ") + command.name
                              : std::string("vortanx");
  try {
    return command.run(ReadWords(command.name, args), std::cout, std::cerr);
  } catch (const UsageError& e) {
    std::cerr << who << ": " << e.what() << "\n";
    if (who == "vortanx")
      std::cerr << "Try 'vortanx --help' for more information.\n";
    else
      for (const Command& line : kCommands)
        if (std::string_view(line.name) == command.name)
          std::cerr << (&line == &command ? "usage: " : "       ") << CommandLine(line) << "\n";
    return 2;
  } catch (const std::exception& e) {
    // The terminal is already restored: the interactive program restores it on its way out.
    std::cerr << who << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace
}  // namespace vortanx

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  return vortanx::Main(std::vector<std::string>(argv + 1, argv + argc));
}
