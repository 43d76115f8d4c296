#include "report/run_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "params/default_set.h"
#include "platform/program_error.h"
#include "sim/coupled/coupled_run.h"
#include "sim/run_model.h"
#include "sim/simulation.h"
#include "testing/recording_output.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// A workspace holding the shipped run PDEFAULT.
class RunReportTest : public testing::Test {
 protected:
  // The parameter file is written before the run data are copied: LoadReportRun refuses run data
  // older than the parameter file unless forced, and the tests load without force.
  void SetUp() override {
    workspace.Write(kDefaultParameterFileName, kDefaultParameterLine);
    for (const char* ext : kRunDataExtensions)
      std::filesystem::copy_file(test::GoldenRunPath(ext),
                                 dir.path() / ("PDEFAULT" + std::string(ext)));
  }
  // Must stay declared before workspace, whose initializer calls dir.path(); members are
  // initialized in the order of declaration.
  TempDir dir;
  Workspace workspace{dir.path()};
};

// Runs set PDEFAULT with its bank voltage, time step and span replaced, stored as `name`.
void RunVariant(const Workspace& workspace, const std::string& name, float vBank, float step,
                float span) {
  ParameterSet set = ReadParameterFile(workspace, "PDEFAULT.PAR");
  // The run data files are named through SetName, so a new one keeps the variant from writing over
  // the files of PDEFAULT.
  set.SetName = name;
  // Byte E6 is the micro sign in code page 437. The escape ends there because the next character,
  // s, is not a hex digit.
  set.Description = "Bank at " + std::to_string(static_cast<int>(vBank)) + " V, \xE6s";
  set.VBank = vBank;
  set.TimeStep = step;
  set.TimeSpan = span;
  // Stored before the run, since RunSimulation is given the file's name and not the set.
  WriteParameterFile(workspace, name + ".PAR", set);
  test::RecordingOutput output;
  RunData data;
  RunSettings settings;
  settings.DisplayOption = 2;
  RunSimulation(workspace, name + ".PAR", settings, output, data);
}

