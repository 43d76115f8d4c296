#include "sim/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "testing/recording_output.h"

namespace vortanx {
namespace {

using test::CrLfLines;
using test::ReadFile;
using test::RecordingOutput;

constexpr const char* kExtensions[] = {".DVT", ".DIC", ".DPR", ".DVL", ".DDX", ".DLX"};

ParameterSet DefaultSet() { return DefaultParameterSet(); }

RunSettings Settings(int DisplayOption, int LinePrinterOn = 0, int PrintInterval = 1) {
  RunSettings s;
  s.DisplayOption = DisplayOption;
  s.LinePrinterOn = LinePrinterOn;
  s.PrintInterval = PrintInterval;
  return s;
}

int CountStarting(const std::vector<std::string>& lines, std::string_view start) {
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

bool Contains(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SimulationTest : public ::testing::Test {
 protected:
  SimulationTest() : workspace(dir.path()) {}

  // Stores `set` as NAME.PAR and runs it.
  RunResult RunSet(const ParameterSet& set, const RunSettings& settings) {
    WriteParameterFile(workspace, set.SetName + ".PAR", set);
    return RunSimulation(workspace, set.SetName + ".PAR", settings, out, data);
  }

  std::vector<std::string> RunFile(const std::string& name, const char* extension) {
    return CrLfLines(ReadFile(workspace.PathOf(name + extension)));
  }

  TempDir dir;
  Workspace workspace;
  RecordingOutput out;
  RunData data;
};

// The shipped set against its six run data files, stored once from this engine after its
// figures were checked: 200 steps, 3.647 mm, a first current maximum near 37.5 kA.
TEST_F(SimulationTest, GoldenRunOfTheDefaultSet) {
  const RunResult result = RunSet(DefaultSet(), Settings(3));
  EXPECT_EQ(result.ending, RunEnding::kEndOfTimeSpan);
  EXPECT_EQ(result.NPTS, 200);
  EXPECT_EQ(data.NPTS, 200);
  EXPECT_TRUE(result.saved);
  EXPECT_NEAR(data.DX[200] * 1000, 3.647, 0.0005);
  EXPECT_NEAR(data.IC[201 + 1], 37500, 100);  // ICMaxMin(1), the first maximum
  EXPECT_EQ(*std::max_element(&data.IC[1], &data.IC[201]), data.IC[202]);

  for (const char* ext : kExtensions) {
    const std::vector<std::string> lines = RunFile("PDEFAULT", ext);
    const std::vector<std::string> golden = CrLfLines(ReadFile(test::GoldenRunPath(ext)));
    ASSERT_EQ(golden.size(), 205u) << ext;
    ASSERT_EQ(lines.size(), golden.size()) << ext;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], golden[i]) << ext << " line " << i + 1;
    EXPECT_EQ(lines[200], "200") << ext;
  }
  // The trailers: VBank twice in .DVT; zeros and the first inductance in .DDX and .DLX.
  const auto vt = RunFile("PDEFAULT", ".DVT"), dx = RunFile("PDEFAULT", ".DDX"),
             lx = RunFile("PDEFAULT", ".DLX");
  EXPECT_EQ(vt[201], "5000");
  EXPECT_EQ(vt[204], "5000");
  EXPECT_EQ(dx[201], dx[199]);
  EXPECT_EQ(std::vector<std::string>(dx.begin() + 202, dx.end()), std::vector<std::string>(3, "0"));
  EXPECT_EQ(lx[201], lx[199]);
  EXPECT_EQ(lx[202], "0");
  EXPECT_EQ(lx[203], "0");
  EXPECT_EQ(lx[204], lx[0]);
  // The memory record holds what the files hold.
  EXPECT_EQ(NumberItem(data.VL[57]), RunFile("PDEFAULT", ".DVL")[56]);
}

// FNV-1a over the six run data files of `name`, then the screen text and the printer lines.
std::uint64_t RunHash(const Workspace& workspace, const std::string& name,
                      const RecordingOutput& out) {
  std::uint64_t h = 0xcbf29ce484222325u;
  const auto add = [&h](std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3u;
  };
  for (const char* ext : kExtensions) add(ReadFile(workspace.PathOf(name + ext)));
  add(out.screen);
  for (const std::string& line : out.printer) (add(line), add("\n"));
  return h;
}

// Runs that got going and end at the end of their span, with the wall at rest or by the 99 %
// rule while the wall slows down: the six files, the screen and the printer text of the full
// display and of the progress bar, each with the printer on, as this engine first wrote them.
TEST_F(SimulationTest, RunsThatGetGoingAreUnchanged) {
  const struct {
    const char* line;
    std::uint64_t display, bar;
  } cases[] = {
      {kDefaultParameterLine, 0x64698238d2c7ec7cu, 0x49fd7dd3dedce4b9u},
      {"\"NINETY\",\"99 %\",5000,100,.005,.05,10,.04,.005,1.7E-08,.01,2,.05,.05,.001,"
       "2700,2.8E-08,2E+08,0,.25,.01,.5,300,1E-20",
       0xd88a6bcef01cf2b1u, 0x2208dd931dd91aebu},
      {"\"LOOSE\",\"wall at rest\",5000,100,.005,.05,10,.04,.005,1.7E-08,.01,2,.05,.05,"
       ".001,2700,2.8E-08,2E+08,0,.25,.05,.5,500,1E-20",
       0xb80d86a0c2caaa4au, 0x4ea68843531b26a4u},
      {"\"R1\",\"x\",4445.588,2211.352,.01029693,.1390198,25,.04355365,.003464004,"
       "1.7E-08,.01350932,1.455675,.01766594,.05590763,.002689547,2700,2.8E-08,"
       "2.353797E+08,0,.3372262,.01,.5,118.5,1E-20",
       0x10368afd7a7348d3u, 0x752354c2f83dc000u},
      {"\"R3\",\"x\",8334.891,1915.353,.002448595,.09734753,19,.07184018,.006069691,"
       "1.7E-08,.006830909,3.824784,.03718768,.07782678,.001300252,2700,2.8E-08,"
       "1.909649E+08,0,.406194,.005,.2,46,1E-20",
       0xdc4c1e259c14aa76u, 0xc8981efd82d121beu},
      {"\"R19\",\"x\",5933.48,64.49245,.001357258,.08085836,16,.05126304,.003763358,"
       "1.7E-08,.002789816,3.130347,.02499221,.06109031,.001951223,2700,2.8E-08,"
       "1.845446E+08,0,.4141184,.01,.2,37.6,1E-20",
       0x6a66c6f2605012cfu, 0xa94a358e16a3ec4cu},
      {"\"R25\",\"x\",1627.095,21.92419,.001221269,.06924149,7,.05804513,.003138917,"
       "1.7E-08,.005668065,2.075304,.02197242,.06774307,.001608156,2700,2.8E-08,"
       "1.715554E+08,0,.4212653,.01,.5,199,1E-20",
       0xf08dc81f30bfbbd5u, 0xeff366163effdf40u},
      {"\"R30\",\"x\",8624.968,46.13517,.003729738,.03088121,27,.04498066,.005392252,"
       "1.7E-08,.00275261,3.225235,.0230124,.04995767,.001333581,7800,7E-07,"
       "2.045955E+08,0,.4712495,.005,.2,51.6,1E-20",
       0x709a66662bcbbd12u, 0x543e66a2ebafe1bbu},
      {"\"R39\",\"x\",8359.578,28.31665,.004914091,.09727129,14,.04147132,.004306302,"
       "1.7E-08,.01308655,1.414425,.0591925,.05246578,.00195946,7800,7E-07,3.56266E+08,"
       "0,.2342689,.005,.2,63.2,1E-20",
       0x13b6d046c9519421u, 0x7ada6fa74a82efc0u},
      {"\"R48\",\"x\",2825.646,21.42838,.00348474,.2539629,13,.03289625,.006898722,"
       "1.7E-08,.01041839,2.947577,.04598238,.03873682,.001486492,2700,2.8E-08,"
       "1.202835E+08,0,.376944,.01,.5,119,1E-20",
       0x1240e0734c9bb877u, 0x6dfd93bd82c41fb4u},
  };
  for (const auto& c : cases) {
    const ParameterSet set = ParameterSetFromText(c.line);
    SCOPED_TRACE(set.SetName);
    for (const int DisplayOption : {3, 2}) {
      out = RecordingOutput();
      const RunResult result = RunSet(set, Settings(DisplayOption, -1, 5));
      EXPECT_GE(result.NPTS, 3);
      EXPECT_NE(result.ending, RunEnding::kNoConvergence);
      EXPECT_EQ(RunHash(workspace, set.SetName, out), DisplayOption == 3 ? c.display : c.bar);
    }
  }
}

TEST_F(SimulationTest, VerificationListOnScreenAndPrinter) {
  RunSet(DefaultSet(), Settings(3, -1, 10));
  const std::string expectedScreen =
      "<start><2,5>Verify ParameterFile data\n"
      "PDEFAULT<tab>Default forming set-up\n"
      " VBank= 5000  CBank= 100  RBank= .005  LBank= 5E-08 \n"
      " Coil Turns= 10  ODC= .04  Pitch= .005  RHOC= 1.7E-08 \n"
      " RCoil= .01  LCoil= 2E-06 \n"
      " TubeLength= .05  ODT= .05  Thickness= .001 \n"
      " Density= 2700  RHOT= 2.8E-08 \n"
      " Strength= 2E+08  Initial Cond.= 0 Strain Hardening Exponent= .25 \n"
      " Tolerance =  .01 ; TimeStep =  .5 ; TimeSpan =  100 \n"
      " Initialization Factor =  1E-20 ; DataPoints =  200 \n"
      "\n"
      "  Ringing Frequency = 11.10061  KiloHertz\n"
      "  Coil Skin Depth =  .6228328  mm ( 24.52092727296986  mils)\n"
      "  Tube Skin Depth =  .7993298  mm ( 31.46961560356431  mils)\n"
      "Press any key to continue...\n";
  EXPECT_EQ(out.screen.substr(0, expectedScreen.size()), expectedScreen);
  // The 16-digit mils value is the float skin depth times 39370 in double precision.
  EXPECT_EQ(ValueText(double(6.228328e-4f) * 39370.0), " 24.52092727296986");

  const std::vector<std::string> expectedPrinter = {
      "",
      "",
      "",
      "12-22-2026",
      "",
      "",
      " VBank= 5000  CBank= 100  RBank= .005  LBank= 5E-08 ",
      " Coil Turns= 10  ODC= .04  Pitch= .005  RHOC= 1.7E-08 ",
      " RCoil= .01  LCoil= 2E-06 ",
      " TubeLength= .05  ODT= .05  Thickness= .001 ",
      " Density= 2700  RHOT= 2.8E-08 ",
      " Strength= 2E+08  Initial Cond.= 0 Strain Hardening Exponent= .25 ",
      " Tolerance =  .01 ; TimeStep =  .5 ; TimeSpan =  100 ",
      " Initialization Factor =  1E-20 ; DataPoints =  200 ",
      "",
      " Ringing Frequency = 11.10061  KiloHertz",
      " Coil Skin Depth =  .6228328  mm ( 24.52092727296986  mils)",
      " Tube Skin Depth =  .7993298  mm ( 31.46961560356431  mils)",
      ""};
  ASSERT_GE(out.printer.size(), expectedPrinter.size());
  EXPECT_EQ(
      std::vector<std::string>(out.printer.begin(), out.printer.begin() + expectedPrinter.size()),
      expectedPrinter);
  EXPECT_EQ(out.prompts, (std::vector<std::string>{"Press any key to continue...\n",
                                                   "\n Press any key to continue..."}));
}

// The step report on the screen shows the recorded values of its step.
TEST_F(SimulationTest, StepReportShowsTheAcceptedStep) {
  ParameterSet set = DefaultSet();
  set.TimeSpan = 5;
  RunSet(set, Settings(3));
  const std::vector<std::string> lines = out.ScreenLines();
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.starts_with(" T ="); });
  ASSERT_NE(first, lines.end());
  const auto number = [](float v) { return PrintedNumber(v); };
  EXPECT_TRUE(first[0].starts_with(" T = .5  WPM="));
  EXPECT_TRUE(first[1].starts_with("     WPMT="));
  EXPECT_TRUE(first[2].starts_with("     RDEL=" + number(data.DX[1]) + " Strain="));
  EXPECT_EQ(first[3], "     VT=" + number(data.VT[1]) + " IC =" + number(data.IC[1]) +
                          " LX=" + number(data.LX[1]));
  EXPECT_EQ(first[4], "      SI  PR=" + number(static_cast<float>(data.PR[1] * double(1e-6f))) +
                          "MNt/m^2  VL=" + number(data.VL[1]) +
                          "m/sec  DX=" + number(static_cast<float>(data.DX[1] * 1000.0)) + "mm");
  EXPECT_TRUE(first[5].starts_with("     MKS  PR="));
  EXPECT_TRUE(first[6].ends_with(PrintedNumber(double(data.DX[1]) * 39370.0) + "mils"));
  EXPECT_EQ(first[7], "");
  EXPECT_EQ(CountStarting(lines, " T ="), 10);
  // The search notes appear only while the first step looks for its starting point.
  const auto still =
      std::find(lines.begin(), lines.end(), "  STILL SEARCHING FOR INITIAL STARTING POINT");
  EXPECT_LT(still, first);
  EXPECT_EQ(std::find(first, lines.end(), "  STILL SEARCHING FOR INITIAL STARTING POINT"),
            lines.end());
}

