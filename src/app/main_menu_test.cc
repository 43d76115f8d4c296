#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/error_handler.h"
#include "platform/headless_backend.h"
#include "testing/faulty_file_ops.h"
#include "testing/files.h"
#include "testing/headless_session.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

// A fresh workspace made by InitWorkspace, and a headless session over it.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A fresh workspace with the installation files and the text title.
  void Fresh() {
    temp_ = std::make_unique<TempDir>();
    dir_ = temp_->path();
    InitWorkspace(Workspace(dir_));
    SetTitle("Skip");
  }

  std::string Read(const std::string& name) { return test::ReadFile(Workspace(dir_).PathOf(name)); }
  void WriteFile(const std::string& name, const std::string& content) {
    Workspace(dir_).Write(name, content);
  }
  void SetTitle(const std::string& title, int mode = 9) {
    WriteFile("StartUp.set", "\"SI\"," + std::to_string(mode) + ",640,350,\"LPT1\",\"" + title +
                                 "\",\"128K\"\r\n");
  }
  // Runs the program on `script`; returns its exit status (3 when the script ran out).
  int Run(const std::string& script) { return RunProgramHeadless(dir_, script); }
  std::string Snap(const std::string& name) { return Read(name + ".txt"); }

  std::unique_ptr<TempDir> temp_;
  fs::path dir_;
};

TEST_F(ShellTest, StartsOnTheMainScreenAndEndsWithCtrlX) {
  ASSERT_EQ(Run("snap title\nSpace\nsnap main\nCtrl+X\n"), 0);
  const std::string title = Snap("title");
  EXPECT_NE(title.find("                                VORTANX"), std::string::npos);
  EXPECT_NE(title.find("Thin Wall Tubing    ver(2.0)"), std::string::npos);
  const std::string main = Snap("main");
  EXPECT_NE(main.find("MAIN MENU"), std::string::npos);
  EXPECT_NE(main.find("PLOT DATA"), std::string::npos);
  EXPECT_NE(main.find(MainScreenHint(false)), std::string::npos);
  EXPECT_NE(main.find("└" +
                      [] {
                        std::string s;
                        for (int i = 0; i < 78; ++i) s += "─";
                        return s;
                      }() +
                      "┘"),
            std::string::npos);
  // The first stored setup: display option 0, line printing 0, all plot sets on, a printer.
  EXPECT_EQ(Read("DEFAULT.SET"), "\"SI\",0,0,-1,-1,-1,-1,-1\r\n");
}

TEST_F(ShellTest, ExitProgramFromTheMenuAndTheExitItemsChangeNothing) {
  // PLOT DATA's and UNITS' "Exit" close the menu; then "Exit Program" by its access key.
  ASSERT_EQ(Run("Space\nAlt+P\ntype x\nAlt+U\ntype x\nsnap after\nAlt+M\ntype x\n"), 0);
  EXPECT_NE(Snap("after").find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(Read("StartUp.set"), "\"SI\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
}

TEST_F(ShellTest, UnitCommandsRewriteStartUpSetOnly) {
  WriteFile("StartUp.set", "\"SI\",9,640,350,\"Epson\",\"Skip\",\"64K\"\r\n");
  const struct {
    const char* keys;
    const char* units;
  } cases[] = {
      {"Alt+U\nDown\nEnter\n", "MKS"},        // arrows and Enter
      {"Alt+U\ntype e\n", "English"},         // the item's access key
      {"F10\nRight\nRight\ntype s\n", "SI"},  // F10 and moving across the bar
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("Space\n") + c.keys + "Ctrl+X\n"), 0) << c.units;
    EXPECT_EQ(Read("StartUp.set"),
              "\"" + std::string(c.units) + "\",9,640,350,\"Epson\",\"Skip\",\"64K\"\r\n");
  }
}

