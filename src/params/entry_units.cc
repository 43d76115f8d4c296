/*
 * Converts parameter values between their stored base units and the units of a chosen system.
 * EntryUnitsFor builds a system's labels and factors, ClassOfValue sorts a value number into a
 * conversion class, and FactorOf joins the two. DisplayText multiplies by that factor and
 * ValueFromTyped divides by it, so both directions share one table.
 */
#include "params/entry_units.h"

#include "platform/item_file.h"
#include "platform/number_text.h"
#include "platform/rounding.h"

namespace vortanx {

std::optional<UnitSystem> UnitSystemFromText(std::string_view text) {
  if (text == "SI") return UnitSystem::kSI;
  if (text == "MKS") return UnitSystem::kMKS;
  if (text == "English") return UnitSystem::kEnglish;
  return std::nullopt;
}

const char* UnitSystemText(UnitSystem units) {
  switch (units) {
    case UnitSystem::kSI:
      return "SI";
    case UnitSystem::kMKS:
      return "MKS";
    case UnitSystem::kEnglish:
      return "English";
  }
  return "SI";
}

EntryUnits EntryUnitsFor(UnitSystem units) {
  // Starting from the SI defaults, a branch sets only what differs: MKS changes stress alone.
  EntryUnits u;  // SI
  if (units == UnitSystem::kMKS) {
    u.StressLabel = "kg/m^2";
    u.StressFactor = 0.101937f;
  } else if (units == UnitSystem::kEnglish) {
    u.LengthLabel = "inch  ";
    u.LengthFactor = 39.370003f;
    u.ResistivityLabel = "ohm-in";
    u.ResistivityFactor = 39.370003f;
    u.DensityLabel = "lb/ft^3";
    u.DensityFactor = 0.0623f;
    u.StressLabel = "lb/in^2";
    u.StressFactor = 0.000145f;
  }
  return u;
}

ConversionClass ClassOfValue(int k) {
  switch (k) {
    // k is the value number, one less than the edit field; value 7, the coil pitch per turn,
    // scales as a length.
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
      return ConversionClass::kLength;
    case 8:
    case 15:
      return ConversionClass::kResistivity;
    case 14:
      return ConversionClass::kDensity;
    case 16:
      return ConversionClass::kStress;
    default:
      return ConversionClass::kNone;
  }
}

float FactorOf(const EntryUnits& units, ConversionClass c) {
  switch (c) {
    case ConversionClass::kLength:
      return units.LengthFactor;
    case ConversionClass::kResistivity:
      return units.ResistivityFactor;
    case ConversionClass::kDensity:
      return units.DensityFactor;
    case ConversionClass::kStress:
      return units.StressFactor;
    case ConversionClass::kNone:
      return 1;
  }
  return 1;
}

std::string DisplayText(const EntryUnits& units, const ParameterSet& set, int k) {
  // Two singles multiply exactly in double, so the result is rounded only once: .05 m becomes
  // about 1.9685 inch.
  const float shown = static_cast<float>(static_cast<double>(set.Value(k)) *
                                         static_cast<double>(FactorOf(units, ClassOfValue(k))));
  return ValueText(shown);
}

std::optional<float> ValueFromTyped(const EntryUnits& units, int k, std::string_view typed) {
  const double value =
      ParseNumberText(typed) / static_cast<double>(FactorOf(units, ClassOfValue(k)));
  // Must precede the cast, because converting a double beyond the single range is undefined.
  // Parameter limits are not tested here.
  if (!FitsSingle(value)) return std::nullopt;
  return static_cast<float>(value);
}

}  // namespace vortanx
