/*
 * Checks the comparison plot from run files on disk to drawn text and pixels. The fixture writes
 * small run files into a temporary folder and returns the matching record, which the tests pass
 * through LoadComparison before looking at the scale, the curves or the screen. Titles, a shorter
 * run on the common axis, empty and flat runs, and missing or damaged files have tests of their
 * own. Loads within a test share one folder and one set of series, so a load must clear what the
 * one before it left.
 */
#include "plot/comparison_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/program_error.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

// One compared run: its RUNCOMP.SET record and the samples of its file of the variable (no
// file when `samples` is empty).
struct ComparedRunFixture {
  const char* name;
  float step, span;
  std::vector<double> samples;  // SI units
  // Trailer values, set apart from the samples: a voltage ramp down to -3000 can carry a peak of
  // 5000.
  double peak = 0, zero = 0;
};

// `count` samples of a ramp from 0 to `top`.
std::vector<double> Ramp(int count, double top) {
  std::vector<double> v;
  // Starts one step above 0 and ends on `top`: 4 samples up to 8 give 2, 4, 6, 8.
  for (int i = 1; i <= count; ++i) v.push_back(top * i / count);
  return v;
}

class ComparisonPlotTest : public testing::Test {
 protected:
  // Writes the runs' files of `variable` (1 to 6) and returns their comparison.
  RunComparison Prepare(int variable, const std::array<ComparedRunFixture, 3>& runs) {
    RunComparison c;
    c.CompareVariable = variable;
    for (int i = 0; i < 3; ++i) {
      const ComparedRunFixture& r = runs[i];
      c.runs[i] = {r.name, r.step, r.span, std::string("run ") + r.name};
      // A run with neither samples nor a peak gets no file, which is how a test makes one missing;
      // fifty zero samples with peak 0 still get one.
      if (!r.samples.empty() || r.peak != 0)
        WriteFile(dir_.path() / (std::string(r.name) + kRunDataExtensions[variable - 1]),
                  RunFileText(WithTrailer(r.samples, r.peak, r.zero)));
    }
    return c;
  }
  Workspace workspace() const { return Workspace(dir_.path()); }
  TempDir dir_;
  // A member because the ComparisonScreen returned by a load points into it.
  ComparisonSeries series_;
};

// The scale numbers of the shared scale (column 21, rows 22 up to 2).
std::vector<std::string> ScaleNumbers(const GraphicsScreen& g) {
  std::vector<std::string> numbers;
  // Goes from the bottom of the scale up, 11 numbers in all, so front() is the lowest and back()
  // the top.
  for (int row = 22; row >= 2; row -= 2) numbers.push_back(g.Text().RowText(row).substr(20, 5));
  return numbers;
}

