// Unit systems and the entry units of the parameter entry form.
//
// Values are always stored in base units; a unit system only changes how nine of them are
// shown and typed: shown = stored x factor (as a single), stored = typed / factor.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "params/parameter_set.h"

namespace vortanx {

enum class UnitSystem { kSI, kMKS, kEnglish };

// "SI", "MKS" or "English" exactly; any other text (english, ENGLISH) matches none.
std::optional<UnitSystem> UnitSystemFromText(std::string_view text);
const char* UnitSystemText(UnitSystem units);

enum class ConversionClass { kNone, kLength, kResistivity, kDensity, kStress };

struct EntryUnits {
  std::string LengthLabel = "m     ";
  float LengthFactor = 1;
  std::string ResistivityLabel = "ohm-m ";
  float ResistivityFactor = 1;
  std::string DensityLabel = "kg/m^3";
  float DensityFactor = 1;
  std::string StressLabel = "Nt/m^2";
  float StressFactor = 1;
};

EntryUnits EntryUnitsFor(UnitSystem units);

// The conversion class of value k (1 to 22).
ConversionClass ClassOfValue(int k);
float FactorOf(const EntryUnits& units, ConversionClass c);

// Value text of value k as the entry form shows it: value text of (value x factor).
std::string DisplayText(const EntryUnits& units, const ParameterSet& set, int k);
// The stored value for a typed text of value k: the text's number / factor, as a single.
// Empty when that does not fit a single (1E+39; 1E+36 lb/in^2 as a strength): it would be
// stored as infinity.
std::optional<float> ValueFromTyped(const EntryUnits& units, int k, std::string_view typed);

}  // namespace vortanx
