#include "app/error_handler.h"

#include "platform/toolkit/alert_box.h"

namespace vortanx {
namespace {

constexpr std::size_t kAlertWidth = 54;  // characters inside the alert box

// A line broken at blanks into alert lines of at most `width` characters ("|" between).
std::string Wrap(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "|";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

ErrorOutcome HandleError(Program& program, const ProgramError& error) {
  Platform& platform = program.platform;
  if (program.PlotActive == -1 || platform.InGraphicsMode()) platform.LeaveGraphics();
  const ErrorReport report = ReportOf(error);
  std::string message;
  // The first line is the table's own and fits the box; a longer detail below it is broken
  // at blanks.
  for (std::size_t i = 0; i < report.lines.size(); ++i)
    message += i ? "|" + Wrap(report.lines[i], kAlertWidth) : report.lines[i];
  AnyKeyAlertBox(program.toolkit, 1, message, 5, 10, 9, 65);
  return report.outcome;
}

}  // namespace vortanx