// A nearly ideally plastic tube (hardening exponent .05) in steps of 0.1 us: in the first steps
// the current has barely risen and the pressure stays below the yield pressure even for the
// smallest increment. The tube rests there, then the run goes on to a normal ending.
TEST_F(SimulationTest, ATubeThatCannotMoveYetRests) {
  ParameterSet set = DefaultSet();
  set.SetName = "REST";
  set.HardeningExponent = 0.05f;
  set.TimeStep = 0.1f;
  const RunResult result = RunSet(set, Settings(3));
  EXPECT_EQ(result.ending, RunEnding::kDeformationComplete);
  EXPECT_GT(result.NPTS, 400);
  EXPECT_GT(data.DX[result.NPTS] * 1000, 0.5f);

  constexpr int kRests = 7;
  for (int N = 1; N <= kRests + 1; ++N) {
    SCOPED_TRACE(N);
    // The circuit of a rest step is that of the tube as it stands.
    vortanx::Run circuit;
    SetUpRun(circuit, set);
    ComputeGeometry(circuit);
    SetStartValues(circuit);
    circuit.T = Store(double(N) * circuit.DT, "T");
    EvaluateCircuit(circuit);
    EXPECT_EQ(data.IC[N], circuit.IC);
    EXPECT_EQ(data.PR[N], circuit.PR);
    EXPECT_EQ(data.VT[N], circuit.VT);
    EXPECT_EQ(data.LX[N], circuit.LX);
    if (N <= kRests) {
      EXPECT_EQ(data.DX[N], 0);
      EXPECT_EQ(data.VL[N], 0);
    } else {
      EXPECT_GT(data.DX[N], 0);
      EXPECT_GT(data.VL[N], 0);
    }
  }
  // Each rest step is shown as an accepted step with nothing moved.
  const std::vector<std::string> lines = out.ScreenLines();
  EXPECT_EQ(CountStarting(lines, "     RDEL= 0  Strain= 0 "), kRests);
  EXPECT_EQ(CountStarting(lines, " T = .1  WPM= 0  WKIN= 0  WPK= 0  WDX= 0 "), 1);
  EXPECT_EQ(CountStarting(lines, " T ="), result.NPTS);

  // The progress bar gets a block for every step, rest steps too, and the same series.
  const RunData shown = data;
  out = RecordingOutput();
  const RunResult barred = RunSet(set, Settings(2));
  EXPECT_EQ(barred.NPTS, result.NPTS);
  EXPECT_EQ(out.blocks.size(), static_cast<std::size_t>(result.NPTS));
  EXPECT_EQ(data.DX, shown.DX);
}

