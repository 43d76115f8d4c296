/*
 * Checks the scaling functions with plain values first, then loads whole plot sets from small run
 * files written to a temporary directory. The loading tests go through the same path as a real
 * plot, from file text to curve scales, and one continues to the pixels and text drawn. Damaged
 * and missing files are told apart by exception type, message and error code.
 */
#include "plot/plot_set.h"

#include <gtest/gtest.h>

#include "platform/program_error.h"
#include "plot/plot_curves.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

TEST(PlotLadder, BandsBordersAndPeaksAboveEveryBand) {
  // One inch in mils: 0.0254 * 39370 is about 999.998, just inside the 500 to 1000 band, so the
  // expected full scale is 1000.
  const float englishDeformation =
      static_cast<float>(0.0254 * ChooseUnitFactors(UnitSystem::kEnglish).DeformationFactor);
  const struct {
    int variable;
    float peak;
    float fullScale, bottom, divisor;
    const char* suffix;
  } kCases[] = {
      {kPR, 10, 10, 0, 1, ""},  // a border takes the lower band
      {kPR, 500, 500, 0, 1, ""},
      {kPR, 500.01f, 1000, 0, 1000, " X1000"},
      {kPR, 0, 10, 0, 1, ""},
      {kPR, 60000, 60000, 0, 1, ""},  // above every band: the peak itself
      {kVT, 5000, 10000, -10000, 1000, ""},
      {kVT, 999, 999, -999, 1000, ""},  // below 1000: the raw peak
      {kVT, 60000, 60000, -60000, 1000, ""},
      {kIC, 200000, 200000, -200000, 1000, ""},
      {kIC, 600000, 600000, -600000, 1000, ""},
      {kVL, 5, 5, 0, 1, ""},  // below 10: not rounded
      {kVL, 500, 500, 0, 1, ""},
      {kVL, 501, 1000, 0, 1000, " X1000"},
      {kVL, 6000, 6000, 0, 1, ""},
      {kDX, englishDeformation, 1000, 0, 1000, " X1000"},
      {kDX, 3.2f, 5, 0, 1, ""},
      {kDX, 6000, 6000, 0, 1, ""},
      {kLX, 0.1f, 1, 0, 1, ""},
      {kLX, 0.05f, 0.05f, 0, 1, ""},
      {kLX, 60, 60, 0, 1, ""},
  };
  for (const auto& c : kCases) {
    VariableScale s;
    s.FullScale = c.peak;
    // Seeds a wrong suffix, so rows whose peak fits no band prove that it is cleared.
    s.LabelSuffix = "stale";
    ApplyFullScaleLadder(c.variable, s);
    SCOPED_TRACE(testing::Message() << "variable " << c.variable << " peak " << c.peak);
    // Exact comparison works here because each result is copied from a band or left untouched,
    // never computed.
    EXPECT_EQ(s.FullScale, c.fullScale);
    EXPECT_EQ(s.Bottom, c.bottom);
    EXPECT_EQ(s.Divisor, c.divisor);
    EXPECT_EQ(s.LabelSuffix, c.suffix);
  }
}

TEST(PlotBankLine, BlanksAroundTheNumbers) {
  // 5000 * 5000 * 100 * 5E-10 = 1.25. The double blank after @ is the text's own blank plus the
  // one ValueText puts before the number.
  EXPECT_EQ(BankLine(100, 5000), "100uF Bank @  5000v  -   1.25KJoules");
}

TEST(PlotUnits, ForeignTextIsTakenAsSI) {
  EXPECT_EQ(PlotUnitSystem("MKS"), UnitSystem::kMKS);
  EXPECT_EQ(PlotUnitSystem("English"), UnitSystem::kEnglish);
  // Matching is case-sensitive, so lower case counts as foreign.
  EXPECT_EQ(PlotUnitSystem("english"), UnitSystem::kSI);
  EXPECT_EQ(PlotUnitSystem(""), UnitSystem::kSI);
  const UnitFactors si = ChooseUnitFactors(UnitSystem::kSI),
                    foreign = ChooseUnitFactors(PlotUnitSystem("Metric"));
  EXPECT_EQ(foreign.PressureFactor, si.PressureFactor);
  EXPECT_EQ(foreign.DeformationFactor, si.DeformationFactor);
  EXPECT_EQ(foreign.InductanceFactor, 1000000.0f);
}

