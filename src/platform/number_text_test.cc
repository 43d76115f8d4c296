#include "platform/number_text.h"

#include <gtest/gtest.h>

namespace vortanx {
namespace {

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
  EXPECT_EQ(ValueText(static_cast<double>(0.05f) * 39370), " 1968.500029332936");
  EXPECT_EQ(ValueText(1e16), " 1E+16");
}

TEST(NumberItem, HasNoSignBlank) {
  EXPECT_EQ(NumberItem(0.5f), ".5");
  EXPECT_EQ(NumberItem(-1.5e-7f), "-1.5E-07");
  EXPECT_EQ(PrintedNumber(5000.f), " 5000 ");
  EXPECT_EQ(PrintedNumber(333), " 333 ");
  EXPECT_EQ(PrintedNumber(-2), "-2 ");
}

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
