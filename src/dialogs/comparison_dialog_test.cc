/*
 * Drives ComparisonDialog with scripted keys and clicks on a temporary directory of stored runs,
 * then checks what the call leaves behind: the comparison file, the setup options, the compared
 * runs and the screen snapshots. SetUp builds the runs, Start makes the session whose script and
 * settings feed one dialog call, and the checks read the directory again through a workspace of
 * their own. A script has to supply input until the dialog returns, so one that plots also carries
 * the steps for the comparison screen.
 */
#include "dialogs/comparison_dialog.h"

#include <gtest/gtest.h>

#include "platform/program_error.h"
#include "plot/run_comparison_file.h"
#include "testing/headless_session.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

// Screen cells of the dialog's controls (window 5 stands inside rows 4 to 20, columns 5 to 70).
const std::string kClickFileNames = "click 7 43\n";
// A screen cell is the window cell plus 3 rows and 4 columns, because the window's inside starts
// at row 4, column 5. MKS is opened at window row 7, column 40, which is screen 10, 44, and the
// click lands one column further in.
const std::string kClickMKS = "click 10 45\n";
const std::string kClickPressure = "click 15 20\n";
const std::string kClickGotoPlot = "click 20 20\n";
// Name field 2 starts at window row 4, column 25, which is screen 7, 29. It shares its row with
// the list button, so only the column tells the two clicks apart.
const std::string kClickField2 = "click 7 30\n";

// After GOTO PLOT: the introduction's pause, the comparison text dialog, the screen's key.
const std::string kComparisonScreen = "wait 3\nEnter\nwait 1\ntype x\n";

// The stored runs, listed by the plot-file list in name order: row 1 LONG, 2 PDEFAULT, 3 SHORT.
class ComparisonDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    CopyDefaultRun(dir_.path());
    for (const char* name : {"LONG", "SHORT"}) {
      std::string par = ReadFile(dir_.path() / "PDEFAULT.PAR");
      // Swaps the first PDEFAULT, 8 characters long, for the copy's name. Were the text not there,
      // find would return npos and replace would throw std::out_of_range, so a changed sample file
      // stops the test here.
      par.replace(par.find("PDEFAULT"), 8, name);
      WriteFile(dir_.path() / (std::string(name) + ".PAR"), par);
      for (const char* ext : kRunDataExtensions)
        fs::copy_file(dir_.path() / (std::string("PDEFAULT") + ext),
                      dir_.path() / (std::string(name) + ext));
    }
  }
  std::unique_ptr<Session> Start(const std::string& script) {
    auto s = std::make_unique<Session>(script, dir_.path());
    s->program.ParameterFileName = "PDEFAULT.PAR";
    // These three settings differ from what any plotting path in this file stores (option 4, SI or
    // MKS, variable 1, 3 or 5). An untouched setting can therefore be told from a stored one.
    s->program.setup.PlotUnits = UnitSystem::kEnglish;
    s->program.setup.DisplayOption = 3;
    s->program.setup.CompareVariable = 2;
    return s;
  }
  // Looks at the directory through a new Workspace, so the answer comes from the file and not from
  // the session's memory.
  bool Stored() const { return Workspace(dir_.path()).Exists(kRunComparisonFile); }
  RunComparison StoredComparison() const { return ReadRunComparison(Workspace(dir_.path())); }
  TempDir dir_;
};

// One row of the KeyPaths table. When `plots` is false the loop never reads `names`, `units` and
// `variable`, so such rows leave them empty or 0.
struct KeyPath {
  const char* what;
  std::string script;  // up to GOTO PLOT or EXIT
  bool plots;          // false: left with EXIT
  std::array<const char*, 3> names;
  UnitSystem units;
  int variable;
};

