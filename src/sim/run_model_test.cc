#include "sim/run_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "params/default_set.h"
#include "platform/program_error.h"
#include "sim/memory_run.h"
#include "testing/recording_output.h"

namespace vortanx {
namespace {

ParameterSet DefaultSet() { return DefaultParameterSet(); }

Run DefaultRun() {
  Run run;
  SetUpRun(run, DefaultSet());
  ComputeGeometry(run);
  SetStartValues(run);
  return run;
}

// Relative closeness for values worked by hand in double precision.
void ExpectClose(double expected, double actual, const char* name) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-6) << name;
}

TEST(RunModelTest, DerivedConstantsOfTheDefaultSet) {
  const vortanx::Run r = DefaultRun();
  EXPECT_EQ(r.PI, 3.14159f);
  EXPECT_EQ(r.MU0, static_cast<float>(double(4e-7f) * double(3.14159f)));
  EXPECT_EQ(r.DataPoints, 200);
  // Worked by hand: LTOT = .05 uH + 2 uH, CF = 100 uF, RTOT = .015 ohm.
  ExpectClose(5e-8, r.LBank, "LBank");
  ExpectClose(2.05e-6, r.LTOT, "LTOT");
  ExpectClose(1e-4, r.CF, "CF");
  ExpectClose(0.015, r.RTOT, "RTOT");
  ExpectClose(10, r.NTUBE, "NTUBE");
  EXPECT_EQ(r.LFREE, 0.0f);  // the tube covers the whole coil: TubeLength = Pitch x CoilTurns
  ExpectClose(69747.14252599, r.OMEGA, "OMEGA");
  ExpectClose(11100.61187583, r.FREQ, "FREQ");
  ExpectClose(6.228328351e-4, r.DELC, "DELC");
  ExpectClose(7.993298934e-4, r.DELT, "DELT");
  ExpectClose(0.0387543343, r.DCOIL, "DCOIL");
  ExpectClose(0.048, r.IDT, "IDT");
  ExpectClose(0.024, r.RIN, "RIN");
  ExpectClose(0.049, r.DMEAN, "DMEAN");
  ExpectClose(7.6968955e-6, r.VOLW, "VOLW");
  ExpectClose(0.02078161785, r.MASS, "MASS");
  ExpectClose(5e-7, r.DT, "DT");

  // OMEGA rounded once from its double-precision formula over the stored floats.
  const double LTOT = r.LTOT, CF = r.CF, RTOT = r.RTOT;
  EXPECT_EQ(r.OMEGA,
            static_cast<float>(std::sqrt(1 / (CF * LTOT) - RTOT * (RTOT / (LTOT * LTOT * 4)))));
}

TEST(RunModelTest, InitialConditionTakesNoPartInTheCalculation) {
  ParameterSet set = DefaultSet();
  set.InitialCond = 0.7f;
  vortanx::Run changed;
  SetUpRun(changed, set);
  ComputeGeometry(changed);
  SetStartValues(changed);
  vortanx::Run plain = DefaultRun();
  plain.T = changed.T = 2.5e-6f;
  plain.RDEL = changed.RDEL = 3e-6f;
  ASSERT_TRUE(EvaluateTrial(plain));
  ASSERT_TRUE(EvaluateTrial(changed));
  EXPECT_EQ(plain.WDX, changed.WDX);
  EXPECT_EQ(plain.WPM, changed.WPM);
}

TEST(RunModelTest, StartScaleOfTheSearch) {
  struct Case {
    float TimeStep;
    int k;
  };
  for (const Case c :
       std::vector<Case>{{0.1f, 8}, {0.3f, 13}, {0.5f, 15}, {1, 18}, {2, 21}, {20, 31}})
    EXPECT_EQ(StartScaleExponent(c.TimeStep), c.k) << c.TimeStep;

  vortanx::Run r;
  ParameterSet set = DefaultSet();
  set.TimeStep = 0.1f;
  SetUpRun(r, set);
  SetStartValues(r);
  EXPECT_FLOAT_EQ(r.RPS, 1e-12f);
  EXPECT_FLOAT_EQ(r.RDEL, 1e-11f);
  EXPECT_EQ(r.RDELP, r.RPS);
  EXPECT_EQ(r.RDELPP, r.RPS);
  EXPECT_EQ(r.PREVERR, 0.01f);
}

