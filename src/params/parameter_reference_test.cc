// The parameter reference against the program's other tables of the 22 values: names and
// their order, the entry units of the conversion classes, the limits joined in.
#include "params/parameter_reference.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "params/entry_units.h"
#include "params/limits.h"
#include "params/parameter_set.h"
#include "params/value_names.h"

namespace vortanx {
namespace {

TEST(ParameterReference, NamesAreTheValuesInFileOrderEachDescribed) {
  // An assertion that ends the test, because the loop below indexes the span up to kValueCount -
  // 1.
  ASSERT_EQ(ParameterReference().size(), static_cast<std::size_t>(kValueCount));
  for (int k = 1; k <= kValueCount; ++k) {
    const ParameterInfo& info = ParameterReference()[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(info.name, kValueNames[static_cast<std::size_t>(k - 1)]);
    EXPECT_FALSE(info.meaning.empty()) << info.name;
    EXPECT_FALSE(info.label.empty()) << info.name;
    // The docstring and the Markdown page end with the role and add no full stop themselves.
    EXPECT_TRUE(info.role.ends_with('.')) << info.name;
    // A value has both units or neither; ParameterEntryText would otherwise print an empty SI unit
    // in brackets.
    EXPECT_EQ(info.entryUnit.empty(), info.siUnit.empty()) << info.name;
  }
}

// The entry unit agrees with the value's conversion class: the unit systems convert exactly
// these.
TEST(ParameterReference, EntryUnitsAreThoseOfTheConversionClasses) {
  for (int k = 1; k <= kValueCount; ++k) {
    const ParameterInfo& info = ParameterReference()[static_cast<std::size_t>(k - 1)];
    // The lambda is called on the spot, so that the switch can give a constant its value.
    const std::set<std::string_view> allowed = [&]() -> std::set<std::string_view> {
      switch (ClassOfValue(k)) {
        case ConversionClass::kLength:
          // The pitch is entered per turn but converts as a length.
          return {"m", "m/turn"};
        case ConversionClass::kResistivity:
          return {"ohm-m"};
        case ConversionClass::kDensity:
          return {"kg/m^3"};
        case ConversionClass::kStress:
          return {"N/m^2"};
        case ConversionClass::kNone:
          break;
      }
      // Units that the unit systems leave alone. A value in metres whose class was kNone would
      // fail here, just as one in volts with a length class fails above.
      return {"", "V", "uF", "ohm", "uH", "us"};
    }();
    EXPECT_TRUE(allowed.count(info.entryUnit)) << info.name << " in " << info.entryUnit;
  }
}

TEST(ParameterReference, FoundInAnyCase) {
  ASSERT_NE(FindParameterInfo("vbank"), nullptr);
  EXPECT_EQ(FindParameterInfo("vbank")->name, "VBank");
  EXPECT_EQ(FindParameterInfo("HARDENINGEXPONENT")->name, "HardeningExponent");
  // The start of a name, an empty name and a name with something added must all miss: only whole
  // names count.
  EXPECT_EQ(FindParameterInfo("V"), nullptr);
  EXPECT_EQ(FindParameterInfo(""), nullptr);
  EXPECT_EQ(FindParameterInfo("VBank2"), nullptr);
}

TEST(ParameterReference, TextsJoinTheLimits) {
  const ParameterInfo& cbank = *FindParameterInfo("CBank");
  EXPECT_EQ(ParameterLimitsText(cbank), "10 to 2000 uF");
  EXPECT_EQ(ParameterLimitsText(*FindParameterInfo("CoilTurns")), "1 to 50");
  const std::string entry = ParameterEntryText(cbank);
  // rfind from position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(entry.rfind("CBank: capacitance of the capacitor bank\n", 0), 0u) << entry;
  EXPECT_NE(entry.find("  Unit:      uF (SI: F)\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"Capacitance\" (limits shown as \"Bank Capacitance\")"), std::string::npos)
      << entry;
  EXPECT_EQ(ParameterDocstring(cbank).rfind(
                "Capacitance of the capacitor bank, in uF (10 to 2000 uF). ", 0),
            0u);
  // Every line of the table and of each entry fits 100 columns.
  std::string all = ParameterTableText();
  for (const ParameterInfo& info : ParameterReference()) all += ParameterEntryText(info);
  std::size_t start = 0;
  // Measures from one line break to the next without counting the break. Both kinds of text end
  // with a line break, so no last line escapes the check.
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << all.substr(start, end - start);
  // The Markdown page has one table row per value.
  const std::string md = ParameterReferenceMarkdown();
  // The bars around the name tie the match to a table row; the paragraph further down has the name
  // between asterisks and would not do.
  for (const ParameterInfo& info : ParameterReference())
    EXPECT_NE(md.find("| `" + std::string(info.name) + "` | "), std::string::npos) << info.name;
}

}  // namespace
}  // namespace vortanx
