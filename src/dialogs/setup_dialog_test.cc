#include "dialogs/setup_dialog.h"

#include <gtest/gtest.h>

#include <iterator>

#include "testing/dialog_test.h"

namespace vortanx {
namespace {

using test::Click;
using test::DialogTest;

// Window places of the 22 buttons (the window's inside starts at screen row 4, column 3).
struct Place {
  int row, col;
};
constexpr Place kPlaces[] = {
    {},       {2, 35},  {2, 45},  {4, 35},  {4, 45},  {4, 55},  {6, 45},  {6, 55},
    {9, 5},   {10, 5},  {11, 5},  {14, 60}, {14, 70}, {15, 60}, {15, 70}, {16, 60},
    {16, 70}, {17, 60}, {17, 70}, {19, 50}, {19, 60}, {21, 15}, {21, 50},
};
static_assert(std::size(kPlaces) == 22 + 1);  // by id, from 1
std::string ClickButton(int id) { return Click(kPlaces[id].row + 3, kPlaces[id].col + 3); }
std::string Tabs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "Tab\n";
  return keys;
}

class SetupDialogTest : public DialogTest {
 protected:
  bool RunSetup(const std::string& script) {
    return Run(script, [](Program& p) { ProgramSetupDialog(p); });
  }
  bool Selected(int id) { return program().toolkit.ButtonState(id) == 2; }
  // The focus mark: the button's label in reverse video.
  bool Focused(int id) { return screen().At(kPlaces[id].row + 3, kPlaces[id].col + 2).bg == 0; }
  // A parameter file RUNME.PAR holding the default set under the name RUNME, made current.
  static void UseRunMe(Program& p) {
    p.current.SetName = "RUNME";
    p.current.Description = "Run from the setup";
    WriteParameterFile(p.workspace(), "RUNME.PAR", p.current);
    p.ParameterFileName = "RUNME.PAR";
  }
};

TEST_F(SetupDialogTest, StoredSetupIsPreselected) {
  struct Case {
    const char* stored;
    std::vector<int> selected;
    std::vector<int> cleared;
  };
  const Case cases[] = {
      {"\"MKS\",-1,1,-1,0,-1,0,-1\r\n",
       {1, 4, 7, 10, 11, 14, 15, 18, 19},
       {2, 3, 5, 6, 8, 9, 12, 13, 16, 17, 20}},
      {"\"English\",0,2,0,-1,0,-1,0\r\n",
       {5, 7, 8, 12, 13, 16, 17, 20},
       {3, 4, 9, 10, 11, 14, 15, 18, 19}},
      // Upper-case ENGLISH names no unit system; a display option outside 1 to 3 keeps 8.
      {"\"ENGLISH\",0,0,-1,-1,-1,-1,0\r\n", {8, 11, 13, 15, 17, 20}, {3, 4, 5, 9, 10}},
  };
  for (const Case& c : cases) {
    WriteFile("DEFAULT.SET", c.stored);
    ASSERT_TRUE(RunSetup("")) << c.stored;
    for (int id : c.selected) EXPECT_TRUE(Selected(id)) << c.stored << " button " << id;
    for (int id : c.cleared) EXPECT_FALSE(Selected(id)) << c.stored << " button " << id;
  }
  // The stored items are loaded into the setup options; the dialog's window and lines.
  WriteFile("DEFAULT.SET", "\"MKS\",-1,1,-1,0,-1,0,-1\r\n");
  ASSERT_TRUE(RunSetup(""));
  EXPECT_EQ(program().startup.Units.system(), UnitSystem::kMKS);
  EXPECT_EQ(program().setup.LinePrinterOn, -1);
  EXPECT_EQ(program().setup.DisplayOption, 1);
  EXPECT_EQ(program().setup.PlotSetOn, (std::array<int, 4>{-1, 0, -1, 0}));
  EXPECT_TRUE(ScreenHas(" PROGRAM SETUP "));
  // The option button of display option 2 stands in the line's leading blanks.
  EXPECT_EQ(screen().RowText(12).substr(2, 53),
            "    ( ) SAVE & PLOT DATA - NO DISPLAY OF CALCULATIONS");
  EXPECT_EQ(screen().RowText(22).substr(2, 47), " 6.  Enable Printout of Plot (Graphics) Screens");
  EXPECT_TRUE(Focused(1));
}

TEST_F(SetupDialogTest, EnterSelectsAndMovesTheFocus) {
  // Enter on button b (reached by Tab from button 1) selects it and focuses the next group.
  const std::pair<int, int> cases[] = {
      {2, 3},   {3, 6},   {4, 6},   {5, 6},   {7, 8},   {9, 11},  {10, 11}, {11, 13}, {12, 13},
      {13, 15}, {14, 15}, {15, 17}, {16, 17}, {17, 19}, {18, 19}, {1, 21},  {19, 21}, {20, 21},
  };
  for (const auto& [button, focus] : cases) {
    ASSERT_TRUE(RunSetup(Tabs(button - 1) + "Enter\n")) << button;
    EXPECT_TRUE(Selected(button)) << button;
    if (focus != 21) {
      EXPECT_TRUE(Focused(focus)) << button << " focus " << focus;
    }
    EXPECT_FALSE(Focused(button)) << button;
  }
  // Tab from "EXIT" goes to button 1; Shift+Tab from button 1 to "EXIT", whose Enter leaves.
  ASSERT_TRUE(RunSetup(Tabs(22)));
  EXPECT_TRUE(Focused(1));
  EXPECT_FALSE(RunSetup("ShiftTab\nEnter\n"));
  EXPECT_EQ(program().toolkit.CurrentWindow(), 0);
}

// The arrows move and select inside a group, Space selects the focus button, and a click
// anywhere on a display option's line selects it and takes the focus there.
TEST_F(SetupDialogTest, ArrowsSpaceAndClicksOnALabelSelect) {
  const struct {
    std::string keys;
    int selected, focused;
  } cases[] = {
      {Tabs(2) + "Right\n", 4, 4},
      {Tabs(2) + "Right\nRight\nRight\n", 3, 3},  // round the group
      {Tabs(2) + "Up\n", 5, 5},
      {Tabs(6) + "Space\n", 7, 7},
      {Click(kPlaces[10].row + 3, kPlaces[10].col + 2 + 30), 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(RunSetup(c.keys));
    EXPECT_TRUE(Selected(c.selected));
    EXPECT_TRUE(Focused(c.focused));
  }
}

TEST_F(SetupDialogTest, WithoutAPrinterLinePrintingAndGraphicsPrintoutAreRefused) {
  NoPrinter();
  ASSERT_TRUE(RunSetup(ClickButton(6) + "snap alert\nEnter\n"));
  EXPECT_NE(Snap("alert").find("Original SetUp File shows 'Line Printer = None'"),
            std::string::npos);
  EXPECT_NE(Snap("alert").find("If line printer now available, rerun SetUp."), std::string::npos);
  EXPECT_TRUE(Selected(7));
  EXPECT_FALSE(Selected(6));
  EXPECT_TRUE(Focused(7));

  ASSERT_TRUE(RunSetup(Tabs(5) + "Enter\nEnter\n"));  // Enter on line printer YES
  EXPECT_TRUE(Selected(7));
  EXPECT_TRUE(Focused(7));

  ASSERT_TRUE(RunSetup(ClickButton(19) + "snap alert\nEnter\n"));
  EXPECT_NE(Snap("alert").find("Original SetUp File shows"), std::string::npos);
  EXPECT_TRUE(Selected(20));
  EXPECT_FALSE(Selected(19));
}

TEST_F(SetupDialogTest, LinePrintingAsksForThePrintInterval) {
  ASSERT_TRUE(RunSetup(ClickButton(6) + "snap alert\nTab\nEnter\n"));
  const std::string alert = Snap("alert");
  EXPECT_NE(alert.find("       To avoid line printing data for every time step,"),
            std::string::npos);
  EXPECT_NE(alert.find("                 Select LPRT print out interval"), std::string::npos);
  EXPECT_NE(alert.find("< EVERY FIFTH >"), std::string::npos);
  EXPECT_EQ(program().setup.PrintInterval, 5);
  EXPECT_TRUE(Selected(6));
  EXPECT_FALSE(Selected(7));

  // Escape leaves the interval as it was and line printing selected.
  ASSERT_TRUE(Run(ClickButton(6) + "Esc\n", [](Program& p) {
    p.setup.PrintInterval = 10;
    ProgramSetupDialog(p);
  }));
  EXPECT_EQ(program().setup.PrintInterval, 10);
  EXPECT_TRUE(Selected(6));
}

TEST_F(SetupDialogTest, LinePrintingNeedsADisplayOption) {
  WriteFile("DEFAULT.SET", "\"SI\",0,3,-1,-1,-1,-1,-1\r\n");
  const std::string defaultSet = ReadFile("DEFAULT.SET");
  // A click on option 8 while line printing is on: the alert, and 8 is selected all the same;
  // "GOTO RUN" then refuses to leave.
  ASSERT_TRUE(RunSetup(ClickButton(6) + "Enter\n" + ClickButton(8) + "snap alert\nEnter\n" +
                       ClickButton(21) + "snap refused\nEnter\n"));
  EXPECT_NE(Snap("alert").find("Cannot line print data with no display option."),
            std::string::npos);
  EXPECT_NE(Snap("refused").find("Cannot line print data with no display option."),
            std::string::npos);
  EXPECT_TRUE(Selected(8));
  EXPECT_TRUE(Focused(7));
  EXPECT_TRUE(ScreenHas(" PROGRAM SETUP "));
  EXPECT_EQ(ReadFile("DEFAULT.SET"), defaultSet);

  // Enter on option 8 (two Tabs from the button clicked, which has the focus): the alert, and
  // 8 stays unselected.
  ASSERT_TRUE(RunSetup(ClickButton(6) + "Enter\n" + Tabs(2) + "Enter\nEnter\n"));
  EXPECT_FALSE(Selected(8));
  EXPECT_TRUE(Selected(9));
  EXPECT_TRUE(Focused(7));
}

TEST_F(SetupDialogTest, GotoRunStoresTheSetupAndRunsTheCurrentSet) {
  // MKS plots, line printing every fifth step, display option 3, plot set 1 off.
  const std::string script = ClickButton(4) + ClickButton(6) + "Tab\nEnter\n" + ClickButton(9) +
                             ClickButton(12) + ClickButton(21) + "snap run\n";
  ASSERT_TRUE(Run(script, [](Program& p) {
    UseRunMe(p);
    ProgramSetupDialog(p);
  }));
  // "DEFAULT.SET" always stores 0 for line printing; the options for the run hold the choice.
  EXPECT_EQ(ReadFile("DEFAULT.SET"), "\"MKS\",0,3,0,-1,-1,-1,-1\r\n");
  EXPECT_EQ(program().setup.PlotUnits.system(), UnitSystem::kMKS);
  EXPECT_EQ(program().setup.LinePrinterOn, -1);
  EXPECT_EQ(program().setup.PrintInterval, 5);
  EXPECT_EQ(program().setup.DisplayOption, 3);
  EXPECT_EQ(program().setup.PlotSetOn, (std::array<int, 4>{0, -1, -1, -1}));
  // The run of RUNME.PAR has started: its verification list waits for a key.
  const std::string run = Snap("run");
  EXPECT_NE(run.find("Verify ParameterFile data"), std::string::npos);
  EXPECT_EQ(run.find("PROGRAM SETUP"), std::string::npos);
  EXPECT_EQ(program().ParameterFileName, "RUNME.PAR");
}

TEST_F(SetupDialogTest, GotoRunWithTheDefaultSetOpensRunProgram) {
  ASSERT_TRUE(RunSetup(ClickButton(5) + ClickButton(21)));
  EXPECT_TRUE(ScreenHas(" PROGRAM RUN "));
  EXPECT_EQ(ReadFile("DEFAULT.SET"), "\"English\",0,2,-1,-1,-1,-1,-1\r\n");
}

TEST_F(SetupDialogTest, ExitAndEscapeStoreNothing) {
  WriteFile("DEFAULT.SET", "\"SI\",0,3,-1,-1,-1,-1,-1\r\n");
  const std::string before = ReadFile("DEFAULT.SET");
  for (const std::string& leave : {ClickButton(22), std::string("Esc\n")}) {
    EXPECT_FALSE(Run(ClickButton(4) + ClickButton(10) + leave, [](Program& p) {
      p.setup.LinePrinterOn = -1;
      ProgramSetupDialog(p);
    }));
    EXPECT_EQ(ReadFile("DEFAULT.SET"), before);
    EXPECT_TRUE(program().setup.PlotUnits.empty());
    EXPECT_EQ(program().setup.LinePrinterOn, 0);  // as loaded from the stored setup
    EXPECT_EQ(program().toolkit.CurrentWindow(), 0);
  }
}

TEST_F(SetupDialogTest, APrinterErrorDuringARunOpensTheSetupDialog) {
  // From the main menu: change a value in the entry form, go on to the setup, choose line
  // printing and run. The printer cannot be opened, or its command fails when the report is
  // done: its alert, then this dialog again.
  WriteFile("StartUp.set", "\"SI\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
  const struct {
    std::string sink;
    const char* keys;  // what the run waits for before the fault shows
  } cases[] = {
      {(dir_ / "no-such-folder" / "printer").string(), ""},
      {"|cat >/dev/null; exit 1", "Space\nSpace\n"},  // the verification list, the end message
  };
  for (const auto& [sink, keys] : cases) {
    ::setenv("VORTANX_LPT1", sink.c_str(), 1);
    const std::string script = "Space\nAlt+M\ntype P\n" + test::FormField(3) + test::Retype("200") +
                               test::kClickGotoSetup + ClickButton(6) + "Enter\n" + ClickButton(9) +
                               ClickButton(21) + keys +
                               "snap printer\nEnter\nsnap setup\nEsc\nsnap main\nCtrl+X\n";
    int status = -1;
    const bool ended = Run(script, [&](Program& p) { status = RunInteractive(p); });
    ::unsetenv("VORTANX_LPT1");
    ASSERT_FALSE(ended) << sink;
    EXPECT_EQ(status, 0);
    EXPECT_NE(Snap("printer").find("LinePrinter not available."), std::string::npos) << sink;
    EXPECT_NE(Snap("setup").find(" PROGRAM SETUP "), std::string::npos);
    EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos);
    EXPECT_EQ(Snap("main").find(" PROGRAM SETUP "), std::string::npos);
    EXPECT_TRUE(Exists("TEMP.PAR"));
  }
}

TEST_F(SetupDialogTest, TheMainMenuOpensItAndSetsUpTheMainScreenAfterwards) {
  WriteFile("StartUp.set", "\"SI\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
  int status = -1;
  ASSERT_FALSE(Run("Space\nAlt+M\ntype S\nsnap setup\nEsc\nsnap main\nCtrl+X\n",
                   [&](Program& p) { status = RunInteractive(p); }));
  EXPECT_EQ(status, 0);
  EXPECT_NE(Snap("setup").find(" PROGRAM SETUP "), std::string::npos);
  EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(Snap("main").find(" PROGRAM SETUP "), std::string::npos);
}

}  // namespace
}  // namespace vortanx