// Below x = 0.1 the strain is the six-term series, from 0.1 on the logarithm; both are
// ln(1 + x) to single precision.
TEST(RunModelTest, StrainSeriesAndLogarithm) {
  const auto series = [](double x) {
    return static_cast<float>(((x - x * x / 2) + (x * x * x / 3 - x * x * x * x / 4)) +
                              (x * x * x * x * x / 5 - x * x * x * x * x * x / 6));
  };
  const auto logarithm = [](double x) { return static_cast<float>(std::log(1 + x)); };
  const float justBelow = std::nextafter(0.1f, 0.0f);
  struct Case {
    float x;
    bool usesSeries;
  };
  for (const Case c : std::vector<Case>{
           {0.01f, true}, {0.05f, true}, {justBelow, true}, {0.1f, false}, {0.2f, false}}) {
    const float eps = TrueStrain(0, c.x, 1);
    EXPECT_EQ(eps, c.usesSeries ? series(c.x) : logarithm(c.x)) << c.x;
    EXPECT_NEAR(eps, std::log1p(double(c.x)), 4e-7 * c.x) << c.x;
  }
  // Just below 0.1 the two forms differ, so the choice of form is visible.
  EXPECT_NE(series(justBelow), logarithm(justBelow));
  // DEFX and RDEL both count towards the growth: x = (DEFX + RDEL) / RIN.
  const float x = static_cast<float>((double(0.001f) + 0.0002f) / 0.024f);
  EXPECT_EQ(TrueStrain(0.001f, 0.0002f, 0.024f), series(x));
}

// The series is the float of its written form for strains over many decades and for negative
// growths. (Whether a value is far enough from a halfway point is RoundsSurely's test.)
TEST(RunModelTest, StrainSeriesIsTheWrittenFormsFloat) {
  const auto written = [](double x) {
    return static_cast<float>(((x - x * x / 2) + (x * x * x / 3 - x * x * x * x / 4)) +
                              (x * x * x * x * x / 5 - x * x * x * x * x * x / 6));
  };
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> decade(-12, -1), unit(0, 1);
  for (int i = 0; i < 400000; ++i) {
    float x = static_cast<float>(std::pow(10.0, decade(random)));
    if (i % 4 == 1) x = static_cast<float>(-unit(random) * (i % 8 == 1 ? 1 : 100));
    ASSERT_EQ(TrueStrain(0, x, 1), written(x)) << std::hexfloat << x;
  }
}

// One trial of the first time step, against the formulas worked by hand in double precision.
TEST(RunModelTest, FirstTrialEvaluation) {
  vortanx::Run r = DefaultRun();
  r.T = 5e-7f;
  r.RDEL = 1e-6f;
  ASSERT_TRUE(EvaluateTrial(r));
  ExpectClose(1.0888569871e-06, r.LX, "LX");
  ExpectClose(95585.033275, r.OMEGA, "OMEGA");
  ExpectClose(2279.3573705, r.IC, "IC");
  ExpectClose(4986.2315564, r.VT, "VT");
  ExpectClose(55618.962561, r.PR, "PR");
  ExpectClose(2.0, r.VL, "VL");
  ExpectClose(0.0415632357, r.WKIN, "WKIN");
  ExpectClose(0.0415632357, r.WKINT, "WKINT");
  // PRPREV is 0 in the first step: the first trial works with half the pressure.
  ExpectClose(2.09678371911e-04, r.WPM, "WPM");
  ExpectClose(4.1665798635e-05, r.EPS, "EPS");
  ExpectClose(2.0832899318e-05, r.Strain, "Strain");
  ExpectClose(551507.39488, r.PYIELD, "PYIELD");
  ExpectClose(0.00415826428, r.WDX, "WDX");
  EXPECT_EQ(r.PRPREV, r.PR);

  // A second trial of the same step averages the pressure with itself.
  r.RDEL = 2e-6f;
  ASSERT_TRUE(EvaluateTrial(r));
  ExpectClose(2 * 2 * 2.09678371911e-04, r.WPM, "WPM of the second trial");
}

