/*
 * Builds the help text from the command entries and rewords CLI11's parse errors as single lines.
 * A usage string is split into unbreakable groups and packed into lines of limited width; the same
 * wrapped lines then serve the full help, a command's own help and the usage lines. A command's
 * help joins them with option rows read back from its CLI::App. Nothing is kept between calls:
 * each function returns a string or list, or writes to the stream it is given.
 */
#include "cli/help.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace vortanx::cli {

// Counts the brackets still open after each word and glues the next word on while any are. For
// "[--vary A=[1,2]]" the first word leaves the depth at 1, and the second adds 1 and takes off 2,
// so the group ends there. The brackets in a usage string must balance, or later words join the
// wrong group.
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

std::string UsageLine(std::string line, const Command& command) {
  constexpr std::size_t kWidth = 92;
  if (*command.name) line += std::string(" ") + command.name;
  // Measured before any usage word is added, so continued lines start where the first word does:
  // "Usage: vortanx demo" has 19 characters, which gives 20 spaces. It counts the whole of `line`,
  // which must therefore hold no line break yet.
  const std::string continued(line.size() + 1, ' ');
  for (const std::string& word : UsageGroups(command.usage)) {
    const std::size_t lineStart = line.rfind('\n') + 1;  // 0 on the first line
    // The 1 is the space before the word. A group too wide for a line of its own is still written
    // whole.
    if (line.size() - lineStart + 1 + word.size() > kWidth)
      line += "\n" + continued + word;
    else
      line += " " + word;
  }
  return line;
}

std::string HelpLines(const Command& command, bool first) {
  constexpr std::size_t kSummaryColumn = 48;
  const std::string indent(kSummaryColumn, ' ');
  std::string line = UsageLine(first ? "Usage: vortanx" : "       vortanx", command);
  std::string_view summary = command.summary;
  if (summary.empty()) return line + "\n";
  const std::size_t lastLength = line.size() - (line.rfind('\n') + 1);
  // Only the last line of a wrapped usage counts. At 36 characters it gets 12 spaces; at 48 or
  // more the summary moves below, so at least one space always parts the two.
  line +=
      lastLength < kSummaryColumn ? std::string(kSummaryColumn - lastLength, ' ') : "\n" + indent;
  for (std::size_t end; (end = summary.find('\n')) != std::string_view::npos;) {
    line += std::string(summary.substr(0, end)) + "\n" + indent;
    summary.remove_prefix(end + 1);
  }
  return line + std::string(summary) + "\n";
}

std::string UsageLines(std::string_view name) {
  std::string lines;
  for (const Command* entry : EntriesOf(name))
    lines += UsageLine(lines.empty() ? "usage: vortanx" : "       vortanx", *entry) + "\n";
  return lines;
}

std::vector<std::pair<std::string, std::string>> OptionRows(const CLI::App& app) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CLI::Option* option : app.get_options()) {
    // An option declared without a description stays out of the help. CommandHelp writes the help
    // option's row itself.
    if (option->get_description().empty() || option == app.get_help_ptr()) continue;
    std::string left = option->get_name();
    // A type size of 0 marks a flag, which has no value to show.
    if (option->get_type_size() != 0 && !option->get_positional())
      left += " " + option->get_type_name();
    rows.emplace_back(left, option->get_description());
  }
  return rows;
}

void CommandHelp(std::string_view name, const CLI::App& app, std::ostream& out) {
  const std::vector<const Command*> entries = EntriesOf(name);
  out << UsageLines(name) << "\n";
  for (const Command* entry : entries) {
    std::string summary = entry->summary;
    // The line breaks in a summary are meant for the narrow column of HelpLines; here it runs on
    // as one line.
    std::replace(summary.begin(), summary.end(), '\n', ' ');
    if (!summary.empty()) out << (entries.size() > 1 ? "  " : "") << summary << "\n";
  }
  out << "\nOptions:\n";
  std::vector<std::pair<std::string, std::string>> rows = OptionRows(app);
  // Added before the width is measured, so that its own length counts too.
  rows.emplace_back("-h, --help", "show this help");
  std::size_t width = 0;
  for (const auto& [left, right] : rows) width = std::max(width, left.size());
  for (const auto& [left, right] : rows)
    out << "  " << left << std::string(width - left.size() + 2, ' ') << right << "\n";
}

// Works by the exception's type and CLI11's wording, where the text before the first ": " is taken
// as the option. The phrases searched for must match the library's messages; an error that fits no
// case keeps CLI11's own text.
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

}  // namespace vortanx::cli
