#include "study/variant.h"

#include <charconv>

#include "params/value_names.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/memory_run.h"
#include "sim/run_model.h"
#include "sim/start_finder.h"

namespace vortanx {
namespace {

float BankEnergy(const ParameterSet& set) {
  const double C = double(set.CBank) * 1e-6;
  return static_cast<float>(0.5 * C * double(set.VBank) * double(set.VBank));
}

void Shortest(std::string& out, float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;  // 32 characters hold any float
  out.append(buf, end);
}

void CsvText(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += (c == '\r' || c == '\n') ? ' ' : c;
  }
  out += '"';
}

}  // namespace

const char* EndingName(RunEnding ending) {
  switch (ending) {
    case RunEnding::kEndOfTimeSpan:
      return "span";
    case RunEnding::kNotCompleteAtFullTimeSpan:
      return "span-bar";
    case RunEnding::kDeformationComplete:
      return "complete";
    case RunEnding::kNoConvergence:
      return "noconv";
  }
  return "fault";
}

const std::vector<std::string_view> kResultColumns = {"ending",
                                                      "message",
                                                      "points",
                                                      "end_time_us",
                                                      "deformation_mm",
                                                      "current_peak_kA",
                                                      "pressure_peak_MPa",
                                                      "velocity_peak_m_s",
                                                      "bank_energy_J",
                                                      "plastic_work_J",
                                                      "efficiency_pct",
                                                      "init_factor"};

VariantResult RunVariant(const ParameterSet& set, bool autoStart, RunData& scratch) {
  VariantResult result;
  result.bank_energy_J = BankEnergy(set);
  result.init_factor = set.InitFactor;
  MemoryRunResult run;
  try {
    if (autoStart) {
      const FoundStart found = RunWithStartFinder(set, scratch);
      run = found.run;
      result.init_factor = found.InitFactor;
    } else {
      run = RunInMemory(set, scratch);
    }
  } catch (const ProgramError& e) {
    result.ending = "fault";
    result.message = ReportOf(e).line;
    return result;
  } catch (const std::exception& e) {
    // Anything else the calculation throws is a fault of this variant, not of the sweep.
    result.ending = "fault";
    result.message = e.what();
    return result;
  }
  result.ending = EndingName(run.ending);
  result.message = run.message;
  result.points = run.NPTS;
  result.end_time_us = static_cast<float>(double(run.NPTS) * double(set.TimeStep));
  result.deformation_mm = static_cast<float>(double(run.DXLast) * 1000);
  result.current_peak_kA = static_cast<float>(double(run.ICPeak) / 1000);
  result.pressure_peak_MPa = static_cast<float>(double(run.PRPeak) / 1e6);
  result.velocity_peak_m_s = run.VLPeak;
  result.plastic_work_J = run.WDXT;
  if (result.bank_energy_J != 0)
    result.efficiency_pct =
        static_cast<float>(double(run.WDXT) / double(result.bank_energy_J) * 100);
  return result;
}

std::optional<double> ResultColumn(const VariantResult& r, std::string_view column) {
  if (r.ending == "fault") return std::nullopt;
  const std::pair<std::string_view, double> columns[] = {{"points", r.points},
                                                         {"end_time_us", r.end_time_us},
                                                         {"deformation_mm", r.deformation_mm},
                                                         {"current_peak_kA", r.current_peak_kA},
                                                         {"pressure_peak_MPa", r.pressure_peak_MPa},
                                                         {"velocity_peak_m_s", r.velocity_peak_m_s},
                                                         {"bank_energy_J", r.bank_energy_J},
                                                         {"plastic_work_J", r.plastic_work_J},
                                                         {"efficiency_pct", r.efficiency_pct},
                                                         {"init_factor", r.init_factor}};
  for (const auto& [name, value] : columns)
    if (name == column) return value;
  return std::nullopt;
}

std::string CsvHeader(const std::vector<int>& variedValues) {
  std::string header = "row";
  for (int k : variedValues) (header += ',') += kValueNames[k - 1];
  for (std::string_view column : kResultColumns) (header += ',') += column;
  return header;
}

std::string CsvRow(unsigned long long row, const std::vector<int>& variedValues,
                   const ParameterSet& set, const VariantResult& r) {
  std::string line = std::to_string(row);
  char item[kNumberTextCapacity];
  for (int k : variedValues) (line += ',').append(item, WriteNumberItem(set.Value(k), item));
  line += ',';
  line += r.ending;
  line += ',';
  CsvText(line, r.message);
  if (r.ending == "fault") {
    line += ",,,,,,,";
    Shortest(line, r.bank_energy_J);
    line += ",,,";
    Shortest(line, r.init_factor);
    return line;
  }
  (line += ',') += std::to_string(r.points);
  for (float v :
       {r.end_time_us, r.deformation_mm, r.current_peak_kA, r.pressure_peak_MPa,
        r.velocity_peak_m_s, r.bank_energy_J, r.plastic_work_J, r.efficiency_pct, r.init_factor}) {
    line += ',';
    Shortest(line, v);
  }
  return line;
}

}  // namespace vortanx
