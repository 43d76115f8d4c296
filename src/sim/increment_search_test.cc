#include "sim/increment_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "platform/program_error.h"
#include "sim/run_data_file.h"
#include "sim/simulation.h"
#include "testing/recording_output.h"

namespace vortanx {
namespace {

using test::ReadFile;
using test::RecordingOutput;
using RunState = vortanx::Run;  // testing::Test has a Run() of its own

// Runs `set` stored as NAME.PAR with the full display and the files saved.
RunResult RunStored(const Workspace& workspace, const ParameterSet& set, RunData& data) {
  WriteParameterFile(workspace, set.SetName + ".PAR", set);
  RecordingOutput out;
  RunSettings settings;
  settings.DisplayOption = 3;
  return RunSimulation(workspace, set.SetName + ".PAR", settings, out, data);
}

// The shipped set with a higher bank voltage has two equal increments in a row, after which a
// collapsed scale taken with its sign would turn the search away from its root. It runs to the
// end of its span, the final deformation rising smoothly with the voltage.
TEST(IncrementSearch, HigherBankVoltagesRunToTheEndOfTheSpan) {
  TempDir dir;
  const Workspace workspace(dir.path());
  float previous = 0;
  for (float VBank : {5500.0f, 6000.0f, 6500.0f, 7000.0f, 7500.0f, 8000.0f}) {
    SCOPED_TRACE(VBank);
    ParameterSet set = DefaultParameterSet();
    set.VBank = VBank;
    RunData data;
    const RunResult result = RunStored(workspace, set, data);
    EXPECT_EQ(result.ending, RunEnding::kEndOfTimeSpan);
    EXPECT_EQ(result.NPTS, 200);
    const float mm = data.DX[200] * 1000;
    if (VBank == 5500) {
      EXPECT_NEAR(mm, 5.15, 0.005);
    }
    EXPECT_GT(mm, previous + 0.9f);
    EXPECT_LT(mm, previous + 2.2f + (previous == 0 ? 10 : 0));
    previous = mm;
  }
}

// FNV-1a over the six run data files of `name`, in file order.
std::uint64_t RunFilesHash(const Workspace& workspace, const std::string& name) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char* ext : kRunDataExtensions)
    for (unsigned char c : ReadFile(workspace.PathOf(name + ext))) h = (h ^ c) * 0x100000001b3u;
  return h;
}

// Runs that never reach the slow-convergence limit in a reversed or stalled search: their six
// files (FNV-1a hashes).
TEST(IncrementSearch, NormalEndingsAreUnchanged) {
  const struct {
    const char* line;
    RunEnding ending;
    int NPTS;
    std::uint64_t hash;
  } cases[] = {
      {"\"R0\",\"99 %\",2888.385,54.42434,.01009869,.03621804,5,.04503978,.007589775,1.7E-08,"
       ".01640814,3.178069,.02397494,.0585533,.001191707,2700,2.8E-08,1.939458E+08,0,.4743317,"
       ".001,.25,150,1E-20",
       RunEnding::kDeformationComplete, 0, 0xb10ad1a498eb966du},
      {"\"R100\",\"1000 steps\",4755.997,395.2836,.01111712,.1356666,12,.03567105,.003924442,"
       "1.7E-08,.003505807,1.261611,.03547481,.05189249,.0008456968,2700,2.8E-08,2.169087E+08,0,"
       ".4696923,.005,.1,100,1E-20",
       RunEnding::kEndOfTimeSpan, 1000, 0x4d9632ead3e53141u},
      {"\"R101\",\"span\",5729.569,239.6956,.004146249,.1030961,8,.04992257,.006770388,1.7E-08,"
       ".01407211,2.684889,.03024056,.05704213,.002493083,8900,2.8E-08,1.122366E+08,0,.2941761,"
       ".001,.25,50,1E-21",
       RunEnding::kEndOfTimeSpan, 200, 0x7c741c2e4d58f205u},
      // Its tube (18.9 mm) is longer than its coil of 5 turns (17.7 mm) and covers every turn.
      {"\"R105\",\"99 %\",1512.219,350.6891,.002098303,.1501778,5,.0517706,.003545036,1.7E-08,"
       ".01485506,1.355293,.01885911,.06723922,.001377474,7800,7E-07,4.096914E+08,0,.4244259,"
       ".001,.2,150,1E-20",
       RunEnding::kDeformationComplete, 0, 0xc048b85db5d5357fu},
  };
  TempDir dir;
  const Workspace workspace(dir.path());
  for (const auto& c : cases) {
    const ParameterSet set = ParameterSetFromText(c.line);
    SCOPED_TRACE(set.SetName);
    RunData data;
    const RunResult result = RunStored(workspace, set, data);
    EXPECT_EQ(result.ending, c.ending);
    if (c.NPTS) {
      EXPECT_EQ(result.NPTS, c.NPTS);
    }
    EXPECT_EQ(RunFilesHash(workspace, set.SetName), c.hash);
  }
}