TEST(PlotPointCount, DividesTheFactorBackOutAndStaysInTheFile) {
  const float prFactor = ChooseUnitFactors(UnitSystem::kEnglish).PressureFactor;
  // Builds the item as StoreDisplayValues does, multiplying in double and then rounding to a
  // single: about 0.029, which must still give back 200.
  EXPECT_EQ(PointCount(static_cast<float>(200 * static_cast<double>(prFactor)), prFactor, 200),
            200);
  EXPECT_EQ(PointCount(1, 1, 10), 1);
  EXPECT_EQ(PointCount(5000, 1, 10), 10);  // a count past the samples read
  EXPECT_EQ(PointCount(-3, 1, 10), 0);
  EXPECT_EQ(PointCount(2.5f, 1, 10), 2);  // half to even
}

// Each test gets a new fixture, hence its own directory and series. Files stay in place within a
// test until written again.
class PlotLoad : public testing::Test {
 protected:
  void Write(const std::string& ext, const std::string& content) {
    WriteFile(dir_.path() / ("RUN" + ext), content);
  }
  PlotScreen Load(int set, const char* units = "SI") {
    return LoadPlotSet(Workspace(dir_.path()), "RUN", set, PlotUnitSystem(units), 1, 4, data_);
  }
  TempDir dir_;
  // A member and not a local of Load, because the returned screen keeps pointers into it.
  RunData data_;
};

TEST_F(PlotLoad, SetOneScalesFromTheTrailers) {
  // The trailer peak of 5000 lies above the largest sample, 4900, so the checks below can tell
  // whether scale and start value come from the trailer or from the samples.
  Write(".DVT", RunFileText(WithTrailer({4900, 4000, 3000, 2000}, 5000, 5000)));
  Write(".DIC", RunFileText(WithTrailer({20000, 60000, 90000, 40000}, 90000)));
  Write(".DPR", RunFileText(WithTrailer({1e8, 2.4e8, 1e8, 0}, 2.4e8)));
  PlotScreen s = Load(1);
  EXPECT_EQ(s.PlotSetNumber, 1);
  EXPECT_TRUE(s.ZeroLineOn);
  EXPECT_EQ(s.AxisSpan, 4);
  // VT: full scale 10000 from the 5000 V peak, starting at the bank voltage.
  EXPECT_EQ(s.curves[0].Top, 10000);
  EXPECT_EQ(s.curves[0].Bottom, -10000);
  EXPECT_EQ(s.curves[0].StartValue, 5000);
  EXPECT_EQ(s.curves[0].PointCount, 4);
  // IC 90000 A -> 100000; PR 240 MN/m^2 (factor 1E-6 applied to every item) -> 250.
  EXPECT_EQ(s.curves[1].Top, 100000);
  EXPECT_EQ(s.curves[1].Bottom, -100000);
  EXPECT_EQ(s.curves[2].Top, 250);
  EXPECT_EQ(s.curves[2].Divisor, 1);
  // Elements count from 1, so this is the second sample, 2.4E8 * 1E-6. The factor is not exact in
  // binary, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(data_.PR[2], 240);
  EXPECT_EQ(s.curves[2].PointCount, 4);
  // Compares addresses: the screen must refer to the loaded series, not to a copy.
  EXPECT_EQ(s.series[2], &data_.PR);
  EXPECT_EQ(s.curves[2].TimeStep, 1);
  EXPECT_EQ(s.curves[2].TimeSpan, 4);
}

TEST_F(PlotLoad, SetFourStartsInductanceAtItsFirstSample) {
  Write(".DVL", RunFileText(WithTrailer({50, 120, 80}, 120)));
  Write(".DDX", RunFileText(WithTrailer({0.001, 0.004, 0.006}, 0.006)));
  // Peak and first sample differ on purpose: 1.9 selects the band from 1 to 2, while the start
  // value must be 2.2.
  Write(".DLX", RunFileText(WithTrailer({2.2e-6, 2.0e-6, 1.9e-6}, 1.9e-6, 2.2e-6)));
  PlotScreen s = Load(4, "English");
  EXPECT_FALSE(s.ZeroLineOn);
  EXPECT_EQ(s.curves[0].Top, 500);  // 120 m/s = 393.7 ft/s
  EXPECT_EQ(s.curves[1].Top, 500);  // 6 mm = 236.2 mils
  EXPECT_EQ(s.curves[2].Top, 2);    // 1.9 uH
  EXPECT_FLOAT_EQ(s.curves[2].StartValue, 2.2f);
  EXPECT_EQ(s.curves[2].PointCount, 3);
}

