// The 22 values of a parameter set by name, and a number as a parameter file holds it.
//
// Command-line tools name values by their short names ("VBank" ... "InitFactor", matched
// without regard to case) and put numbers into sets as the parameter file would hold them, so
// that a set made in memory runs exactly like the file written from it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vortanx {

// The short names of values 1 to 22, in file order (kValueNames[k - 1] names value k).
inline constexpr std::array<const char*, 22> kValueNames = {
    "VBank",     "CBank",    "RBank",    "LBank",     "CoilTurns",   "ODC",
    "Pitch",     "RHOC",     "RCoil",    "LCoil",     "TubeLength",  "ODT",
    "Thickness", "Density",  "RHOT",     "Strength",  "InitialCond", "HardeningExponent",
    "Tolerance", "TimeStep", "TimeSpan", "InitFactor"};

// The value number k (1 to 22) of a short name in any case; empty for an unknown name.
std::optional<int> ValueNumberOf(std::string_view name);

// All names, separated by ", ", for messages listing the valid names.
std::string ValueNameList();

// The single-precision value a parameter file holds for `value`: rounded to single precision,
// written as the file writes it (7 significant digits) and read back, repeated until the text
// reads back to the value itself. Empty when the value does not fit a finite single.
std::optional<float> StoredValue(double value);

}  // namespace vortanx
