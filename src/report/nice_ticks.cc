#include "report/nice_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vortanx {
namespace {

// Relative slack for the floating-point error of divisions that should come out whole.
constexpr double kSlack = 1e-9;
// More ticks than any sensible axis needs: a bound against a degenerate range.
constexpr int kMostTicks = 1000;

// The power of ten of a step and whether its mantissa is 2.5 (which needs one more digit).
struct StepDigits {
  int exponent;
  bool twoAndHalf;
};

StepDigits DigitsOf(double step) {
  int k = static_cast<int>(std::floor(std::log10(step) + kSlack));
  const double mantissa = step / std::pow(10.0, k);
  return {k, std::fabs(mantissa - 2.5) < 1e-6};
}

std::string Printed(const char* format, int digits, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, digits, value);
  return text;
}

// How much shorter an axis must get to be worth the smaller step.
constexpr double kTighter = 0.85;

// The nice step below `step`: 5 -> 2.5 -> 2 -> 1 -> 0.5, times its power of ten.
double SmallerNiceStep(double step) {
  const StepDigits d = DigitsOf(step);
  const double magnitude = std::pow(10.0, d.exponent);
  const double mantissa = step / magnitude;
  if (mantissa < 1.5) return 0.5 * magnitude;
  if (mantissa < 2.25) return magnitude;
  if (mantissa < 3.75) return 2 * magnitude;
  return 2.5 * magnitude;
}

}  // namespace

DataRange RangeWithMargin(double min, double max, double margin) {
  if (min == max) {
    if (min == 0) return {0, 1};
    const double d = std::fabs(min) / 10;
    return {min - d, min + d};
  }
  const double span = max - min;
  DataRange r{min - margin * span, max + margin * span};
  if (min >= 0 && r.lo < 0) r.lo = 0;
  if (max <= 0 && r.hi > 0) r.hi = 0;
  return r;
}

double NiceStep(double raw) {
  int k = static_cast<int>(std::floor(std::log10(raw)));
  double magnitude = std::pow(10.0, k);
  if (raw / magnitude < 1) magnitude /= 10;  // log10 rounded up across a power of ten
  const double normalized = raw / magnitude;
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    if (normalized <= m * (1 + kSlack)) return m * magnitude;
  }
  return 10 * magnitude;
}

AxisTicks NiceTicks(double lo, double hi, int target) {
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) {
    const DataRange r = RangeWithMargin(lo, hi);
    lo = r.lo, hi = r.hi;
  }
  target = std::max(target, 1);
  AxisTicks t;
  t.step = NiceStep((hi - lo) / target);
  double first = std::floor(lo / t.step + kSlack);
  double last = std::ceil(hi / t.step - kSlack);
  // The next smaller step where it wastes much less of the axis (-10..10 for data from -6 to
  // 7 becomes -7.5..7.5) and the ticks stay few.
  const double smaller = SmallerNiceStep(t.step);
  const double sFirst = std::floor(lo / smaller + kSlack), sLast = std::ceil(hi / smaller - kSlack);
  if (sLast - sFirst <= target + 3 &&
      (sLast - sFirst) * smaller < kTighter * (last - first) * t.step) {
    t.step = smaller, first = sFirst, last = sLast;
  }
  const double count = std::min(last - first, double(kMostTicks));
  for (int i = 0; i <= count; ++i) {
    double v = (first + i) * t.step;
    if (std::fabs(v) < t.step * kSlack) v = 0;
    t.values.push_back(v);
  }
  t.lo = t.values.front();
  t.hi = t.values.back();

  const StepDigits digits = DigitsOf(t.step);
  t.decimals = std::max(0, -digits.exponent + (digits.twoAndHalf ? 1 : 0));
  const double largest = std::max(std::fabs(t.lo), std::fabs(t.hi));
  t.exponent = largest >= 1e6 || t.decimals > 4;
  if (t.exponent) {
    for (double v : t.values) {
      if (v == 0) continue;
      const int e = static_cast<int>(std::floor(std::log10(std::fabs(v)) + kSlack));
      t.mantissaDecimals =
          std::max(t.mantissaDecimals, e - digits.exponent + (digits.twoAndHalf ? 1 : 0));
    }
  }
  return t;
}

std::string AxisTicks::Label(double value) const {
  if (std::fabs(value) < step * kSlack) return "0";
  if (!exponent) return Printed("%.*f", decimals, value);
  // "2.50e+08" becomes "2.5e8": the mantissa without trailing zeros, the exponent plain.
  std::string text = Printed("%.*e", mantissaDecimals, value);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "e" + std::to_string(std::stoi(text.substr(e + 1)));
}

}  // namespace vortanx