TEST_F(ShellTest, UnitsThatNameNoUnitSystemEnterInSIAndAreStoredAsRead) {
  WriteFile("StartUp.set", "\"ENGLISH\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
  ASSERT_EQ(Run("Space\nAlt+M\ntype p\nsnap form\nEscape\nCtrl+X\n"), 0);
  const std::string form = Snap("form");
  EXPECT_NE(form.find(" PARAMETER FILE "), std::string::npos) << form;
  EXPECT_NE(form.find("Nt/m^2"), std::string::npos) << form;  // the SI labels
  EXPECT_EQ(form.find("inch"), std::string::npos) << form;
  EXPECT_EQ(Read("DEFAULT.SET"), "\"ENGLISH\",0,0,-1,-1,-1,-1,-1\r\n");
  EXPECT_EQ(Read("StartUp.set"), "\"ENGLISH\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
}

// The UNITS menu marks the system in force with a dot after its item.
TEST_F(ShellTest, TheUnitsMenuMarksTheSystemInForce) {
  ASSERT_EQ(Run("Space\nAlt+U\nsnap si\nDown\nEnter\nAlt+U\nsnap mks\nEsc\nCtrl+X\n"), 0);
  EXPECT_NE(Snap("si").find("Use SI Units \u2022"), std::string::npos) << Snap("si");
  EXPECT_EQ(Snap("si").find("Use MKS Units \u2022"), std::string::npos);
  EXPECT_NE(Snap("mks").find("Use MKS Units \u2022"), std::string::npos) << Snap("mks");
  EXPECT_EQ(Snap("mks").find("Use SI Units \u2022"), std::string::npos);
}

// F1 (or ?) on the main screen and F1 in a pulled-down menu show what the menus' items do; a
// key closes the help and the screen is as it was, the menu still open.
TEST_F(ShellTest, F1ShowsTheMenusHelp) {
  ASSERT_EQ(Run("Space\nsnap main\nF1\nsnap help\nEnter\nsnap back\ntype ?\nsnap asked\n"
                "Enter\nAlt+P\nsnap open\nF1\nsnap menuhelp\nEsc\nsnap open2\nEsc\nCtrl+X\n"),
            0);
  for (const char* snap : {"help", "asked", "menuhelp"}) {
    EXPECT_NE(Snap(snap).find("HELP - MENUS"), std::string::npos) << snap;
    EXPECT_NE(Snap(snap).find("Compare Different Runs   one variable"), std::string::npos) << snap;
  }
  EXPECT_EQ(Snap("back"), Snap("main"));
  EXPECT_EQ(Snap("open2"), Snap("open"));
  EXPECT_NE(Snap("main").find("F1 Help"), std::string::npos);
}

TEST_F(ShellTest, MenusWorkWithTheMouse) {
  // Click the UNITS title, then its third item ("Use English Units", row 2 + 3).
  ASSERT_EQ(Run("Space\nsnap bar\nclick 1 30\nsnap open\nclick 5 32\nCtrl+X\n"), 0);
  EXPECT_NE(Snap("open").find("Use English Units"), std::string::npos);
  EXPECT_EQ(Read("StartUp.set").substr(0, 10), "\"English\",");
}

TEST_F(ShellTest, TitleChoices) {
  SetTitle("", 10);
  ASSERT_EQ(Run("snap skipping\nwait 1\nsnap text\nSpace\nCtrl+X\n"), 0);
  EXPECT_NE(Snap("skipping").find("  Skipping initial graphic screen!"), std::string::npos);
  EXPECT_NE(Snap("text").find("VORTANX"), std::string::npos);

  // "skip" in lower case does not suppress the graphic title: the drawing is shown.
  SetTitle("skip", 9);
  ASSERT_EQ(Run("snap graphic\nSpace\nsnap main\nCtrl+X\n"), 0);
  EXPECT_NE(Snap("graphic").find("     Simulation Software"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "graphic.png"));
  EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos);
}

TEST_F(ShellTest, TitleTimesOutAfterThreeSeconds) {
  ASSERT_EQ(Run("wait 3\nsnap main\nCtrl+X\n"), 0);
  EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos);
}

TEST_F(ShellTest, MissingStartUpSetAlertsThenRunsWithDefaults) {
  fs::remove(Workspace(dir_).PathOf("StartUp.set"));
  // A unit command then changes the units, but writes no settings the program never read.
  ASSERT_EQ(Run("snap alert\nEnter\nsnap main\nAlt+U\nDown\nEnter\nCtrl+X\n"), 0);
  const std::string alert = Snap("alert");
  EXPECT_NE(alert.find("File not found."), std::string::npos);
  EXPECT_NE(alert.find("  Press any key to restart."), std::string::npos);
  EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos);
  EXPECT_FALSE(Workspace(dir_).Exists("StartUp.set"));
}

