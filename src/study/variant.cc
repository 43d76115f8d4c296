/*
 * Runs one parameter set in the process and flattens the outcome, a finished run or a fault, into
 * a VariantResult that is read by column name or written as a CSV row. RunVariant fills the
 * result; ResultColumn, CsvRow and CsvRowNumbers read it, and all three ask WithoutRunNumbers
 * whether the run's numbers count. The column order is spelled out separately in kResultColumns,
 * CsvRow and CsvRowNumbers, so a column added or moved in one must be changed in the others, and a
 * new one needs its entry in ResultColumn too.
 */
#include "study/variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "params/value_names.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/memory_run.h"
#include "sim/run_model.h"
#include "sim/start_finder.h"

namespace vortanx {
namespace {

// True for the endings whose row holds no numbers of a run: a fault, a row not run.
bool WithoutRunNumbers(std::string_view ending) {
  // Not the same test as FailedEnding: a run without convergence has failed but keeps its numbers,
  // while a row outside the limits has none and yet is not counted as failed.
  return ending == kFault || ending == kOutsideLimitsEnding;
}

// A NaN would come out as the word "nan", so CsvRow tests the strain with isfinite before calling
// this.
void Shortest(std::string& out, float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;  // 32 characters hold any float
  // to_chars writes no terminating zero; only `end` tells where the text stops.
  out.append(buf, end);
}

// Text with a comma, a quote or a line break is put in quotes and its inner quotes are doubled: a
// "b", c becomes "a ""b"", c".
void CsvText(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    // Line breaks become spaces, so a row stays one physical line even when the message had
    // several.
    out += (c == '\r' || c == '\n') ? ' ' : c;
  }
  out += '"';
}

}  // namespace

// Returning data() works as a C string because each code is a view of a whole literal, which ends
// in a zero. A value outside the enumerators falls through to kFault.
const char* EndingName(RunEnding ending) {
  switch (ending) {
    case RunEnding::kEndOfTimeSpan:
    case RunEnding::kNotCompleteAtFullTimeSpan:
      return kEndOfSpan.data();
    case RunEnding::kDeformationComplete:
      return kDeformationComplete.data();
    case RunEnding::kNoConvergence:
      return kNoConvergence.data();
    case RunEnding::kTubeSplits:
      return kTubeSplits.data();
  }
  return kFault.data();
}

std::string EndingWords(std::string_view code) {
  struct Words {
    std::string_view code, words;
  };
  static constexpr Words kWords[] = {
      {kEndOfSpan, "end of time span"},     {kDeformationComplete, "deformation complete"},
      {kNoConvergence, "no convergence"},   {kTubeSplits, "tube splits"},
      {kFault, "stopped by a fault"},       {kOutsideLimitsEnding, "outside limits"},
      {"span", "end of time span"},         {"span-bar", "end of time span"},
      {"complete", "deformation complete"}, {"noconv", "no convergence"},
  };
  for (const Words& w : kWords)
    if (w.code == code) return std::string(w.words);
  return std::string(code);
}

bool FailedEnding(std::string_view code) {
  return code == kFault || code == kNoConvergence || code == "noconv";
}

// Built during start-up, so the initialiser of a static object in another source file must not
// rely on it being filled.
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

const std::vector<std::string_view>& NumericResultColumns() {
  // Filtered from kResultColumns once, on the first call, so the ten names keep the CSV's order.
  static const std::vector<std::string_view> columns = [] {
    std::vector<std::string_view> numeric;
    for (std::string_view c : kResultColumns)
      if (c != "ending" && c != "message") numeric.push_back(c);
    return numeric;
  }();
  return columns;
}

std::string NumericResultColumnList() {
  std::string list;
  for (std::string_view c : NumericResultColumns()) (list += list.empty() ? "" : ", ") += c;
  return list;
}

float BankEnergy(const ParameterSet& set) {
  // CBank is in microfarads: 100 at a VBank of 10000 gives 0.5 * 1e-4 * 1e8 = 5000 J.
  const double C = double(set.CBank) * 1e-6;
  return static_cast<float>(0.5 * C * double(set.VBank) * double(set.VBank));
}

const std::vector<std::string_view> kCoupledColumns = {"model", kStrainMaxColumn};