TEST_F(SimulationTest, EndingsOfCraftedSets) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> values;  // parameter number, value
    int DisplayOption;
    RunEnding ending;
    int NPTS;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"SPAN", {{21, 5}}, 3, RunEnding::kEndOfTimeSpan, 10, {}},
      // The progress label stands on the line that the first line break of the message ends.
      {"BAR",
       {{21, 5}},
       2,
       RunEnding::kNotCompleteAtFullTimeSpan,
       10,
       {"<21,1> Calculation Progress", " DEFORMATION NOT COMPLETE AT FULL TIME SPAN", ""}},
      {"NINETY",
       {{21, 300}},
       3,
       RunEnding::kDeformationComplete,
       202,
       {"", " SOLUTION > 99% COMPLETE", " DEFORMATION COMPLETE AT 101  MICROSEC - RECORD DATA"}},
      // A looser tolerance: the wall comes to rest after the current's first swing.
      {"LOOSE",
       {{19, 0.05f}, {21, 500}},
       3,
       RunEnding::kDeformationComplete,
       204,
       {" DEFORMATION COMPLETE AT 102.5  MICROSEC - RECORD DATA"}},
      // A bank too weak to form the tube: it rests, creeps by nanometres as the current peaks,
      // and the wall comes to rest.
      {"WEAK",
       {{1, 500}},
       3,
       RunEnding::kDeformationComplete,
       33,
       {"", " SOLUTION > 99% COMPLETE", " DEFORMATION COMPLETE AT 16.5  MICROSEC - RECORD DATA"}},
      // A tolerance that single precision cannot meet.
      {"TIGHT",
       {{19, 1e-7f}, {20, 1}},
       3,
       RunEnding::kNoConvergence,
       2,
       {"", " NO CONVERGENCE AT T= 3  TRY CHANGING TOL. or PARAMETER VALUE SLIGHTLY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSet set = DefaultSet();
    set.SetName = c.name;
    for (const auto& [k, v] : c.values) set.Value(k) = v;
    out = RecordingOutput();
    const RunResult result = RunSet(set, Settings(c.DisplayOption));
    EXPECT_EQ(result.ending, c.ending);
    EXPECT_EQ(result.NPTS, c.NPTS);
    const std::vector<std::string> lines = out.ScreenLines();
    const auto runTime =
        std::find(lines.begin(), lines.end(),
                  " RUN TIME= 1.5 MINUTES FOR " + std::to_string(c.NPTS) + " DATA POINTS");
    ASSERT_NE(runTime, lines.end());
    EXPECT_EQ(std::vector<std::string>(runTime - c.messages.size(), runTime), c.messages);
    if (c.ending != RunEnding::kNotCompleteAtFullTimeSpan) {
      EXPECT_EQ(CountStarting(lines, " DEFORMATION NOT COMPLETE"), 0);
    }
    // Every file ends at the last accepted step: its DX trailer is a real deformation.
    const auto dx = RunFile(c.name, ".DDX");
    ASSERT_EQ(dx.size(), static_cast<std::size_t>(c.NPTS + 5));
    EXPECT_EQ(dx[c.NPTS], std::to_string(c.NPTS));
    if (c.NPTS > 0) {
      EXPECT_NE(dx[c.NPTS - 1], "0");
      EXPECT_EQ(dx[c.NPTS + 1], dx[c.NPTS - 1]);
    }
  }
}