// A scale that collapses a hundredfold after the first 20 us goes on falling: DIR x RPS stays
// positive whatever the sign of the old scale.
TEST(IncrementSearch, CollapsedScaleKeepsTheSearchTurnedTowardsItsRoot) {
  for (float oldRPS : {1.047e-8f, -1.047e-8f}) {
    SCOPED_TRACE(oldRPS);
    RunState r;
    r.T = 5.55e-5f;
    r.RDEL = r.RDELP = r.RDELPP = 3.15e-5f;  // two equal increments
    r.RPS = oldRPS;
    PrepareNextStep(r, 111);
    EXPECT_EQ(r.DIR, -1);
    EXPECT_EQ(r.RPS, -1.047e-8f);
    EXPECT_EQ(r.RDELP, 3.15e-5f);
  }
  // Before 20 us the new scale stands.
  RunState early;
  early.T = 1e-5f;
  early.RDEL = early.RDELP = 3.15e-5f;
  early.RPS = -1.047e-8f;
  PrepareNextStep(early, 20);
  EXPECT_EQ(early.DIR, -1);
  EXPECT_GT(std::fabs(early.RPS), 0);
  EXPECT_LT(std::fabs(early.RPS), 1e-11f);
}

// The default set's run state after `steps` accepted steps, ready for step steps + 1.
RunState StateAfter(int steps) {
  RunState r;
  SetUpRun(r, DefaultParameterSet());
  ComputeGeometry(r);
  SetStartValues(r);
  r.DataPoints = steps;
  RecordingOutput out;
  RunData data;
  RunFlags flags;
  flags.save = false;
  EXPECT_EQ(RunSteps(r, flags, out, data), RunEnding::kEndOfTimeSpan);
  r.T = Store(double(steps + 1) * r.DT, "T");
  return r;
}

float RelativeError(const RunState& state, float RDEL) {
  RunState trial = state;
  trial.RDEL = RDEL;
  EXPECT_TRUE(EvaluateTrial(trial));
  TestTrial(trial);
  return trial.RELERR;
}

TEST(IncrementSearch, BalanceSearchWalksOutThenBisects) {
  const RunState state = StateAfter(60);
  for (float factor : {1.0f, 64.0f, 1.0f / 64}) {
    SCOPED_TRACE(factor);
    RunState r = state;
    r.RDELP = Store(double(r.RDELP) * factor, "RDELP");
    const float PRPREV = r.PRPREV;
    const BalanceResult found = SearchBalance(r);
    ASSERT_EQ(found.kind, BalanceResult::kFound);
    EXPECT_LE(RelativeError(r, found.RDEL), r.Tolerance);
    EXPECT_EQ(r.PRPREV, PRPREV);  // the search works on copies
  }
  // A wall at rest that the pressure cannot move: halving after 20 us meets the wall-at-rest
  // rule, before 20 us it runs down to 0 without a result.
  for (int steps : {60, 10}) {
    RunState r = StateAfter(steps);
    r.Strength = Store(double(r.Strength) * 1e6, "Strength");
    r.VLPREV = 0;
    EXPECT_EQ(SearchBalance(r).kind, steps == 60 ? BalanceResult::kStopped : BalanceResult::kNone);
  }
}

