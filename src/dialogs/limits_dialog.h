// The limits display and the limit check of the parameter entry form, as alert boxes.
#pragma once

#include "platform/toolkit/window_toolkit.h"

namespace vortanx {

// Shows the name and the upper and lower limit of edit field `field` (2 to 23).
void ShowLimits(WindowToolkit& toolkit, int field);

// Checks `value` (base units) against the limits of `field`. Inside: true, nothing shown.
// Outside: an alert with "Oops" (false: the form goes back to the field) and "Override"
// (true). Closing the alert with Escape is a cancel: false, as "Oops".
bool CheckLimits(WindowToolkit& toolkit, int field, float value);

// The alert for a typed value of `field` that does not fit a single-precision number, with
// its limits and the one button "OK": such a value cannot be stored.
void ShowTooLarge(WindowToolkit& toolkit, int field);

}  // namespace vortanx