TEST(RunModelTest, WallAtRestEndsTheEvaluationOnlyAfterTwentyMicroseconds) {
  struct Case {
    float T;
    float RDEL;
    bool goesOn;
  };
  for (const Case c : std::vector<Case>{{2e-5f, 1e-30f, true},
                                        {2.05e-5f, 1e-30f, false},
                                        {2.05e-5f, 1e-21f, true},  // VL = 2E-15 m/s
                                        {4e-5f, 4e-22f, false}}) {
    vortanx::Run r = DefaultRun();
    r.T = c.T;
    r.RDEL = c.RDEL;
    EXPECT_EQ(EvaluateTrial(r), c.goesOn) << c.T << " " << c.RDEL;
  }
}

// A trial is worked out without a check per value: a fault is still the first value that
// overflowed (or the first division by zero), named as it was, whatever follows from it.
TEST(RunModelTest, AFaultOfATrialIsItsFirstFault) {
  struct Case {
    const char* what;
    void (*change)(vortanx::Run&);
    int code;
    const char* detail;
  };
  const Case cases[] = {
      {"an increment too fast for a float", [](vortanx::Run& r) { r.RDEL = 1e38f; }, kOverflow,
       "Overflow: VL is out of range"},
      // WKIN and WKINT overflow alike: WKIN comes first.
      {"a fast wall", [](vortanx::Run& r) { r.RDEL = 1e15f; }, kOverflow,
       "Overflow: WKIN is out of range"},
      {"a time step of 0", [](vortanx::Run& r) { r.DT = 0; }, kDivisionByZero,
       "Division by zero in VL (the time step is 0)"},
      // The growth overflows, its logarithm does not: the growth is the fault.
      {"a tube of no bore",
       [](vortanx::Run& r) {
         r.RIN = 1e-40f;
         r.RDEL = 0.05f;
       },
       kOverflow, "Overflow: x is out of range"},
      {"a wall of no diameter",
       [](vortanx::Run& r) {
         r.DMEAN = 0;
         r.geometryDone = false;
       },
       kDivisionByZero, "Division by zero in THKX"},
      {"a negative strain", [](vortanx::Run& r) { r.EPSPREV = -1; }, kIllegalFunctionCall,
       "Negative strain raised to a fractional hardening exponent"},
      // The overflow before the negative strain is the fault.
      {"a fast wall with a negative strain",
       [](vortanx::Run& r) {
         r.EPSPREV = -1;
         r.VLPREV = 1e30f;
       },
       kOverflow, "Overflow: WKIN is out of range"},
      {"pressure work beyond a float",
       [](vortanx::Run& r) {
         r.PRPREV = 3e38f;
         r.RDEL = 1000;
       },
       kOverflow, "Overflow: WPM is out of range"},
      {"a wall of a tiny diameter",
       [](vortanx::Run& r) {
         r.DMEAN = 1e-30f;
         r.geometryDone = false;
       },
       kOverflow, "Overflow: PYIELD is out of range"},
  };
  for (const Case& c : cases) {
    vortanx::Run r = DefaultRun();
    r.T = 5e-7f;
    r.RDEL = 1e-6f;
    c.change(r);
    try {
      if (EvaluateTrial(r)) TestTrial(r);
      ADD_FAILURE() << c.what << ": no fault";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.detail(), c.detail) << c.what;
    }
  }
  // The balance of a trial whose works are each a float but whose difference is not.
  vortanx::Run r;
  r.WPM = 3e38f;
  r.WKIN = -3e38f;
  try {
    TestTrial(r);
    ADD_FAILURE() << "no fault";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.detail(), "Overflow: WPK is out of range");
  }
}

