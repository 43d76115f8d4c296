/*
 * Runs the coupled circuit-tube model once, reports it as text and stores its results, and turns
 * the bulge profile into file text and back. RunCoupledSimulation computes first and prints
 * afterwards, because the report needs the discretisation and skin depths that the run returns.
 * With the save flag on, it then completes the recorded series and writes the run data files and
 * the profile. ProfileFromText finds its values by the literal phrases, ledger keys and CSV header
 * that ProfileFileText writes, so the two must change together.
 */
#include "sim/coupled/coupled_run.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "params/value_names.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/calculation_report.h"
#include "sim/run_data_file.h"

namespace vortanx {
namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Takes the model's values from the finished run `r` and converts them from SI to the mm and uH of
// the report. The optional lines follow the convention that 0 means the option is off.
void ShowSet(const ParameterSet& set, const coupled::Result& r, const coupled::Options& o,
             RunOutput& out) {
  out.Print(set.SetName);
  out.Tab();
  out.Print(set.Description + "\n");
  std::string line;
  for (int k = 1; k <= kValueCount; ++k) {
    line += " " + std::string(kValueNames[k - 1]) + "=" + NumberItem(set.Value(k));
    // A line is printed after every sixth value and after the last one, so a shorter final row is
    // not lost.
    if (k % 6 == 0 || k == kValueCount) {
      out.Print(line + "\n");
      line.clear();
    }
  }
  out.Print(" Model: coupled circuit-tube, " + std::to_string(r.discretisation.segments) +
            " segments x " + std::to_string(r.discretisation.layers) + " layers\n");
  out.Print("  Coil Skin Depth = " + NumberItem(float(r.coilSkinDepth * 1e3)) +
            " mm; Tube Skin Depth = " + NumberItem(float(r.tubeSkinDepth * 1e3)) + " mm\n");
  out.Print("  Winding inductance from the coil's geometry = " +
            NumberItem(float(r.windingInductance * 1e6)) +
            " uH (LCoil entered: " + NumberItem(set.LCoil) + " uH)\n");
  if (o.rateD > 0)
    out.Print("  Flow stress: Swift law with the Cowper-Symonds rate term, D = " +
              NumberItem(float(o.rateD)) + " 1/s, p = " + NumberItem(float(o.rateP)) + "\n");
  if (o.strainLimit > 0)
    out.Print("  Forming limit: hoop strain " + NumberItem(float(o.strainLimit)) +
              (o.material.empty() ? std::string() : " of " + o.material) + "\n");
  if (o.crowbar) out.Print("  Crowbar: the bank is shorted at its voltage's first zero\n");
}

void ShowLedger(const coupled::Result& r, double endUs, RunOutput& out) {
  out.Print(" Energy ledger at " + NumberItem(float(endUs)) + " us:\n");
  for (const coupled::LedgerItem& item : coupled::kLedgerItems) {
    std::string text = "   " + std::string(item.words);
    // Pads the name so that the values line up. The longest item takes 26 characters with its
    // indent; one beyond 28 would be cut off.
    text.resize(28, ' ');
    out.Print(text + Fixed(r.finalLedger.*item.value, 3) + " J\n");
  }
  const double sum = r.finalLedger.Sum();
  std::string text = "   sum of the six";
  text.resize(28, ' ');
  // The percentage is signed: with 1250 J in the bank and a sum of 1249.9 J it prints -0.00800,
  // energy missing from the ledger.
  out.Print(text + Fixed(sum, 3) + " J (" +
            Fixed((sum - r.finalLedger.bank) / r.finalLedger.bank * 100, 5) +
            " % of the bank energy off)\n");
}

}  // namespace

std::string ProfileFileText(const ParameterSet& set, const coupled::Result& r) {
  std::ostringstream text;
  // A split ends the run between output points, so its own time is used, converted from s to us;
  // TimeStep is already in us.
  const double endUs = r.ending == coupled::Ending::kTubeSplits
                           ? r.splitTime * 1e6
                           : double(r.NPTS) * double(set.TimeStep);
  text << "# bulge profile of " << set.SetName << ", coupled circuit-tube model, "
       << r.discretisation.segments << " segments x " << r.discretisation.layers << " layers\n";
  text << "# largest hoop strain " << NumberItem(r.strainMax) << "\n";
  const coupled::Ledger& l = r.finalLedger;
  text << "# energy ledger at " << NumberItem(endUs) << " us, J:";
  // The separator is chosen by comparing addresses, so `item` must stay a reference into the
  // table: a copy would never match the first entry.
  for (const coupled::LedgerItem& item : coupled::kLedgerItems)
    text << (&item == coupled::kLedgerItems ? " " : ", ") << item.key << " "
         << NumberItem(l.*item.value);
  text << "\n";
  text << "z_mm,growth_mm\n";
  for (std::size_t s = 0; s < r.profileZ.size(); ++s)
    text << NumberItem(r.profileZ[s] * 1e3) << "," << NumberItem(r.profileGrowth[s] * 1e3) << "\n";
  return text.str();
}