// At the slow-convergence limit from the fourth step on: the balance search's result is the
// accepted increment; "stopped" ends the run as deformation complete; no result as no
// convergence.
TEST(IncrementSearch, SlowConvergenceLimitTriesTheBalanceSearch) {
  const struct {
    const char* name;
    int steps;
    double strength;
    SearchEnd end;
  } cases[] = {
      {"reversed search", 60, 1, SearchEnd::kAccepted},
      {"wall at rest", 60, 1e6, SearchEnd::kWallStopped},
      {"nothing found", 10, 1e6, SearchEnd::kSlow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunState r = StateAfter(c.steps);
    if (c.strength != 1) {  // a wall at rest that the pressure cannot move
      r.Strength = Store(double(r.Strength) * c.strength, "Strength");
      r.VLPREV = 0;
    }
    // A search turned away from its root, one failed trial short of the limit, with the 99 %
    // rule out of reach.
    r.DIR = -1;
    r.RPS = std::fabs(r.RPS);
    r.SLOWCNT = 49;
    r.PREVERR = 1e-30f;
    r.WDXT = 0;
    RecordingOutput out;
    EXPECT_EQ(SearchIncrement(r, c.steps + 1, true, out), c.end);
    EXPECT_EQ(out.screen, "");
    if (c.end == SearchEnd::kAccepted) {
      EXPECT_LE(r.RELERR, r.Tolerance);
    }
  }
}

// A 3000 uF bank at 1291 V on a 10-turn coil in a 50 mm tube with a 2 mm wall.
constexpr const char* kEarlyCreepLine =
    "\"PREMAT\",\"early creep\",1291,3000,.001,.1,10,.041,.005,1.7E-08,.001,.78,.05,.05,.002,"
    "2680,2E-07,2.1E+08,0,.13,.01,.5,400,1E-20";

// Its first increment, near 4E-29 m, lies two dozen decades below the start scale (1E-5 m for
// 0.5 us steps): the balance search at the slow-convergence limit finds it in step 1.
TEST(IncrementSearch, ARootFarBelowTheStartScaleIsFoundInTheFirstStep) {
  RunState r;
  SetUpRun(r, ParameterSetFromText(kEarlyCreepLine));
  ComputeGeometry(r);
  SetStartValues(r);
  r.T = r.DT;
  RunState rest;
  ASSERT_FALSE(TubeRests(r, rest));
  const float startScale = r.RPS;
  RecordingOutput out;
  ASSERT_EQ(SearchIncrement(r, 1, false, out), SearchEnd::kAccepted);
  EXPECT_LE(r.RELERR, r.Tolerance);
  EXPECT_LT(r.RDEL, startScale * 1e-20f);
  EXPECT_GT(r.RDEL, 0);
}

// The set creeps by nanometres a step with its pressure just above the yield pressure, where
// the 99 % rule holds at every step; the run goes on past the creep while the wall speeds up
// and forms the tube by about 8.5 mm.
TEST(IncrementSearch, AnEarlyCreepDoesNotEndTheRun) {
  TempDir dir;
  const Workspace workspace(dir.path());
  RunData data;
  const RunResult result = RunStored(workspace, ParameterSetFromText(kEarlyCreepLine), data);
  EXPECT_EQ(result.ending, RunEnding::kDeformationComplete);
  EXPECT_GT(result.NPTS, 400);  // past 200 us
  EXPECT_NEAR(data.DX[result.NPTS] * 1000, 8.53, 0.01);
}

// At the slow-convergence limit with 99 % of the pressure work done: a wall that slows down
// ends the run as complete; one that does not slow down by more than the tolerance gets the
// balance search first.
TEST(IncrementSearch, TheNinetyNinePercentRuleWaitsForTheWallToSlowDown) {
  const struct {
    const char* name;
    float VLBefore;  // velocity of the accepted step before the last, as a multiple of the last
    SearchEnd end;
  } cases[] = {
      {"slowing down", 1.5f, SearchEnd::kNinetyNine},
      {"within the tolerance", 1.005f, SearchEnd::kAccepted},
      {"speeding up", 0.5f, SearchEnd::kAccepted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunState r = StateAfter(60);
    r.vlBeforeLast = Store(double(r.VLPREV) * c.VLBefore, "VL");
    r.DIR = -1;
    r.RPS = std::fabs(r.RPS);
    r.SLOWCNT = 49;
    r.PREVERR = 1e-30f;
    r.WDXT = r.WPMT;
    RecordingOutput out;
    EXPECT_EQ(SearchIncrement(r, 61, true, out), c.end);
    if (c.end == SearchEnd::kNinetyNine) {
      EXPECT_EQ(out.screen, "\n SOLUTION > 99% COMPLETE\n");
      EXPECT_EQ(r.NPTS, 59);
      EXPECT_EQ(r.T, r.TLAST);
    } else {
      EXPECT_EQ(out.screen, "");
      EXPECT_LE(r.RELERR, r.Tolerance);
    }
  }
}

// Every search ends. With a tolerance of 1 a failed trial never counts towards the limit; a
// search whose passes repeat exactly reaches the limit at once, where the balance search takes
// over.
TEST(IncrementSearch, ASearchThatRepeatsEnds) {
  TempDir dir;
  const Workspace workspace(dir.path());
  ParameterSet set = DefaultParameterSet();
  set.SetName = "HANG1";
  set.Tolerance = 1;
  set.TimeStep = 1;
  RunData data;
  const RunResult result = RunStored(workspace, set, data);
  EXPECT_EQ(result.ending, RunEnding::kEndOfTimeSpan);
  EXPECT_EQ(result.NPTS, 100);

  RunState r = StateAfter(1);
  r.Tolerance = 1;
  r.RPS = 0;  // no trial can move the increment, which is far too large: always over
  r.DIR = 1;
  r.RDEL = Store(double(r.RDEL) * 1e3, "RDEL");
  RecordingOutput out;
  EXPECT_EQ(SearchIncrement(r, 2, true, out), SearchEnd::kAccepted);
  EXPECT_LE(r.RELERR, r.Tolerance);
  EXPECT_LT(r.RDEL, r.RDELP * 1e3f);
}

}  // namespace
}  // namespace vortanx

