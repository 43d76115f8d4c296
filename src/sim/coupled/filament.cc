#include "sim/coupled/filament.h"

#include <algorithm>
#include <cmath>

namespace vortanx::coupled {
namespace {

// The arithmetic-geometric mean from (1, k'), carried with the sum S = sum_{n>=1} 2^n c_n^2
// of its half-differences c_n. Then K = pi / (2 a_N), E = K (1 - k^2/2 - S/2), and
// (2 - k^2) K - 2E = K S without the cancellation of the direct form when k is small.
// c_1 = (1 - k')/2 is taken as k^2 / (2 (1 + k')), and c_{n+1} = c_n^2 / (4 a_{n+1}), so no
// step subtracts two nearly equal numbers.
struct Agm {
  double K = 0;
  double E = 0;
  double S = 0;
};

Agm ArithmeticGeometricMean(double k2, double kp) {
  double a = 1, b = kp;
  double c = k2 / (2 * (1 + kp));
  double p = 2;
  double S = p * c * c;
  double aNext = (a + b) / 2;
  b = std::sqrt(a * b);
  a = aNext;
  while (c > 1e-17 * a) {
    aNext = (a + b) / 2;
    c = c * c / (4 * aNext);
    b = std::sqrt(a * b);
    a = aNext;
    p *= 2;
    S += p * c * c;
  }
  Agm m;
  m.K = kPi / (2 * a);
  m.E = m.K * (1 - k2 / 2 - S / 2);
  m.S = S;
  return m;
}

// The fourth antiderivative of ln sqrt(x^2 + y^2), twice in x and twice in y; it is even in
// both arguments.
double LogAntiderivative(double x, double y) {
  x = std::fabs(x);
  y = std::fabs(y);
  const double x2 = x * x, y2 = y * y, r2 = x2 + y2;
  double f = -25.0 / 24.0 * x2 * y2;
  if (r2 > 0) f += (x2 * y2 / 4 - (x2 * x2 + y2 * y2) / 24) * std::log(r2);
  if (x > 0) f += x2 * x * y / 3 * std::atan(y / x);
  if (y > 0) f += x * y2 * y / 3 * std::atan(x / y);
  return f / 2;
}

}  // namespace

EllipticKE CompleteElliptic(double k) {
  const double k2 = k * k;
  const Agm m = ArithmeticGeometricMean(k2, std::sqrt((1 - k) * (1 + k)));
  return {m.K, m.E};
}

Mutual CoaxialMutual(double a, double b, double z) {
  const double sum2 = (a + b) * (a + b) + z * z;
  const double k2 = 4 * a * b / sum2;
  const double kp2 = ((a - b) * (a - b) + z * z) / sum2;  // 1 - k^2 without cancellation
  const double k = std::sqrt(k2);
  const Agm m = ArithmeticGeometricMean(k2, std::sqrt(kp2));
  const double f = m.K * m.S / k;
  // df/dk = [(2 - k^2) E / k'^2 - 2K] / k^2; for small k the same as
  // K [k^4 - (2 - k^2) S] / (2 k^2 k'^2), which does not cancel there.
  const double dfdk = k2 > 0.5 ? ((2 - k2) * m.E / kp2 - 2 * m.K) / k2
                               : m.K * (k2 * k2 - (2 - k2) * m.S) / (2 * k2 * kp2);
  const double root = std::sqrt(a * b);
  // d(k^2)/da = 4b (b^2 - a^2 + z^2) / sum2^2, and dk = d(k^2) / (2k).
  // b^2 - a^2 as (b - a)(b + a), which does not cancel for near rings.
  const double dkda = 4 * b * ((b - a) * (b + a) + z * z) / (sum2 * sum2) / (2 * k);
  const double dkdb = 4 * a * ((a - b) * (a + b) + z * z) / (sum2 * sum2) / (2 * k);
  Mutual mu;
  mu.M = kMu0 * root * f;
  mu.dMda = kMu0 * (f * b / (2 * root) + root * dfdk * dkda);
  mu.dMdb = kMu0 * (f * a / (2 * root) + root * dfdk * dkdb);
  return mu;
}

namespace {

constexpr int kLanes = 8;
constexpr int kMostSteps = 16;  // beyond this (k' below about 1e-300) the scalar loop takes over
// A chunk is done when the correction x below is at most this for each of its pairs: what the
// correction leaves out is below 20 x^4, 2e-17.
constexpr double kLargestCorrection = 3e-5;

// One chunk of kLanes pairs through `steps` (>= 2) steps of the arithmetic-geometric mean from
// (s, d), s^2 = (a + b)^2 + z^2 and d^2 = (a - b)^2 + z^2 = k'^2 s^2, whose limit G is s times
// that from (1, k'); returns the largest correction x of the chunk's pairs, or a value above
// kLargestCorrection when the steps did not suffice or a product left the range of doubles.
// The arithmetic differs from CoaxialMutual's so as to need one division and steps + 1
// square roots, all of it exact to a few units of the last place:
// - the first half-difference C_1 = (s - d)/2 = 2ab / (s + d), which does not cancel for small
//   k, enters the sum S_u = sum 2^n C_n^2 (= s^2 S) only at the end, as 8 a^2 b^2 / (s + d)^2;
// - the later half-differences are (a_n - b_n)/2: their rounding error, a unit of a_n, is below
//   a unit of S_u, which 2 C_1^2 already dominates;
// - the last step makes no new b_n: its end is the limit of the steps it leaves out, as the
//   series in x = C_N^2 / (4 a_N^2) = (r/2)^2 of the mean from (a_N, b_N) = a_N (1, sqrt(1 - r^2)),
//   r = C_N / a_N: G = a_N / (1 + x + 2.25 x^2 + 6.25 x^3 + O(x^4)) (that is 2K/pi of modulus
//   r), and the half-differences after the N-th add 2^N a_N^2 (2 x^2 + 4 x^3 + O(x^4)) to S_u;
// - with K = pi s / (2G), S = S_u / s^2 and Q = a^2 + b^2 + z^2 the inductance and its
//   derivatives need no s of their own:
//     M     = mu0 pi S_u / (4 G),
//     dM/da = mu0 pi b (2 S_u d^2 s^2 + W (b^2 - a^2 + z^2)) / (4 G 4ab d^2 s^2), a <-> b for
//     dM/db, with W = 16 a^2 b^2 - 2 Q S_u (= s^4 k^2 k'^2 df/dk, which does not cancel for
//     small k);
//   the reciprocals of a_N, (s + d)^2 and 4ab d^2 s^2 come from the one division of their
//   product.
//
// The chunk is built three times, for the x86-64 baseline (SSE2, two lanes a vector), AVX2 (four)
// and x86-64-v4 (AVX-512, eight), and the loader picks the widest the processor has: the same
// correctly rounded operations lane by lane (the build keeps them out of fused multiply-adds),
// so the same results bit for bit on every processor.
__attribute__((target_clones("default", "avx2", "arch=x86-64-v4"))) double MutualChunk(
    const double* __restrict a, const double* __restrict b, const double* __restrict z, int steps,
    double* __restrict M, double* __restrict dMda, double* __restrict dMdb) {
  double sum2[kLanes], d2[kLanes], sigma2[kLanes];
  double A[kLanes], B[kLanes], C[kLanes], R[kLanes], x[kLanes], P[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    const double sum = a[l] + b[l], dif = a[l] - b[l], zz = z[l] * z[l];
    sum2[l] = sum * sum + zz;
    d2[l] = dif * dif + zz;
    const double s = std::sqrt(sum2[l]), d = std::sqrt(d2[l]);
    sigma2[l] = (s + d) * (s + d);
    A[l] = (s + d) / 2;
    B[l] = std::sqrt(s * d);
    R[l] = 0;
  }
  double p = 2;
  for (int n = 2; n < steps; ++n) {
    p *= 2;
    for (int l = 0; l < kLanes; ++l) {
      const double aNext = (A[l] + B[l]) / 2;
      C[l] = (A[l] - B[l]) / 2;
      B[l] = std::sqrt(A[l] * B[l]);
      A[l] = aNext;
      R[l] += p * C[l] * C[l];
    }
  }
  p *= 2;
  for (int l = 0; l < kLanes; ++l) {
    C[l] = (A[l] - B[l]) / 2;
    A[l] = (A[l] + B[l]) / 2;
    R[l] += p * C[l] * C[l];
  }
  constexpr double kQuarterMu0Pi = kMu0 * kPi / 4;
  for (int l = 0; l < kLanes; ++l) {
    const double ab = a[l] * b[l], aa = a[l] * a[l], bb = b[l] * b[l], zz = z[l] * z[l];
    const double d3 = 4 * ab * d2[l] * sum2[l];
    const double p12 = A[l] * sigma2[l];
    P[l] = p12 * d3;
    const double t = 1 / P[l];
    const double i12 = t * d3;
    const double inverseD3 = t * p12;
    const double inverseA = i12 * sigma2[l];
    const double inverseSigma2 = i12 * A[l];
    const double next = C[l] * C[l] * inverseA / 4;
    x[l] = next * inverseA;
    const double Su = 8 * ab * ab * inverseSigma2 + R[l] + 2 * p * next * next * (1 + 2 * x[l]);
    const double inverseG = inverseA * (1 + x[l] * (1 + x[l] * (2.25 + 6.25 * x[l])));
    const double W = 16 * ab * ab - 2 * (aa + bb + zz) * Su;
    const double common = 2 * Su * d2[l] * sum2[l];
    const double f = kQuarterMu0Pi * inverseG * inverseD3;
    M[l] = kQuarterMu0Pi * Su * inverseG;
    const double split = (b[l] - a[l]) * (b[l] + a[l]);  // b^2 - a^2 without cancellation
    dMda[l] = f * b[l] * (common + W * (split + zz));
    dMdb[l] = f * a[l] * (common + W * (zz - split));
  }
  double largest = 0;
  bool bad = false;
  for (int l = 0; l < kLanes; ++l) {
    bad |= !(x[l] <= kLargestCorrection) || !(P[l] > 1e-290 && P[l] < 1e290);
    largest = std::max(largest, x[l]);
  }
  return bad ? 1.0 : largest;
}

// A chunk at `steps` steps or more, as many as it needs; past kMostSteps, the scalar loop.
// Returns the steps it took, `correction` the chunk's largest correction x.
int ChunkAtLeast(const double* a, const double* b, const double* z, int steps, double* M,
                 double* dMda, double* dMdb, double& correction) {
  for (; steps <= kMostSteps; ++steps) {
    correction = MutualChunk(a, b, z, steps, M, dMda, dMdb);
    if (correction <= kLargestCorrection) return steps;
  }
  for (int l = 0; l < kLanes; ++l) {
    const Mutual m = CoaxialMutual(a[l], b[l], z[l]);
    M[l] = m.M;
    dMda[l] = m.dMda;
    dMdb[l] = m.dMdb;
  }
  correction = kLargestCorrection;
  return kMostSteps;
}

}  // namespace

void CoaxialMutuals(int count, const double* a, const double* b, const double* z, double* M,
                    double* dMda, double* dMdb) {
  // Each chunk starts at the steps of the one before, one fewer where that one's correction
  // says so (x at N steps is about (x at N - 1)^2 / 4, so x <= 2e-10 at N steps leaves
  // kLargestCorrection at N - 1): along pairs ordered by k', no chunk needs more.
  int steps = 6;
  double pa[kLanes], pb[kLanes], pz[kLanes], pM[kLanes], pA[kLanes], pB[kLanes];
  for (int i = 0; i < count; i += kLanes) {
    double correction = 0;
    if (i + kLanes <= count) {
      steps = ChunkAtLeast(a + i, b + i, z + i, steps, M + i, dMda + i, dMdb + i, correction);
    } else {
      // The last, short chunk: its empty lanes repeat its last pair.
      for (int l = 0; l < kLanes; ++l) {
        const int e = std::min(i + l, count - 1);
        pa[l] = a[e];
        pb[l] = b[e];
        pz[l] = z[e];
      }
      steps = ChunkAtLeast(pa, pb, pz, steps, pM, pA, pB, correction);
      for (int l = 0; i + l < count; ++l) {
        M[i + l] = pM[l];
        dMda[i + l] = pA[l];
        dMdb[i + l] = pB[l];
      }
    }
    if (steps > 2 && correction <= 2e-10) --steps;
  }
}

double LogRectangleGmd(double w1, double h1, double w2, double h2, double dx, double dy) {
  // ln g = (1 / (A1 A2)) * integral over both rectangles of ln |p - q|, which is the sum over
  // the corner differences of the antiderivative, with the sign (-1) for equal edge indices
  // in each direction.
  const double x[2] = {-w1 / 2, w1 / 2};
  const double u[2] = {dx - w2 / 2, dx + w2 / 2};
  const double y[2] = {-h1 / 2, h1 / 2};
  const double v[2] = {dy - h2 / 2, dy + h2 / 2};
  double total = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) {
          const double sign = ((i == j) ? -1.0 : 1.0) * ((k == l) ? -1.0 : 1.0);
          total += sign * LogAntiderivative(x[i] - u[j], y[k] - v[l]);
        }
  return total / (w1 * h1 * w2 * h2);
}

double RingSelfInductance(double a, double g) { return CoaxialMutual(a, a, g).M; }

}  // namespace vortanx::coupled
