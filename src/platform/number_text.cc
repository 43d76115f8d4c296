#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vortanx {
namespace {

// The number without its sign position, rounded to `digits` significant digits.
std::string Unsigned(double magnitude, int digits) {
  if (magnitude == 0) return "0";
  if (std::isnan(magnitude)) return "NaN";
  if (std::isinf(magnitude)) return "Inf";
  char buf[64];
  // %e rounds the exact binary value correctly (ties to even) to `digits` digits.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, magnitude);
  std::string text(buf);
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string sig;
  for (char c : mantissa)
    if (c != '.') sig += c;
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();

  const int plainLimit = digits;  // 10^digits and above need the exponent form
  if (exponent >= -3 && exponent < plainLimit) {
    const int intDigits = exponent + 1;
    std::string out;
    if (intDigits <= 0) {
      out = "." + std::string(-intDigits, '0') + sig;
    } else if (static_cast<int>(sig.size()) <= intDigits) {
      out = sig + std::string(intDigits - sig.size(), '0');
    } else {
      out = sig.substr(0, intDigits) + "." + sig.substr(intDigits);
    }
    return out;
  }
  std::string out = sig.substr(0, 1);
  if (sig.size() > 1) out += "." + sig.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + exp;
}

std::string Signed(double value, int digits) {
  return (std::signbit(value) && value != 0 ? "-" : " ") + Unsigned(std::fabs(value), digits);
}

}  // namespace

std::string ValueText(float value) { return Signed(value, 7); }
std::string ValueText(double value) { return Signed(value, 16); }

std::string NumberItem(float value) { return ValueText(value).substr(value < 0 ? 0 : 1); }
std::string NumberItem(double value) { return ValueText(value).substr(value < 0 ? 0 : 1); }

std::string PrintedNumber(float value) { return ValueText(value) + " "; }
std::string PrintedNumber(double value) { return ValueText(value) + " "; }
std::string PrintedNumber(int value) {
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

std::string FormatUsing(std::string_view format, double value) {
  char buf[64];
  std::size_t width;
  if (format == "###.#") {
    width = 5;
    std::snprintf(buf, sizeof buf, "%5.1f", value);
  } else if (format == "####") {
    width = 4;
    std::snprintf(buf, sizeof buf, "%4.0f", value);
  } else {
    throw std::invalid_argument("unsupported number format");
  }
  std::string text(buf);
  if (text == " -0.0") text = "  0.0";  // a value rounded to zero keeps no sign
  if (text == "  -0") text = "   0";
  return text.size() > width ? "%" + text : text;
}

}  // namespace vortanx
