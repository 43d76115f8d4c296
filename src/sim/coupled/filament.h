// Inductances of coaxial circular rings: the coupled model's geometry kernel.
//
// Everything is in SI units (metres, henries). The mutual inductance of two coaxial circular
// filaments is exact (Maxwell's formula with the complete elliptic integrals); a ring of finite
// rectangular section is a filament whose distance to another ring is the geometric mean
// distance (GMD) of the two sections, worked from the closed form of the logarithmic integral
// over two rectangles. All functions are pure and safe to call from any thread.
#pragma once

namespace vortanx::coupled {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kMu0 = 4e-7 * kPi;  // permeability of free space, H/m

// The complete elliptic integrals K(k) and E(k) of modulus k, 0 <= k < 1, by the arithmetic-
// geometric mean (quadratic convergence, full double precision).
struct EllipticKE {
  double K = 0;
  double E = 0;
};
EllipticKE CompleteElliptic(double k);

// The mutual inductance M of two coaxial circular filaments of radii a and b (> 0) whose planes
// are z apart, and its partial derivatives with respect to a and b:
//   M = mu0 sqrt(ab) [(2/k - k) K(k) - (2/k) E(k)],  k^2 = 4ab / ((a+b)^2 + z^2).
// REQUIRES: a > 0, b > 0, and (a, z) != (b, 0).
struct Mutual {
  double M = 0;     // H
  double dMda = 0;  // H/m
  double dMdb = 0;  // H/m
};
Mutual CoaxialMutual(double a, double b, double z);

// CoaxialMutual for `count` pairs at once: M[i], dMda[i] and dMdb[i] of the filaments of radii
// a[i] and b[i], z[i] apart, under the same REQUIRES, the same values to a few units of the
// last place (closer to the exact ones than CoaxialMutual's for near rings). The pairs go in
// chunks of eight through the arithmetic-geometric mean, all pairs of a chunk through the same
// number of steps (as many as its nearest pair needs, checked at the end), so the compiler works
// them in vector registers. Each chunk starts from the steps of the one before: pairs in the
// order of their k' = sqrt(((a - b)^2 + z^2) / ((a + b)^2 + z^2)), nearest first, take the
// fewest steps; any order is as exact (to the last few units, not bit for bit).
void CoaxialMutuals(int count, const double* a, const double* b, const double* z, double* M,
                    double* dMda, double* dMdb);

// The natural logarithm of the geometric mean distance between two rectangles with sides
// parallel to the axes: widths w1, w2 along x, heights h1, h2 along y, centres (dx, dy) apart.
// The rectangles may overlap or be the same (the GMD of a rectangle with itself).
double LogRectangleGmd(double w1, double h1, double w2, double h2, double dx, double dy);

// The self-inductance of a circular ring of mean radius a whose section has the geometric
// mean distance g: the mutual inductance of two filaments of radius a, g apart.
double RingSelfInductance(double a, double g);

}  // namespace vortanx::coupled