TEST_F(ComparisonPlotTest, EdgeCases) {
  // Has no samples, so no file is written, but its span of 100 still counts for the axis.
  const ComparedRunFixture absent{"DUMMY.PAR", 100, 100, {}};
  const struct Case {
    const char* what;
    int variable;
    const char* units;
    std::array<ComparedRunFixture, 3> runs;
    float fullScale, divisor;
    const char* label;
    const char* top;  // the number at the top of the scale
    float axisSpan;
    bool zeroLine;
    std::array<float, 3> starts;
  } cases[] = {
      {"pressure in SI",
       3,
       "SI",
       {ComparedRunFixture{"P1", 1, 100, Ramp(100, 180e6), 180e6},
        ComparedRunFixture{"P2", 1, 100, Ramp(100, 260e6), 260e6}, absent},
       500,
       1,
       "Pressure MN/m*m",
       "500.0",
       100,
       false,
       {0, 0, 0}},
      {"the same in English units",
       3,
       "English",
       {ComparedRunFixture{"P1", 1, 100, Ramp(100, 180e6), 180e6},
        ComparedRunFixture{"P2", 1, 100, Ramp(100, 260e6), 260e6}, absent},
       50000,
       1000,
       "Pressure PSI X1000",
       " 50.0",
       100,
       false,
       {0, 0, 0}},
      {"spans 40 and 60 with an absent third run: its span of 100 sets the axis",
       5,
       "SI",
       {ComparedRunFixture{"D1", .5f, 40, Ramp(80, .004), .004},
        ComparedRunFixture{"D2", .5f, 60, Ramp(120, .006), .006}, absent},
       10,
       1,
       "Deformation mm",
       " 10.0",
       100,
       false,
       {0, 0, 0}},
      {"voltage: each run starts at its own bank voltage, with the zero line",
       1,
       "SI",
       {ComparedRunFixture{"V1", 1, 100, Ramp(100, -3000), 5000, 5000},
        ComparedRunFixture{"V2", 1, 100, Ramp(100, -4000), 8000, 8000},
        ComparedRunFixture{"V3", 1, 100, Ramp(100, -1000), 12000, 12000}},
       20000,
       1000,
       "Voltage X1000",
       " 20.0",
       100,
       true,
       {5000, 8000, 12000}},
      {"a third name that merely begins with DUMMY is absent too",
       6,
       "SI",
       {ComparedRunFixture{"L1", 1, 100, Ramp(100, 1.2e-6), 1.2e-6, 1.1e-6},
        ComparedRunFixture{"L2", 1, 100, Ramp(100, 0.8e-6), 0.8e-6, 0.7e-6},
        ComparedRunFixture{"DUMMYX", 1, 200, {}}},
       2,
       1,
       "Active Inductance uH",
       "  2.0",
       200,
       false,
       {1.1f, 0.7f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // LoadComparison blanks the name and text of an absent third run in this record, so expected
    // values are taken from c.runs instead.
    RunComparison comparison = Prepare(c.variable, c.runs);
    const ComparisonScreen screen =
        LoadComparison(workspace(), comparison, PlotUnitSystem(c.units), series_);
    EXPECT_EQ(screen.scale.FullScale, c.fullScale);
    EXPECT_EQ(screen.scale.Divisor, c.divisor);
    EXPECT_EQ(screen.AxisSpan, c.axisSpan);
    EXPECT_EQ(screen.ZeroLineOn, c.zeroLine);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(screen.curves[i].Top, c.fullScale) << i;
      EXPECT_EQ(screen.curves[i].Divisor, c.divisor) << i;
      EXPECT_FLOAT_EQ(screen.curves[i].StartValue, c.starts[i]) << i;
      EXPECT_EQ(screen.curves[i].TimeSpan, c.runs[i].span) << i;
    }
    // The absent run: no name, no description, no samples; its curve is the start point.
    const bool absent = IsAbsentRunName(c.runs[2].name);
    EXPECT_EQ(screen.legend[2], absent ? "" : c.runs[2].name);
    EXPECT_EQ(comparison.runs[2].CompareText, absent ? "" : std::string("run ") + c.runs[2].name);
    EXPECT_EQ(screen.curves[2].PointCount, absent ? 0 : 100);

    GraphicsScreen g;
    DrawComparisonScreen(g, FrameSettings{}, screen, PlotUnitSystem(c.units), "TITLE",
                         {"a", "b", ""});
    const std::vector<std::string> numbers = ScaleNumbers(g);
    // Voltage and current run from minus full scale to full scale: " 20.0" loses its blank and
    // gains a minus, giving "-20.0".
    EXPECT_EQ(numbers.front(), c.variable <= 2 ? "-" + std::string(c.top).substr(1) : "  0.0");
    EXPECT_EQ(numbers.back(), c.top);
    // Only the shared scale is printed; the legend names the runs.
    EXPECT_EQ(g.Text().RowText(22).substr(0, 12), std::string(12, ' '));
    // Legend names end in column 50, so a two-letter name starts at index 48.
    EXPECT_EQ(g.Text().RowText(5).substr(50 - std::strlen(c.runs[0].name), 2),
              std::string(c.runs[0].name).substr(0, 2));
    std::string label;
    for (int row = 3; row < 3 + static_cast<int>(std::strlen(c.label)); ++row)
      label += g.Text().RowText(row)[18];
    EXPECT_EQ(label, c.label);
    // The dotted zero line through the middle: its 181st point, between the grid's dots.
    EXPECT_EQ(g.Pixel(597, 160) != 0, c.zeroLine);
  }
}

TEST(ComparisonTitle, TheVariablesWordAfterTheTitle) {
  EXPECT_EQ(ComparisonTitle(3), "PLOT FOR COMPARISON OF PRESSURE");
  EXPECT_EQ(ComparisonTitle(6), "PLOT FOR COMPARISON OF INDUCTANCE");
  // 9 lies outside 1 to 6, so the title ends without a word or a trailing blank.
  EXPECT_EQ(ComparisonTitle(9), "PLOT FOR COMPARISON OF");
}

// The rightmost lit pixel of a screen (-1 when none).
int RightmostPixel(const GraphicsScreen& g) {
  int right = -1;
  // Each row is searched only beyond the best x so far, so the result can only grow and ends as
  // the largest over all rows.
  for (int y = 0; y < g.Height(); ++y)
    for (int x = right + 1; x < g.Width(); ++x)
      if (g.Pixel(x, y) != 0) right = x;
  return right;
}

TEST_F(ComparisonPlotTest, AShorterRunEndsLeftOfTheRightEdge) {
  RunComparison comparison =
      Prepare(5, {ComparedRunFixture{"FULL", .5f, 100, Ramp(200, .004), .004},
                  ComparedRunFixture{"HALF", .5f, 50, Ramp(100, .003), .003},
                  ComparedRunFixture{"DUMMY.PAR", 100, 100, {}}});
  const ComparisonScreen screen = LoadComparison(workspace(), comparison, UnitSystem::kSI, series_);
  // Both runs step by 0.5, so 200 samples fill the axis of 100 and 100 samples fill half of it.
  EXPECT_EQ(screen.AxisSpan, 100);
  std::array<int, 2> right{};
  for (int i = 0; i < 2; ++i) {
    // A bare curve on a fresh screen, so that the rightmost lit pixel belongs to this run and not
    // to the frame or the other curve.
    GraphicsScreen g;
    g.SelectMode(9);
    DrawCurve(g, i + 1, screen.curves[i], *screen.series[i], screen.AxisSpan);
    right[i] = RightmostPixel(g);
  }
  EXPECT_GE(right[0], 634);
  // The half span advances 2.2 pixels per step, half as fast: its last sample stands at 416.8.
  EXPECT_GE(right[1], 414);
  EXPECT_LE(right[1], 422);
}

TEST_F(ComparisonPlotTest, EmptyAndFlatRunsDrawWithoutADivisionByZero) {
  // A run of no samples, one whose peak is 0, and a span of 0 in RUNCOMP.SET: every curve is
  // drawn as far as it has a scale, and the frame prints finite numbers.
  for (int variable : {1, 4, 6}) {
    SCOPED_TRACE(variable);
    // All three peaks are 0, so the common full scale starts from 0, and Prepare writes a file for
    // FLAT alone.
    RunComparison comparison =
        Prepare(variable, {ComparedRunFixture{"NONE", 1, 100, {}, 0},
                           ComparedRunFixture{"FLAT", 1, 100, std::vector<double>(50, 0), 0},
                           ComparedRunFixture{"ZERO", 0, 0, {}, 0}});
    // The run of no samples still has its trailer.
    WriteFile(dir_.path() / (std::string("NONE") + kRunDataExtensions[variable - 1]),
              RunFileText(WithTrailer({}, 0)));
    // ZERO is in the third place but its name does not begin with DUMMY, so it is loaded and needs
    // a file.
    WriteFile(dir_.path() / (std::string("ZERO") + kRunDataExtensions[variable - 1]),
              RunFileText(WithTrailer({}, 0)));
    const ComparisonScreen screen =
        LoadComparison(workspace(), comparison, UnitSystem::kSI, series_);
    EXPECT_EQ(screen.curves[0].PointCount, 0);
    EXPECT_EQ(screen.curves[1].PointCount, 50);
    GraphicsScreen g;
    DrawComparisonScreen(g, FrameSettings{}, screen, UnitSystem::kSI, "", {});
    // Both "nan" and "inf" contain an n, so a single search finds either.
    for (const std::string& n : ScaleNumbers(g)) EXPECT_EQ(n.find('n'), std::string::npos) << n;
  }
}

TEST_F(ComparisonPlotTest, AMissingOrDamagedRunFileNamesTheFile) {
  RunComparison comparison = Prepare(
      5, {ComparedRunFixture{"ONE", 1, 100, Ramp(100, .004), .004},
          ComparedRunFixture{"TWO", 1, 100, {}}, ComparedRunFixture{"DUMMY.PAR", 100, 100, {}}});
  try {
    LoadComparison(workspace(), comparison, UnitSystem::kSI, series_);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
    EXPECT_NE(std::string(e.what()).find("TWO.DDX"), std::string::npos) << e.what();
  }
  // The failed load stopped at the second run, so the record still names DUMMY.PAR and can be
  // loaded again. The third line here is no number, and the message has to name both file and
  // line.
  WriteFile(dir_.path() / "TWO.DDX", "1\r\n2\r\nx\r\n4\r\n5\r\n6\r\n");
  try {
    LoadComparison(workspace(), comparison, UnitSystem::kSI, series_);
    ADD_FAILURE() << "no refusal";
  } catch (const RunFileRefused& e) {
    EXPECT_NE(std::string(e.what()).find("TWO.DDX: line 3"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vortanx