// Accepts strain_max whatever the model; for a quasi-static result ResultColumn then gives no
// value.
bool KnownResultColumn(std::string_view column) {
  const std::vector<std::string_view>& columns = NumericResultColumns();
  return column == kStrainMaxColumn ||
         std::find(columns.begin(), columns.end(), column) != columns.end();
}

std::string ModelIdentityText(const ModelChoice& model) {
  if (!model.Coupled()) return {};
  const coupled::Options& o = model.coupled;
  // The fields are told apart by position, so crowbar leaves its place empty when off. Changing
  // the order or the format changes the identity of every coupled study.
  return "|coupled:" + std::to_string(o.segments) + ":" + std::to_string(o.layers) + ":" +
         NumberItem(o.tolerance) + ":" + (o.crowbar ? "crowbar" : "") + ":" +
         NumberItem(o.strainLimit) + ":" + NumberItem(o.rateD) + ":" + NumberItem(o.rateP);
}

VariantResult RunVariant(const ParameterSet& set, const RunMethod& method, RunData& scratch,
                         std::optional<coupled::Result>* coupledRun) {
  // Emptied first, so that a fault does not leave the record of an earlier run with the caller.
  if (coupledRun) coupledRun->reset();
  VariantResult result;
  // These three are set before the run because a fault returns early and its CSV row still shows
  // them.
  result.bankEnergyJ = BankEnergy(set);
  result.initFactor = set.InitFactor;
  result.coupled = method.model.Coupled();
  MemoryRunResult run;
  try {
    // The coupled model is tested first, so autoStart has no effect on it.
    if (method.model.Coupled()) {
      run = RunInMemory(set, scratch, method.model);
    } else if (method.autoStart) {
      const FoundStart found = RunWithStartFinder(set, scratch);
      run = found.run;
      // The factor found replaces the set's own, which stays in the result if the finder throws.
      result.initFactor = found.InitFactor;
    } else {
      run = RunInMemory(set, scratch);
    }
  } catch (const ProgramError& e) {
    result.ending = kFault;
    result.message = ReportOf(e).line;
    return result;
  } catch (const std::exception& e) {
    // Anything else the calculation throws is a fault of this variant, not of the sweep.
    result.ending = kFault;
    result.message = e.what();
    return result;
  }
  result.ending = EndingName(run.ending);
  result.message = run.message;
  result.points = run.NPTS;
  // Steps times step length: 2000 points of 0.05 us end at 100 us. The products here are formed in
  // double and rounded to float once.
  result.endTimeUs = static_cast<float>(double(run.NPTS) * double(set.TimeStep));
  result.deformationMm = static_cast<float>(double(run.DXLast) * 1000);
  result.currentPeakKA = static_cast<float>(double(run.ICPeak) / 1000);
  result.pressurePeakMPa = static_cast<float>(double(run.PRPeak) / 1e6);
  result.velocityPeakMPerS = run.VLPeak;
  result.plasticWorkJ = run.WDXT;
  result.strainMax = run.strainMax;
  // Moved, not copied: run.coupled must not be read after this.
  if (coupledRun) *coupledRun = std::move(run.coupled);
  // With no bank energy the efficiency keeps its default 0 instead of a division by zero. 400 J of
  // work from 5000 J gives 8.
  if (result.bankEnergyJ != 0)
    result.efficiencyPct = static_cast<float>(double(run.WDXT) / double(result.bankEnergyJ) * 100);
  return result;
}

std::optional<double> ResultColumn(const VariantResult& r, std::string_view column) {
  // Stricter than CsvRow: for these endings even bank_energy_J and init_factor, which the row does
  // write, give no value.
  if (WithoutRunNumbers(r.ending)) return std::nullopt;
  const std::pair<std::string_view, double> columns[] = {{"points", r.points},
                                                         {"end_time_us", r.endTimeUs},
                                                         {"deformation_mm", r.deformationMm},
                                                         {"current_peak_kA", r.currentPeakKA},
                                                         {"pressure_peak_MPa", r.pressurePeakMPa},
                                                         {"velocity_peak_m_s", r.velocityPeakMPerS},
                                                         {"bank_energy_J", r.bankEnergyJ},
                                                         {"plastic_work_J", r.plasticWorkJ},
                                                         {"efficiency_pct", r.efficiencyPct},
                                                         {"init_factor", r.initFactor}};
  for (const auto& [name, value] : columns)
    if (name == column) return value;
  // Kept out of the table because NaN here means that there is no strain, which must come back as
  // empty.
  if (column == kStrainMaxColumn && std::isfinite(r.strainMax)) return r.strainMax;
  return std::nullopt;
}

