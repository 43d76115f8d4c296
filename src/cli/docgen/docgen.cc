// vortanx-docgen OUTDIR: the manual pages and the shell completions, made at build time from
// the command table and each command's declared options, the texts `--help` shows:
//   OUTDIR/man/man1/vortanx.1 and vortanx-CMD.1 for every command,
//   OUTDIR/bash-completion/vortanx (bash), OUTDIR/zsh/_vortanx (zsh, through bashcompinit).
// A command or option added to the table is in all of them at the next build.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/defines.h"
#include "cli/help.h"
#include "params/value_names.h"
#include "study/variant.h"

namespace fs = std::filesystem;

namespace vortanx::cli {
namespace {

// `text` as roff text: backslashes and hyphens escaped, a leading dot or quote guarded.
std::string Roff(std::string_view text) {
  // A hyphen is escaped because roff may set a bare one as a typographic hyphen, which can't be
  // copied into a shell: "--csv" becomes "\-\-csv".
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // A dot or quote at the start of a line would make roff read it as a request; "\&" prints
  // nothing but takes that first place, so ".PAR" becomes "\&.PAR". Just the first character of
  // `text` is guarded, so callers pass one line at a time, cut by Lines or joined by OneLine.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// The newline that ends the text adds no empty last line, but empty lines inside are kept:
// "a\n\nb\n" gives "a", "" and "b". ProgramPage needs the empty one to find its split.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Table summaries hold '\n' where --help continues them on the next line; a manual page fills its
// own lines, so the break becomes a blank.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// The commands with a name of their own, in table order, each once.
std::vector<const Command*> NamedCommands() {
  // The test for a null `define` drops the further usage lines of a command. It also lets
  // CommandPage and BashCompletion call `define` on these entries without checking it.
  std::vector<const Command*> named;
  for (const Command& command : Commands())
    if (command.define != nullptr && *command.name != '\0' && *command.name != '-')
      named.push_back(&command);
  return named;
}

// Calls the help command directly, without the dispatch, and catches its output in a string.
std::string HelpText() {
  CLI::App app;
  std::ostringstream out, err;
  DefineHelp(app)(out, err);
  return out.str();
}

// The last two fields of the .TH line; the empty pair of quotes written before it by both page
// functions is the date field. The version repeats kVersion of command_table.cc and has to change
// with it.
constexpr const char* kTitle = "\"vortanx 2.0.0\" \"Vortanx manual\"\n";

std::string ProgramPage() {
  std::string page = ".TH VORTANX 1 \"\" " + std::string(kTitle);
  page += ".SH NAME\nvortanx \\- electromagnetic forming of thin-wall tubes\n";
  // .nf turns filling off, so the usage lines keep their own breaks until .fi.
  page += ".SH SYNOPSIS\n.nf\n";
  const std::vector<std::string> lines = Lines(HelpText());
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i)
    page += Roff(lines[i].starts_with("Usage: ") ? lines[i].substr(7) : lines[i].substr(7)) + "\n";
  page += ".fi\n.SH DESCRIPTION\n";
  // The first ++i steps over the empty line that ended the synopsis. Had there been none, `i`
  // would already be past the end and the description would stay empty. The .br after each line
  // keeps the breaks of the help text.
  for (++i; i < lines.size(); ++i) page += Roff(lines[i]) + "\n.br\n";
  page += ".SH COMMANDS\n";
  for (const Command* command : NamedCommands()) {
    // .BR sets its arguments in turn bold and roman and joins them, so "vortanx\-plot (1)" shows
    // as a bold name directly followed by (1).
    page += ".TP\n.BR vortanx\\-" + Roff(command->name) + " (1)\n";
    for (const Command* entry : EntriesOf(command->name))
      if (*entry->summary) page += Roff(OneLine(entry->summary)) + "\n.br\n";
  }
  return page;
}

// `command` must be the first entry of its name, since its `define` is called below; the usage
// lines and descriptions are gathered from all entries of that name.
std::string CommandPage(const Command& command) {
  const std::string name = command.name;
  std::string upper = "VORTANX-" + name;
  // The cast to unsigned char is needed because std::toupper is undefined for a negative char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string page = ".TH " + Roff(upper) + " 1 \"\" " + kTitle;
  page += ".SH NAME\nvortanx\\-" + Roff(name) + " \\- " + Roff(OneLine(command.summary)) + "\n";
  page += ".SH SYNOPSIS\n.nf\n";
  // Cuts 7 characters, the length of "Usage: ", from the front of each line. substr throws on a
  // line shorter than that, which would end the run with status 1.
  for (const std::string& line : Lines(UsageLines(name))) page += Roff(line.substr(7)) + "\n";
  page += ".fi\n.SH DESCRIPTION\n";
  for (const Command* entry : EntriesOf(name))
    if (*entry->summary) page += Roff(OneLine(entry->summary)) + ".\n.PP\n";
  page += ".SH OPTIONS\n";
  // Just the declarations are wanted here: the call that `define` returns is dropped and nothing
  // is parsed, so the command does not run.
  CLI::App app;
  command.define(app);
  for (const auto& [left, right] : OptionRows(app)) {
    // Splits "--csv FILE" into a bold "--csv" and an italic "FILE". For a flag there is no blank:
    // substr(0, npos) takes the whole text, and the italic part must be skipped, since npos + 1
    // wraps to 0 and would print the name again.
    const std::size_t blank = left.find(' ');
    page += ".TP\n";
    if (left.starts_with("-"))
      page += "\\fB" + Roff(left.substr(0, blank)) + "\\fR" +
              (blank == std::string::npos ? "" : " \\fI" + Roff(left.substr(blank + 1)) + "\\fR") +
              "\n";
    else
      page += "\\fI" + Roff(left) + "\\fR\n";
    page += Roff(right) + "\n";
  }
  // Written by hand to match the help flag that Main in dispatch.cc sets for a named command, with
  // both spellings and the same text.
  page += ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nshow this help\n";
  page += ".SH SEE ALSO\n.BR vortanx (1)\n";
  return page;
}

// ---- Completion -----------------------------------------------------------------------------

std::string Words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// With `withEquals` the words end in "=", as in "VBank=", and go with -S of _vortanx_words, so the
// value can be typed straight after.
std::string ParameterWords(bool withEquals) {
  std::vector<std::string> words;
  for (const char* name : kValueNames) words.push_back(std::string(name) + (withEquals ? "=" : ""));
  return Words(words);
}

std::string ColumnWords(bool withEquals) {
  std::vector<std::string> words;
  for (std::string_view c : NumericResultColumns())
    words.push_back(std::string(c) + (withEquals ? "=" : ""));
  return Words(words);
}

// The shell words that complete a value of the kind `type` (an option's value name or a
// positional word's name); "" for a value nothing completes (a number, a text).
std::string ValueAction(const std::string& type) {
  // The tests run from top to bottom and the first match wins, so an exact or longer form has to
  // stand before a prefix that would also take it.
  if (type == "DIR") return "_vortanx_dirs";
  if (type.starts_with("FILE") || type == "PREFIX") return "_vortanx_files";
  if (type == "NAME" || type == "BASE" || type.starts_with("NAME[")) return "_vortanx_sets";
  if (type.starts_with("PARAM=")) return "_vortanx_words -S \"" + ParameterWords(true) + "\"";
  if (type == "PARAM") return "_vortanx_words \"" + ParameterWords(false) + "\"";
  // Must come before the COLUMN prefix test, which would match this too and offer the names
  // without "=".
  if (type == "COLUMN=VALUE") return "_vortanx_words -S \"" + ColumnWords(true) + "\"";
  // Leaves no blank after the name because more may follow it directly: a comma and another
  // column, or ">=" and a value.
  if (type.starts_with("COLUMN")) return "_vortanx_words -S \"" + ColumnWords(false) + "\"";
  if (type.find('|') != std::string::npos) {
    std::vector<std::string> choices;
    std::istringstream in(type);
    for (std::string choice; std::getline(in, choice, '|');) {
      // A one-digit range is spelled out: "1-4|all" offers 1 2 3 4 all, while "1|5|10" is taken
      // word by word. "quasi-static" has a hyphen too but is not three characters long.
      if (choice.size() == 3 && choice[1] == '-' && std::isdigit(choice[0]) &&
          std::isdigit(choice[2]))
        for (char d = choice[0]; d <= choice[2]; ++d) choices.push_back(std::string(1, d));
      else
        choices.push_back(choice);
    }
    return "_vortanx_words \"" + Words(choices) + "\"";
  }
  // BashCompletion tells this case apart: an option's value then completes to nothing, and a
  // positional word gets no line.
  return "";
}

// The helpers read `cur` without setting it: it is a local of the completion function that calls
// them, visible through the shell's dynamic scoping. Errors of compopt are swallowed so that a
// shell lacking it still gets the candidates.
constexpr const char* kBashHelpers = R"sh(
# Candidates for the word being completed ($cur): -S leaves no blank after them ("VBank=").
_vortanx_words() {
  local nospace=
  if [[ $1 == -S ]]; then nospace=1; shift; fi
  COMPREPLY=($(compgen -W "$1" -- "$cur"))
  if [[ -n $nospace ]]; then compopt -o nospace 2>/dev/null || true; fi
}
_vortanx_files() { COMPREPLY=($(compgen -f -- "$cur")); }
_vortanx_dirs() { COMPREPLY=($(compgen -d -- "$cur")); }
# The parameter sets of the workspace (--dir DIR, else the current folder), without .PAR.
_vortanx_sets() {
  local dir=. i f names=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --dir) dir=${COMP_WORDS[i + 1]} ;;
      --dir=*) dir=${COMP_WORDS[i]#--dir=} ;;
    esac
  done
  for f in "$dir"/*; do
    [[ -f $f ]] || continue
    f=${f##*/}
    case $f in *.[Pp][Aa][Rr]) names+=("${f%.*}") ;; esac
  done
  COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
}
)sh";

