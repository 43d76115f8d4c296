/*
 * Runs WritePlotPictures against a copy of a default run in a temporary folder and checks its
 * return code, its two output streams and the files it leaves. The fixture copies the run afresh
 * for each test, so a test may damage or block files freely. The printer test rebuilds the
 * expected printout through the same load, draw and format functions and compares the sink file
 * with it.
 */
#include "plot/plot_pictures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>

#include "params/parameter_set.h"
#include "plot/graphics_printout.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_set.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

class PlotPicturesTest : public testing::Test {
 protected:
  void SetUp() override { CopyDefaultRun(dir_.path()); }
  // Both streams are emptied first, so the checks after a call see that call's output alone, even
  // when a test runs several.
  int Run(const std::string& fileName, const PlotPictureOptions& options = {}) {
    out_.str("");
    err_.str("");
    return WritePlotPictures(Workspace(dir_.path()), fileName, options, out_, err_);
  }
  // An empty prefix puts the pictures in the workspace folder under the run's SetName.
  static PlotPictureOptions Sets(std::vector<int> sets, std::string prefix = "") {
    PlotPictureOptions options;
    options.sets = std::move(sets);
    options.prefix = std::move(prefix);
    return options;
  }
  TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(PlotPicturesTest, WritesTheChosenSetsUnderThePrefix) {
  const std::string prefix = (dir_.path() / "report").string();
  ASSERT_EQ(Run("PDEFAULT.PAR", Sets({1, 3}, prefix)), 0) << err_.str();
  EXPECT_EQ(out_.str(), "wrote " + prefix + "-1.png\nwrote " + prefix + "-3.png\n");
  EXPECT_FALSE(fs::exists(prefix + "-2.png"));
}

TEST_F(PlotPicturesTest, AllSetsNextToTheRunByDefault) {
  PlotPictureOptions english;
  english.units = UnitSystem::kEnglish;
  // The lower-case name must still find the parameter file, while the pictures take their
  // upper-case name from the SetName stored inside it.
  ASSERT_EQ(Run("pdefault.par", english), 0) << err_.str();
  for (int set = 1; set <= 4; ++set) {
    const fs::path png = dir_.path() / ("PDEFAULT-" + std::to_string(set) + ".png");
    // A PNG file begins with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG") << png;
    EXPECT_NE(out_.str().find(png.string()), std::string::npos);
  }
}

TEST_F(PlotPicturesTest, PrinterGetsEachScreenOneAfterAnother) {
  PlotPictureOptions options = Sets({1, 2});
  options.printer = true;
  // With pictures off, the output holds only the "printed" lines and no PNG file may appear.
  options.pictures = false;
  ASSERT_EQ(Run("PDEFAULT.PAR", options), 0) << err_.str();
  EXPECT_EQ(out_.str(), "printed set 1\nprinted set 2\n");
  EXPECT_FALSE(fs::exists(dir_.path() / "PDEFAULT-1.png"));
  // The sink holds the printouts of the two screens as drawn; the first printout leaves its
  // 640 x 336 in the screen size the second screen is drawn with.
  const Workspace ws(dir_.path());
  const ParameterSet header = ReadParameterFile(ws, "PDEFAULT.PAR");
  RunData data;
  GraphicsScreen screen;
  std::string expected, title;
  FrameSettings settings;
  for (int set : {1, 2}) {
    PlotScreen plot =
        LoadPlotSet(ws, "PDEFAULT", set, UnitSystem::kSI, header.TimeStep, header.TimeSpan, data);
    plot.PlotText = {BankLine(header.CBank, header.VBank), header.Description, ""};
    DrawPlotScreen(screen, settings, plot);
    // Printouts are appended because the sink keeps both, in set order.
    expected += FormatGraphicsPrintout(screen, 640, 336, 4, 0, 0);
    // Must follow the first set's drawing: that one still uses the default height of 350.
    settings.ScreenHeight = 336;
  }
  EXPECT_EQ(ReadFile(dir_.path() / "LPT1.PRN"), expected);

  ::setenv("VORTANX_LPT1", (dir_.path() / "no" / "such" / "device").c_str(), 1);
  // The device path lies in a folder that does not exist, so opening it fails. An EXPECT does not
  // end the test, so the variable is removed again even if this check fails.
  EXPECT_EQ(Run("PDEFAULT.PAR", options), 1);
  ::unsetenv("VORTANX_LPT1");
  // The "printed set" line is written only after a printout succeeds, so a failure on the first
  // set leaves nothing here.
  EXPECT_EQ(out_.str(), "");
  // One line: the sink's own words for a device that is not there.
  const std::string said = err_.str();
  EXPECT_NE(said.find("unavailable"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(PlotPicturesTest, MissingOrDamagedFilesAreOne) {
  EXPECT_EQ(Run("NOSUCH.PAR"), 1);
  EXPECT_EQ(err_.str(), "File not found: NOSUCH.PAR\n");
  // Six lines would be enough for the trailer, so the refusal comes from the text on the third
  // line and not from the length.
  WriteFile(dir_.path() / "PDEFAULT.DPR", "1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n");
  EXPECT_EQ(Run("PDEFAULT.PAR", Sets({1})), 1);
  EXPECT_EQ(err_.str(), "PDEFAULT.DPR: line 3 is not a number\n");
  // The sets are loaded before the first picture is drawn, so a damaged file leaves none behind.
  EXPECT_FALSE(fs::exists(dir_.path() / "PDEFAULT-1.png"));
}

TEST_F(PlotPicturesTest, APictureThatCannotBeWrittenGivesOneClearLine) {
  // A folder in the place of the picture: the system refuses whoever runs the test.
  fs::create_directory(dir_.path() / "PDEFAULT-1.png");
  EXPECT_EQ(Run("PDEFAULT.PAR", Sets({1})), 1);
  // The system's reason follows the picture's name, without its folder.
  EXPECT_EQ(err_.str(), "Cannot write PDEFAULT-1.png: Is a directory\n");
}

}  // namespace
}  // namespace vortanx
