// The figure calls of `vortanx-figures`: the report library itself.
#include "figures/figures.h"
#include "report/report_command.h"
#include "report/tolerance_chart.h"
#include "report/tornado_chart.h"

namespace vortanx {

// Answers the figure calls inside this process by passing their arguments to the report library,
// and since this function returns true, Main runs drawing commands here instead of handing them to
// another program.
bool ProgramDrawsFigures() { return true; }

// Main calls this only when ProgramDrawsFigures() is false, so getting here is a programming
// error, hence logic_error.
[[noreturn]] void HandToFigureProgram(const std::vector<std::string>&) {
  throw std::logic_error("the figure program hands nothing over");
}

int ReportFigures(const ReportRequest& request, std::ostream& out, std::ostream& err) {
  return ReportCommand(request, out, err);
}

bool IsFigureSize(const std::string& text) { return ParseFigureSize(text).has_value(); }

std::vector<std::string> RunNamesOf(const std::string& list) { return SplitRunNames(list); }

std::string SensitivityChartFile(const SensitivityStudy& study, const std::string& fileName) {
  return DrawSensitivityChartFile(study, fileName);
}

std::string ToleranceChartFile(const ToleranceTable& table, const ToleranceSummary& summary,
                               const std::string& title, const std::string& fileName) {
  return DrawToleranceChartFile(table, summary, title, fileName);
}

}  // namespace vortanx