// Blank lines are skipped, and so are comment lines it does not recognise, wherever they stand.
// Without a strain line strainMax stays NaN, and without a ledger line the ledger stays zero.
ProfileFile ProfileFromText(std::string_view text, std::string_view fileName) {
  ProfileFile p;
  auto refuse = [&](const std::string& why) {
    throw RunFileRefused(std::string(fileName) + ": " + why);
  };
  bool header = false;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CR LF line ending, which would spoil the exact
    // header and end-of-row checks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '#') {
      constexpr std::string_view kStrain = "# largest hoop strain ";
      if (line.compare(0, kStrain.size(), kStrain) == 0) {
        char* end = nullptr;
        p.strainMax = std::strtod(line.c_str() + kStrain.size(), &end);
        // The number must fill the rest of the line and be finite, so a NaN strainMax can only
        // mean that the line is absent.
        if (end == line.c_str() + kStrain.size() || *end != '\0' || !std::isfinite(p.strainMax))
          refuse("its largest hoop strain is not a number: " + line);
        continue;
      }
      const std::size_t at = line.find("energy ledger at ");
      if (at != std::string::npos) {
        // 17 is the length of "energy ledger at "; strtod stops at the " us" after the number.
        p.ledgerTimeUs = std::strtod(line.c_str() + at + 17, nullptr);
        for (const coupled::LedgerItem& item : coupled::kLedgerItems) {
          // Items are found by key, in whatever order they stand. The first match counts, so no
          // key may end in another key.
          const std::string name = std::string(item.key) + " ";
          const std::size_t f = line.find(name, at);
          if (f == std::string::npos) refuse("its energy ledger lacks " + name);
          p.ledger.*item.value = std::strtod(line.c_str() + f + name.size(), nullptr);
        }
      }
      continue;
    }
    if (!header) {
      if (line != "z_mm,growth_mm") refuse("not a bulge profile (no z_mm,growth_mm header)");
      header = true;
      continue;
    }
    char* end = nullptr;
    const double z = std::strtod(line.c_str(), &end);
    // The first number must end right at the comma and the second at the end of the line, so a
    // third column is refused.
    if (end == line.c_str() || *end != ',') refuse("a row that is not two numbers: " + line);
    const char* second = end + 1;
    const double g = std::strtod(second, &end);
    if (end == second || *end != '\0' || !std::isfinite(z) || !std::isfinite(g))
      refuse("a row that is not two numbers: " + line);
    p.zMm.push_back(z);
    p.growthMm.push_back(g);
  }
  if (!header || p.zMm.empty()) refuse("not a bulge profile (no rows)");
  return p;
}

RunResult RunCoupledSimulation(const Workspace& workspace, const ParameterSet& set,
                               const RunSettings& settings, const coupled::Options& options,
                               RunOutput& output, RunData& data) {
  output.StartScreen();
  const RunFlags flags = FlagsOf(settings);
  RunResult result;
  result.set = set;
  // Checked before the run, so that a refused name costs no computing.
  if (flags.save) CheckRunDataName(set.SetName);
  const double startClock = output.Now();
  const coupled::Result r = coupled::RunCoupled(set, options, data);
  result.DataPoints = r.DataPoints;
  result.NPTS = r.NPTS;
  ShowSet(set, r, options, output);
  // Output point n lies at n x TimeStep: 1000 points of 0.1 us end at 100 us. A split replaces
  // this with its own, later time.
  double endUs = double(r.NPTS) * double(set.TimeStep);
  if (r.ending == coupled::Ending::kTubeSplits) {
    result.ending = RunEnding::kTubeSplits;
    endUs = r.splitTime * 1e6;
    output.Print(" TUBE SPLITS: " + coupled::SplitMessage(r, options) + "\n");
  } else {
    result.ending = RunEnding::kEndOfTimeSpan;
    output.Print(" END OF TIME SPAN AT " + NumberItem(float(endUs)) + " us\n");
  }
  ShowLedger(r, endUs, output);
  // For an even count this is the lower of the two middle segments: index 9 of 20. The empty case
  // is kept apart because size() - 1 would wrap round to a huge index.
  const double midZ = r.profileZ.empty() ? 0 : r.profileZ[(r.profileZ.size() - 1) / 2];
  output.Print(" Largest hoop strain = " + NumberItem(float(r.strainMax)) +
               "; radial growth of the middle segment (z = " + NumberItem(float(midZ * 1e3)) +
               " mm) = " + NumberItem(float(data.DX[r.NPTS] * 1e3)) + " mm\n");
  const float minutes = static_cast<float>((output.Now() - startClock) / 60);
  ShowRunTime(minutes, r.NPTS, flags, output);
  if (flags.save) {
    // RunCoupled leaves the trailers of the series unwritten, so they are filled in before the
    // files are written.
    CompleteTrailers(data, set.VBank);
    ShowExtremes(data, flags, output);
    WriteRunDataFiles(workspace, set.SetName, data, &set);
    workspace.Write(set.SetName + kProfileExtension, ProfileFileText(set, r));
    output.Print(" Bulge profile: " + set.SetName + kProfileExtension + "\n");
    // Reached only when no write has thrown, so `saved` vouches for the profile as well as the run
    // data files.
    result.saved = true;
  } else {
    output.Print(" FILES NOT OPEN - DATA NOT RECORDED - JOB DONE\n");
  }
  return result;
}

}  // namespace vortanx
