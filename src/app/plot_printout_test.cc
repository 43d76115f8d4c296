// P on a plot screen: the graphics printout goes to the printer sink and the plots go on; a
// printer that is not there goes to the error handler's printer alert and the setup dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/main_menu.h"
#include "app/plot_results.h"
#include "plot/graphics_printout.h"
#include "testing/files.h"
#include "testing/headless_session.h"
#include "testing/plot_fixtures.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

// The size of one printout of a mode-9 screen: ESC "3" 20, 82 lines of 17 blanks, ESC "L" 688,
// 688 dots and CR LF, then ESC "@" FF.
constexpr std::size_t kModeNinePrintout = 3 + 82 * (17 + 4 + 688 + 2) + 3;

class PlotPrintoutTest : public ::testing::Test {
 protected:
  void SetUp() override { test::CopyDefaultRun(dir_); }
  void TearDown() override { ::unsetenv("VORTANX_LPT1"); }
  std::string Read(const std::string& name) { return test::ReadFile(dir_ / name); }
  // The installation files, the text title and a printer.
  void UseWholeProgram() {
    InitWorkspace(Workspace(dir_));
    Workspace(dir_).Write("StartUp.set", "\"SI\",9,640,350,\"LPT1\",\"Skip\",\"128K\"\r\n");
  }
  // The workspace's files but the snapshots, with their contents.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".txt" && ext != ".png")
        files[e.path().filename().string()] = Read(e.path().filename().string());
    }
    return files;
  }
  TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(PlotPrintoutTest, PPrintsTheScreenAndTheNextSetFollows) {
  // Sets 1 and 4: P on each, with no other key; the second screen is the last one drawn, so the
  // graphics screen still shows it when the plots end.
  test::Session s("wait 3\nEnter\nwait 1\ntype p\nwait 1\nsnap second\ntype P\n", dir_);
  s.program.ParameterFileName = "PDEFAULT.PAR";
  s.program.setup.PlotUnits = UnitSystem::kSI;
  s.program.setup.DisplayOption = 3;
  s.program.setup.PlotSetOn = {-1, 0, 0, -1};
  PlotResults(s.program);
  EXPECT_EQ(s.backend.StepsLeft(), 0u);
  EXPECT_EQ(s.program.PlotActive, 0);
  EXPECT_NE(s.Snap("second").find("WORKPIECE VELOCITY, DEFORMATION AND COIL INDUCTANCE"),
            std::string::npos);
  // The printout's geometry stays in the settings.
  EXPECT_EQ(s.program.startup.ScreenWidth, 640);
  EXPECT_EQ(s.program.startup.ScreenHeight, 336);
  const std::string sink = Read("LPT1.PRN");
  ASSERT_EQ(sink.size(), 2 * kModeNinePrintout);
  EXPECT_EQ(sink.substr(kModeNinePrintout),
            FormatGraphicsPrintout(s.platform.graphics(), 640, 336, 4, 0, 0));
}

// The whole program: Run Program on the default set, then its plots.
const std::string kToFirstPlot =
    "Space\nAlt+M\ntype r\nsnap window\nEnter\nEnter\nsnap verify\nSpace\nsnap end\nSpace\n"
    "Space\nEnter\nsnap plot1\n";

TEST_F(PlotPrintoutTest, FromTheMainMenuThePrintoutIsAppendedAndTheProgramGoesOn) {
  UseWholeProgram();
  ASSERT_EQ(RunProgramHeadless(
                dir_, kToFirstPlot +
                          "type p\nsnap plot2\ntype x\nwait 1\ntype x\nwait 1\ntype x\nsnap main\n"
                          "Ctrl+X\n"),
            0);
  EXPECT_NE(Read("plot2.txt").find("COIL CURRENT, MAGNETIC PRESSURE AND WORKPIECE VELOCITY"),
            std::string::npos);
  EXPECT_NE(Read("main.txt").find("MAIN MENU"), std::string::npos);
  const std::string sink = Read("LPT1.PRN");
  ASSERT_EQ(sink.size(), kModeNinePrintout);
  EXPECT_EQ(sink.substr(0, 3),
            "\x1b"
            "3"
            "\x14");
  EXPECT_EQ(sink.substr(sink.size() - 3), "\x1b@\x0c");
}

TEST_F(PlotPrintoutTest, APrinterThatIsNotThereGivesThePrinterAlertAndTheSetupDialog) {
  UseWholeProgram();
  // The run first, so the workspace holds every file the plots read.
  ASSERT_EQ(
      RunProgramHeadless(
          dir_, kToFirstPlot +
                    "type x\nwait 1\ntype x\nwait 1\ntype x\nwait 1\ntype x\nwait 1\nCtrl+X\n"),
      0);
  const std::map<std::string, std::string> before = Files();
  ::setenv("VORTANX_LPT1", (dir_ / "no-such-folder" / "printer").c_str(), 1);
  ASSERT_EQ(RunProgramHeadless(dir_, kToFirstPlot +
                                         "type p\nsnap alert\nEnter\nsnap setup\nEsc\nsnap main\n"
                                         "Ctrl+X\n"),
            0);
  EXPECT_NE(Read("alert.txt").find("LinePrinter not available."), std::string::npos);
  EXPECT_NE(Read("alert.txt").find("  Press any key to restart."), std::string::npos);
  EXPECT_EQ(Read("alert.txt").find("BANK VOLTAGE"), std::string::npos);  // on the text screen
  EXPECT_NE(Read("setup.txt").find(" PROGRAM SETUP "), std::string::npos);
  EXPECT_NE(Read("main.txt").find("MAIN MENU"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "LPT1.PRN"));
  EXPECT_EQ(Files(), before);  // the run wrote its files again, the same
}

}  // namespace
}  // namespace vortanx