TEST_F(ComparisonDialogTest, KeyPaths) {
  const std::string second = "Enter\ntype SHORT\n";  // field 1 left with Enter, field 2 typed
  // Variable 5 is the preset Workpiece Deformation button: 9 - 5 + 1 = 5. In the row of twelve
  // Shift+Tabs, the first goes from field 1 to EXIT (12), ten more step down to SI (2) and the
  // twelfth reaches field 3. In the row ending with MKS, Enter on MKS jumps to Bank Voltage, two
  // Tabs reach Magnetic Pressure, and Enter there jumps to GOTO PLOT for the last Enter.
  const KeyPath paths[] = {
      {"two names, nothing else chosen: SI and deformation",
       second + kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "DUMMY.PAR"},
       UnitSystem::kSI,
       5},
      {"a third name of blanks counts as empty",
       second + "Enter\ntype    \n" + kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "DUMMY.PAR"},
       UnitSystem::kSI,
       5},
      {"Tab from field 1, Enter, a chosen run fills field 1 and activates field 2",
       "Tab\nEnter\nDown\nDown\nEnter\ntype LONG\n" + kClickGotoPlot,
       true,
       {"SHORT", "LONG", "DUMMY.PAR"},
       UnitSystem::kSI,
       5},
      {"the same from field 2 fills field 2 and activates field 3",
       "Enter\nTab\nEnter\nDown\nDown\nEnter\ntype LONG\n" + kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "LONG"},
       UnitSystem::kSI,
       5},
      {"from field 3 it fills field 3 and the focus goes to SI; Enter down the groups",
       second + "Enter\nTab\nEnter\nEnter\nEnter\nEnter\nEnter\n",
       true,
       {"PDEFAULT", "SHORT", "LONG"},
       UnitSystem::kSI,
       1},
      {"Enter in field 1, Shift+Tab in field 2: the list fills field 1 again",
       "Enter\nShiftTab\nEnter\nDown\nDown\nEnter\ntype LONG\n" + kClickGotoPlot,
       true,
       {"SHORT", "LONG", "DUMMY.PAR"},
       UnitSystem::kSI,
       5},
      {"a click on the list button while field 3 is active fills field 3",
       second + "Enter\n" + kClickFileNames + "Enter\n" + kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "LONG"},
       UnitSystem::kSI,
       5},
      {"Tab from field 1 to the list button, Tab again to field 2",
       "Tab\nTab\ntype SHORT\n" + kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "DUMMY.PAR"},
       UnitSystem::kSI,
       5},
      {"Tab from field 3 to the list button, Tab to SI, Tab to MKS",
       second + "Enter\nTab\nTab\nTab\nEnter\nTab\nTab\nEnter\nEnter\n",
       true,
       {"PDEFAULT", "SHORT", "DUMMY.PAR"},
       UnitSystem::kMKS,
       3},
      {"a click into a name field moves the focus there",
       kClickField2 + "type SHORT\n" + kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "DUMMY.PAR"},
       UnitSystem::kSI,
       5},
      // The focus follows each click; Enter on the pressure button moves on to GOTO PLOT.
      {"mouse selections",
       second + kClickMKS + kClickPressure + "Enter\nEnter\n",
       true,
       {"PDEFAULT", "SHORT", "DUMMY.PAR"},
       UnitSystem::kMKS,
       3},
      {"Shift+Tab from field 1 reaches EXIT", "ShiftTab\nEnter\n", false, {}, {}, 0},
      {"Escape goes back", "Enter\nEsc\n", false, {}, {}, 0},
      {"Shift+Tab from SI goes to field 3, from field 3 to field 2",
       "ShiftTab\nShiftTab\nShiftTab\nShiftTab\nShiftTab\nShiftTab\nShiftTab\nShiftTab\n"
       "ShiftTab\nShiftTab\nShiftTab\nShiftTab\ntype LONG\nShiftTab\ntype SHORT\n" +
           kClickGotoPlot,
       true,
       {"PDEFAULT", "SHORT", "LONG"},
       UnitSystem::kSI,
       5},
      {"after the list with nothing focused, Shift+Tab goes to EXIT",
       kClickMKS + kClickFileNames + "Esc\nShiftTab\nEnter\n",
       false,
       {},
       {},
       0},
  };
  for (const KeyPath& path : paths) {
    SCOPED_TRACE(path.what);
    // The paths share one directory, so a file left by an earlier path would make Stored() true
    // for a path that leaves by EXIT or Escape. Removing a file that is not there is no error.
    fs::remove(dir_.path() / kRunComparisonFile);
    auto s = Start(path.script + (path.plots ? kComparisonScreen : ""));
    ComparisonDialog(s->program);
    // A step left over means that the dialog or the plot ended earlier than the path intends, even
    // if the stored result happens to match.
    EXPECT_EQ(s->backend.StepsLeft(), 0u);
    const SetupOptions& setup = s->program.setup;
    if (!path.plots) {
      EXPECT_FALSE(Stored());
      EXPECT_EQ(setup.DisplayOption, 3);
      EXPECT_EQ(setup.PlotUnits.system(), UnitSystem::kEnglish);
      EXPECT_EQ(setup.CompareVariable, 2);
      continue;
    }
    ASSERT_TRUE(Stored());
    const RunComparison c = StoredComparison();
    // An empty third name is stored as DUMMY.PAR, the name AbsentComparedRun gives.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.runs[i].CompareName, path.names[i]) << i;
    EXPECT_EQ(c.CompareVariable, path.variable);
    EXPECT_EQ(setup.DisplayOption, 4);
    EXPECT_EQ(setup.PlotUnits.system(), path.units);
    EXPECT_EQ(setup.CompareVariable, path.variable);
  }
}

