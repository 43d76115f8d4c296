/*
 * Holds the window, focus and option-group steps that dialogs share. The focus functions change
 * only the caller's Focus and the group lookups return a button or group, so the dialog's own
 * event loop decides what to do next; only the window and selection functions act on the toolkit.
 */
#include "dialogs/dialog.h"

namespace vortanx {

void OpenDialogWindow(Program& p, const DialogWindow& w) {
  WindowToolkit& tk = p.toolkit;
  tk.WindowToolkitReset();
  p.menuBar.MenuReset();
  tk.MouseShow();
  tk.OpenWindow(w.id, w.top, w.left, w.bottom, w.right, 0, 3, w.frameFg, 3, 14, false, false, false,
                true, 1, w.title);
  tk.LocateInWindow(1, 1);
}

void CloseDialog(Program& p, int window) {
  // This acts on the current window's fields, so it comes before the window is closed.
  p.toolkit.CloseEditField(0);
  p.toolkit.CloseWindow(window);
  p.toolkit.MouseHide();
}

void StepFocus(std::span<const FocusStop> cycle, Focus& focus, int direction) {
  const int n = static_cast<int>(cycle.size());
  int at = 0;
  for (int i = 0; i < n; ++i) {
    // An active field decides alone, since focus.button may still hold a button from before.
    const bool here = focus.field != 0 ? cycle[i].field == focus.field
                                       : cycle[i].field == 0 && cycle[i].button == focus.button;
    if (here) at = i;
  }
  // The second % keeps the index in range going backward: from stop 0 of 5, -1 becomes 4.
  const FocusStop& next = cycle[((at + direction) % n + n) % n];
  if (next.field == 0) {
    focus = {next.button, 0};
  } else {
    if (focus.field == 0) focus.button = next.button;
    focus.field = next.field;
  }
}

bool TabFocus(std::span<const FocusStop> cycle, Focus& focus, int eventKind) {
  if (eventKind != kEventTab && eventKind != kEventShiftTab) return false;
  StepFocus(cycle, focus, eventKind == kEventTab ? 1 : -1);
  return true;
}

void SelectInGroup(WindowToolkit& tk, const OptionGroup& group, int button) {
  for (int b = group.first; b <= group.last; ++b) tk.SetButtonState(b, b == button ? 2 : 1);
}

const OptionGroup* GroupOf(std::span<const OptionGroup> groups, int button) {
  for (const OptionGroup& g : groups)
    if (g.Holds(button)) return &g;
  return nullptr;
}

int ArrowInGroup(std::span<const OptionGroup> groups, int focusButton, int eventKind) {
  const OptionGroup* g = GroupOf(groups, focusButton);
  if (g == nullptr) return 0;
  const int size = g->last - g->first + 1;
  int step = 0;
  if (eventKind == kEventLeft || eventKind == kEventUp) step = -1;
  if (eventKind == kEventRight || eventKind == kEventDown) step = 1;
  if (step == 0) return 0;
  // Wraps within the group: for buttons 2 to 4, Up from 2 gives offset -1, then 2, so button 4.
  return g->first + ((focusButton - g->first + step) % size + size) % size;
}

bool SpaceSelects(const WindowToolkit& tk, const Focus& focus, int eventKind) {
  if (eventKind != kEventSpace || focus.field != 0) return false;
  const int kind = tk.ButtonKindOf(focus.button);
  return kind == kOptionButton || kind == kCheckBox;
}

}  // namespace vortanx
