#include "dialogs/plot_variables.h"

#include <gtest/gtest.h>

#include "platform/program_error.h"
#include "testing/headless_session.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

// After GOTO PLOT: the introduction's pause, Enter in the plot text dialog, then X on each
// of `screens` plot screens.
std::string Plots(int screens) {
  std::string script = "wait 3\nEnter\n";
  for (int i = 0; i < screens; ++i) script += "wait 1\ntype x\n";
  return script;
}

class PlotVariablesTest : public testing::Test {
 protected:
  void SetUp() override {
    CopyDefaultRun(dir_.path());
    // A second stored run, SHORT, with the same data.
    std::string par = ReadFile(dir_.path() / "PDEFAULT.PAR");
    par.replace(par.find("PDEFAULT"), 8, "SHORT");
    WriteFile(dir_.path() / "SHORT.PAR", par);
    for (const char* ext : {".DVT", ".DIC", ".DPR", ".DVL", ".DDX", ".DLX"})
      fs::copy_file(dir_.path() / (std::string("PDEFAULT") + ext),
                    dir_.path() / (std::string("SHORT") + ext));
  }
  std::unique_ptr<Session> Start(const std::string& script, const char* file = "PDEFAULT.PAR") {
    auto s = std::make_unique<Session>(script, dir_.path());
    s->program.ParameterFileName = file;
    s->program.setup.PlotUnits = UnitSystem::kEnglish;
    s->program.setup.DisplayOption = 3;
    s->program.setup.PlotSetOn = {0, 0, 0, 0};
    return s;
  }
  TempDir dir_;
};

TEST_F(PlotVariablesTest, EnterMovesThroughTheGroupsToGotoPlot) {
  // Name field -> SI; Tab to MKS, select it -> set 1; NO -> set 2; YES -> set 3; NO -> set 4;
  // YES -> GOTO PLOT.
  auto s = Start("snap open\nEnter\nTab\nEnter\nTab\nEnter\nEnter\nTab\nEnter\nEnter\nEnter\n" +
                 Plots(2));
  PlotVariablesDialog(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.ParameterFileName, "PDEFAULT.PAR");
  EXPECT_EQ(s->program.setup.PlotUnits.system(), UnitSystem::kMKS);
  EXPECT_EQ(s->program.setup.PlotSetOn, (std::array<int, 4>{0, -1, 0, -1}));
  EXPECT_EQ(s->program.PlotTitle, "WORKPIECE VELOCITY, DEFORMATION AND COIL INDUCTANCE");
  const std::string open = s->Snap("open");
  EXPECT_NE(SnapRow(open, 3).find("PLOT VARIABLES"), std::string::npos);
  EXPECT_NE(SnapRow(open, 5).find("  Type FileName - Press <ENTER>"), std::string::npos);
  EXPECT_NE(SnapRow(open, 5).find("PDEFAULT"), std::string::npos);
}

TEST_F(PlotVariablesTest, TabAndShiftTabWrapBetweenNameFieldAndExit) {
  // Shift+Tab from the name field to EXIT, Tab back to the field, a new name, Shift+Tab to
  // EXIT and once more to GOTO PLOT.
  auto s = Start(
      "ShiftTab\nTab\n"
      "Backspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\n"
      "type SHORT\nShiftTab\nShiftTab\nEnter\n" +
      Plots(4));
  PlotVariablesDialog(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.ParameterFileName, "SHORT.PAR");
  EXPECT_EQ(s->program.setup.PlotUnits.system(),
            UnitSystem::kSI);  // every opening starts with SI, all sets on
  EXPECT_EQ(s->program.setup.PlotSetOn, (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(s->program.current.SetName, "SHORT");
}

// The units in force are preselected; the arrows move and select inside the units group, Space
// selects the focused button.
TEST_F(PlotVariablesTest, UnitsInForceArePreselectedAndArrowsOrSpaceSelect) {
  const struct {
    UnitSystem inForce;
    const char* keys;  // before the click on GOTO PLOT
    UnitSystem plotted;
  } cases[] = {
      {UnitSystem::kMKS, "", UnitSystem::kMKS},
      {UnitSystem::kEnglish, "", UnitSystem::kEnglish},
      {UnitSystem::kSI, "Enter\nRight\nRight\nLeft\n", UnitSystem::kMKS},
      {UnitSystem::kSI, "Enter\nLeft\n", UnitSystem::kEnglish},  // round the group
      {UnitSystem::kSI, "Enter\nTab\nTab\nSpace\n", UnitSystem::kEnglish},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    auto s = Start(std::string(c.keys) + "click 15 18\n" + Plots(4));
    s->program.startup.Units = c.inForce;
    PlotVariablesDialog(s->program);
    EXPECT_EQ(s->backend.StepsLeft(), 0u);
    EXPECT_EQ(s->program.setup.PlotUnits.system(), c.plotted);
  }
}

TEST_F(PlotVariablesTest, ANameIsAtMostEightCharactersAndNotChecked) {
  auto s = Start(
      "Backspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\n"
      "type ABCDEFGHIJ\nclick 15 18\n");
  try {
    PlotVariablesDialog(s->program);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  EXPECT_EQ(s->program.ParameterFileName, "ABCDEFGH.PAR");
}

TEST_F(PlotVariablesTest, AllSetsNoPassesFourZeroFlags) {
  auto s =
      Start("Enter\nEnter\nTab\nEnter\nTab\nEnter\nTab\nEnter\nTab\nEnter\nEnter\n" + Plots(0));
  PlotVariablesDialog(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.setup.PlotUnits.system(), UnitSystem::kSI);
  EXPECT_EQ(s->program.setup.PlotSetOn, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(s->platform.InGraphicsMode());
}

TEST_F(PlotVariablesTest, PlotFilesWithoutChoiceKeepsTheFocusSoEnterShowsTheListAgain) {
  // The list left with Escape: the name field is active (typing goes there) and the focus
  // button is still 1, so Enter opens the list again; then a click on GOTO PLOT.
  auto s = Start("Tab\nEnter\nEsc\nEnd\ntype Z\nEnter\nEsc\nclick 15 18\n", "SHORT.PAR");
  try {
    PlotVariablesDialog(s->program);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.ParameterFileName, "SHORTZ.PAR");
}

TEST_F(PlotVariablesTest, AChosenPlotFileFillsTheNameField) {
  auto s = Start("Tab\nEnter\nDown\nEnter\nclick 15 18\n" + Plots(4));
  PlotVariablesDialog(s->program);
  EXPECT_EQ(s->backend.StepsLeft(), 0u);
  EXPECT_EQ(s->program.ParameterFileName, "SHORT.PAR");
}

TEST_F(PlotVariablesTest, EscapeAndExitChangeNothing) {
  for (const char* script : {"Esc\n", "ShiftTab\nEnter\n", "click 5 40\nEsc\n"}) {
    auto s = Start(script);
    PlotVariablesDialog(s->program);
    EXPECT_EQ(s->backend.StepsLeft(), 0u) << script;
    EXPECT_EQ(s->program.ParameterFileName, "PDEFAULT.PAR") << script;
    EXPECT_EQ(s->program.setup.PlotUnits.system(), UnitSystem::kEnglish) << script;
    EXPECT_EQ(s->program.setup.PlotSetOn, (std::array<int, 4>{0, 0, 0, 0})) << script;
    EXPECT_EQ(s->program.PlotActive, 0) << script;
  }
}

}  // namespace
}  // namespace vortanx