// The script decides in a fixed order: the first word completes to a command, a word after an
// option to that option's value, a word starting with "-" to an option name, and anything else to
// the command's positional words. `function` is a parameter because bash and zsh need different
// names; the caller appends the `complete` line that registers it.
std::string BashCompletion(const std::string& function) {
  std::string script =
      "# Completion of vortanx's commands, options, parameter names and the workspace's sets;\n"
      "# made by vortanx-docgen from the program's command table.\n";
  script += kBashHelpers;
  // Listed by hand, since NamedCommands leaves out the entries whose name is empty or starts with
  // "-".
  std::vector<std::string> commands = {"--help", "--version", "--headless", "--dir"};
  for (const Command* command : NamedCommands()) commands.push_back(command->name);
  script += function + "() {\n";
  script += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n";
  script += "  if ((COMP_CWORD == 1)); then\n    _vortanx_words \"" + Words(commands) +
            "\"\n    return\n  fi\n";
  script += "  local command=${COMP_WORDS[1]}\n";
  script += "  case \"$command $prev\" in\n";
  // One pass over the commands fills three case blocks. The one for option values goes straight
  // into `script`; these two are collected aside and appended after it.
  std::string options = "  case $command in\n", positional = "  case $command in\n";
  for (const Command* command : NamedCommands()) {
    CLI::App app;
    command->define(app);
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
      if (option == app.get_help_ptr()) continue;
      const std::string action = ValueAction(option->get_type_name());
      if (option->get_positional()) {
        std::string kind = option->get_name();
        // `set NEW PARAM=VALUE ...`: the words after the new set's name are assignments.
        const std::string what = kind == "NEW" ? ValueAction("PARAM=VALUE") : ValueAction(kind);
        // Bash runs the first line that matches, so a command's first positional word with an
        // action decides for all of them.
        if (!what.empty())
          positional += "    " + std::string(command->name) + ") " + what + " ;;\n";
        continue;
      }
      names.push_back(option->get_name());
      // A type size of 0 marks a flag, which takes no value, so the word after it is completed
      // like any other. An option whose value can't be completed, such as a number, still gets a
      // line that returns with no candidates, so that no file or set names are offered there.
      if (option->get_type_size() != 0)
        script += "    \"" + std::string(command->name) + " " + option->get_name() + "\") " +
                  (action.empty() ? "COMPREPLY=()" : action) + "; return ;;\n";
    }
    names.push_back("--help");
    options += "    " + std::string(command->name) + ") _vortanx_words \"" + Words(names) +
               "\"; return ;;\n";
  }
  script += "  esac\n";
  script += "  if [[ $cur == -* ]]; then\n" + options + "  esac\n  fi\n";
  script += positional + "  esac\n}\n";
  return script;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Written beside the target and then renamed over it, so a failed write leaves the earlier file
  // untouched and no half-written page under the final name.
  const fs::path temp = path.string() + ".tmp";
  std::ofstream out(temp, std::ios::binary);
  out << text;
  // Closed before the check because buffered text may fail to reach the disk only at this point,
  // which sets the stream's fail state.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + temp.string());
  fs::rename(temp, path);
}

