#include "dialogs/limits_dialog.h"

#include "params/limits.h"
#include "platform/toolkit/alert_box.h"

namespace vortanx {

void ShowLimits(WindowToolkit& tk, int field) {
  AlertBox(tk, 1, LimitsDisplayMessage(field), 20, 2, 24, 35, "OK");
}

bool CheckLimits(WindowToolkit& tk, int field, float value) {
  if (WithinLimits(field, value)) return true;
  // Only "Override" accepts the value: Escape closes the alert as a cancel, which backs out
  // as "Oops" does.
  constexpr int kOverride = 2;
  return AlertBox(tk, 1, OutsideLimitsMessage(field), 19, 2, 24, 35, "Oops", "Override") ==
         kOverride;
}

void ShowTooLarge(WindowToolkit& tk, int field) {
  AlertBox(tk, 1, TooLargeMessage(field), 19, 2, 24, 35, "OK");
}

}  // namespace vortanx