TEST_F(ShellTest, AnUnusableStartUpSettingGoesToTheHandlerAndLosesNoSetting) {
  const struct {
    const char* settings;
    const char* alert;
    const char* detail;  // the alert's next line
  } cases[] = {
      // The title's mode.
      {"\"SI\",3,640,350,\"Epson\",\"\",\"64K\"\r\n", "Error Code = 5",
       "Screen mode 3 in StartUp.set is not a graphics mode"},
      {"\"SI\",99,640,350,\"Epson\",\"\",\"64K\"\r\n", "Error Code = 5",
       "Screen mode 99 in StartUp.set is not a graphics mode"},
      {"\"SI\",abc,640,350,\"Epson\",\"\",\"64K\"\r\n", "Error Code = 5",  // reads as 0
       "Screen mode 0 in StartUp.set is not a graphics mode"},
      {"\"SI\",1E+9,640,350,\"Epson\",\"Skip\",\"64K\"\r\n", "Error Code = 6",
       "Screen mode 1000000000 in StartUp.set is out of range"},
      {"\"SI\",9,100000,350,\"Epson\",\"Skip\",\"64K\"\r\n", "Error Code = 6",
       "Screen width 100000 in StartUp.set is out of range"},
      {"\"SI\",9,640,350,\"Epson\"\r\n", "Error Code = 62",
       "StartUp.set has too few items (input past end of file)"},
  };
  for (const auto& c : cases) {
    WriteFile("StartUp.set", c.settings);
    EXPECT_EQ(Run("snap alert\nEnter\nAlt+U\nDown\nEnter\nCtrl+X\n"), 1) << c.settings;
    EXPECT_NE(
        Snap("alert").find("An unexpected FATAL error has occurred.  " + std::string(c.alert)),
        std::string::npos)
        << c.settings << Snap("alert");
    EXPECT_NE(Snap("alert").find(c.detail), std::string::npos) << c.settings << Snap("alert");
    EXPECT_EQ(Read("StartUp.set"), c.settings);
  }
}

TEST_F(ShellTest, AStartUpFileFaultNamesTheFileAndTheReason) {
  // A folder where DEFAULT.SET should be written: the system refuses whoever runs the test.
  fs::create_directory(dir_ / "DEFAULT.SET");
  ASSERT_EQ(Run("snap fatal\nEnter\n"), 1);
  const std::string fatal = Snap("fatal");
  EXPECT_NE(fatal.find("An unexpected FATAL error has occurred.  Error Code = 75"),
            std::string::npos)
      << fatal;
  EXPECT_NE(fatal.find("Cannot write DEFAULT.SET: Is a directory"), std::string::npos) << fatal;
}

TEST_F(ShellTest, AFullDiskAtStartEndsWithTheFileAndTheFailure) {
  // Room for nothing: the first DEFAULT.SET cannot be written.
  test::FaultyFileOps files;
  files.SetRoom(0);
  HeadlessBackend backend("snap fatal\nEnter\n", dir_);
  Platform platform(backend, Workspace(dir_, files));
  Program program(platform);
  std::string fatal;
  EXPECT_EQ(RunInteractive(program, &fatal), 1);
  EXPECT_EQ(fatal, "Cannot write DEFAULT.SET: Disk full");
  EXPECT_NE(Snap("fatal").find("An unexpected FATAL error has occurred.  Error Code = 61"),
            std::string::npos)
      << Snap("fatal");
}

TEST_F(ShellTest, MissingCurrentSetKeepsTheMenuUsable) {
  for (const char* missing : {"PDEFAULT.PAR", "PNamDflt"}) {
    Fresh();
    fs::remove(Workspace(dir_).PathOf(missing));
    ASSERT_EQ(Run("Space\nsnap alert\nEnter\nsnap main\nAlt+U\nDown\nEnter\nCtrl+X\n"), 0)
        << missing;
    EXPECT_NE(Snap("alert").find("File not found."), std::string::npos) << missing;
    EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos) << missing;
    EXPECT_EQ(Read("StartUp.set").substr(0, 6), "\"MKS\",") << missing;
  }
}