// Runs set PDEFAULT with the coupled model and a coarse discretisation, its bank voltage
// replaced, stored as `name` with its bulge profile.
coupled::Result RunCoupledVariant(const Workspace& workspace, const std::string& name,
                                  float vBank) {
  ParameterSet set = ReadParameterFile(workspace, "PDEFAULT.PAR");
  set.SetName = name;
  set.VBank = vBank;
  WriteParameterFile(workspace, name + ".PAR", set);
  coupled::Options options;
  options.segments = 6;
  options.layers = 2;
  test::RecordingOutput output;
  RunData data;
  RunSettings settings;
  settings.DisplayOption = 2;
  RunCoupledSimulation(workspace, set, settings, options, output, data);
  RunData scratch;
  return coupled::RunCoupled(set, options, scratch);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(RunReportTest, LoadsTheSixSeriesAndWorksOutThePlasticWorkAsTheRunDid) {
  const ReportRun run = LoadReportRun(workspace, "PDEFAULT");
  EXPECT_EQ(run.set.SetName, "PDEFAULT");
  EXPECT_EQ(run.points, 200);
  for (const auto& s : run.samples) EXPECT_EQ(s.size(), 200u);
  EXPECT_EQ(run.zeroValue[kVT], 5000);
  EXPECT_EQ(run.zeroValue[kLX], run.samples[kLX][0]);

  // The engine's own total over the same run.
  vortanx::Run r;
  // The engine is driven step by step here so that r, with its work total WDXT, can still be read
  // after the last step.
  SetUpRun(r, run.set);
  ComputeGeometry(r);
  SetStartValues(r);
  test::RecordingOutput output;
  RunData data;
  RunFlags flags;
  flags.display = false;
  RunSteps(r, flags, output, data);
  // Guards the next check: with a total of 0 the tolerance would be 0 too, and two empty totals
  // would agree.
  ASSERT_GT(r.WDXT, 0);
  // The tolerance is relative: for a total of 200 J the replay may differ by 0.02 J.
  EXPECT_NEAR(run.plasticWork, r.WDXT, 1e-4 * r.WDXT);
}

TEST_F(RunReportTest, FigureTextShowsFourSignificantDigits) {
  // 12500 has five digits and is still shown whole, not rounded to four or put in exponent form;
  // 1.25 gets no trailing zero.
  const struct {
    double value;
    const char* text;
  } cases[] = {{45.2149, "45.21"}, {0.00234149, "0.002341"}, {12500, "12500"}, {1.25, "1.25"},
               {-3.5, "-3.5"},     {1.5e-7, "1.5e-07"},      {0, "0"},         {NAN, "-"}};
  for (const auto& c : cases) EXPECT_EQ(FigureText(c.value), c.text) << c.value;
}

TEST(RunFigureRows, APeakShowsTheOverallMaximumWhereItIsAboveTheFirst) {
  ReportRun run;
  // The bank energy follows as half of 100 µF times 5000 V squared, 1250 J. The 1.25 kJ below and
  // the efficiency of 125 / 1250 = 10 % rest on it.
  run.set.CBank = 100, run.set.VBank = 5000, run.set.TimeStep = 0.5f;
  run.points = 5;
  for (auto& s : run.samples) s = {0, 0, 0, 0, 0};
  run.samples[kIC] = {1000, 5000, 2000, 8000, 3000};  // a later, larger peak
  // The trailer holds the first extreme, 5000, while the samples reach 8000 later, so the cell has
  // to show both.
  run.firstExtreme[kIC] = 5000;
  run.samples[kVL] = {1, 3, 2, 1, 0};
  run.firstExtreme[kVL] = 3;
  run.samples[kDX] = {0, 0.001f, 0.002f, 0.003f, 0.0035f};
  run.plasticWork = 125;
  const auto rows = RunFigureRows({run}, UnitSystem::kSI);
  EXPECT_EQ(rows[2][1], "1.25");       // kJ
  EXPECT_EQ(rows[3][1], "5 (max 8)");  // kA
  EXPECT_EQ(rows[5][1], "3");          // m/s: the first peak is the largest
  EXPECT_EQ(rows[6][1], "3.5");        // mm
  EXPECT_EQ(rows[8][1], "10");         // % of 1250 J
  EXPECT_EQ(rows[9][1], "5");
  // The plots' English factors: 3.5 mm are 137.8 mils, 3 m/s 9.842 ft/s.
  const auto english = RunFigureRows({run}, UnitSystem::kEnglish);
  EXPECT_EQ(english[6][1], "137.8");
  EXPECT_EQ(english[5][1], "9.842");
}

TEST_F(RunReportTest, SvgHoldsTheSixAxisTitlesWithUnitsAndTheSetName) {
  const std::vector<ReportRun> runs = {LoadReportRun(workspace, "PDEFAULT")};
  const std::string svg = DrawRunReport(runs, UnitSystem::kSI, ImageFormat::kSvg, {});
  for (const char* title : {"Bank voltage (kV)", "Coil current (kA)", "Magnetic pressure (MN/m²)",
                            "Wall velocity (m/s)", "Radial growth (mm)", "Coil inductance (µH)"})
    EXPECT_EQ(Count(svg, std::string(">") + title + "<"), 1) << title;
  EXPECT_EQ(Count(svg, ">Time (µs)<"), 6);
  EXPECT_NE(svg.find(">PDEFAULT \u2014 Default forming set-up<"), std::string::npos);
  const std::string english = DrawRunReport(runs, UnitSystem::kEnglish, ImageFormat::kSvg, {});
  for (const char* title :
       {"Magnetic pressure (psi)", "Wall velocity (ft/s)", "Radial growth (mils)"})
    EXPECT_EQ(Count(english, std::string(">") + title + "<"), 1) << title;
}

TEST_F(RunReportTest, PngAndPdfComeFromTheSameDrawing) {
  const std::vector<ReportRun> runs = {LoadReportRun(workspace, "PDEFAULT")};
  const std::string png = DrawRunReport(runs, UnitSystem::kSI, ImageFormat::kPng, {});
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::string pdf = DrawRunReport(runs, UnitSystem::kSI, ImageFormat::kPdf, {});
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

TEST_F(RunReportTest, TwoRunsGiveTwoLegendEntriesTwoCurvesPerPanelAndTwoTableColumns) {
  RunVariant(workspace, "V6", 6000, 0.4f, 120);
  const std::vector<ReportRun> runs = {LoadReportRun(workspace, "PDEFAULT"),
                                       LoadReportRun(workspace, "V6")};
  ASSERT_GT(runs[1].points, 100);  // a run of its own length and time step
  EXPECT_NE(runs[1].points, runs[0].points);
  const std::string svg = DrawRunReport(runs, UnitSystem::kSI, ImageFormat::kSvg, {});
  EXPECT_EQ(Count(svg, ">PDEFAULT \u2014 Default forming set-up<"), 1);
  EXPECT_EQ(Count(svg, ">V6 \u2014 Bank at 6000 V, µs<"), 1);  // CP437 text shown as Unicode
  // Each run's colour strokes six curves, its legend line and its table swatch.
  EXPECT_EQ(Count(svg, "stroke:rgb(0%,44.705882%,69.803922%);"), 8);
  EXPECT_EQ(Count(svg, "stroke:rgb(83.529412%,36.862745%,0%);"), 8);
  // The table's header names both runs, and every row has a cell for each.
  EXPECT_EQ(Count(svg, ">PDEFAULT<"), 1);
  EXPECT_EQ(Count(svg, ">V6<"), 1);
  const auto rows = RunFigureRows(runs, UnitSystem::kSI);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 3u);
  EXPECT_EQ(rows[1][2], "6000");
  EXPECT_EQ(rows[9][2], std::to_string(runs[1].points));
  EXPECT_EQ(rows[10][2], "0.4");
  EXPECT_EQ(DrawRunReport(runs, UnitSystem::kSI, ImageFormat::kPng, {}).substr(0, 8),
            "\x89PNG\r\n\x1a\n");
}

TEST_F(RunReportTest, ACoupledRunGetsItsBulgeProfileAndEnergyLedgerPanels) {
  const coupled::Result result = RunCoupledVariant(workspace, "C5", 5000);
  const ReportRun run = LoadReportRun(workspace, "C5");
  ASSERT_TRUE(run.profile.has_value());
  ASSERT_EQ(run.profile->zMm.size(), 6u);
  EXPECT_NEAR(run.profile->growthMm[2], result.profileGrowth[2] * 1e3, 1e-9);
  EXPECT_NEAR(run.profile->strainMax, result.strainMax, 1e-15 * result.strainMax);
  // The table's plastic work is the coupled model's own, not the quasi-static replay.
  EXPECT_NEAR(run.plasticWork, result.finalLedger.plastic, 1e-9 * result.finalLedger.plastic);
  EXPECT_EQ(RunFigureRows({run}, UnitSystem::kSI)[7][1], FigureText(result.finalLedger.plastic));

  const std::string svg = DrawRunReport({run}, UnitSystem::kSI, ImageFormat::kSvg, {});
  for (const char* text :
       {">Axial position z (mm)<", ">Radial growth at the end (mm)<", ">Energy at 100 µs (J)<",
        ">Bank energy<", ">Left in the bank<", ">Magnetic<", ">Resistive, coil circuit<",
        ">Resistive, tube<", ">Kinetic<", ">Plastic<", ">1250 J<"})
    EXPECT_EQ(Count(svg, text), 1) << text;
  EXPECT_NE(svg.find(" \u00b7 coupled circuit-tube model<"), std::string::npos);
  // Each share is noted with its joules and its part of the bank energy.
  const std::string plastic = ">" + FigureText(result.finalLedger.plastic) + " J (" +
                              FigureText(result.finalLedger.plastic / 1250 * 100, 3) + " %)<";
  EXPECT_EQ(Count(svg, plastic), 1) << plastic;
  // The six series panels are still there, one of each.
  EXPECT_EQ(Count(svg, ">Time (µs)<"), 6);

  // Beside a second coupled run and a quasi-static one: one profile curve and one lane of
  // ledger bars for each coupled run, none for the quasi-static run.
  RunCoupledVariant(workspace, "C6", 6000);
  const std::string three =
      DrawRunReport({run, LoadReportRun(workspace, "C6"), LoadReportRun(workspace, "PDEFAULT")},
                    UnitSystem::kSI, ImageFormat::kSvg, {});
  EXPECT_EQ(Count(three, ">1250 J<"), 1);
  EXPECT_EQ(Count(three, ">1800 J<"), 1);
  EXPECT_EQ(Count(three, ">Axial position z (mm)<"), 1);
  EXPECT_EQ(Count(three, ">Energy at 100 µs (J)<"), 1);
  // The first run's colour strokes its six curves, the profile line and its six segments'
  // markers, the legend and the swatch; the quasi-static run's (the third look) only its six
  // curves, the legend and the swatch.
  EXPECT_EQ(Count(three, "stroke:rgb(0%,44.705882%,69.803922%);"), 6 + 1 + 6 + 2);
  EXPECT_EQ(Count(three, "stroke:rgb(0%,61.960784%,45.098039%);"), 8);
}

TEST_F(RunReportTest, AProfileOlderThanTheRunIsNotDrawnAndADamagedOneIsRefused) {
  RunCoupledVariant(workspace, "C5", 5000);
  const std::filesystem::path prf = dir.path() / "C5.PRF";
  // A later quasi-static run of the same set leaves the coupled run's profile behind.
  RunVariant(workspace, "C5", 5000, 0.5f, 100);
  std::filesystem::last_write_time(
      prf, std::filesystem::last_write_time(dir.path() / "C5.RUN") - std::chrono::seconds(1));
  const ReportRun run = LoadReportRun(workspace, "C5");
  EXPECT_FALSE(run.profile.has_value());
  const ReportRun shipped = LoadReportRun(workspace, "PDEFAULT");
  EXPECT_NEAR(run.plasticWork, shipped.plasticWork, 1e-4 * shipped.plasticWork);
  const std::string svg = DrawRunReport({run}, UnitSystem::kSI, ImageFormat::kSvg, {});
  EXPECT_EQ(svg.find(">Axial position z (mm)<"), std::string::npos);
  EXPECT_EQ(svg.find(">Bank energy<"), std::string::npos);

  // A profile as new as the run but not a profile: refused, naming the file.
  workspace.Write("C5.PRF", "z,growth\n1,2\n");
  try {
    LoadReportRun(workspace, "C5");
    ADD_FAILURE() << "a damaged profile was taken";
  } catch (const RunFileRefused& e) {
    EXPECT_EQ(std::string(e.what()).rfind("C5.PRF: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace vortanx
