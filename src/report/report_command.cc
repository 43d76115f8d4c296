/*
 * Turns a report request into a figure file. ReportCommand checks the request, settles the output
 * name and the format its extension asks for, opens the workspace, and has Draw produce the whole
 * picture in memory before it is written. Draw follows one of two paths: a sweep's CSV is parsed
 * and charted, or the named runs are loaded one after another and drawn together. Bad usage is
 * thrown as UsageError, while failures in the files come as other errors.
 */
#include "report/report_command.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "params/entry_units.h"
#include "params/settings.h"
#include "platform/command_error.h"
#include "platform/program_error.h"
#include "platform/workspace.h"
#include "report/run_report.h"
#include "report/sweep_chart.h"
#include "sim/output_file.h"
#include "study/grid.h"

namespace vortanx {

namespace {

// Both limits are themselves allowed. The --size message in CheckRequest spells out the same
// numbers, so change them together.
constexpr double kSmallestSide = 200, kLargestSide = 10000;

// A plain file name is a file of the workspace; a path is taken as it is.
std::filesystem::path Place(const std::string& file, const std::string& dir) {
  // One slash anywhere makes it a path: "S.csv" becomes DIR/S.csv, but "./S.csv" is looked up from
  // the process's current directory.
  if (file.find('/') != std::string::npos) return file;
  return std::filesystem::path(dir) / file;
}

// The checks of a request before anything is read; throws UsageError.
void CheckRequest(const ReportRequest& o) {
  if (!o.sweep.empty()) {
    if (!o.names.empty()) throw UsageError("--sweep takes no run names");
    if (o.x.empty() || o.y.empty()) throw UsageError("--sweep needs --x PARAM and --y COLUMN");
    return;
  }
  if (!o.x.empty() || !o.y.empty() || !o.group.empty())
    throw UsageError("--x, --y and --group need --sweep");
  if (o.names.empty()) throw UsageError("no run name");
  // SplitRunNames keeps the gap in "A,,B" as an empty name, which is refused here rather than
  // looked up as a file.
  for (const std::string& n : o.names)
    if (n.empty()) throw UsageError("an empty run name in the list");
  if (o.names.size() > kMostReportRuns)
    throw UsageError("at most " + std::to_string(kMostReportRuns) + " runs in one figure (" +
                     std::to_string(o.names.size()) + " given)");
  if (!o.units.empty() && !UnitSystemFromText(o.units))
    throw UsageError("--units takes SI, MKS or English");
  if (!o.size.empty() && !ParseFigureSize(o.size))
    throw UsageError("--size takes WxH, each from 200 to 10000 (e.g. 1400x1000)");
}

// The units of --units, else those of the workspace's "StartUp.set" as the plots take them
// (SI without one, or for one that cannot be read or names no unit system).
UnitSystem UnitsOf(const Workspace& workspace, const std::string& option) {
  // The dereference relies on CheckRequest having refused unknown unit names for run figures, the
  // one kind of figure that asks for units.
  if (!option.empty()) return *UnitSystemFromText(option);
  if (!workspace.Exists(kStartUpFile)) return UnitSystem::kSI;
  try {
    return ReadStartupSettings(workspace).Units.ValueOr(UnitSystem::kSI);
  } catch (const ProgramError&) {
    return UnitSystem::kSI;  // an unreadable file: the settings of a fresh workspace
  }
}

// Folders and extensions are dropped from the input names: runs "A.PAR" and "B" give
// "A-B-report.png", and sweep "out/S.CSV" with column "points" gives "S-points.png".
std::string DefaultOut(const ReportRequest& o) {
  if (!o.sweep.empty()) {
    return std::filesystem::path(o.sweep).stem().string() + "-" + o.y + ".png";
  }
  std::string joined;
  for (const std::string& n : o.names)
    joined += (joined.empty() ? "" : "-") + std::filesystem::path(n).stem().string();
  return joined + "-report.png";
}

// Returns the finished bytes of the picture and writes nothing itself.
std::string Draw(const Workspace& workspace, const ReportRequest& o, ImageFormat format,
                 FigureSize size) {
  if (!o.sweep.empty()) {
    const std::filesystem::path csv = Place(o.sweep, o.dir);
    std::ifstream in(csv, std::ios::binary);
    // Opening a folder as a stream can succeed on some platforms, so the file type is checked too.
    // The error_code form keeps that check from throwing its own exception in place of "File not
    // found".
    std::error_code ec;
    if (!in || !std::filesystem::is_regular_file(csv, ec))
      throw ProgramError(kFileNotFound, "File not found: " + csv.string());
    std::ostringstream text;
    text << in.rdbuf();
    const SweepTable table = ParseSweepCsv(text.str(), o.sweep);
    return DrawSweepChart(table, {o.x, o.y, o.group, o.sweep}, format, size);
  }
  std::vector<ReportRun> runs;
  for (const std::string& name : o.names) {
    try {
      runs.push_back(LoadReportRun(workspace, name, o.force));
    } catch (const ProgramError& e) {
      // The first run that fails ends the drawing, and its parameter file name goes into the
      // failure, since the list may hold several runs.
      throw CommandFailure(FileFailure(ParameterFileNameOf(name), e));
    }
  }
  return DrawRunReport(runs, UnitsOf(workspace, o.units), format, size);
}

}  // namespace

// Both numbers must fill their side of the "x" exactly. "800x600" passes; "800x600px" leaves text
// over, "x600" has no first number, and " 800x600" fails because from_chars skips no blanks. A
// number too large for int is reported as an error as well.
std::optional<FigureSize> ParseFigureSize(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  int w = 0, h = 0;
  const char* end = text.data() + text.size();
  auto [pw, ew] = std::from_chars(text.data(), text.data() + x, w);
  auto [ph, eh] = std::from_chars(text.data() + x + 1, end, h);
  if (ew != std::errc() || eh != std::errc() || pw != text.data() + x || ph != end)
    return std::nullopt;
  // from_chars accepts a minus sign, so "-800x600" gets as far as this range check and is refused
  // here.
  if (w < kSmallestSide || h < kSmallestSide || w > kLargestSide || h > kLargestSide)
    return std::nullopt;
  return FigureSize{double(w), double(h)};
}

// An empty list gives one empty name, not none. After the last comma the length passed to substr
// runs past the end, which substr cuts to the rest of the text.
std::vector<std::string> SplitRunNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

int ReportCommand(const ReportRequest& request, std::ostream& out, std::ostream&) {
  CheckRequest(request);
  const std::string outName = request.out.empty() ? DefaultOut(request) : request.out;
  // The format is settled before the workspace is opened, so a wrong extension counts as bad usage
  // even when the folder does not exist.
  const auto format = FormatOfFileName(outName);
  if (!format) throw UsageError("--out must end in .png, .svg or .pdf ('" + outName + "')");
  const FigureSize size = request.size.empty() ? FigureSize{} : *ParseFigureSize(request.size);
  const Workspace workspace = Workspace::Open(request.dir);
  const std::filesystem::path path = OutputPath(workspace, outName, "--out");
  // Draw runs while the argument is being built, so an error in it is thrown before WriteOutputs
  // is called and an existing file stays as it was.
  WriteOutputs({{path, Draw(workspace, request, *format, size)}});
  out << "wrote " << path.string() << "\n";
  return 0;
}

}  // namespace vortanx