std::string CsvHeader(const std::vector<int>& variedValues) {
  std::string header = "row";
  // Value numbers count from 1 and kValueNames from 0, so a 0 in the list would read before the
  // table.
  for (int k : variedValues) (header += ',') += kValueNames[k - 1];
  for (std::string_view column : kResultColumns) (header += ',') += column;
  return header;
}

std::string CsvHeader(const std::vector<int>& variedValues, bool coupled) {
  std::string header = CsvHeader(variedValues);
  // `coupled` must agree with the `coupled` flag of the rows below the header, or their field
  // counts differ.
  if (coupled)
    for (std::string_view column : kCoupledColumns) (header += ',') += column;
  return header;
}

std::string CsvRow(unsigned long long row, const std::vector<int>& variedValues,
                   const ParameterSet& set, const VariantResult& r) {
  std::string line = std::to_string(row);
  char item[kNumberTextCapacity];
  for (int k : variedValues) (line += ',').append(item, WriteNumberItem(set.Value(k), item));
  line += ',';
  // Written unquoted, as the ending codes hold no comma or quote.
  line += r.ending;
  line += ',';
  CsvText(line, r.message);
  // A coupled study's rows name the model and end with the largest hoop strain (empty where
  // the run gave none).
  auto coupledColumns = [&] {
    // Follows the order of kCoupledColumns. The comma after the model name is written even without
    // a strain, so the field count stays the same.
    if (!r.coupled) return;
    ((line += ',') += ModelName(Model::kCoupled)) += ',';
    if (!WithoutRunNumbers(r.ending) && std::isfinite(r.strainMax))
      Shortest(line, static_cast<float>(r.strainMax));
  };
  if (WithoutRunNumbers(r.ending)) {
    // Seven commas: six leave points to velocity_peak_m_s empty and the seventh opens
    // bank_energy_J. The three further on skip plastic_work_J and efficiency_pct and open
    // init_factor.
    line += ",,,,,,,";
    Shortest(line, r.bankEnergyJ);
    line += ",,,";
    Shortest(line, r.initFactor);
    coupledColumns();
    return line;
  }
  (line += ',') += std::to_string(r.points);
  // Same order as kResultColumns from end_time_us on.
  for (float v :
       {r.endTimeUs, r.deformationMm, r.currentPeakKA, r.pressurePeakMPa, r.velocityPeakMPerS,
        r.bankEnergyJ, r.plasticWorkJ, r.efficiencyPct, r.initFactor}) {
    line += ',';
    Shortest(line, v);
  }
  coupledColumns();
  return line;
}

std::vector<float> CsvRowNumbers(const std::vector<int>& variedValues, const ParameterSet& set,
                                 const VariantResult& r) {
  std::vector<float> numbers;
  numbers.reserve(variedValues.size() + NumericResultColumns().size() + 1);
  for (int k : variedValues) numbers.push_back(set.Value(k));
  const bool without = WithoutRunNumbers(r.ending);
  // NaN compares unequal even to itself, so a reader must find empty fields with isnan.
  const float empty = std::numeric_limits<float>::quiet_NaN();
  // points is written as a whole number below 2^24, which a float holds exactly.
  for (float v : {static_cast<float>(r.points), r.endTimeUs, r.deformationMm, r.currentPeakKA,
                  r.pressurePeakMPa, r.velocityPeakMPerS})
    numbers.push_back(without ? empty : v);
  // Kept for a fault as well, as in CsvRow, since it follows from the set and not from the run; so
  // is initFactor.
  numbers.push_back(r.bankEnergyJ);
  numbers.push_back(without ? empty : r.plasticWorkJ);
  numbers.push_back(without ? empty : r.efficiencyPct);
  numbers.push_back(r.initFactor);
  // A coupled row gets this place even when it is NaN, so rows of one study have equal length: two
  // varied values give 2 + 10 + 1 = 13 numbers.
  if (r.coupled)
    numbers.push_back(!without && std::isfinite(r.strainMax) ? static_cast<float>(r.strainMax)
                                                             : empty);
  return numbers;
}

}  // namespace vortanx