// Stops at the first file that fails, by exception; files written before it remain.
int Generate(const fs::path& dir) {
  Write(dir / "man/man1/vortanx.1", ProgramPage());
  for (const Command* command : NamedCommands())
    Write(dir / "man/man1" / ("vortanx-" + std::string(command->name) + ".1"),
          CommandPage(*command));
  Write(dir / "bash-completion/vortanx",
        BashCompletion("_vortanx") + "complete -F _vortanx vortanx\n");
  // "#compdef" has to be the first line for zsh's completion system to pick the file up. zsh loads
  // the file as a function called _vortanx, so the bash function inside gets another name, and
  // bashcompinit must run before `complete` exists.
  Write(dir / "zsh/_vortanx",
        "#compdef vortanx\n"
        "# zsh: the bash completion through bashcompinit.\n"
        "autoload -U +X bashcompinit && bashcompinit\n" +
            BashCompletion("_vortanx_bash") +
            "complete -F _vortanx_bash vortanx\n"
            "# The first completion, which loaded this file, too.\n"
            "_bash_complete -F _vortanx_bash \"$@\"\n");
  return 0;
}

}  // namespace
}  // namespace vortanx::cli

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vortanx-docgen OUTDIR\n";
    return 2;
  }
  // Errors from a command's `define`, from substr or from the file system all end here as one line
  // and status 1, so a build step that runs this sees the failure.
  try {
    return vortanx::cli::Generate(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "vortanx-docgen: " << e.what() << "\n";
    return 1;
  }
}
