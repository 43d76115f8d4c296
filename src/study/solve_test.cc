#include "study/solve.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "params/default_set.h"
#include "params/materials.h"
#include "params/value_names.h"
#include "sim/run_data.h"
#include "testing/command_status.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

SolveProblem ProblemOf(const char* name, float low, float high, const char* column, double target) {
  SolveProblem p;
  p.base = DefaultParameterSet();
  p.value = *ValueNumberOf(name);
  p.low = low;
  p.high = high;
  p.column = column;
  p.target = target;
  p.autoStart = true;
  p.jobs = 4;
  return p;
}

// The result column of a fresh run of `base` with value `k` set to `v`.
std::optional<double> FreshResult(ParameterSet base, int k, float v, const std::string& column,
                                  std::string* ending = nullptr) {
  base.Value(k) = v;
  RunData scratch;
  const VariantResult r = RunVariant(base, true, scratch);
  if (ending) *ending = r.ending;
  return r.Normal() ? ResultColumn(r, column) : std::nullopt;
}

// A target taken from the run of a chosen value is reached again: the value found meets it
// within the tolerance, a fresh run of the value found gives the result reported, and for the
// bank voltage (whose result grows faster than the voltage) the voltage comes back within the
// tolerance.
TEST(SolveTest, TargetFromARunOfAChosenValueGivesThatValueBack) {
  struct Case {
    const char* name;
    float chosen, low, high;
    const char* column;
    bool valueBack;
  };
  const Case cases[] = {
      {"VBank", 4300, 1000, 20000, "deformation_mm", true},
      {"VBank", 7000, 1000, 20000, "current_peak_kA", false},
      {"Thickness", .0012f, .0005f, .003f, "deformation_mm", false},
      {"CBank", 150, 50, 400, "plastic_work_J", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.column);
    SolveProblem p = ProblemOf(c.name, c.low, c.high, c.column, 0);
    const std::optional<double> target = FreshResult(p.base, p.value, c.chosen, c.column);
    ASSERT_TRUE(target);
    p.target = *target;
    const SolveOutcome o = Solve(p);
    ASSERT_EQ(o.status, SolveStatus::kFound);
    const SolveEvaluation& found = o.evaluations[*o.found];
    EXPECT_LE(std::fabs(*found.reached - *target), p.tolerance * std::fabs(*target));
    EXPECT_EQ(FreshResult(p.base, p.value, found.value, c.column), found.reached);
    if (c.valueBack) {
      EXPECT_NEAR(found.value, c.chosen, p.tolerance * c.chosen);
    }
    EXPECT_LE(o.evaluations.size(), 40u);
    EXPECT_FALSE(o.notMonotonic);
  }
}

TEST(SolveTest, NoBracketSamplesTheRangeAndNamesTheClosest) {
  const SolveOutcome o = Solve(ProblemOf("VBank", 1000, 20000, "deformation_mm", 1000));
  EXPECT_EQ(o.status, SolveStatus::kNoBracket);
  EXPECT_EQ(o.evaluations.size(), static_cast<std::size_t>(kMostSamples));
  ASSERT_TRUE(o.closest);
  EXPECT_EQ(o.evaluations[*o.closest].value, 20000);
  EXPECT_FALSE(o.found);
}

// Coils as wide as the tube's bore (48 mm) or wider do not fit: those runs are faults, listed
// among the evaluations and never taken as an end of the bracket.
TEST(SolveTest, FailedRunsInTheRangeAreListedAndLeftOutOfTheBracket) {
  const SolveOutcome o = Solve(ProblemOf("ODC", .03, .05, "deformation_mm", 5));
  ASSERT_EQ(o.status, SolveStatus::kFound);
  std::size_t faults = 0;
  for (const SolveEvaluation& e : o.evaluations) {
    if (e.result.ending == "fault") {
      ++faults;
      EXPECT_FALSE(e.reached);
    }
  }
  EXPECT_GT(faults, 0u);
  ASSERT_TRUE(o.bracket);
  for (const SolveEvaluation& e : o.evaluations)
    if (e.value == o.bracket->first || e.value == o.bracket->second) {
      EXPECT_TRUE(e.reached);
    }
  EXPECT_TRUE(MeetsTarget(*o.evaluations[*o.found].reached, 5, 0.005));
}

// The efficiency rises and falls again with the bank voltage: the search takes the crossing
// nearest LOW and says that others may exist.
TEST(SolveTest, NotMonotonicTakesTheBracketNearestLow) {
  SolveProblem p = ProblemOf("VBank", 4000, 20000, "efficiency_pct", 0);
  p.target = *FreshResult(p.base, p.value, 6000, "efficiency_pct");
  const SolveOutcome o = Solve(p);
  ASSERT_EQ(o.status, SolveStatus::kFound);
  EXPECT_TRUE(o.notMonotonic);
  EXPECT_NEAR(o.evaluations[*o.found].value, 6000, 300);
}

