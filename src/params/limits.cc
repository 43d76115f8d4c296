/*
 * Holds the table of admissible ranges and answers the entry form's questions from it. The range
 * check and the alert texts reach the table through LimitsOfField, so a bad field number throws
 * from any of them. The step count is separate: it depends on span and step together and uses only
 * the cap on data points.
 */
#include "params/limits.h"

#include <cmath>
#include <iterator>
#include <stdexcept>

#include "platform/rounding.h"

namespace vortanx {
namespace {

// Field 2 to 23 in order; each numeric limit is the single nearest to the decimal shown.
constexpr ParameterLimits kLimits[] = {
    {"Capacitor Charging Voltage", 50000.0f, "50,000 volts", 100.0f, "100 volts"},
    {"Bank Capacitance", 2000.0f, "2000 uF", 10.0f, "10 uF"},
    {"Bank Resistance", 0.05f, ".05 ohms", 0.001f, ".001 ohms"},
    {"Bank Inductance", 0.5f, ".5 uH", 0.01f, ".01 uH"},
    {"Coil Turns", 50.0f, "50", 1.0f, "1"},
    {"Coil OD", 0.4f, ".4 m", 0.02f, ".02 m"},
    {"Coil Pitch", 0.01f, ".01 m/turn", 0.001f, ".001 m/turn"},
    {"Coil Resistivity", 2E-07f, "20E-08 ohm-m", 1.6E-08f, "1.6E-08 ohm-m"},
    {"Coil Resistance", 0.5f, ".5 ohms", 0.005f, ".005 ohms"},
    {"Coil Inductance", 20.0f, "20 uH", 0.2f, ".2 uH"},
    {"Tube Length", 0.4f, ".4 m", 0.002f, ".002 m"},
    {"Tube OD", 0.5f, ".5 m", 0.025f, ".025 m"},
    {"Tube Wall Thickness", 0.004f, ".004 m", 0.00025f, ".00025 m"},
    {"Tube Density", 10000.0f, "1E+04 kg/m^3", 1500.0f, "1.5E+03 kg/m^3"},
    {"Tube Resistivity", 2E-07f, "20E-08 ohm-m", 1.6E-08f, "1.6E-08 ohm-m"},
    {"Tube Material Strength", 1E+09f, "10E+08 N/m^2", 5E+07f, ".5E+08 N/m^2"},
    {"Material Initial State", 0.4f, ".4", 0.0f, "0"},
    {"Strain Hardening Exponent", 0.5f, ".5", 0.01f, ".01"},
    {"Energy Balance Tolerance", 0.1f, ".1", 0.001f, ".001"},
    {"Length of Time Steps", 20.0f, "20 usec", 0.1f, ".1 usec"},
    {"Length of Time Span", 10000.0f, "10000 usec", 20.0f, "20 usec"},
    {"Initialization (Calc start) Factor", 1E-10f, "1E-10", 1E-34f, "1E-34"},
};
// Catches a missing or extra row, but not two rows swapped; the order must be kept by hand.
static_assert(std::size(kLimits) == kLastLimitField - kFirstLimitField + 1);

}  // namespace

const ParameterLimits& LimitsOfField(int field) {
  if (field < kFirstLimitField || field > kLastLimitField) throw std::out_of_range("limits field");
  // Row 0 belongs to field 2, so field 17 reads row 15, the tube material strength.
  return kLimits[field - kFirstLimitField];
}

bool WithinLimits(int field, float value) {
  const ParameterLimits& l = LimitsOfField(field);
  return !(value > l.upper || value < l.lower);
}

std::string LimitsDisplayMessage(int field) {
  const ParameterLimits& l = LimitsOfField(field);
  // The limits come from the table's texts, not from its numbers, so changing a limit means
  // editing both.
  return std::string(l.name) + "|Upper Limit:  " + l.upperText + "|Lower Limit:  " + l.lowerText;
}

std::string OutsideLimitsMessage(int field) {
  return "Parameter value outside limits:|" + LimitsDisplayMessage(field);
}

std::string TooLargeMessage(int field) {
  return "Value too large to store:|" + LimitsDisplayMessage(field);
}

std::optional<int> EntryDataPoints(double timeSpan, double timeStep) {
  if (timeStep == 0) return std::nullopt;
  // Rounding comes before the range test: 32767.4 still counts as 32767, while 32767.5 goes to the
  // even 32768 and is refused.
  const double points = RoundHalfEven(timeSpan / timeStep);
  if (!(points >= -32768.0 && points <= 32767.0)) return std::nullopt;
  return static_cast<int>(points);
}

bool DataPointsAccepted(double timeSpan, double timeStep) {
  // Span and step can each be within their own limits and still fail together: 10000 usec at .1
  // usec gives 100000 steps, which yields no count.
  const std::optional<int> points = EntryDataPoints(timeSpan, timeStep);
  return points && *points <= kMaxDataPoints;
}

}  // namespace vortanx