TEST_F(ComparisonDialogTest, GotoPlotWritesOneLineOfThirteenItems) {
  // SHORT gets a step of 0.25 us over 50 us and its own description.
  std::string par = ReadFile(dir_.path() / "SHORT.PAR");
  par.replace(par.find("Default forming set-up"), 22, "Half span");
  // Both the old and the new text are 8 characters or fewer; the count 8 covers the old one with
  // its commas, so the neighbouring items stay separated.
  par.replace(par.find(",.5,100,"), 8, ",.25,50,");
  WriteFile(dir_.path() / "SHORT.PAR", par);
  auto s = Start("snap open\nEnter\ntype SHORT\n" + kClickMKS + kClickPressure + kClickGotoPlot +
                 kComparisonScreen);
  ComparisonDialog(s->program);
  // Three runs of four items (name, step, span, description) and the variable make 13. Magnetic
  // Pressure is button 7, so the last item is 7 - 5 + 1 = 3.
  EXPECT_EQ(ReadFile(dir_.path() / kRunComparisonFile),
            "\"PDEFAULT\",.5,100,\"Default forming set-up\",\"SHORT\",.25,50,\"Half span\","
            "\"DUMMY.PAR\",100,100,\"\",3\r\n");
  const std::string open = s->Snap("open");
  // Row 3 is the border above the window's first inside row and carries the title; window row r is
  // screen row r + 3 from there on.
  EXPECT_NE(SnapRow(open, 3).find("COMPARISON PLOTS"), std::string::npos) << open;
  EXPECT_NE(SnapRow(open, 4).find("│  Select the FileNames of Two or Three Runs to be Compared."),
            std::string::npos);
  // Field 1 (window column 25) holds the current parameter file's name.
  EXPECT_NE(SnapRow(open, 6).find("│  Type FileName1 <ENTER>PDEFAULT "), std::string::npos);
  EXPECT_NE(SnapRow(open, 7).find("Display Plot FileNames"), std::string::npos);
  EXPECT_NE(SnapRow(open, 12).find("Select One Variable to be Comparison Plotted"),
            std::string::npos);
  EXPECT_NE(SnapRow(open, 17).find("Workpiece Deformation"), std::string::npos);
  // The parameter files passed through the current set; the third run is none.
  EXPECT_EQ(s->program.current.SetName, "DUMMY");
  EXPECT_EQ(s->program.current.Description, "");
  EXPECT_EQ(s->program.compared[1].CompareText, "Half span");
  EXPECT_EQ(s->program.compared[1].CompareSpan, 50.0f);
}

TEST_F(ComparisonDialogTest, AMissingParameterFileWritesNothingAndChangesNoSetting) {
  // The old content shows both that the file is not rewritten and that it is not removed.
  WriteFile(dir_.path() / kRunComparisonFile, "old");
  // Run 1 is read without trouble and run 2 raises the error, before WriteRunComparison is
  // reached. No comparison screen follows, so the script ends with the click.
  auto s = Start("Enter\ntype NOPE\n" + kClickGotoPlot);
  try {
    ComparisonDialog(s->program);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  EXPECT_EQ(ReadFile(dir_.path() / kRunComparisonFile), "old");
  EXPECT_EQ(s->program.setup.DisplayOption, 3);
  EXPECT_EQ(s->program.setup.PlotUnits.system(), UnitSystem::kEnglish);
  EXPECT_EQ(s->program.toolkit.CurrentWindow(), 0);  // the dialog closed first
}

// GOTO PLOT with one name says so and stays in the dialog on the empty field, the name typed
// kept; the second name typed then, it plots.
TEST_F(ComparisonDialogTest, GotoPlotWithOneNameStaysInTheDialog) {
  WriteFile(dir_.path() / kRunComparisonFile, "old");
  // The first Enter moves to the empty field 2, and the one after the first snapshot answers the
  // message box. Press then returns false, so Click leaves the focus on field 2 and the typed
  // SHORT lands there without another click.
  auto s = Start("Enter\n" + kClickGotoPlot + "snap said\nEnter\nsnap back\ntype SHORT\n" +
                 kClickGotoPlot + kComparisonScreen);
  ComparisonDialog(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_NE(s->Snap("said").find("Give two or three runs to compare."), std::string::npos)
      << s->Snap("said");
  const std::string back = s->Snap("back");
  EXPECT_EQ(back.find("Give two or three runs"), std::string::npos) << back;
  EXPECT_NE(SnapRow(back, 6).find("Type FileName1 <ENTER>PDEFAULT "), std::string::npos) << back;
  const RunComparison stored = StoredComparison();
  EXPECT_EQ(stored.runs[0].CompareName, "PDEFAULT");
  EXPECT_EQ(stored.runs[1].CompareName, "SHORT");
}

}  // namespace
}  // namespace vortanx
