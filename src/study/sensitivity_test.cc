#include "study/sensitivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "params/default_set.h"
#include "params/limits.h"
#include "params/value_names.h"
#include "sim/run_data.h"
#include "study/grid.h"
#include "testing/command_status.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

int K(const char* name) { return *ValueNumberOf(name); }

const SensitivityRow& RowOf(const SensitivityStudy& study, const char* name) {
  for (const SensitivityRow& row : study.rows)
    if (row.value == K(name)) return row;
  throw std::logic_error("no row");
}

TEST(SensitivityTest, MovedValuesStayInsideTheLimits) {
  struct Case {
    const char* name;
    float value;
    std::optional<float> down, up;
  };
  const float upper = LimitsOfField(K("VBank") + 1).upper;
  const float lower = LimitsOfField(K("RBank") + 1).lower;
  const Case cases[] = {
      {"VBank", 5000, 4750, 5250},
      {"VBank", upper, upper * 0.95f, std::nullopt},           // at the upper limit: down only
      {"VBank", upper * 0.98f, upper * 0.98f * 0.95f, upper},  // up is held at the limit
      {"RBank", lower, std::nullopt, lower * 1.05f},           // at the lower limit: up only
      {"InitialCond", 0, std::nullopt, std::nullopt},          // 0 has no relative step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    ParameterSet set = DefaultParameterSet();
    set.Value(K(c.name)) = c.value;
    const auto [down, up] = MovedValues(set, K(c.name), 0.05);
    ASSERT_EQ(down.has_value(), c.down.has_value());
    ASSERT_EQ(up.has_value(), c.up.has_value());
    if (down) {
      EXPECT_NEAR(*down, *c.down, 1e-6 * std::fabs(*c.down));
    }
    if (up) {
      EXPECT_NEAR(*up, *c.up, 1e-6 * std::fabs(*c.up));
    }
  }
}

// The shipped set: every one of the 18 values once, largest elasticity first, rows without one
// last; each elasticity is the central difference of its two runs, and each run is the run of
// the moved set.
TEST(SensitivityTest, RowsSortedByTheFirstColumnsElasticity) {
  const ParameterSet base = DefaultParameterSet();
  const SensitivityStudy study =
      RunSensitivity(base, {"deformation_mm", "current_peak_kA"}, 0.05, true, 4);
  ASSERT_TRUE(study.base.Normal());
  ASSERT_EQ(study.rows.size(), static_cast<std::size_t>(kSensitivityValues));
  std::set<int> values;
  bool without = false;
  for (std::size_t i = 0; i < study.rows.size(); ++i) {
    const SensitivityRow& row = study.rows[i];
    values.insert(row.value);
    if (!row.elasticity[0]) {
      without = true;
      continue;
    }
    EXPECT_FALSE(without) << "a row with an elasticity after one without";
    if (i > 0 && study.rows[i - 1].elasticity[0]) {
      EXPECT_GE(std::fabs(*study.rows[i - 1].elasticity[0]), std::fabs(*row.elasticity[0]));
    }
  }
  EXPECT_EQ(values.size(), static_cast<std::size_t>(kSensitivityValues));
  EXPECT_EQ(*values.rbegin(), K("HardeningExponent"));

  const SensitivityRow& volts = RowOf(study, "VBank");
  ASSERT_TRUE(volts.central[0]);
  const double y0 = study.base.deformationMm;
  const double yl = *volts.Result(volts.low, "deformation_mm");
  const double yh = *volts.Result(volts.high, "deformation_mm");
  EXPECT_NEAR(*volts.elasticity[0], ((yh - yl) / y0) / ((5250.0 - 4750.0) / 5000.0), 1e-9);
  EXPECT_GT(*volts.elasticity[0], 1);  // more voltage, more than proportionally more forming
  ParameterSet moved = base;
  moved.VBank = volts.high.value;
  RunData scratch;
  EXPECT_EQ(RunVariant(moved, true, scratch).deformationMm, volts.high.result.deformationMm);

  // InitialCond is 0 in the shipped set: no step, no elasticity, said so in the row.
  const SensitivityRow& initial = RowOf(study, "InitialCond");
  EXPECT_FALSE(initial.low.ran || initial.high.ran || initial.elasticity[0]);
  EXPECT_NE(initial.Note(), "");
}

