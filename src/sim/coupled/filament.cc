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
  const double dkda = 4 * b * (b * b - a * a + z * z) / (sum2 * sum2) / (2 * k);
  const double dkdb = 4 * a * (a * a - b * b + z * z) / (sum2 * sum2) / (2 * k);
  Mutual mu;
  mu.M = kMu0 * root * f;
  mu.dMda = kMu0 * (f * b / (2 * root) + root * dfdk * dkda);
  mu.dMdb = kMu0 * (f * a / (2 * root) + root * dfdk * dkdb);
  return mu;
}

namespace {

constexpr int kLanes = 8;

// Steps of the arithmetic-geometric mean from (1, k'), the last one's end corrected as below,
// that leave K and K S within a few units of the last place for every k' at or above kpMin
// (the convergence is quadratic once the half-difference is small, and slowest for the
// smallest k'); 0 below 1e-12, where the scalar loop takes over.
int AgmSteps(double kpMin) {
  if (kpMin >= 0.9) return 2;
  if (kpMin >= 0.3) return 3;
  if (kpMin >= 0.03) return 4;
  if (kpMin >= 1e-4) return 5;
  if (kpMin >= 1e-9) return 6;
  if (kpMin >= 1e-12) return 7;
  return 0;
}

// One chunk of kLanes pairs, with s^2 = (a + b)^2 + z^2 and d^2 = (a - b)^2 + z^2 = k'^2 s^2.
// The arithmetic differs from CoaxialMutual's so as to need two divisions and N + 1 square
// roots for N steps, all of them exact to a few units of the last place:
// - one division gives both 1/s and 1 / (s + d), hence k' = d/s and the first half-difference
//   c_1 = (1 - k')/2 = 2ab / (s (s + d)), which does not cancel for small k;
// - the later half-differences are (a_n - b_n)/2: their rounding error, a unit of a_n, is below
//   a unit of the sum S = sum 2^n c_n^2, which 2 c_1^2 already dominates;
// - the last step makes no new b_n; its end takes the next half-difference as
//   c_{N+1} = c_N^2 / (4 a_N) and a_inf = a_N (1 - x - 2.25 x^2 + O(x^3)), x = c_{N+1} / a_N;
// - the derivatives go over the common denominator 4ab d^2, whose reciprocal shares the
//   second division with 1/a_N:
//     M     = mu0 s K S / 2,
//     dM/da = mu0 s b (K S d^2 + n (b^2 - a^2 + z^2)) / (4ab d^2), and a <-> b for dM/db,
//   where n = k^2 k'^2 df/dk = (2 - k^2) E - 2 k'^2 K = K (k^4 - (2 - k^2) S) / 2 (the first
//   form for large k, the second for small k, where the first cancels).
void MutualChunk(const double* __restrict a, const double* __restrict b, const double* __restrict z,
                 double* __restrict M, double* __restrict dMda, double* __restrict dMdb) {
  double k2[kLanes], kp2[kLanes], kp[kLanes], rs[kLanes], d2[kLanes];
  double A[kLanes], B[kLanes], C[kLanes], S[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    const double sum = a[l] + b[l], dif = a[l] - b[l], zz = z[l] * z[l], ab = a[l] * b[l];
    const double sum2 = sum * sum + zz;
    d2[l] = dif * dif + zz;
    const double s = std::sqrt(sum2), d = std::sqrt(d2[l]);
    const double t = 1 / (s * (s + d));
    const double inverseS = t * (s + d);
    const double inv = inverseS * inverseS;
    rs[l] = s;
    k2[l] = 4 * ab * inv;
    kp2[l] = d2[l] * inv;
    kp[l] = d * inverseS;
    C[l] = 2 * ab * t;
  }
  double kpMin = kp[0];
  for (int l = 1; l < kLanes; ++l) kpMin = std::min(kpMin, kp[l]);
  const int steps = AgmSteps(kpMin);
  if (steps == 0) {
    for (int l = 0; l < kLanes; ++l) {
      const Mutual m = CoaxialMutual(a[l], b[l], z[l]);
      M[l] = m.M;
      dMda[l] = m.dMda;
      dMdb[l] = m.dMdb;
    }
    return;
  }
  for (int l = 0; l < kLanes; ++l) {
    S[l] = 2 * C[l] * C[l];
    A[l] = (1 + kp[l]) / 2;
    B[l] = std::sqrt(kp[l]);
  }
  double p = 2;
  for (int n = 2; n < steps; ++n) {
    p *= 2;
    for (int l = 0; l < kLanes; ++l) {
      const double aNext = (A[l] + B[l]) / 2;
      C[l] = (A[l] - B[l]) / 2;
      B[l] = std::sqrt(A[l] * B[l]);
      A[l] = aNext;
      S[l] += p * C[l] * C[l];
    }
  }
  p *= 2;
  for (int l = 0; l < kLanes; ++l) {
    C[l] = (A[l] - B[l]) / 2;
    A[l] = (A[l] + B[l]) / 2;
    S[l] += p * C[l] * C[l];
  }
  for (int l = 0; l < kLanes; ++l) {
    const double den = 4 * a[l] * b[l] * d2[l];
    const double t = 1 / (A[l] * den);
    const double inverseA = t * den;
    const double next = C[l] * C[l] * inverseA / 4;
    const double x = next * inverseA;
    const double Sl = S[l] + 2 * p * next * next;
    const double K = kPi / 2 * (inverseA * (1 + x * (1 + 2.25 * x)));
    const double q = t * A[l];
    const double E = K * (1 - k2[l] / 2 - Sl / 2);
    const double KS = K * Sl;
    // Both forms, then the choice, so that the choice is a select of two lanes, not a branch.
    const double nNear = (2 - k2[l]) * E - 2 * kp2[l] * K;
    const double nFar = (K * k2[l] * k2[l] - (2 - k2[l]) * KS) / 2;
    const double n = k2[l] > 0.5 ? nNear : nFar;
    const double zz = z[l] * z[l], aa = a[l] * a[l], bb = b[l] * b[l];
    const double common = KS * d2[l];
    const double scale = kMu0 * rs[l] * q;
    M[l] = kMu0 * rs[l] * KS / 2;
    dMda[l] = scale * b[l] * (common + n * (bb - aa + zz));
    dMdb[l] = scale * a[l] * (common + n * (aa - bb + zz));
  }
}

}  // namespace

void CoaxialMutuals(int count, const double* a, const double* b, const double* z, double* M,
                    double* dMda, double* dMdb) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes)
    MutualChunk(a + i, b + i, z + i, M + i, dMda + i, dMdb + i);
  if (i == count) return;
  // The last, short chunk: its empty lanes hold a far pair, which costs no extra steps.
  double pa[kLanes], pb[kLanes], pz[kLanes], pM[kLanes], pA[kLanes], pB[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    const bool used = i + l < count;
    pa[l] = used ? a[i + l] : 1;
    pb[l] = used ? b[i + l] : 1;
    pz[l] = used ? z[i + l] : 10;
  }
  MutualChunk(pa, pb, pz, pM, pA, pB);
  for (int l = 0; i + l < count; ++l) {
    M[i + l] = pM[l];
    dMda[i + l] = pA[l];
    dMdb[i + l] = pB[l];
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
