// Axis ticks at round numbers, for the report figures.
//
// A tick step is 1, 2, 2.5 or 5 times a power of ten, chosen so that about `target` steps
// span the range (or the next smaller step, where that wastes much less of the axis); the axis then
// runs from the last tick at or below the range's low end to the first tick at or above its high
// end, so both ends of an axis carry a label. Tick labels show as many digits as the step needs and
// no more ("0", "2.5", "7.5"; "0.25", "0.5"), with an exponent form ("2e-9", "1.5e8") when plain
// digits would run long. Plain functions of their arguments; safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace vortanx {

// The range an axis should show for data from `min` to `max`: a margin of `margin` x the
// span on both sides, held at 0 where the data do not cross it (non-negative data keep a
// bottom of 0, non-positive data a top of 0). A single value v gets v +- |v| / 10, and 0 gets
// 0 to 1, so a flat series still has an axis to stand on.
// REQUIRES: min <= max, both finite.
struct DataRange {
  double lo = 0, hi = 1;
};
DataRange RangeWithMargin(double min, double max, double margin = 0.05);

struct AxisTicks {
  double lo = 0, hi = 1;       // the axis ends: the outer ticks
  double step = 1;             // distance between ticks
  std::vector<double> values;  // lo, lo + step, ..., hi (a value within 1e-9 step of 0 is 0)
  int decimals = 0;            // digits after the point in plain labels
  bool exponent = false;       // labels in exponent form
  int mantissaDecimals = 0;    // digits after the point of an exponent-form mantissa

  // The label of a tick value.
  std::string Label(double value) const;
};

// The ticks of an axis covering lo..hi with about `target` steps (at least 1). A zero-width
// or reversed range is widened as RangeWithMargin widens a single value.
// REQUIRES: lo and hi finite.
AxisTicks NiceTicks(double lo, double hi, int target = 5);

// The nice step for a raw step: the smallest of 1, 2, 2.5, 5, 10 x 10^k not below `raw`.
// REQUIRES: raw > 0 and finite.
double NiceStep(double raw);

}  // namespace vortanx
