#include "sim/coupled/coupled_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "sim/coupled/filament.h"

namespace vortanx::coupled {
namespace {

constexpr double kMicro = 1e-6;

struct Outcome {
  Result result;
  RunData data;
};

Outcome Coupled(const ParameterSet& set, const Options& options = {}) {
  Outcome o;
  o.result = RunCoupled(set, options, o.data);
  return o;
}

// The shipped set with the default options, run once for every test that needs it.
const Outcome& Shipped() {
  static const Outcome shipped = Coupled(DefaultParameterSet());
  return shipped;
}

double PeakOf(const RunData::Series& series, int points) {
  double peak = 0;
  for (int n = 1; n <= points; ++n) peak = std::max(peak, std::fabs(double(series[n])));
  return peak;
}

double FinalGrowth(const Outcome& o) { return o.data.DX[o.data.NPTS]; }

double RelativeChange(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

// The time derivative of a recorded series at point n from the five points around it (error
// of fourth order in the time step).
double Derivative(const RunData::Series& s, int n, double dt) {
  return (double(s[n - 2]) - 8.0 * s[n - 1] + 8.0 * s[n + 1] - double(s[n + 2])) / (12 * dt);
}

// The tube's mean radius at the start, m.
double StartRadius(const ParameterSet& s) { return double(s.ODT) / 2 - double(s.Thickness) / 2; }

TEST(CoupledModelTest, EnergyLedgerAddsUpToTheBankEnergyAtEveryOutputPoint) {
  Options crowbar;
  crowbar.crowbar = true;
  Options rate;
  rate.rateD = 6500;
  rate.rateP = 4;
  const struct Case {
    const char* name;
    Options options;
  } cases[] = {{"shipped set", {}}, {"crowbar", crowbar}, {"rate law", rate}};
  const ParameterSet s = DefaultParameterSet();
  const double bank = 0.5 * double(s.CBank) * kMicro * double(s.VBank) * s.VBank;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool plain = !c.options.crowbar && c.options.rateD == 0;
    const Outcome o = plain ? Shipped() : Coupled(s, c.options);
    ASSERT_EQ(o.result.NPTS, o.result.DataPoints);
    ASSERT_EQ(int(o.result.ledger.size()), o.result.NPTS);
    double worst = 0;
    for (const Ledger& l : o.result.ledger) {
      EXPECT_DOUBLE_EQ(l.bank, bank);
      worst = std::max(worst, std::fabs(l.bank - l.Sum()));
    }
    EXPECT_LE(worst, 1e-4 * bank);
    // Every way the energy goes takes its part by the end.
    const Ledger& end = o.result.finalLedger;
    EXPECT_NEAR(end.Sum(), bank, 1e-4 * bank);
    for (double part : {end.coilResistive, end.tubeResistive, end.plastic, end.magnetic})
      EXPECT_GT(part, 1e-3 * bank);
  }
}

// The closed-form current of a series R-L-C circuit charged to V0, for any damping.
double SeriesRlcCurrent(double V0, double R, double L, double C, double t) {
  const double alpha = R / (2 * L), w2 = 1 / (L * C) - alpha * alpha;
  if (w2 > 0) {
    const double w = std::sqrt(w2);
    return V0 / (w * L) * std::exp(-alpha * t) * std::sin(w * t);
  }
  const double s = std::sqrt(-w2);
  return V0 / (s * L) * std::exp(-alpha * t) * std::sinh(s * t);
}

TEST(CoupledModelTest, CoilAloneFollowsTheSeriesRlcCircuitOfItsWindingInductance) {
  // A tube of resistivity 1e3 ohm-m carries no current worth the name: the coil rings alone,
  // lightly damped as shipped and overdamped with a 1 ohm bank.
  for (float RBank : {0.005f, 1.0f}) {
    SCOPED_TRACE(RBank);
    ParameterSet s = DefaultParameterSet();
    s.RHOT = 1e3f;
    s.RBank = RBank;
    const Outcome o = Coupled(s);
    const double L = double(s.LBank) * kMicro + o.result.windingInductance;
    const double C = double(s.CBank) * kMicro, R = double(s.RBank) + s.RCoil;
    double worst = 0, peak = 0;
    for (int n = 1; n <= o.data.NPTS; ++n) {
      const double I = SeriesRlcCurrent(s.VBank, R, L, C, n * double(s.TimeStep) * kMicro);
      worst = std::max(worst, std::fabs(o.data.IC[n] - I));
      peak = std::max(peak, std::fabs(I));
    }
    EXPECT_GT(peak, 1e3);
    EXPECT_LE(worst, 1e-4 * peak);
  }
}

// Nagaoka's coefficient of a current sheet of radius a and length len.
double NagaokaCoefficient(double a, double len) {
  const double k = 2 * a / std::hypot(2 * a, len), kp = std::sqrt(1 - k * k);
  const double K = std::comp_ellint_1(k), E = std::comp_ellint_2(k);
  return 4 / (3 * kPi * kp) * (kp * kp / (k * k) * (K - E) + E - k);
}

TEST(CoupledModelTest, WindingInductanceSitsJustAboveTheCurrentSheetOfTheSameCoil) {
  // Nagaoka's coefficient of a sheet as long as it is wide: 0.6884 (Nagaoka's table).
  EXPECT_NEAR(NagaokaCoefficient(0.5, 1.0), 0.6884, 1e-4);
  const struct Coil {
    int turns;
    float pitch;
  } coils[] = {{10, 0.005f}, {20, 0.005f}, {10, 0.0025f}};
  for (const Coil& c : coils) {
    SCOPED_TRACE(testing::Message() << c.turns << " turns of pitch " << c.pitch);
    ParameterSet s = DefaultParameterSet();
    s.CoilTurns = float(c.turns);
    s.Pitch = c.pitch;
    s.TimeSpan = s.TimeStep;
    const Outcome o = Coupled(s);
    const double a = double(s.ODC) / 2 - o.result.coilSkinDepth / 2;
    const double len = c.turns * double(c.pitch);
    const double sheet = kMu0 * kPi * a * a * c.turns * c.turns / len * NagaokaCoefficient(a, len);
    EXPECT_GE(o.result.windingInductance, sheet);
    EXPECT_LE(o.result.windingInductance, 1.03 * sheet);
  }
}

// The shipped set with a tube that cannot yield, run past the first current peak.
ParameterSet RigidTube() {
  ParameterSet s = DefaultParameterSet();
  s.Strength = 1e15f;
  s.TimeSpan = 20;
  return s;
}

TEST(CoupledModelTest, FieldDiffusionConvergesInTheLayersAndCrowdsTowardTheCoil) {
  std::vector<double> pressure, share;
  for (int K : {2, 4, 8, 16}) {
    SCOPED_TRACE(K);
    Options o;
    o.segments = 10;
    o.layers = K;
    const Outcome run = Coupled(RigidTube(), o);
    // With InitialCond 0 the flow stress starts from zero: the tube gives a few picometres.
    EXPECT_LT(FinalGrowth(run), 1e-9);
    pressure.push_back(PeakOf(run.data.PR, run.data.NPTS));
    share.push_back(run.result.tubeShareAtPeak);
    // The induced currents oppose the coil's and fall off from the inner layer outward.
    const std::vector<double>& layer = run.result.middleLayerCurrentsAtPeak;
    ASSERT_EQ(int(layer.size()), K);
    EXPECT_LT(layer[0], 0);
    for (int k = 1; k < K; ++k) {
      EXPECT_LT(layer[k], 0) << k;
      EXPECT_LT(std::fabs(layer[k]), std::fabs(layer[k - 1])) << k;
    }
  }
  EXPECT_LT(RelativeChange(pressure[3], pressure[2]), 0.01);
  EXPECT_LT(RelativeChange(share[3], share[2]), 0.01);
  EXPECT_GT(share[3], 0.1);
}

TEST(CoupledModelTest, TubeCarriesMoreOfTheAmpereTurnsAsItsWallOutgrowsTheSkinDepth) {
  const ParameterSet shipped = RigidTube();
  ParameterSet instant = shipped;
  instant.TimeSpan = instant.TimeStep;
  const double delta = Coupled(instant).result.tubeSkinDepth;
  double previous = 0;
  for (double ratio : {0.3, 1.0, 3.0}) {
    SCOPED_TRACE(ratio);
    // The skin depth goes with the square root of the resistivity.
    ParameterSet s = shipped;
    const double wanted = double(s.Thickness) / ratio;
    s.RHOT = float(s.RHOT * (wanted / delta) * (wanted / delta));
    const Outcome o = Coupled(s);
    EXPECT_NEAR(double(s.Thickness) / o.result.tubeSkinDepth, ratio, 1e-3 * ratio);
    EXPECT_GT(o.result.tubeShareAtPeak, previous);
    EXPECT_LT(o.result.tubeShareAtPeak, 1);
    previous = o.result.tubeShareAtPeak;
  }
}

// A ring of one segment moves as mass x acceleration = magnetic force - flow force, the flow
// force 2 pi dz h sigma with the wall thinned to h = h0 r0 / r and sigma from the Swift law
// (times the Cowper-Symonds factor where the options have one). The acceleration comes from
// the recorded velocity, the magnetic force from the recorded pressure.
TEST(CoupledModelTest, ShortRingMovesAgainstItsFlowForce) {
  Options rate;
  rate.rateD = 6500;
  rate.rateP = 4;
  for (Options o : {Options{}, rate}) {
    SCOPED_TRACE(o.rateD);
    ParameterSet s = DefaultParameterSet();
    s.TubeLength = s.Pitch;
    o.segments = 1;
    o.tolerance = 1e-8;
    const Outcome run = Coupled(s, o);
    const RunData& d = run.data;
    const double dt = double(s.TimeStep) * kMicro;
    const double r0 = StartRadius(s), h0 = s.Thickness, dz = s.TubeLength;
    const double mass = double(s.Density) * 2 * kPi * r0 * dz * h0;
    int decelerating = 0;
    double worst = 0;
    for (int n = 3; n + 2 <= d.NPTS; ++n) {
      if (!std::all_of(&d.VL[n - 2], &d.VL[n + 3], [](float v) { return v > 0; })) continue;
      const double r = r0 + d.DX[n], h = h0 * r0 / r, v = d.VL[n];
      double sigma = s.Strength * std::pow(s.InitialCond + std::log(r / r0), s.HardeningExponent);
      if (o.rateD > 0) sigma *= 1 + std::pow(v / r / o.rateD, 1 / o.rateP);
      const double flow = 2 * kPi * dz * h * sigma;
      const double magnetic = d.PR[n] * 2 * kPi * r * dz;
      const double ma = mass * Derivative(d.VL, n, dt);
      if (ma < 0) ++decelerating;
      worst = std::max(worst, std::fabs(ma - (magnetic - flow)) / flow);
    }
    EXPECT_GT(decelerating, 20);
    EXPECT_LE(worst, 1e-3);
  }
}

TEST(CoupledModelTest, HugeRateConstantGivesTheRateFreeRun) {
  // (rate / D)^(1/p) with D = 1e12 1/s and p = 1 is below 1e-8 at these strain rates.
  Options rate;
  rate.rateD = 1e12;
  rate.rateP = 1;
  const Outcome& free = Shipped();
  const Outcome rated = Coupled(DefaultParameterSet(), rate);
  const double growth = FinalGrowth(free);
  for (int n = 1; n <= free.data.NPTS; ++n)
    ASSERT_NEAR(rated.data.DX[n], free.data.DX[n], 1e-4 * growth) << n;
  // A real rate law (aluminium's D = 6500 1/s, p = 4) stiffens the tube.
  Options aluminium;
  aluminium.rateD = 6500;
  aluminium.rateP = 4;
  EXPECT_LT(FinalGrowth(Coupled(DefaultParameterSet(), aluminium)), 0.9 * growth);
}

TEST(CoupledModelTest, GrowthConvergesInToleranceSegmentsLayersAndOutputStep) {
  const ParameterSet shipped = DefaultParameterSet();
  const Outcome& base = Shipped();
  const Discretisation d = base.result.discretisation;
  const double growth = FinalGrowth(base);
  const struct Variant {
    const char* name;
    std::function<void(ParameterSet&, Options&)> change;
  } variants[] = {
      {"half the tolerance", [](ParameterSet&, Options& o) { o.tolerance /= 2; }},
      {"twice the segments", [&](ParameterSet&, Options& o) { o.segments = 2 * d.segments; }},
      {"twice the layers", [&](ParameterSet&, Options& o) { o.layers = 2 * d.layers; }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    ParameterSet s = shipped;
    Options o;
    v.change(s, o);
    EXPECT_LT(RelativeChange(FinalGrowth(Coupled(s, o)), growth), 0.01);
  }
  // The output step only sets when the state is recorded.
  ParameterSet fine = shipped, coarse = shipped;
  fine.TimeStep = 0.1f;
  coarse.TimeStep = 1;
  const Outcome f = Coupled(fine), c = Coupled(coarse);
  ASSERT_EQ(f.data.NPTS, 1000);
  ASSERT_EQ(c.data.NPTS, 100);
  EXPECT_LT(RelativeChange(FinalGrowth(f), FinalGrowth(c)), 0.005);
}

TEST(CoupledModelTest, ShippedSetAgreesWithAnIndependentImplementation) {
  const Outcome& o = Shipped();
  ASSERT_EQ(o.result.discretisation.segments, 20);
  ASSERT_EQ(o.result.discretisation.layers, 4);
  EXPECT_LT(RelativeChange(PeakOf(o.data.IC, o.data.NPTS), 41.4e3), 0.03);
  EXPECT_LT(RelativeChange(FinalGrowth(o), 4.93e-3), 0.03);
}

TEST(CoupledModelTest, AtConstantBankEnergyTheGrowthPeaksInsideTheCapacitanceRange) {
  // 1250 J on the shipped geometry over three periods of the circuit; the reference growths
  // come from an independent implementation of the model.
  const struct Point {
    double CBank;      // uF
    double reference;  // m; 0: none
  } points[] = {{20, 4.70e-3}, {63.2, 0}, {200, 5.12e-3}, {632, 0}, {2000, 3.59e-3}};
  std::vector<double> growth;
  for (const Point& p : points) {
    SCOPED_TRACE(p.CBank);
    ParameterSet s = DefaultParameterSet();
    s.CBank = float(p.CBank);
    s.VBank = float(std::sqrt(2 * 1250 / (p.CBank * kMicro)));
    const double period = 2 * kPi * std::sqrt((double(s.LBank) + s.LCoil) * p.CBank) * kMicro;
    s.TimeSpan = float(3 * period / kMicro);
    s.TimeStep = s.TimeSpan / 200;
    const Outcome o = Coupled(s);
    ASSERT_EQ(o.data.NPTS, 200);
    growth.push_back(FinalGrowth(o));
    if (p.reference > 0) {
      EXPECT_LT(RelativeChange(growth.back(), p.reference), 0.03);
    }
  }
  const auto best = std::max_element(growth.begin(), growth.end());
  EXPECT_NE(best, growth.begin());
  EXPECT_NE(best, growth.end() - 1);
}

TEST(CoupledModelTest, PassingTheFormingLimitEndsTheRunWithTheDataUpToThere) {
  ParameterSet s = DefaultParameterSet();
  s.VBank = 20000;
  Options o;
  o.strainLimit = 0.2;
  const Outcome run = Coupled(s, o);
  const Result& r = run.result;
  const RunData& d = run.data;
  ASSERT_EQ(r.ending, Ending::kTubeSplits);
  EXPECT_GE(r.splitStrain, 0.2);
  EXPECT_LT(r.splitStrain, 0.2 + 1e-6);
  EXPECT_GE(r.strainMax, 0.2);
  ASSERT_GT(r.NPTS, 1);
  ASSERT_LT(r.NPTS, r.DataPoints);
  EXPECT_EQ(d.NPTS, r.NPTS);
  EXPECT_EQ(int(r.ledger.size()), r.NPTS);
  // The split falls between the last recorded point and the next.
  const double dt = double(s.TimeStep) * kMicro;
  EXPECT_GT(r.splitTime, r.NPTS * dt);
  EXPECT_LE(r.splitTime, (r.NPTS + 1) * dt);
  // Recorded up to the split, growing toward the limit, and nothing after it.
  const double r0 = StartRadius(s);
  EXPECT_GT(d.DX[r.NPTS], d.DX[r.NPTS - 1]);
  EXPECT_LE(std::log((r0 + d.DX[r.NPTS]) / r0), 0.2);
  EXPECT_GT(d.IC[r.NPTS], 0);
  EXPECT_EQ(d.DX[r.NPTS + 1], 0);
  EXPECT_EQ(d.IC[r.NPTS + 1], 0);
  EXPECT_NE(SplitMessage(r, o).find("hoop strain .2"), std::string::npos) << SplitMessage(r, o);
}

// After the crowbar shorts the bank at its voltage's first zero, the coil circuit is the
// coil's resistance and the circuit's inductance L = LBank + LX: its flux linkage L I falls as
// d(L I)/dt = -RCoil I, which with L constant is the decay exp(-t RCoil / L).
TEST(CoupledModelTest, CrowbarShortsTheBankAndTheCurrentDecaysThroughTheCoil) {
  const struct Case {
    const char* name;
    float RHOT;
  } cases[] = {{"coil alone", 1e3f}, {"shipped tube", DefaultParameterSet().RHOT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSet s = DefaultParameterSet();
    s.RHOT = c.RHOT;
    Options o;
    o.crowbar = true;
    const Outcome run = Coupled(s, o);
    const RunData& d = run.data;
    const double dt = double(s.TimeStep) * kMicro, LBank = double(s.LBank) * kMicro;
    int first = 1;
    while (first <= d.NPTS && d.VT[first] > 0) ++first;
    ASSERT_LT(first, d.NPTS / 2);
    for (int n = first; n <= d.NPTS; ++n) ASSERT_EQ(d.VT[n], 0) << n;
    RunData::Series flux{};
    for (int n = 1; n <= d.NPTS; ++n) flux[n] = float((LBank + d.LX[n]) * d.IC[n]);
    double worstFlux = 0, worstRate = 0;
    for (int n = first + 3; n + 2 <= d.NPTS; ++n) {
      const double drop = -Derivative(flux, n, dt);
      worstFlux = std::max(worstFlux, std::fabs(drop / (s.RCoil * d.IC[n]) - 1));
      const double rate = -std::log(double(d.IC[n + 1]) / d.IC[n - 1]) / (2 * dt);
      worstRate = std::max(worstRate, std::fabs(rate * (LBank + d.LX[n]) / s.RCoil - 1));
    }
    EXPECT_LT(worstFlux, 1e-3);
    // A coil alone keeps its inductance: the current decays at R/L. The tube's moving away
    // and its currents' decay raise the coil's inductance, and the current falls faster.
    if (c.RHOT > 1) {
      EXPECT_LT(worstRate, 0.01);
    } else {
      EXPECT_GT(worstRate, 0.1);
    }
  }
}

}  // namespace
}  // namespace vortanx::coupled
