// Units typed after a value: converted to the entered unit, refused when of another kind.
#include "params/value_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "params/value_names.h"

namespace vortanx {
namespace {

// The name must be one of kValueNames, as an empty result is dereferenced unchecked.
int K(const char* name) { return *ValueNumberOf(name); }

TEST(ValueUnits, AUnitOfTheValuesKindIsConvertedToTheEnteredUnit) {
  // The text with the micro sign is split after \xB5 because F is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  const struct {
    const char* name;
    const char* text;
    double value;  // in the entered unit
  } cases[] = {
      {"ODT", "50mm", 0.05},
      {"ODT", ".05", 0.05},
      {"ODT", "2in", 0.0508},
      {"ODT", "0.05m", 0.05},
      {"Pitch", "5mm", 0.005},
      {"CBank", "100uF", 100},
      {"CBank",
       "100\xC2\xB5"
       "F",
       100},
      {"CBank", "0.1mF", 100},
      {"CBank", "100", 100},
      {"VBank", "5kV", 5000},
      {"VBank", "+4.5e3V", 4500},
      {"TimeStep", "0.5us", 0.5},
      {"TimeSpan", "0.1ms", 100},
      {"LBank", "50nH", 0.05},
      {"RBank", "5mohm", 0.005},
      {"Strength", "200MPa", 2e8},
      {"Density", "2.7g/cm^3", 2700},
      {"RHOT", "2.8e-6ohm-cm", 2.8e-8},
      {"CoilTurns", "10", 10},
  };
  for (const auto& c : cases) {
    const TypedValue typed = ParseTypedValue(K(c.name), c.text);
    // Stops the test here, since the next check dereferences the value.
    ASSERT_TRUE(typed.value) << c.name << "=" << c.text << ": " << typed.refusal;
    // The tolerance is relative because a product such as 2.8e-6 x 1e-2 need not equal the literal
    // 2.8e-8 to the last bit, and the values range from 1e-8 to 1e8.
    EXPECT_NEAR(*typed.value, c.value, std::fabs(c.value) * 1e-12) << c.name << "=" << c.text;
    EXPECT_EQ(typed.refusal, "");
  }
}

TEST(ValueUnits, AUnitOfAnotherKindIsRefusedNamingTheKindsUnits) {
  // "50 mm" fails for its blank and "5kv" for its lower-case v, though both name the right kind.
  // CoilTurns has no kind, so its refusal quotes the unit instead of listing any.
  const struct {
    const char* name;
    const char* text;
    const char* refusal;
  } cases[] = {
      {"ODT", "50uF", "ODT takes a length: mm, m, in"},
      {"ODT", "50 mm", "ODT takes a length: mm, m, in"},
      {"VBank", "5kv", "VBank takes a voltage: V, kV"},
      {"TimeStep", "1mm", "TimeStep takes a time: us, ns, ms, s"},
      {"CoilTurns", "10mm", "CoilTurns takes a plain number, not 'mm'"},
  };
  for (const auto& c : cases) {
    const TypedValue typed = ParseTypedValue(K(c.name), c.text);
    EXPECT_FALSE(typed.value) << c.text;
    EXPECT_EQ(typed.refusal, c.refusal);
  }
  // Not a number at all: no value and nothing to refuse (the caller says so).
  for (const char* text : {"", "mm", "abc", "nan", "++3"}) {
    // "nan" is understood by from_chars and turned down afterwards, while "++3" still has a plus
    // after the first is removed.
    const TypedValue typed = ParseTypedValue(K("ODT"), text);
    EXPECT_FALSE(typed.value) << text;
    EXPECT_EQ(typed.refusal, "") << text;
  }
}

}  // namespace
}  // namespace vortanx