// "File not found." says which file, on the line after it; after the alert the main screen
// comes back.
TEST_F(ShellTest, FileNotFoundNamesTheFile) {
  const std::string retypeRunName =
      "Backspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\n"
      "Backspace\n";
  const struct {
    const char* what;
    std::string keys;
    const char* file;
  } cases[] = {
      // Run Program with a misspelt name.
      {"run", "Alt+M\ntype r\n" + retypeRunName + "type NOSUCH\nEnter\nEnter\n", "NOSUCH.PAR"},
      // A plot of a set without its run data files: GOTO PLOT from the name field, then a key
      // for the plotting's start screen and Enter in the plot text dialog.
      {"plot", "Alt+P\nEnter\nShiftTab\nShiftTab\nEnter\nsnap start\nEnter\nsnap texts\nEnter\n",
       "PDEFAULT.DVT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run("Space\n" + c.keys + "snap alert\nEnter\nsnap main\nCtrl+X\n"), 0);
    std::istringstream alert(Snap("alert"));
    std::string row[8];
    for (auto& line : row) std::getline(alert, line);
    // Message rows 5 to 7 of the screen.
    EXPECT_NE(row[4].find("File not found."), std::string::npos) << Snap("alert");
    EXPECT_NE(row[5].find(std::string("  ") + c.file), std::string::npos) << Snap("alert");
    EXPECT_NE(row[6].find("  Press any key to restart."), std::string::npos) << Snap("alert");
    EXPECT_NE(Snap("main").find("MAIN MENU"), std::string::npos);
  }
}

TEST_F(ShellTest, BadNamesAndShortFilesReachTheirAlerts) {
  // A name with a path separator is refused before it reaches the file system.
  ASSERT_EQ(
      Run("Space\nAlt+M\ntype r\nEnd\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\n"
          "Backspace\nBackspace\nBackspace\ntype ../x\nEnter\nEnter\nsnap bad\nEnter\nCtrl+X\n"),
      0);
  EXPECT_NE(Snap("bad").find("Bad filename or number."), std::string::npos);

  // A current parameter file with 23 items ends the program with the fatal alert for 62.
  WriteFile("PDEFAULT.PAR",
            "\"PDEFAULT\",\"short\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\r\n");
  ASSERT_EQ(Run("Space\nsnap fatal\nEnter\n"), 1);
  const std::string fatal = Snap("fatal");
  EXPECT_NE(fatal.find("An unexpected FATAL error has occurred.  Error Code = 62"),
            std::string::npos);
}

TEST(ErrorHandler, OutcomeByCode) {
  const struct {
    int code;
    ErrorOutcome outcome;
  } cases[] = {
      {52, ErrorOutcome::kRestart}, {53, ErrorOutcome::kRestart}, {24, ErrorOutcome::kPrinter},
      {25, ErrorOutcome::kPrinter}, {68, ErrorOutcome::kPrinter}, {7, ErrorOutcome::kFatal},
      {14, ErrorOutcome::kFatal},   {61, ErrorOutcome::kFatal},   {62, ErrorOutcome::kFatal},
      {75, ErrorOutcome::kFatal},
  };
  for (const auto& c : cases) EXPECT_EQ(OutcomeOf(c.code), c.outcome) << c.code;
}

TEST_F(ShellTest, ErrorAlertsShowTheirLines) {
  const struct {
    int code;
    const char* first;
    const char* second;
  } cases[] = {
      {68, "LinePrinter not available.", "  Press any key to restart."},
      {61, "An unexpected FATAL error has occurred.  Error Code = 61", "Disk full."},
      {7, "An unexpected FATAL error has occurred.  Error Code = 7",
       "Out of memory.  Reboot program."},
      {14, "An unexpected FATAL error has occurred.  Error Code = 14",
       "Out of string space.  Reboot program."},
  };
  for (const auto& c : cases) {
    HeadlessBackend backend("snap alert\nEnter\n", dir_);
    Platform platform(backend, Workspace(dir_));
    Program program(platform);
    HandleError(program, ProgramError(c.code));
    const std::string alert = Snap("alert");
    EXPECT_NE(alert.find(c.first), std::string::npos) << c.code << "\n" << alert;
    EXPECT_NE(alert.find(c.second), std::string::npos) << c.code << "\n" << alert;
  }
}

}  // namespace
}  // namespace vortanx