namespace vortanx {
namespace {

// The convergence test without its division gives the quotient's answer for random errors and
// for errors that are Tolerance times the previous one to within a rounding of a float.
TEST(IncrementSearch, ConvergenceTestAsTheQuotientDecides) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> decade(-30, 1);
  RunState r;
  for (int i = 0; i < 200000; ++i) {
    r.Tolerance = static_cast<float>(std::pow(10.0, decade(random) / 10));
    r.PREVERR = static_cast<float>(std::pow(10.0, decade(random)));
    const float product = static_cast<float>(double(r.Tolerance) * r.PREVERR);
    const int nearby = static_cast<int>(random() % 5) - 2;
    r.RELERR = i % 2 ? static_cast<float>(std::pow(10.0, decade(random)))
                     : std::nextafter(product, nearby > 0 ? 1.0f : 0.0f);
    if (nearby == 0) r.RELERR = product;
    ASSERT_EQ(ErrorFallsTooSlowly(r), double(r.RELERR) / r.PREVERR > r.Tolerance)
        << r.RELERR << " / " << r.PREVERR << " against " << r.Tolerance;
  }
  r.PREVERR = 0;
  EXPECT_THROW(ErrorFallsTooSlowly(r), ProgramError);
}

}  // namespace
}  // namespace vortanx
