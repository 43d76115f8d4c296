/*
 * Checks the number texts in two ways. PrintfUnsigned and PrintfValueText rebuild the expected
 * text from snprintf's correctly rounded digits, and ExpectSameAsPrintf compares the
 * single-precision writers with it over random and edge values. Tables of literal texts then pin
 * the layout itself, which the reference could get wrong in the same way as the code under test.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace vortanx {
namespace {

// The conversion as the C library's printf makes it: the reference the fast path must match
// character for character.
std::string PrintfUnsigned(double magnitude, int digits) {
  if (magnitude == 0) return "0";
  // printf spells these "nan" and "inf", with no 'e' to split the mantissa from the exponent, so
  // they must return before the search below.
  if (std::isnan(magnitude)) return "NaN";
  if (std::isinf(magnitude)) return "Inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, magnitude);
  std::string text(buf);
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  // atoi takes the sign and the leading zero too: "e-07" gives -7.
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string sig;
  for (char c : mantissa)
    if (c != '.') sig += c;
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
  if (exponent >= -3 && exponent < digits) {
    // Digits before the point. 0.05 has exponent -2, so intDigits is -1 and one zero follows the
    // point: ".05". 250 has sig "25" and intDigits 3, so a zero is put back: "250".
    const int intDigits = exponent + 1;
    if (intDigits <= 0) return "." + std::string(-intDigits, '0') + sig;
    if (static_cast<int>(sig.size()) <= intDigits)
      return sig + std::string(intDigits - sig.size(), '0');
    return sig.substr(0, intDigits) + "." + sig.substr(intDigits);
  }
  std::string out = sig.substr(0, 1);
  if (sig.size() > 1) out += "." + sig.substr(1);
  char exp[16];
  // Two digits are the minimum, not the limit: a double such as 1e300 gives "E+300".
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + exp;
}

// Negative zero gets the blank, but a NaN with its sign bit set gets the minus, because a NaN
// compares unequal to zero.
std::string PrintfValueText(double value, int digits) {
  return (std::signbit(value) && value != 0 ? "-" : " ") + PrintfUnsigned(std::fabs(value), digits);
}

// A failed ASSERT leaves only this helper, so the calling loop goes on to its next value. The bit
// pattern in the message identifies the float exactly.
void ExpectSameAsPrintf(float value) {
  const std::string expected = PrintfValueText(value, 7);
  ASSERT_EQ(ValueText(value), expected) << std::bit_cast<std::uint32_t>(value);
  const std::string item = NumberItem(value);
  // The first character goes unless the value is below zero. A NaN with the sign bit set is not
  // below zero, so "-NaN" becomes the item "NaN".
  ASSERT_EQ(item, expected.substr(value < 0 ? 0 : 1));
  char buf[kNumberTextCapacity];
  ASSERT_EQ(std::string(buf, WriteNumberItem(value, buf)), item);
}

TEST(ValueText, MatchesPrintfOnAMillionRandomSingles) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(20261222);
  // Half of the values are random bit patterns (every exponent, subnormals, NaNs, infinities),
  // half lie in the magnitudes parameter and run data files hold.
  std::uniform_real_distribution<double> decades(-12, 12);
  // Two values per pass make the million.
  for (int i = 0; i < 500000; ++i) {
    ExpectSameAsPrintf(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    const double magnitude = std::pow(10.0, decades(random));
    ExpectSameAsPrintf(static_cast<float>(i % 2 ? magnitude : -magnitude));
  }
}

TEST(ValueText, MatchesPrintfOnTheEdgesOfTheFormat) {
  // Includes exact ties: 1234567.5 and 1234568.5 both round to the even 1234568. Values below
  // 1E-25, such as 1e-34f, take the std::to_chars path instead of the integer one.
  const float edges[] = {0.f,
                         -0.f,
                         1.f,
                         -1.f,
                         0.001f,
                         std::nextafter(0.001f, 0.f),
                         0.00099999995f,
                         0.0009999999f,
                         9999999.f,
                         9999999.5f,
                         9999998.5f,
                         1e7f,
                         std::nextafter(1e7f, 0.f),
                         1234567.5f,
                         1234568.5f,
                         0.5f,
                         0.25f,
                         0.125f,
                         8388607.5f,
                         16777216.f,
                         16777215.f,
                         123456.75f,
                         999999.94f,
                         99999.995f,
                         0.099999994f,
                         0.1f,
                         1e-10f,
                         1e-20f,
                         1e-34f,
                         1e-38f,
                         1.4e-45f,
                         FLT_MIN,
                         FLT_TRUE_MIN,
                         FLT_MAX,
                         -FLT_MAX,
                         5e8f,
                         2e-7f,
                         1.6e-8f,
                         39.370003f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::quiet_NaN()};
  for (float value : edges) ExpectSameAsPrintf(value);
  // Every float from 9999990 to 10000010 and around 0.001, where the plain form ends.
  for (float v = 9999990.f; v <= 10000010.f; v = std::nextafter(v, 1e8f)) ExpectSameAsPrintf(v);
  float v = 0.0009999f;
  // Floats here lie about 1.16E-10 apart, so 20000 steps run from 0.0009999 to about 0.0010023 and
  // cross the change from the exponent form to ".001".
  for (int i = 0; i < 20000; ++i, v = std::nextafter(v, 1.f)) ExpectSameAsPrintf(v);
}

TEST(ValueText, DoublesMatchPrintf) {
  std::mt19937_64 random(7);
  // Doubles just below 10^16 are 2 apart, so 1e16 - 2 is the last one in plain form.
  const double edges[] = {
      0.0,     1e16,         1e16 - 2, 9999999999999998.0, 0.001,  1e-300, 1e300,
      DBL_MAX, DBL_TRUE_MIN, 0.5,      1968.500029332936,  -2.5e-5};
  for (double value : edges) EXPECT_EQ(ValueText(value), PrintfValueText(value, 16)) << value;
  for (int i = 0; i < 100000; ++i) {
    // Any bit pattern will do, NaNs included, since texts are compared and not numbers.
    const double value = std::bit_cast<double>(random());
    ASSERT_EQ(ValueText(value), PrintfValueText(value, 16)) << value;
    ASSERT_EQ(NumberItem(value), PrintfValueText(value, 16).substr(value < 0 ? 0 : 1));
  }
}

// The nearest float to -37512.34 is -37512.33984375, which seven digits bring back to -37512.34.
// At the lower limit .001 stays plain, while 0.0005 has exponent -4 and becomes 5E-04.
TEST(ValueText, FreeFormatOfSingles) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.05f, " .05"},         {0.01f, " .01"},       {5000.f, " 5000"},
      {1.9685f, " 1.9685"},    {5e8f, " 5E+08"},      {5e7f, " 5E+07"},
      {2e-7f, " 2E-07"},       {1.6e-8f, " 1.6E-08"}, {1.5e-7f, " 1.5E-07"},
      {1e-10f, " 1E-10"},      {1e9f, " 1E+09"},      {0.f, " 0"},
      {-0.5f, "-.5"},          {250.f, " 250"},       {0.001f, " .001"},
      {9999999.f, " 9999999"}, {1e7f, " 1E+07"},      {-37512.34f, "-37512.34"},
      {1.0f / 3, " .3333333"}, {0.0005f, " 5E-04"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueText(c.value), c.text) << c.value;
}

TEST(ValueText, DoublesKeepSixteenDigits) {
  EXPECT_EQ(ValueText(0.001 * 39370.0), " 39.37");
  // Widening 0.05f to double keeps its single-precision error of about 7.45E-10; multiplied by
  // 39370 it shows up as the .000029 in the text.
  EXPECT_EQ(ValueText(static_cast<double>(0.05f) * 39370), " 1968.500029332936");
  EXPECT_EQ(ValueText(1e16), " 1E+16");
}

TEST(NumberItem, HasNoSignBlank) {
  EXPECT_EQ(NumberItem(0.5f), ".5");
  EXPECT_EQ(NumberItem(-1.5e-7f), "-1.5E-07");
  EXPECT_EQ(PrintedNumber(5000.f), " 5000 ");
  // The int overload adds a blank only for values not below zero; std::to_string brings the minus
  // itself.
  EXPECT_EQ(PrintedNumber(333), " 333 ");
  EXPECT_EQ(PrintedNumber(-2), "-2 ");
}

// Ties go to the even digit, so 2.5 gives 2 and 3.5 gives 4. 999.9 just fills its five characters,
// while 1000 needs six and gets the "%". -0.01 rounds to zero and loses its sign.
TEST(FormatUsing, FieldsAndOverflow) {
  const struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"###.#", 0.5, "  0.5"},   {"###.#", 12.34, " 12.3"},  {"###.#", -12.3, "-12.3"},
      {"###.#", 999.9, "999.9"}, {"###.#", 1000, "%1000.0"}, {"###.#", -123.4, "%-123.4"},
      {"####", 20, "  20"},      {"####", 2.5, "   2"},      {"####", 3.5, "   4"},
      {"####", 12345, "%12345"}, {"###.#", -0.01, "  0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatUsing(c.format, c.value), c.text) << c.value;
}

}  // namespace
}  // namespace vortanx