TEST_F(PlotLoad, AVelocityPeakOfZeroDrawsTheFrameAndTheStartPointOnly) {
  Write(".DVL", RunFileText(WithTrailer({0, 0, 0}, 0)));
  Write(".DDX", RunFileText(WithTrailer({0, 0, 0}, 0)));
  Write(".DLX", RunFileText(WithTrailer({2e-6, 2e-6, 2e-6}, 2e-6, 2e-6)));
  PlotScreen s = Load(4);
  // A deformation peak of 0 is raised to 5 and inductance here gets 2, so velocity is the only
  // curve with an empty range.
  EXPECT_EQ(s.curves[0].Top, 0);  // below every velocity band: the range stays zero
  EXPECT_EQ(s.curves[0].Bottom, 0);
  // The curve goes on a screen of its own, so that frame and labels can't add to the pixel count.
  GraphicsScreen alone, screen;
  alone.SelectMode(9);
  DrawCurve(alone, 1, s.curves[0], *s.series[0], s.AxisSpan);
  int lit = 0;
  for (auto p : alone.Pixels()) lit += p != 0;
  EXPECT_EQ(lit, 1);
  EXPECT_NE(alone.Pixel(199, 300), 0);
  s.PlotText = {"", "", ""};
  DrawPlotScreen(screen, FrameSettings{}, s);
  // Top and bottom of the velocity axis are both 0, so the upper and lower labels read the same.
  EXPECT_EQ(screen.Text().RowText(2).substr(2, 5), "  0.0");
  EXPECT_EQ(screen.Text().RowText(22).substr(2, 5), "  0.0");
}

TEST_F(PlotLoad, DamagedFilesAreRefusedWithTheirName) {
  const std::string good = RunFileText(WithTrailer({1, 2, 3}, 3));
  // A null text stands for the undamaged file. An empty string can't play that part, since an
  // empty file is itself one of the cases.
  const struct {
    const char* vt;
    const char* ic;
    const char* reason;
  } kCases[] = {
      {"1\r\n2\r\n3\r\n4\r\n", nullptr, "RUN.DVT: it holds 4 numbers"},
      {"", nullptr, "RUN.DVT: it holds 0 numbers"},
      {"1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n", nullptr, "RUN.DVT: line 3 is not a number"},
      {"1\r\n2\r\n3\r\n4\r\n1E+40\r\n", nullptr, "RUN.DVT: line 5 is too large"},
      {nullptr, "1\r\n2\r\n3\r\n4\r\n5\r\n", "RUN.DIC: it holds fewer numbers than RUN.DVT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    // All three files are rewritten in each round, so damage from the previous case does not carry
    // over.
    Write(".DVT", c.vt ? c.vt : good);
    Write(".DIC", c.ic ? c.ic : good);
    Write(".DPR", good);
    try {
      Load(1);
      // Without this a load that returned normally would pass unnoticed. It records a failure and
      // does not throw, so the handler below is not entered.
      ADD_FAILURE() << "not refused";
    } catch (const RunFileRefused& e) {
      // Searching backwards from position 0 can match only at the start, so this checks a prefix
      // and leaves the rest of the message free.
      EXPECT_EQ(std::string(e.what()).rfind(c.reason, 0), 0u) << e.what();
    }
  }
  // More numbers than a series holds.
  Write(".DVT", RunFileText(WithTrailer(std::vector<double>(1006, 1.0), 1)));
  EXPECT_THROW(Load(1), RunFileRefused);
}

TEST_F(PlotLoad, AMissingFileIsFileNotFound) {
  // Set 1 also needs .DIC and .DPR, which are not written here.
  Write(".DVT", RunFileText(WithTrailer({1, 2}, 2)));
  try {
    Load(1);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    // The code is checked as well, because the exception type alone doesn't say which error
    // occurred.
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

}  // namespace
}  // namespace vortanx
