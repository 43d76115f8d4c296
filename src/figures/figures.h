// The report figures and charts, and which program draws them.
//
// They are drawn with cairo, which brings fontconfig, freetype, pixman and the X11 libraries:
// loading and binding those would be most of the start-up of every command. So `vortanx` is
// built without them (and, where Debian ships the static archives, linked statically), and
// `vortanx-figures` is the same program, the same command table included, with them. A
// command that draws a figure (`report`, any `--chart`) is handed over whole to
// `vortanx-figures` with the same words before they are read (HandToFigureProgram); every other
// command never maps a drawing library.
//
// `vortanx-figures` is looked for beside the program (the build folder), then in
// LIBEXECDIR/vortanx relative to the program's folder BINDIR (where `cmake --install` puts it).
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/report_command.h"  // ReportRequest alone: no drawing call is made through it

namespace vortanx {

struct SensitivityStudy;
struct ToleranceSummary;
class ToleranceTable;

// True in `vortanx-figures`, false in `vortanx`.
bool ProgramDrawsFigures();

// The program that draws the figures for program file `program` (see above). Throws
// std::runtime_error saying where it was looked for when it is in neither place.
std::filesystem::path FigureProgramFor(const std::filesystem::path& program);

// Replaces this process by the figure program with the words `args` (argv without the
// program's name): its output, exit status and signals are the command's own. Returns only by
// throwing std::runtime_error (no figure program, or the system refused to start it).
// REQUIRES: !ProgramDrawsFigures(); nothing printed yet that is not flushed.
[[noreturn]] void HandToFigureProgram(const std::vector<std::string>& args);

// The figure calls of the command table: the report library's own (report/report_command.h,
// report/tornado_chart.h). A new chart is one more function here and in both programs' files.
// In `vortanx` they throw std::logic_error: a command that draws is handed over before its
// words are read.
int ReportFigures(const ReportRequest& request, std::ostream& out, std::ostream& err);
bool IsFigureSize(const std::string& text);  // a valid --size WxH
std::vector<std::string> RunNamesOf(const std::string& list);
std::string SensitivityChartFile(const SensitivityStudy& study, const std::string& fileName);
std::string ToleranceChartFile(const ToleranceTable& table, const ToleranceSummary& summary,
                               const std::string& title, const std::string& fileName);

}  // namespace vortanx
