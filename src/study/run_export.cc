/*
 * Turns a stored run into CSV text and sends it to a stream or a file. ExportRunCsv reads the
 * parameter file first, because its SetName locates the run data and its TimeStep dates the rows;
 * it then checks that the series agree before building a row. ExportCommand resolves the output
 * path before any reading, builds the whole text in memory, and rethrows program errors with the
 * name of the file they concern.
 */
#include "study/run_export.h"

#include <charconv>
#include <cmath>

#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "platform/program_error.h"
#include "sim/output_file.h"
#include "sim/run_data_file.h"
#include "sim/run_loader.h"
#include "study/grid.h"

namespace vortanx {
namespace {

struct ExportColumn {
  const char* name;
  double factor;  // exported = recorded x factor (single-precision factors as the plots use)
};

// The columns of variables VT to LX in one unit system.
std::array<ExportColumn, kVariableCount> Columns(UnitSystem units) {
  // The entries must stay in the order of the ItemsOf list in ExportRunCsv, which pairs series and
  // columns by index alone.
  switch (units) {
    case UnitSystem::kMKS:
      return {{{"voltage_kV", 1e-3},
               {"current_kA", 1e-3},
               {"pressure_kg_cm2", double(1.02E-5f)},
               {"velocity_m_s", 1},
               {"deformation_mm", 1000},
               {"inductance_uH", 1e6}}};
    case UnitSystem::kEnglish:
      return {{{"voltage_kV", 1e-3},
               {"current_kA", 1e-3},
               {"pressure_psi", double(0.000145f)},
               {"velocity_ft_s", double(3.28083f)},
               {"deformation_mils", 39370},
               {"inductance_uH", 1e6}}};
    case UnitSystem::kSI:
      // SI leaves the switch so that the return below serves both it and a value outside the
      // enumerators.
      break;
  }
  return {{{"voltage_kV", 1e-3},
           {"current_kA", 1e-3},
           {"pressure_MPa", double(1E-6f)},
           {"velocity_m_s", 1},
           {"deformation_mm", 1000},
           {"inductance_uH", 1e6}}};
}

// Narrowing to float happens here, so callers can compute in double and round once at the end.
// to_chars without a precision gives the shortest text that reads back to the same float, at most
// about 15 characters, so the buffer always suffices.
void Shortest(std::string& out, double value) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<float>(value)).ptr);
}

}  // namespace

std::string ExportRunCsv(const Workspace& workspace, const std::string& parameterFile,
                         UnitSystem units, bool force, std::string* note) {
  const ParameterSet set = ReadParameterFile(workspace, parameterFile);
  RunLoadOptions load;
  load.parameterFile = parameterFile;
  load.force = force;
  const RunFiles run = LoadRun(workspace, set.SetName, load);
  if (note) *note = run.note;
  const std::vector<std::vector<double>> series = run.ItemsOf({kVT, kIC, kPR, kVL, kDX, kLX});
  const std::size_t items = series[0].size();
  // The series end in kTrailerLength extra items, which must not become rows.
  const std::size_t points = items - kTrailerLength;
  for (int v = 0; v < kVariableCount; ++v) {
    const double count = series[v][points + kTrailerCount - 1];
    // Comparing as doubles keeps a fractional count from being truncated into a match; the cast to
    // an integer serves the message alone.
    if (series[v].size() != items || count != static_cast<double>(points))
      throw RunFileRefused(set.SetName + kRunDataExtensions[v] + ": its point count (" +
                           std::to_string(static_cast<long long>(count)) +
                           ") is not what the run's files hold (" + std::to_string(points) + ")");
  }
  const auto columns = Columns(units);
  std::string csv = "time_us";
  for (const ExportColumn& c : columns) (csv += ',') += c.name;
  csv += '\n';
  for (std::size_t i = 0; i < points; ++i) {
    // The first row lies one step after zero: a TimeStep of 0.5 gives 0.5, 1, 1.5. Multiplying
    // instead of adding up keeps rounding errors from accumulating over a long run.
    Shortest(csv, double(i + 1) * double(set.TimeStep));
    for (int v = 0; v < kVariableCount; ++v) {
      csv += ',';
      // A recorded 5000 in the voltage column is scaled by 1e-3 and written as 5.
      Shortest(csv, static_cast<double>(static_cast<float>(series[v][i])) * columns[v].factor);
    }
    csv += '\n';
  }
  return csv;
}

int ExportCommand(const Workspace& workspace, const std::string& parameterFile, UnitSystem units,
                  const std::string& csv, std::ostream& out, std::ostream& err, bool force) {
  const std::filesystem::path path = csv.empty() ? "" : OutputPath(workspace, csv, "--csv");
  std::string text, note;
  try {
    text = ExportRunCsv(workspace, parameterFile, units, force, &note);
    if (!note.empty()) err << "note: " << note << "\n";
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(parameterFile, e));
  }
  if (csv.empty()) {
    // No "wrote" line here, and the note went to `err`, so `out` receives nothing but CSV.
    out << text;
    return 0;
  }
  try {
    WriteFileAtomically(path, text);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(path.filename().string(), e));
  }
  out << "wrote " << path.string() << '\n';
  return 0;
}

}  // namespace vortanx