// Responses of known shape in place of the engine: the value is VBank, the result
// deformation_mm; no result is a run that ends with no convergence.
SolveProblem Synthetic(std::function<std::optional<double>(double)> f, float low, float high,
                       double target) {
  SolveProblem p = ProblemOf("VBank", low, high, "deformation_mm", target);
  p.evaluate = [f](const ParameterSet& set) {
    VariantResult r;
    const std::optional<double> y = f(set.VBank);
    r.ending = y ? kEndOfSpan : kNoConvergence;
    r.message = y ? "" : "NO CONVERGENCE";
    r.deformationMm = y ? static_cast<float>(*y) : 0;
    return r;
  };
  return p;
}

TEST(SolveTest, KnownResponses) {
  using Y = std::optional<double>;
  struct Case {
    const char* what;
    std::function<Y(double)> f;
    float low, high;
    double target;
    SolveStatus status;
    double answer;  // the value found, or the value of the failed run, or the jump
    bool notMonotonic;
  };
  const Case cases[] = {
      {"a failed run inside the bracket", [](double x) { return x > 4 && x < 6 ? Y() : Y(x); }, 1,
       10, 5, SolveStatus::kFailedInBracket, 5, false},
      {"a jump across the target", [](double x) { return Y(x < 5 ? 0 : 10); }, 1, 10, 5,
       SolveStatus::kUnresolved, 5, false},
      {"two crossings: the one nearest LOW", [](double x) { return Y((x - 5) * (x - 5)); }, 0, 10,
       4, SolveStatus::kFound, 3, true},
      {"failed ends, a bracket among the samples",
       [](double x) { return x < 2 || x > 9 ? Y() : Y(x); }, 1, 10, 5, SolveStatus::kFound, 5,
       false},
      {"a target of 0 is met absolutely", [](double x) { return Y(x - 5); }, 1, 10, 0,
       SolveStatus::kFound, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SolveOutcome o = Solve(Synthetic(c.f, c.low, c.high, c.target));
    ASSERT_EQ(o.status, c.status);
    EXPECT_EQ(o.notMonotonic, c.notMonotonic);
    EXPECT_LT(o.evaluations.size(), static_cast<std::size_t>(kMostSolveRuns));
    switch (c.status) {
      case SolveStatus::kFound:
        EXPECT_NEAR(o.evaluations[*o.found].value, c.answer, 0.01);
        EXPECT_TRUE(MeetsTarget(*o.evaluations[*o.found].reached, c.target, 0.005));
        break;
      case SolveStatus::kFailedInBracket:
        EXPECT_EQ(o.evaluations[*o.failedRun].result.ending, kNoConvergence);
        EXPECT_NEAR(o.evaluations[*o.failedRun].value, c.answer, 1);
        break;
      case SolveStatus::kUnresolved:
        // The bracket closed on two neighbouring stored values about the jump.
        ASSERT_TRUE(o.bracket);
        EXPECT_LT(o.bracket->first, c.answer);
        EXPECT_GE(o.bracket->second, c.answer);
        EXPECT_LT(o.bracket->second - o.bracket->first, 1e-5);
        break;
      case SolveStatus::kNoBracket:
        break;
    }
  }
}

TEST(SolveTest, SamplePoints) {
  const std::vector<float> geometric = SamplePoints(1000, 20000);
  ASSERT_EQ(geometric.size(), static_cast<std::size_t>(kMostSamples));
  EXPECT_EQ(geometric.front(), 1000);
  EXPECT_EQ(geometric.back(), 20000);
  EXPECT_NEAR(geometric[1] / geometric[0], geometric[31] / geometric[30], 1e-4);
  const std::vector<float> even = SamplePoints(-1, 5);
  EXPECT_NEAR(even[2] - even[1], even[1] - even[0], 1e-5);
  // A range of few stored values gives each once.
  EXPECT_EQ(SamplePoints(1, 1.000002f).size(), 3u);
}

class SolveCommandTest : public ::testing::Test {
 protected:
  SolveCommandTest() : workspace_(dir_.path()) {
    WriteParameterFile(workspace_, "PDEFAULT.PAR", DefaultParameterSet());
  }
  int Run(SolveRequest request) {
    request.parameterFile = "PDEFAULT.PAR";
    out_.str("");
    err_.str("");
    return test::CommandStatus([&] { return SolveCommand(workspace_, request, out_, err_); }, err_);
  }
  static SolveRequest Voltage(double target) {
    SolveRequest r;
    r.target = "deformation_mm=" + std::to_string(target);
    r.vary = "VBank=1000:20000";
    r.autoStart = true;
    return r;
  }
  TempDir dir_;
  Workspace workspace_;
  std::ostringstream out_, err_;
};

TEST_F(SolveCommandTest, WriteFollowsTheSetRules) {
  SolveRequest r = Voltage(2);
  r.write = "V2MM";
  ASSERT_EQ(Run(r), 0) << err_.str();
  EXPECT_NE(out_.str().find("wrote V2MM.PAR"), std::string::npos);
  const ParameterSet written = ReadParameterFile(workspace_, "V2MM.PAR");
  EXPECT_EQ(written.SetName, "V2MM");
  EXPECT_EQ(written.Description, DefaultParameterSet().Description);
  // The set written runs to the result reported, without the finder.
  RunData scratch;
  const VariantResult again = RunVariant(written, false, scratch);
  ASSERT_TRUE(again.Normal());
  EXPECT_TRUE(MeetsTarget(again.deformationMm, 2, 0.005));

  // No overwrite without --force (refused before any run).
  EXPECT_EQ(Run(r), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "V2MM.PAR exists (--force replaces it)\n");
  // --force replaces it; the base's material card goes with the set found.
  WriteMaterialCard(workspace_, "PDEFAULT", MaterialCardOf(*FindMaterial("AA6061-O")));
  r.force = true;
  EXPECT_EQ(Run(r), 0) << err_.str();
  EXPECT_NE(out_.str().find("wrote V2MM.PAR\nwrote V2MM.MAT\n"), std::string::npos);
  EXPECT_EQ(ReadMaterialCard(workspace_, "V2MM"), ReadMaterialCard(workspace_, "PDEFAULT"));

  r.write = "TOOLONGNAME";
  EXPECT_EQ(Run(r), 2);
  EXPECT_FALSE(workspace_.Exists("TOOLONGNAME.PAR"));

  // A place the set cannot be written is said before any run, not after the search.
  std::filesystem::create_directory(dir_.path() / "INDIR.PAR");
  ASSERT_EQ(::mkfifo((dir_.path() / "PIPE.MAT").c_str(), 0644), 0);
  for (const auto& [name, said] : {std::pair("INDIR", "INDIR.PAR is a folder\n"),
                                   std::pair("PIPE", "PIPE.MAT is not a plain file\n")}) {
    r.write = name;
    EXPECT_EQ(Run(r), 1);
    EXPECT_EQ(out_.str(), "") << name;
    EXPECT_EQ(err_.str(), said);
  }
}

TEST_F(SolveCommandTest, FailuresAreOneLineAndExitStatusOne) {
  SolveRequest r = Voltage(1000);
  r.write = "NEVER";
  EXPECT_EQ(Run(r), 1);
  EXPECT_EQ(err_.str().rfind("no bracket: no value of VBank in 1000 to 20000", 0), 0u)
      << err_.str();
  EXPECT_NE(err_.str().find("closest: VBank=20000 gives deformation_mm="), std::string::npos);
  const std::string err = err_.str();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_FALSE(workspace_.Exists("NEVER.PAR"));

  r = Voltage(1);
  r.vary = "ODC=.03:.05";
  EXPECT_EQ(Run(r), 0) << err_.str();
  EXPECT_NE(out_.str().find(" fault "), std::string::npos);
}

TEST_F(SolveCommandTest, BadUsageIsExitStatusTwo) {
  struct Case {
    const char *target, *vary, *tol, *words;
  };
  const Case cases[] = {
      {"deform=2", "VBank=1000:2000", "", "unknown result column 'deform'"},
      {"ending=2", "VBank=1000:2000", "", "unknown result column 'ending'"},
      {"deformation_mm=x", "VBank=1000:2000", "", "the value is not a number"},
      {"deformation_mm=2", "Volts=1000:2000", "", "unknown parameter 'Volts'"},
      {"deformation_mm=2", "VBank=1000", "", "PARAM=LOW:HIGH"},
      {"deformation_mm=2", "VBank=2000:1000", "", "LOW must be below HIGH"},
      {"deformation_mm=2", "VBank=1000:90000", "", "outside the limits"},
      {"deformation_mm=2", "VBank=1000:2000", "0", "--tol"},
      {"", "VBank=1000:2000", "", "no --target"},
      {"deformation_mm=1e40", "VBank=1000:2000", "", "does not fit a single-precision number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    SolveRequest r;
    r.target = c.target;
    r.vary = c.vary;
    r.tolerance = c.tol;
    EXPECT_EQ(Run(r), 2);
    EXPECT_NE(err_.str().find(c.words), std::string::npos) << err_.str();
    EXPECT_EQ(out_.str(), "");
  }
  // An empty new set name is refused before any run, as every name that is no set name.
  SolveRequest r;
  r.target = "deformation_mm=2";
  r.vary = "VBank=1000:2000";
  r.write = "";
  EXPECT_EQ(Run(r), 2);
  EXPECT_NE(err_.str().find("the set name '' is empty"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace vortanx
