#include "sim/coupled/filament.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vortanx::coupled {
namespace {

// Neumann's integral for two coaxial loops, M = (mu0 a b / 2) * integral over one turn of
// cos(phi) / |r1 - r2|, by the trapezoidal rule (exponentially accurate for a smooth periodic
// integrand).
double NeumannMutual(double a, double b, double z) {
  const int n = 20000;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double phi = 2 * kPi * i / n;
    sum += std::cos(phi) / std::sqrt(a * a + b * b + z * z - 2 * a * b * std::cos(phi));
  }
  return kMu0 * a * b / 2 * sum * (2 * kPi / n);
}

TEST(FilamentTest, EllipticIntegralsMatchTheLibrary) {
  for (double k : {0.0, 1e-4, 0.3, 0.7, 0.99, 0.999999}) {
    const EllipticKE ke = CompleteElliptic(k);
    EXPECT_NEAR(ke.K, std::comp_ellint_1(k), 1e-11 * ke.K) << k;
    EXPECT_NEAR(ke.E, std::comp_ellint_2(k), 1e-11) << k;
  }
}

TEST(FilamentTest, MutualInductanceMatchesNeumannsIntegralAndItsDerivatives) {
  struct Case {
    double a, b, z;
  };
  // Far, near, nearly touching, and the coil turn against the tube of the shipped set.
  for (const Case c : {Case{0.02, 0.025, 0.0}, Case{0.0245, 0.0247, 0.0025}, Case{0.02, 0.02, 0.5},
                       Case{0.0197, 0.0245, 0.0225}, Case{0.03, 0.0301, 1e-4}}) {
    const Mutual m = CoaxialMutual(c.a, c.b, c.z);
    const double neumann = NeumannMutual(c.a, c.b, c.z);
    EXPECT_NEAR(m.M, neumann, 1e-6 * std::fabs(neumann)) << c.a << " " << c.b << " " << c.z;
    const double h = 1e-7 * c.a;
    const double dA =
        (CoaxialMutual(c.a + h, c.b, c.z).M - CoaxialMutual(c.a - h, c.b, c.z).M) / (2 * h);
    const double dB =
        (CoaxialMutual(c.a, c.b + h, c.z).M - CoaxialMutual(c.a, c.b - h, c.z).M) / (2 * h);
    EXPECT_NEAR(m.dMda, dA, 1e-5 * std::fabs(dA));
    EXPECT_NEAR(m.dMdb, dB, 1e-5 * std::fabs(dB));
  }
}

TEST(FilamentTest, BatchedMutualsMatchTheScalarOnes) {
  // A table of geometries (m), then pairs of equal radii whose k' = z / 2a runs from 1e-13 (the
  // scalar loop's range) to 0.9, each far pair beside a near one so the chunks mix them; the
  // count leaves a short last chunk.
  std::vector<double> a = {0.02, 0.0245, 0.02, 0.0197, 0.03, 0.0197, 1e-3, 0.02, 2.0},
                      b = {0.025, 0.0247, 0.02, 0.0245, 0.0301, 0.0197, 0.5, 0.0200001, 1e-3},
                      z = {0.0, 0.0025, 0.5, 0.0225, 1e-4, 4e-5, 0.0, 0.0, 3.0};
  for (double kp = 1e-13; kp < 0.9; kp *= 1.5) {
    a.insert(a.end(), {0.025, 0.025});
    b.insert(b.end(), {0.025, 0.03});
    z.insert(z.end(), {2 * 0.025 * kp, 0.4});
  }
  const int count = int(a.size());
  ASSERT_NE(count % 8, 0);
  std::vector<double> M(count), dMda(count), dMdb(count);
  CoaxialMutuals(count, a.data(), b.data(), z.data(), M.data(), dMda.data(), dMdb.data());
  for (int i = 0; i < count; ++i) {
    const Mutual m = CoaxialMutual(a[i], b[i], z[i]);
    const double slope = std::max(std::fabs(m.dMda), std::fabs(m.dMdb));
    EXPECT_NEAR(M[i], m.M, 1e-14 * m.M) << a[i] << " " << b[i] << " " << z[i];
    EXPECT_NEAR(dMda[i], m.dMda, 1e-14 * slope) << a[i] << " " << b[i] << " " << z[i];
    EXPECT_NEAR(dMdb[i], m.dMdb, 1e-14 * slope) << a[i] << " " << b[i] << " " << z[i];
  }
}

TEST(FilamentTest, GeometricMeanDistancesOfKnownSections) {
  // A square with itself: g = 0.44705 a (Maxwell).
  EXPECT_NEAR(std::exp(LogRectangleGmd(1, 1, 1, 1, 0, 0)), 0.447049, 1e-6);
  // Two thin collinear touching strips of length w: g = 4 e^-1.5 w = 0.892521 w.
  EXPECT_NEAR(std::exp(LogRectangleGmd(1, 1e-5, 1, 1e-5, 1, 0)), 0.892521, 1e-5);
  // A thin strip with itself: g = e^-1.5 w.
  EXPECT_NEAR(std::exp(LogRectangleGmd(1, 1e-6, 1, 1e-6, 0, 0)), std::exp(-1.5), 1e-5);
  // Far apart, the GMD is the centre distance.
  EXPECT_NEAR(std::exp(LogRectangleGmd(0.1, 0.2, 0.3, 0.1, 30, 40)), 50, 1e-3);
}

TEST(FilamentTest, SelfInductanceOfAThinRingFollowsTheLogarithmicLaw) {
  // L = mu0 a (ln(8a/g) - 2) for g << a.
  const double a = 0.05, g = 1e-4;
  EXPECT_NEAR(RingSelfInductance(a, g), kMu0 * a * (std::log(8 * a / g) - 2), 1e-4 * kMu0 * a);
}

}  // namespace
}  // namespace vortanx::coupled