TEST(RunModelTest, EnergyBalanceTest) {
  struct Case {
    float WPM, WKIN, WDX, Tolerance;
    bool accepted;
    float SGN, RELERR;
  };
  for (const Case c :
       std::vector<Case>{{3, 1, 2, 0, true, 1, 0},               // exact balance
                         {3, 1, 1.99f, 0.01f, true, 1, 0.005f},  // under, within the tolerance
                         {3, 1, 2.1f, 0.01f, false, -1, 0.05f},  // over
                         {3, 1, 1, 0.01f, false, 1, 0.5f},       // under
                         // The kinetic energy takes all the pressure work: off by all of the
                         // plastic work (a relative error of 1) unless that is 0 too.
                         {2, 2, 1, 0.01f, false, -1, 1},
                         {2, 2, 0, 0.01f, true, 1, 0}}) {
    vortanx::Run r;
    r.WPM = c.WPM;
    r.WKIN = c.WKIN;
    r.WDX = c.WDX;
    r.Tolerance = c.Tolerance;
    EXPECT_EQ(TestTrial(r), c.accepted) << c.WDX;
    EXPECT_EQ(r.WPK, c.WPM - c.WKIN);
    EXPECT_EQ(r.SGN, c.SGN) << c.WDX;
    EXPECT_NEAR(r.RELERR, c.RELERR, 1e-6) << c.WDX;
  }
}

// Two sets near the shipped one (rows of a tolerance study) whose search meets a trial with
// WPK exactly 0: they run to a normal ending.
TEST(RunModelTest, ATrialWithoutNetPressureWorkFailsAndTheRunGoesOn) {
  struct Case {
    float VBank, CBank, Thickness, Strength;
  };
  for (const Case c : {Case{4983.122f, 107.8535f, 0.001007022f, 2.075369e8f},
                       Case{4990.655f, 105.4238f, 0.0010715f, 2.157787e8f}}) {
    ParameterSet set = DefaultParameterSet();
    set.VBank = c.VBank;
    set.CBank = c.CBank;
    set.Thickness = c.Thickness;
    set.Strength = c.Strength;
    RunData data;
    const MemoryRunResult run = RunInMemory(set, data);
    EXPECT_NE(run.ending, RunEnding::kNoConvergence) << c.VBank;
    EXPECT_GT(run.NPTS, 100) << c.VBank;
  }
}

TEST(RunModelTest, ExtremesSearch) {
  struct Case {
    std::vector<float> s;  // s(1..NPTS); s(NPTS + 1) is the zero after it
    int mode;
    Extremes expected;
  };
  std::vector<float> zigzag;
  for (int i = 0; i < 80; ++i) zigzag.push_back(i % 2 ? 2.0f : 1.0f);
  const std::vector<Case> cases = {
      {{1, 3, 2, 5, 4}, -1, {{3, 2, 5}}},     // maximum, minimum, maximum
      {{1, 4, 3, 2, 1}, -1, {{4, 0, 0}}},     // falls steadily to a positive end
      {{1, 4, 3, -1, -2}, -1, {{4, -2, 0}}},  // a negative end is compared with the zero
      {{5, 3, 1, 2, 4}, 0, {{1, 4, 0}}},      // a minimum first; the last value beats zero
      {{2, 2, 2}, -1, {{2, 0, 0}}},           // flat: only the drop to zero turns
      {{}, -1, {{0, 0, 0}}},                  // no points
      {zigzag, -1, {{2, 1, 2}}},              // more turning points than the list holds
  };
  for (const Case& c : cases) {
    std::vector<float> s(c.s.size() + 2, 0.0f);
    for (std::size_t i = 0; i < c.s.size(); ++i) s[i + 1] = c.s[i];
    const Extremes e = SearchExtremes(s.data(), static_cast<int>(c.s.size()), c.mode);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e.EXT[k], c.expected.EXT[k]) << c.s.size() << " " << k;
  }
}

