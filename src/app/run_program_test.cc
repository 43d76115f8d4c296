#include "app/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "platform/headless_backend.h"
#include "testing/files.h"
#include "testing/headless_session.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

class RunProgramTest : public ::testing::Test {
 protected:
  // StartUp.set is written after InitWorkspace so that these settings win. "Skip" leaves out the
  // graphic title, and the key scripts count on that.
  void SetUp() override {
    InitWorkspace(Workspace(dir_));
    Workspace(dir_).Write("StartUp.set", "\"SI\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
  }

  int Run(const std::string& script) { return RunProgramHeadless(dir_, script); }
  std::string Read(const std::string& name) { return test::ReadFile(dir_ / name); }
  // Must stay declared before dir_, which is initialised from it: members are built in the order
  // of their declaration.
  TempDir temp_;
  fs::path dir_ = temp_.path();
};

// The name field opens with PDEFAULT in it, so no name is typed: the first Enter moves to GOTO RUN
// and the second starts the run.
TEST_F(RunProgramTest, RunsTheNamedSetOnTheScreen) {
  // After the run its plots: the introduction (a key ends its pause), the plot texts (Enter
  // takes them), and one screen per plot set, each ended by X.
  ASSERT_EQ(Run("Space\nAlt+M\ntype r\nsnap window\nEnter\nEnter\nsnap verify\nSpace\nsnap end\n"
                "Space\nSpace\nEnter\nsnap plot1\ntype x\nsnap plot2\ntype x\nsnap plot3\ntype x\n"
                "snap plot4\ntype x\nsnap main\nCtrl+X\n"),
            0);
  const std::string window = Read("window.txt");
  EXPECT_NE(window.find("PROGRAM RUN"), std::string::npos);
  EXPECT_NE(window.find("             Type FileName for Run, Press ENTER"), std::string::npos);
  EXPECT_NE(window.find("PDEFAULT"), std::string::npos);
  EXPECT_NE(window.find("Display File Descriptions"), std::string::npos);
  const std::string verify = Read("verify.txt");
  EXPECT_NE(verify.find("Verify ParameterFile data"), std::string::npos);
  EXPECT_NE(verify.find("Press any key to continue..."), std::string::npos);
  EXPECT_NE(Read("end.txt").find(" RUN TIME="), std::string::npos);
  EXPECT_NE(Read("plot1.txt").find("BANK VOLTAGE, COIL CURRENT AND MAGNETIC PRESSURE"),
            std::string::npos);
  EXPECT_NE(Read("plot4.txt").find("WORKPIECE VELOCITY, DEFORMATION AND COIL INDUCTANCE"),
            std::string::npos);
  EXPECT_NE(Read("main.txt").find("MAIN MENU"), std::string::npos);
  // A finished run leaves these six files under the set's name. The other tests look for the .DVT
  // file alone to tell that no run was stored.
  for (const char* ext : {".DVT", ".DIC", ".DPR", ".DVL", ".DDX", ".DLX"})
    EXPECT_TRUE(fs::exists(dir_ / (std::string("PDEFAULT") + ext))) << ext;
}

// The run's screen stays whole: every row of its report inside the main screen's frame, the
// menu bar above and the hint line below; the run's ending always shows and waits for a key,
// and Home, PgUp and PgDn page through the whole report.
TEST_F(RunProgramTest, TheRunScreenStaysInsideItsFrameAndPagesBack) {
  // The plots after the run; a snapshot before each X keeps it from being read ahead.
  const std::string plots =
      "Space\nSpace\nEnter\nsnap p1\ntype x\nsnap p2\ntype x\nsnap p3\ntype x\nsnap p4\ntype x\n"
      "Ctrl+X\n";
  const struct {
    const char* what;
    const char* setup;  // DEFAULT.SET
    std::string keys;   // from the main screen to the run's verification
  } cases[] = {
      {"displayed calculations", nullptr, "Space\nAlt+M\ntype r\nEnter\nEnter\n"},
      {"no display", "\"SI\",0,2,-1,-1,-1,-1,-1\r\n",
       "Space\nAlt+M\ntype s\nEnter\nEnter\nEnter\nEnter\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup) Workspace(dir_).Write("DEFAULT.SET", c.setup);
    ASSERT_EQ(Run(c.keys + "snap verify\nSpace\nsnap end\nHome\nsnap home\nPgDn\nsnap down\n" +
                  "F1\nsnap help\nEnter\nsnap back\n" + plots),
              0);
    for (const char* snap : {"verify", "end", "home", "down"}) {
      SCOPED_TRACE(snap);
      std::istringstream rows(Read(std::string(snap) + ".txt"));
      std::vector<std::string> row(1);
      for (std::string line; std::getline(rows, line);) row.push_back(line);
      ASSERT_EQ(row.size(), 26u);
      EXPECT_NE(row[1].find("MAIN MENU"), std::string::npos);
      for (int r = 2; r <= 23; ++r) {
        EXPECT_EQ(row[r].rfind("\u2502", 0), 0u) << r << ": " << row[r];
        EXPECT_EQ(row[r].substr(row[r].size() - 3), "\u2502") << r << ": " << row[r];
      }
      EXPECT_EQ(row[24].rfind("\u2514", 0), 0u);
      EXPECT_NE(row[25].find("F1 Help"), std::string::npos);
    }
    EXPECT_NE(Read("verify.txt").find("Verify ParameterFile data"), std::string::npos);
    const std::string end = Read("end.txt");
    EXPECT_NE(end.find("DEFORMATION NOT COMPLETE AT FULL TIME SPAN"), std::string::npos) << end;
    EXPECT_NE(end.find(" RUN TIME="), std::string::npos);
    EXPECT_NE(end.find(" Press any key to continue..."), std::string::npos);
    EXPECT_NE(Read("home.txt").find("Verify ParameterFile data"), std::string::npos);
    // The report's start is in view, its last prompt (after a blank) is not.
    EXPECT_EQ(Read("home.txt").find("\u2502 Press any key to continue..."), std::string::npos);
    EXPECT_NE(Read("down.txt"), Read("home.txt"));
    // F1 shows the keys; the key that closes the help leaves the report where it was.
    EXPECT_NE(Read("help.txt").find("HELP - RUN"), std::string::npos);
    EXPECT_NE(Read("help.txt").find("PgUp and PgDn page through the whole report"),
              std::string::npos);
    EXPECT_EQ(Read("back.txt"), Read("down.txt"));
  }
}

// The report keeps the run's lines as printed: a place starts a line at its column, Tab goes
// to the next 14-column zone, and a line wider than the frame goes on in the next row, broken
// at a blank so that no number is split.
TEST_F(RunProgramTest, TheReportBreaksWideLinesAtABlank) {
  test::Session s("", dir_);
  ScreenRunOutput out(s.program);
  out.StartScreen();
  out.Locate(2, 5);
  out.Print("Verify ParameterFile data\n");
  out.Print("PDEFAULT");
  out.Tab();
  out.Print("Default\n");
  const std::string wide =
      " VTMaxMin(1)= 5000   VTMaxMin(2)=-4086.554   VTMaxMin(3)= 3438.525  "
      "VTZero = 5000";
  out.Print(wide + "\n" + std::string(100, 'x') + "\n");
  const std::vector<std::string> want = {
      "    Verify ParameterFile data",
      "PDEFAULT      Default",
      " VTMaxMin(1)= 5000   VTMaxMin(2)=-4086.554   VTMaxMin(3)= 3438.525  VTZero =",
      " 5000",
      std::string(78, 'x'),
      std::string(22, 'x'),
  };
  EXPECT_EQ(out.ReportLines(), want);
}

TEST_F(RunProgramTest, EscapeTabCycleAndExitRunNothing) {
  // Escape leaves; Shift+Tab from the field focuses "EXIT", and Enter on it leaves.
  ASSERT_EQ(Run("Space\nAlt+M\ntype r\nEsc\nAlt+M\ntype r\nShiftTab\nEnter\nCtrl+X\n"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "PDEFAULT.DVT"));
}

TEST_F(RunProgramTest, AnOverdampedCircuitEndsTheRunWithAnAlert) {
  // RBank .05 with RCoil .5: inside every limit, but the circuit does not ring.
  Workspace(dir_).Write("OVER.PAR",
                        "\"OVER\",\"Overdamped\",5000,100,.05,.05,10,.04,.005,1.7E-08,.5,2,.05,"
                        ".05,.001,2700,2.8E-08,2E+08,0,.25,.01,.5,100,1E-20\r\n");
  // Eight Backspaces clear the eight letters of PDEFAULT before OVER is typed. The Enter after the
  // snapshot ends the alert, and the main menu must come back.
  ASSERT_EQ(Run("Space\nAlt+M\ntype r\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\n"
                "Backspace\nBackspace\nBackspace\ntype OVER\nEnter\nEnter\nsnap alert\nEnter\n"
                "snap main\nCtrl+X\n"),
            0);
  const std::string alert = Read("alert.txt");
  EXPECT_NE(alert.find("The calculation stopped:"), std::string::npos) << alert;
  EXPECT_NE(alert.find("Overdamped circuit:"), std::string::npos) << alert;
  EXPECT_NE(alert.find("the circuit does not ring"), std::string::npos) << alert;
  EXPECT_NE(Read("main.txt").find("MAIN MENU"), std::string::npos);
  // A run stopped by the alert must not leave a data file that the plots could take for a stored
  // run.
  EXPECT_FALSE(fs::exists(dir_ / "OVER.DVT"));
}

TEST_F(RunProgramTest, ACoilThatDoesNotFitInTheTubeIsRefusedWithAnAlert) {
  // A 41 mm coil in a tube of 36 mm bore.
  Workspace(dir_).Write("WIDE.PAR",
                        "\"WIDE\",\"Coil too wide\",5000,100,.005,.05,10,.041,.005,1.7E-08,.01,2,"
                        ".05,.038,.001,2700,2.8E-08,2E+08,0,.25,.01,.5,100,1E-20\r\n");
  ASSERT_EQ(Run("Space\nAlt+M\ntype r\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\n"
                "Backspace\nBackspace\nBackspace\ntype WIDE\nEnter\nEnter\nsnap alert\nEnter\n"
                "snap main\nCtrl+X\n"),
            0);
  const std::string alert = Read("alert.txt");
  EXPECT_NE(alert.find("The coil does not fit in the tube"), std::string::npos) << alert;
  // Both sizes come from the file: the coil's .041 is 41 mm, and the bore is .038 less twice .001,
  // so 38 - 2 = 36 mm.
  EXPECT_NE(alert.find("41 mm"), std::string::npos) << alert;
  EXPECT_NE(alert.find("36 mm"), std::string::npos) << alert;
  EXPECT_NE(Read("main.txt").find("MAIN MENU"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "WIDE.DVT"));
}

}  // namespace
}  // namespace vortanx
