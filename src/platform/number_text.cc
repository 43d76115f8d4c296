#include "platform/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vortanx {
namespace {

using u128 = unsigned __int128;

constexpr std::array<u128, 33> kPowersOfTen = [] {
  std::array<u128, 33> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// Rounds numerator / 2^shift (or / divisor) to the nearest integer, an exact half to the even.
template <typename U>
U RoundedQuotient(U quotient, U remainder, U divisor) {
  const U twice = remainder * 2;
  if (twice > divisor || (twice == divisor && (quotient & 1))) ++quotient;
  return quotient;
}

// The seven significant digits of a positive finite float: its exact value rounded to
// 10^6 <= digits <= 10^7 units of 10^(exponent - 6), an exact half to the even neighbour, in
// integer arithmetic. Covers magnitudes from 1E-25 up (every value a parameter or run data
// file holds in practice); false below, where the caller takes the general path.
bool SevenDigits(float magnitude, std::uint32_t& digits, int& exponent) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0) return false;  // subnormal: far below 1E-25
  const std::uint32_t m = (bits & 0x7FFFFF) | 0x800000;
  const int q = biased - 150;  // magnitude = m x 2^q exactly
  // floor(log10(2^(q + 23))), at most one below the decimal exponent of the magnitude.
  int e = ((q + 23) * 1233) >> 12;
  for (;;) {
    if (e < -25) return false;
    const int s = 6 - e;
    std::uint64_t quotient;
    if (q < 0 && s >= 0 && s <= 11 && -q < 64) {
      // Most values: m x 10^s fits 64 bits and the divisor is 2^-q.
      const std::uint64_t numerator = m * static_cast<std::uint64_t>(kPowersOfTen[s]);
      const std::uint64_t divisor = std::uint64_t{1} << -q;
      quotient = numerator >> -q;
      if (quotient >= 1'000'000 && quotient < 10'000'000)
        quotient = RoundedQuotient(quotient, numerator & (divisor - 1), divisor);
    } else {
      u128 numerator = m;
      u128 divisor = 1;
      if (q >= 0) {
        numerator <<= q;
      } else {
        divisor <<= -q;
      }
      if (s >= 0) {
        numerator *= kPowersOfTen[s];
      } else {
        divisor *= kPowersOfTen[-s];
      }
      u128 wide = numerator / divisor;
      if (wide >= 1'000'000 && wide < 10'000'000)
        wide = RoundedQuotient(wide, numerator % divisor, divisor);
      quotient = wide > 10'000'000 ? 10'000'001 : static_cast<std::uint64_t>(wide);
    }
    if (quotient > 10'000'000) {
      ++e;
      continue;
    }
    if (quotient < 1'000'000) {
      --e;
      continue;
    }
    if (quotient == 10'000'000) {  // rounded up to the next power of ten
      quotient = 1'000'000;
      ++e;
    }
    digits = static_cast<std::uint32_t>(quotient);
    exponent = e;
    return true;
  }
}

// The significant digits and decimal exponent of a positive finite value rounded to `digits`
// digits, trailing zeros removed. The general path takes them from std::to_chars, which rounds
// the exact binary value correctly (an exact half to the even digit), as printf's %e does.
int Digits(double magnitude, int digits, bool single, char* sig, int& exponent) {
  int length = 0;
  std::uint32_t seven;
  if (single && SevenDigits(static_cast<float>(magnitude), seven, exponent)) {
    for (int i = 6; i >= 0; --i, seven /= 10) sig[i] = static_cast<char>('0' + seven % 10);
    length = 7;
  } else {
    // "d.dddddde+XX": the first digit, the point, digits - 1 digits, then the exponent.
    char sci[48];
    const auto result =
        std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, digits - 1);
    const char* p = sci;
    for (; *p != 'e'; ++p)
      if (*p != '.') sig[length++] = *p;
    exponent = 0;
    for (const char* q = p + 2; q < result.ptr; ++q) exponent = exponent * 10 + (*q - '0');
    if (p[1] == '-') exponent = -exponent;
  }
  while (length > 1 && sig[length - 1] == '0') --length;
  return length;
}

// Writes the number without its sign position, rounded to `digits` significant digits, to
// `out` and returns its length.
std::size_t WriteUnsigned(double magnitude, int digits, bool single, char* out) {
  if (magnitude == 0) {
    out[0] = '0';
    return 1;
  }
  if (std::isnan(magnitude)) {
    std::memcpy(out, "NaN", 3);
    return 3;
  }
  if (std::isinf(magnitude)) {
    std::memcpy(out, "Inf", 3);
    return 3;
  }
  char sig[24];
  int exponent;
  const int sigLength = Digits(magnitude, digits, single, sig, exponent);

  char* o = out;
  if (exponent >= -3 && exponent < digits) {  // 10^digits and above need the exponent form
    const int intDigits = exponent + 1;
    if (intDigits <= 0) {
      *o++ = '.';
      for (int i = 0; i < -intDigits; ++i) *o++ = '0';
      std::memcpy(o, sig, sigLength);
      o += sigLength;
    } else if (sigLength <= intDigits) {
      std::memcpy(o, sig, sigLength);
      o += sigLength;
      for (int i = sigLength; i < intDigits; ++i) *o++ = '0';
    } else {
      std::memcpy(o, sig, intDigits);
      o += intDigits;
      *o++ = '.';
      std::memcpy(o, sig + intDigits, sigLength - intDigits);
      o += sigLength - intDigits;
    }
    return static_cast<std::size_t>(o - out);
  }
  *o++ = sig[0];
  if (sigLength > 1) {
    *o++ = '.';
    std::memcpy(o, sig + 1, sigLength - 1);
    o += sigLength - 1;
  }
  *o++ = 'E';
  *o++ = exponent < 0 ? '-' : '+';
  const int e = std::abs(exponent);
  if (e >= 100) *o++ = static_cast<char>('0' + e / 100);
  *o++ = static_cast<char>('0' + e / 10 % 10);
  *o++ = static_cast<char>('0' + e % 10);
  return static_cast<std::size_t>(o - out);
}

bool Negative(double value) { return std::signbit(value) && value != 0; }

std::string Signed(double value, int digits, bool single) {
  char buf[kNumberTextCapacity];
  buf[0] = Negative(value) ? '-' : ' ';
  return std::string(buf, 1 + WriteUnsigned(std::fabs(value), digits, single, buf + 1));
}

// An item carries a minus sign for a negative value only (never for -0 or a NaN).
std::size_t WriteItem(double value, int digits, bool single, char* out) {
  std::size_t n = 0;
  if (value < 0) out[n++] = '-';
  return n + WriteUnsigned(std::fabs(value), digits, single, out + n);
}

}  // namespace

std::string ValueText(float value) { return Signed(value, 7, true); }
std::string ValueText(double value) { return Signed(value, 16, false); }

std::size_t WriteNumberItem(float value, char* out) { return WriteItem(value, 7, true, out); }

std::string NumberItem(float value) {
  char buf[kNumberTextCapacity];
  return std::string(buf, WriteItem(value, 7, true, buf));
}
std::string NumberItem(double value) {
  char buf[kNumberTextCapacity];
  return std::string(buf, WriteItem(value, 16, false, buf));
}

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

double OutOfRangeValue(std::string_view text) {
  const std::string digits(text);
  const double value = std::strtod(digits.c_str(), nullptr);
  return std::isinf(value) ? value : 0.0;
}

}  // namespace vortanx
