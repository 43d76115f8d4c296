// The command table: every command's name, usage lines and summary, in the order --help lists
// them, and the two commands that are about the table itself (--help, --version).
#include <string_view>

#include "cli/command.h"
#include "cli/defines.h"
#include "cli/help.h"

namespace vortanx::cli {
namespace {

// Printed as it stands by --version. The manual pages carry the same words in kTitle of
// docgen/docgen.cc, a separate literal, so a new version number has to be entered in both places.
constexpr const char* kVersion = "vortanx 2.0.0";

// Opens with a newline so that an empty line parts it from the usage lines. ProgramPage in
// docgen.cc takes the help text up to its first empty line as the manual's synopsis and what
// follows as its description, so this newline has to stay.
constexpr const char* kHelpEnd =
    "\n"
    "'vortanx CMD --help' shows one command with its options.\n"
    "DIR defaults to the current directory. The printer sink is the file LPT1.PRN in the\n"
    "workspace unless VORTANX_LPT1 names a file or \"|command\".\n"
    "Exit status: 0 success, 1 fatal error, 2 bad usage, 3 headless script ran out.\n";

// The options of the model a command runs its sets with (options.h, ModelOptions).
#define MODEL_OPTIONS                                                                           \
  " [--model quasi-static|coupled] [--segments M] [--layers K] [--solver-tol REL] [--crowbar] " \
  "[--strain-limit E]"

// The commands, in the order --help lists them. The interactive program is the entry without
// a name; --headless may stand anywhere among its words.
constexpr Command kCommands[] = {
    {"", "[--dir DIR]", "start the program on workspace DIR", DefineInteractive},
    {"--headless", "--script FILE [--dir DIR]", "run the program on scripted input",
     DefineHeadless},
    {"init", "DIR", "create a workspace with the\ninstallation files", DefineInit},
    {"run",
     "NAME[.PAR]... [--dir DIR] [--display] [--printer] [--print-interval 1|5|10] [--jobs N] "
     "[--auto-start] [--no-wait]" MODEL_OPTIONS,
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
     "[--shard K/N] [--max-rows N] [--outside-limits]" MODEL_OPTIONS " [--dir DIR]",
     "a parameter sweep as CSV (VALUES: a:b:n,\na:b:n:log or v1,v2,...)", DefineSweep},
    {"sweep", "--merge FILE... [--csv FILE] [--dir DIR]", "join the CSVs of --shard K/N runs",
     nullptr},
    {"solve",
     "NAME[.PAR] --target COLUMN=VALUE --vary PARAM=LOW:HIGH [--tol REL] [--auto-start] "
     "[--write NEWNAME] [--force] [--outside-limits]" MODEL_OPTIONS " [--dir DIR]",
     "the value of PARAM in LOW..HIGH at which a\nresult column reaches VALUE", DefineSolve},
    {"sensitivity",
     "NAME[.PAR] --output COLUMN[,COLUMN...] [--step PCT] [--auto-start] [--jobs N] "
     "[--csv FILE] [--chart FILE]" MODEL_OPTIONS " [--dir DIR]",
     "which values move the results most (each\nvalue moved by PCT %, default 5)",
     DefineSensitivity},
    {"tolerance",
     "NAME[.PAR] --vary PARAM=DIST [--vary ...] --samples N [--seed S] [--target COLUMN>=VALUE] "
     "[--csv FILE] [--chart FILE] [--json] [--jobs N] [--shard K/N] [--auto-start] "
     "[--outside-limits]" MODEL_OPTIONS " [--dir DIR]",
     "how the scatter of a set-up spreads into\nthe results (DIST: normal:MEAN:SD,\n"
     "uniform:LO:HI or triangular:LO:MODE:HI)",
     DefineTolerance},
    {"tolerance",
     "--merge FILE... [--target COLUMN>=VALUE] [--csv FILE] [--chart FILE] [--json] [--dir DIR]",
     "join the CSVs of --shard K/N runs", nullptr},
    {"set",
     "NEW --from BASE [--material NAME] [PARAM=VALUE ...] [--description TEXT] [--force] "
     "[--outside-limits] [--dir DIR]",
     "a new parameter file from a base set", DefineSet},
    {"materials", "[NAME | --markdown]",
     "the tube material library with units\nand sources, or one material", DefineMaterials},
    {"export", "NAME [--units SI|MKS|English] [--csv FILE] [--force] [--dir DIR]",
     "a stored run as one CSV", DefineExport},
    {"params", "[NAME] [--markdown]",
     "the parameters: meaning, unit, limits and\nthe entry form's label", DefineParams},
    {"--help", "| --version", "", DefineHelp},
    {"--version", "", "", DefineVersion},
};

}  // namespace

// The span views a constant array with static storage, so it and pointers to its entries stay
// valid for the whole run. Order matters to callers: FindCommand in the dispatch falls back to
// Commands()[0], so the interactive program must stay first, and it takes the first entry of a
// name, which must therefore be the one with a `define`.
std::span<const Command> Commands() { return kCommands; }

// The entries of the command `name` (one per usage line).
std::vector<const Command*> EntriesOf(std::string_view name) {
  std::vector<const Command*> entries;
  // Compares the text of the names, not their addresses, and keeps table order: "plot" gives two
  // pointers, the one with `define` first, and "run" gives one. An unknown name gives an empty
  // vector, not an error.
  for (const Command& command : kCommands)
    if (command.name == name) entries.push_back(&command);
  return entries;
}

// Declares no options, so `app` goes unused. The returned call captures nothing and may outlive
// `app`.
CommandCall DefineVersion(CLI::App&) {
  return [](std::ostream& out, std::ostream&) {
    // Goes to the stream passed in, not to std::cout, so that the dispatch sees a failed write
    // when it closes standard output and can turn the 0 returned here into status 1.
    out << kVersion << "\n";
    return 0;
  };
}

// The text is built when the returned call runs, from the table itself, so a new entry shows up
// without a change here. docgen.cc makes the same call on a string stream to fill the main manual
// page, so whatever is written to `out` ends up there too.
CommandCall DefineHelp(CLI::App&) {
  return [](std::ostream& out, std::ostream&) {
    bool first = true;
    // Walks entries, not commands: a further usage line, whose `define` is null, is printed as
    // well, so "sweep" appears twice.
    for (const Command& command : kCommands) {
      // The string_view makes this a comparison of text; two const char* would compare addresses.
      if (std::string_view(command.name) == "--version") continue;  // on the --help line
      out << HelpLines(command, first);
      // Cleared after the first entry printed, so HelpLines is told `true` once, for the
      // interactive program at the head of the table.
      first = false;
    }
    out << kHelpEnd;
    return 0;
  };
}

}  // namespace vortanx::cli
