// Conversions of reals to integers (to the nearest integer, an exact half to the even one) and
// of doubles to singles.
#pragma once

#include <cmath>

#include "platform/program_error.h"

namespace vortanx {

// True when `value` is stored as a finite single: its magnitude is below FLT_MAX plus half a
// unit in the last place, from where it would round to infinity. NaN does not fit.
inline bool FitsSingle(double value) { return std::fabs(value) < 0x1.ffffffp+127; }

// Rounds half to even (the default IEEE rounding mode does exactly that).
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// A real stored into a 16-bit integer; a value outside -32768..32767 raises Overflow.
inline int RoundToInt16(double value) {
  const double r = RoundHalfEven(value);
  if (!(r >= -32768.0 && r <= 32767.0)) throw ProgramError(kOverflow, "Overflow");
  return static_cast<int>(r);
}

}  // namespace vortanx