// A value at a limit moves one way and its elasticity is one-sided; a run that faults is marked
// in its row (and in the CSV), the other side still gives the elasticity.
TEST(SensitivityTest, OneSidedAtALimitAndFailedRunsMarked) {
  ParameterSet base = DefaultParameterSet();
  base.RBank = LimitsOfField(K("RBank") + 1).lower;
  base.ODC = .044f;  // ten per cent wider, the coil does not fit in the tube
  const SensitivityStudy study = RunSensitivity(base, {"deformation_mm"}, 0.10, true, 3);
  ASSERT_TRUE(study.base.Normal());

  const SensitivityRow& bank = RowOf(study, "RBank");
  EXPECT_FALSE(bank.low.ran);
  ASSERT_TRUE(bank.high.ran && bank.elasticity[0]);
  EXPECT_FALSE(bank.central[0]);
  const double y0 = study.base.deformationMm;
  const double x0 = base.RBank;
  EXPECT_NEAR(*bank.elasticity[0],
              ((bank.high.result.deformationMm - y0) / y0) / ((bank.high.value - x0) / x0), 1e-9);
  EXPECT_NE(bank.Note().find("low: at a limit"), std::string::npos);

  const SensitivityRow& coil = RowOf(study, "ODC");
  EXPECT_EQ(coil.high.result.ending, "fault");
  EXPECT_FALSE(coil.Result(coil.high, "deformation_mm"));
  ASSERT_TRUE(coil.elasticity[0]);
  EXPECT_FALSE(coil.central[0]);
  EXPECT_NE(coil.Note().find("high run: stopped by a fault"), std::string::npos);

  const std::string csv = SensitivityCsv(study);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "value,base,low,high,low_ending,high_ending,deformation_mm_elasticity,"
            "deformation_mm_low,deformation_mm_high,note");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kSensitivityValues + 1);
  EXPECT_NE(csv.find("\nODC,.044,.0396,.0484,end-of-span,fault,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",limit,"), std::string::npos);
  const std::string text = SensitivityText(study);
  EXPECT_NE(text.find("high run: stopped by a fault"), std::string::npos);
  EXPECT_NE(text.find("* one-sided"), std::string::npos);
}

// A step the stored values cannot show is refused, naming the value; one below what the runs
// resolve is taken with a warning.
TEST(SensitivityStep, TooSmallAStepIsRefusedOrWarnedOf) {
  const ParameterSet base = DefaultParameterSet();  // Tolerance .01
  const struct {
    double step;
    const char* refusal;  // nullptr: taken
    bool warned;
  } cases[] = {
      {1e-11, "a step of 1e-09 % does not change VBank=5000 as a parameter file stores it", false},
      {1e-7, "does not change", false},
      {1e-5, nullptr, true},
      {1e-4, nullptr, true},
      {1e-3, nullptr, false},
      {0.05, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    try {
      const std::string warning = CheckSensitivityStep(base, c.step);
      EXPECT_EQ(c.refusal, nullptr) << "taken";
      EXPECT_EQ(!warning.empty(), c.warned) << warning;
      if (c.warned) {
        EXPECT_NE(warning.find("Tolerance=.01"), std::string::npos) << warning;
      }
    } catch (const StudyUsageError& e) {
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
  // A value at a limit is stopped by the limit, not by the step.
  ParameterSet atLimit = base;
  atLimit.VBank = LimitsOfField(2).upper;
  EXPECT_NO_THROW(CheckSensitivityStep(atLimit, 0.05));
}

class SensitivityCommandTest : public ::testing::Test {
 protected:
  SensitivityCommandTest() : workspace_(dir_.path()) {
    WriteParameterFile(workspace_, "PDEFAULT.PAR", DefaultParameterSet());
  }
  int Run(SensitivityRequest request, const char* file = "PDEFAULT.PAR") {
    request.parameterFile = file;
    out_.str("");
    err_.str("");
    return test::CommandStatus([&] { return SensitivityCommand(workspace_, request, out_, err_); },
                               err_);
  }
  TempDir dir_;
  Workspace workspace_;
  std::ostringstream out_, err_;
};

TEST_F(SensitivityCommandTest, WritesTheCsvAndTheChartGiven) {
  SensitivityRequest r;
  r.output = "deformation_mm";
  r.csv = "SENS.CSV";
  r.chart = "tornado.svg";
  std::string drawnFor;
  r.drawChart = [&](const SensitivityStudy& study, const std::string& file) {
    drawnFor = file;
    return SensitivityCsv(study);
  };
  ASSERT_EQ(Run(r), 0) << err_.str();
  EXPECT_EQ(drawnFor, "tornado.svg");
  EXPECT_EQ(workspace_.Read("SENS.CSV").substr(0, 6), "value,");
  std::ifstream chart(dir_.path() / "tornado.svg");
  EXPECT_TRUE(chart.good());
  // The output column's name stands over its elasticity column on the header line below.
  std::istringstream lines(out_.str());
  std::string line, above;
  while (std::getline(lines, line) && line.rfind("value ", 0) != 0) above = line;
  const std::size_t name = above.find("deformation_mm");
  ASSERT_NE(name, std::string::npos) << out_.str();
  EXPECT_EQ(above.find_first_not_of(' '), name);
  EXPECT_EQ(line.find("elasticity"), name) << above << "\n" << line;
}

TEST_F(SensitivityCommandTest, BadUsageAndFailures) {
  struct Case {
    const char *output, *step, *chart;
    int status;
    const char* words;
  };
  const Case cases[] = {
      {"", "", "", 2, "no --output"},
      {"deformation_mm,nope", "", "", 2, "unknown result column 'nope'"},
      {"deformation_mm", "0", "", 2, "--step"},
      {"deformation_mm", "100", "", 2, "--step"},
      {"deformation_mm", "", "t.gif", 2, "--chart must end in .png, .svg or .pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    SensitivityRequest r;
    r.output = c.output;
    r.step = c.step;
    r.chart = c.chart;
    EXPECT_EQ(Run(r), c.status);
    EXPECT_NE(err_.str().find(c.words), std::string::npos) << err_.str();
  }
  SensitivityRequest r;
  r.output = "deformation_mm";
  EXPECT_EQ(Run(r, "NOPE.PAR"), 1);
  // A chart that cannot be drawn: exit status 1, and no CSV either.
  SensitivityRequest drawFails = r;
  drawFails.csv = "SENS.CSV";
  drawFails.chart = "t.svg";
  drawFails.drawChart = [](const SensitivityStudy&, const std::string&) -> std::string {
    throw std::runtime_error("no font");
  };
  EXPECT_EQ(Run(drawFails), 1);
  EXPECT_EQ(err_.str(), "t.svg: no font\n");
  EXPECT_FALSE(workspace_.Exists("SENS.CSV"));
  // A base set whose own run faults has nothing to measure against.
  ParameterSet overdamped = DefaultParameterSet();
  overdamped.RBank = 0.5f;  // the circuit does not ring
  WriteParameterFile(workspace_, "OVER.PAR", overdamped);
  EXPECT_EQ(Run(r, "OVER.PAR"), 1);
  EXPECT_NE(err_.str().find("the base set's own run gives no result (stopped by a fault: "),
            std::string::npos);
}

}  // namespace
}  // namespace vortanx