// Endings that no set inside the limits reaches, from crafted run states of the step loop.
TEST(StepLoopTest, EndingsOfCraftedRunStates) {
  struct Case {
    const char* name;
    float DT, RPS, RDEL, RATIO;
    RunEnding ending;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"wall at rest",
       3e-5f,
       1e-25f,
       1e-25f,
       1,
       RunEnding::kDeformationComplete,
       {" DEFORMATION COMPLETE AT 30  MICROSEC - RECORD DATA"}},
      {"runaway",
       3e-5f,
       -1e11f,
       1,
       1,
       RunEnding::kDeformationComplete,
       {"RDEL=-1E+11 ", " DEFORMATION COMPLETE AT 30  MICROSEC - RECORD DATA"}},
      // Each recovery leaves a hundredth of the scale, which the ratio turns negative again,
      // until both the increment and the scale are zero.
      {"underflow",
       5e-7f,
       -0.3f,
       0.1f,
       100,
       RunEnding::kNoConvergence,
       {"", "  !!!! RDEL<1E-38 !!!!", "",
        " NO CONVERGENCE AT T= 0  TRY CHANGING TOL. or PARAMETER VALUE SLIGHTLY"}},
      // A value below the smallest normal single counts as 0: the recovery leaves an increment
      // of 1.4E-45 and a scale rounded to 0, which would repeat one trial for ever.
      {"subnormal",
       5e-7f,
       -1e-44f,
       1e-45f,
       1,
       RunEnding::kNoConvergence,
       {"", "  !!!! RDEL<1E-38 !!!!", "",
        " NO CONVERGENCE AT T= 0  TRY CHANGING TOL. or PARAMETER VALUE SLIGHTLY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vortanx::Run r;
    SetUpRun(r, DefaultParameterSet());
    ComputeGeometry(r);
    SetStartValues(r);
    r.DT = c.DT;
    r.RPS = c.RPS;
    r.RDEL = c.RDEL;
    r.RATIO = c.RATIO;
    RecordingOutput out;
    RunData data;
    RunFlags flags;
    flags.printer = true;
    EXPECT_EQ(RunSteps(r, flags, out, data), c.ending);
    EXPECT_EQ(r.NPTS, 0);  // the step being solved is not counted
    EXPECT_EQ(out.ScreenLines(), c.messages);
    if (c.ending == RunEnding::kDeformationComplete) {
      ASSERT_GE(out.printer.size(), 3u);
      EXPECT_EQ(out.printer[0], " DEFORMATION COMPLETE AT 30  MICROSEC");
      EXPECT_EQ(out.printer[1], "");
      EXPECT_TRUE(out.printer[2].starts_with(" T = 30  WPM="));
    } else {
      EXPECT_TRUE(out.printer.empty());
    }
  }
}

TEST_F(SimulationTest, PrinterReports) {
  struct Case {
    int DisplayOption, LinePrinterOn, PrintInterval;
    std::vector<std::string> reports;  // the first line of each printed step report
  };
  const std::vector<Case> cases = {
      {3, -1, 5, {" T = 2.5 ", " T = 5 ", " T = 7.5 ", " T = 10 ", " T = 10 "}},
      {3, -1, 1, std::vector<std::string>(21, " T =")},
      {2, -1, 1, {}},  // no step reports with the progress bar
      {3, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PrintInterval);
    ParameterSet set = DefaultSet();
    set.TimeSpan = 10;
    out = RecordingOutput();
    RunSet(set, Settings(c.DisplayOption, c.LinePrinterOn, c.PrintInterval));
    std::vector<std::string> reports;
    for (std::size_t i = 0; i < out.printer.size(); ++i) {
      if (!out.printer[i].starts_with(" T =")) continue;
      EXPECT_EQ(out.printer[i - 1], "");
      reports.push_back(out.printer[i]);
    }
    ASSERT_EQ(reports.size(), c.reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i)
      EXPECT_TRUE(reports[i].starts_with(c.reports[i])) << i;
    if (c.LinePrinterOn == 0) {
      EXPECT_TRUE(out.printer.empty());
    } else {
      EXPECT_TRUE(Contains(out.printer, " RUN TIME= 1.5 MINUTES FOR 20 DATA POINTS"));
      EXPECT_TRUE(
          Contains(out.printer, " DXMaxMin(1)=" + PrintedNumber(data.DX[20]) + " DXZero = 0 "));
    }
  }
}

TEST_F(SimulationTest, ProgressBar) {
  ParameterSet set = DefaultSet();
  set.TimeStep = 1;
  const RunResult result = RunSet(set, Settings(2));
  EXPECT_EQ(result.ending, RunEnding::kNotCompleteAtFullTimeSpan);
  EXPECT_EQ(result.NPTS, 100);
  ASSERT_EQ(out.blocks.size(), 99u);
  EXPECT_EQ(out.blocks[0], 1);  // position .8 is raised to 1
  EXPECT_EQ(out.blocks[1], 2);
  EXPECT_EQ(out.blocks[49], 40);
  EXPECT_EQ(out.blocks[98], 79);
  EXPECT_NE(out.screen.find("<21,1> Calculation Progress"), std::string::npos);
  EXPECT_EQ(CountStarting(out.ScreenLines(), " T ="), 0);
  EXPECT_EQ(out.screen.find("STILL SEARCHING"), std::string::npos);
}

// A span shorter than half a step runs no step: the progress label's line still ends before
// the run time.
TEST_F(SimulationTest, ARunOfNoStepsEndsTheProgressLine) {
  ParameterSet set = DefaultParameterSet();
  set.TimeSpan = 0.2f;
  const RunResult result = RunSet(set, Settings(2));
  EXPECT_EQ(result.NPTS, 0);
  const std::vector<std::string> lines = out.ScreenLines();
  const auto label = std::find(lines.begin(), lines.end(), "<21,1> Calculation Progress");
  ASSERT_NE(label, lines.end()) << out.screen;
  ASSERT_NE(label + 1, lines.end());
  EXPECT_TRUE(label[1].starts_with(" RUN TIME=")) << label[1];
}

TEST_F(SimulationTest, DisplayOnlyWritesNoFiles) {
  workspace.Write("PDEFAULT.DVT", "old\r\n");
  const RunResult result = RunSet(DefaultSet(), Settings(1));
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.NPTS, 200);
  EXPECT_TRUE(Contains(out.ScreenLines(), " FILES NOT OPEN - DATA NOT RECORDED - JOB DONE"));
  EXPECT_EQ(CountStarting(out.ScreenLines(), " VTMaxMin"), 0);
  EXPECT_EQ(ReadFile(workspace.PathOf("PDEFAULT.DVT")), "old\r\n");
  EXPECT_FALSE(workspace.Exists("PDEFAULT.DIC"));
  EXPECT_EQ(data.VT[1], 0.0f);
}

