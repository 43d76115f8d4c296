#include "sim/coupled/filament.h"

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