// A coil at least as wide as the tube's bore is refused before anything is computed.
TEST(RunModelTest, ACoilThatDoesNotFitInTheTubeIsRefused) {
  const struct {
    float ODC, ODT, Thickness;
    const char* fault;
  } cases[] = {
      {.04f, .05f, .001f, ""},
      {.041f, .038f, .001f,
       "The coil does not fit in the tube: its outside diameter ODC of 41 mm is not less than "
       "the tube's inside diameter ODT - 2 x Thickness of 36 mm"},
      {.048f, .05f, .001f,  // touching the bore
       "The coil does not fit in the tube: its outside diameter ODC of 48 mm is not less than "
       "the tube's inside diameter ODT - 2 x Thickness of 48 mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ODC);
    ParameterSet set = DefaultSet();
    set.ODC = c.ODC;
    set.ODT = c.ODT;
    set.Thickness = c.Thickness;
    EXPECT_EQ(CoilFitFault(set), c.fault);
    vortanx::Run r;
    if (*c.fault == 0) {
      EXPECT_NO_THROW(SetUpRun(r, set));
      continue;
    }
    try {
      SetUpRun(r, set);
      ADD_FAILURE() << "not refused";
    } catch (const ProgramError& e) {
      EXPECT_TRUE(e.isCalculationFault());
      EXPECT_EQ(e.code(), kIllegalFunctionCall);
      EXPECT_EQ(e.detail(), c.fault);
    }
    EXPECT_EQ(r.LFREE, 0);  // nothing was computed
  }
}

// The tube covers at most the coil's turns: a tube longer than its coil leaves no free part of
// the coil, and its circuit is that of a tube exactly as long as the coil.
TEST(RunModelTest, ATubeLongerThanItsCoilCoversAllItsTurns) {
  for (const float TubeLength : {.05f, .08f, .5f}) {
    SCOPED_TRACE(TubeLength);
    ParameterSet set = DefaultSet();
    set.TubeLength = TubeLength;
    vortanx::Run r;
    SetUpRun(r, set);
    EXPECT_EQ(r.NTUBE, 10);
    EXPECT_EQ(r.LFREE, 0);
  }
  ParameterSet shorter = DefaultSet();
  shorter.TubeLength = .03f;
  vortanx::Run r;
  SetUpRun(r, shorter);
  ExpectClose(6, r.NTUBE, "NTUBE");
  ExpectClose(0.4 * 2e-6, r.LFREE, "LFREE");
}

TEST(RunModelTest, ArithmeticFaultsOfTheSetUp) {
  struct Case {
    int value;  // parameter number
    float to;
    int code;
    const char* detail;
  };
  for (const Case c : std::vector<Case>{{3, 0.05f, kIllegalFunctionCall, "Overdamped circuit"},
                                        {7, 0, kDivisionByZero, "pitch"},
                                        {5, 0, kDivisionByZero, "turns"},
                                        {8, -1e-8f, kIllegalFunctionCall, "resistivity"}}) {
    ParameterSet set = DefaultSet();
    set.Value(c.value) = c.to;
    if (c.value == 3) set.RCoil = 0.5f;
    vortanx::Run r;
    try {
      SetUpRun(r, set);
      ADD_FAILURE() << "no fault for value " << c.value;
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code) << c.value;
      EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.detail();
    }
  }
  EXPECT_THROW(Store(1e39, "X"), ProgramError);
  EXPECT_THROW(Store(NAN, "X"), ProgramError);
  EXPECT_EQ(Store(1e-50, "X"), 0.0f);  // underflow is no fault: it goes to zero
}

}  // namespace
}  // namespace vortanx