// Faults of the model leave every run data file as it was.
TEST_F(SimulationTest, ArithmeticFaultsWriteNothing) {
  struct Case {
    std::vector<std::pair<int, float>> values;
    int code;
    const char* detail;
  };
  const std::vector<Case> cases = {
      {{{3, 0.05f}, {9, 0.5f}}, kIllegalFunctionCall, "Overdamped circuit"},
      {{{20, 0.05f}}, 9, "1005"},  // 2000 time steps do not fit the run data
      {{{20, 1}, {21, 40000}}, kOverflow, "too many data points"},  // beyond a 16-bit count
  };
  for (const Case& c : cases) {
    ParameterSet set = DefaultSet();
    for (const auto& [k, v] : c.values) set.Value(k) = v;
    workspace.Write("PDEFAULT.DDX", "old\r\n");
    data.VT[3] = 7;
    out = RecordingOutput();
    try {
      RunSet(set, Settings(3, -1));
      ADD_FAILURE() << "no fault";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.detail();
      EXPECT_TRUE(e.isCalculationFault());
    }
    EXPECT_EQ(ReadFile(workspace.PathOf("PDEFAULT.DDX")), "old\r\n");
    EXPECT_EQ(workspace.List("*.D*"), std::vector<std::string>{"PDEFAULT.DDX"});
  }
}

}  // namespace
}  // namespace vortanx
