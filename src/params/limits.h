// Parameter limits: the admissible range of each of the 22 values of a parameter set, keyed by
// the entry form's edit field (field k + 1 holds value k), and the checks the form makes
// before it stores a set.
//
// The numeric limits are single-precision values in the stored base units, whatever unit
// system the form shows; the texts are shown to the user as they stand.
#pragma once

#include <optional>
#include <string>

namespace vortanx {

inline constexpr int kFirstLimitField = 2;
inline constexpr int kLastLimitField = 23;
// A run may have at most this many time steps.
inline constexpr int kMaxDataPoints = 1000;

struct ParameterLimits {
  const char* name;
  float upper;
  const char* upperText;
  float lower;
  const char* lowerText;
};

// The limits of edit field `field`, 2 to 23. Throws std::out_of_range otherwise.
const ParameterLimits& LimitsOfField(int field);

// True when `value` lies inside the limits of `field`; a value equal to a limit is inside.
// The comparison is between single-precision values.
bool WithinLimits(int field, float value);

// The alert texts ("|" separates lines). The limits display: name, upper and lower limit.
std::string LimitsDisplayMessage(int field);
// The limit check's alert for a value outside the limits.
std::string OutsideLimitsMessage(int field);
// The alert for a typed value too large for a single-precision number (it cannot be stored,
// so unlike a value outside the limits it cannot be overridden).
std::string TooLargeMessage(int field);

// The number of time steps of a run from the typed time span and time step, both read as
// numbers: span / step rounded half to even. Empty when it cannot be formed as a 16-bit count
// (a time step of 0, or a ratio beyond -32768..32767), which the form treats like too many.
std::optional<int> EntryDataPoints(double timeSpan, double timeStep);
// True when a run of that span and step fits the data arrays (at most 1000 points).
bool DataPointsAccepted(double timeSpan, double timeStep);

}  // namespace vortanx
