/*
 * Runs the alert box against scripted keys and clicks, checking the number it returns and what it
 * leaves behind. A ToolkitSession takes its whole script up front, since both alert calls block
 * until the input ends them. Screen text, or the caller's window, buttons and field, are compared
 * after the box has closed.
 */
#include "platform/toolkit/alert_box.h"

#include <gtest/gtest.h>

#include "platform/toolkit/toolkit_test_session.h"

namespace vortanx {
namespace {

TEST(AlertBox, FocusMovesAndEscapeGivesCancel) {
  // Focus starts on button 1 and wraps both ways: three Tabs go 2, 3, 1, and ShiftTab from 1 gives
  // (1 + 3 - 2) % 3 + 1 = 3.
  const struct {
    const char* keys;
    int chosen;
  } cases[] = {
      {"Enter\n", 1},           {"Tab\nEnter\n", 2},           {"Tab\nTab\nSpace\n", 3},
      {"ShiftTab\nEnter\n", 3}, {"Tab\nTab\nTab\nEnter\n", 1}, {"Esc\n", 2},
  };
  for (const auto& c : cases) {
    ToolkitSession s(c.keys);
    EXPECT_EQ(AlertBox(s.tk, 1, "Line one|Line two", 5, 10, 9, 65, "Yes", "CANCEL", "No"), c.chosen)
        << c.keys;
  }
  ToolkitSession noCancel("Esc\n");
  // With no labels passed the box has only "OK", so Escape finds no CANCEL and gives 0.
  EXPECT_EQ(AlertBox(noCancel.tk, 1, "x", 5, 10, 9, 65), 0);
}

// "Press any key to restart." holds: any key ends the one-button alert, and so does a click
// on "OK"; a click beside it does not.
TEST(AnyKeyAlertBox, EndsOnAnyKey) {
  // Row 9, column 37 is where "OK" starts: the box is 56 wide and the button takes 6, so the gap
  // is 50 / 2 = 25 and the label sits at window column 28, 10 + 28 - 1 on the screen.
  for (const char* keys :
       {"type x\n", "type 7\n", "Esc\n", "Enter\n", "Space\n", "Tab\n", "Backspace\n", "F10\n",
        "Alt+M\n", "Ctrl+X\n", "Up\n", "click 9 37\n", "click 1 1\nEnter\n"}) {
    ToolkitSession s(std::string(keys) + "type z\n");
    s.platform.text().Clear();
    const std::string before = s.platform.text().ToUtf8();
    AnyKeyAlertBox(s.tk, 1, "Bad filename or number.|Press any key to restart.", 5, 10, 9, 65);
    EXPECT_EQ(s.backend.StepsLeft(), 1u) << keys;  // the key after it is left for the program
    EXPECT_EQ(s.platform.text().ToUtf8(), before) << keys;
  }
}

TEST(AlertBox, ShowsItsLinesAndRestoresTheScreen) {
  ToolkitSession s("Enter\n");
  s.platform.text().Color(7, 0);
  s.platform.text().Clear();
  s.platform.text().Print("under");
  const std::string before = s.platform.text().ToUtf8();
  EXPECT_EQ(AlertBox(s.tk, 1, "File not found.|  Press any key to restart.", 5, 10, 9, 65), 1);
  EXPECT_EQ(s.platform.text().ToUtf8(), before);
  // A click on the button chooses it too.
  ToolkitSession click("click 9 37\n");
  EXPECT_EQ(AlertBox(click.tk, 1, "x", 5, 10, 9, 65), 1);
}

TEST(AlertBox, LeavesTheCallersButtonsAndFieldsWhole) {
  ToolkitSession s("Tab\nEnter\n");
  s.tk.OpenWindow(1, 3, 2, 22, 79, 0, 3, 4, 3, 14, false, false, false, true, 1, "FORM");
  // Button 1 exists in this window and in the alert, so its state 2 survives only if the alert's
  // buttons are kept apart.
  s.tk.OpenButton(1, 2, "SAVE", 2, 8, kPushButton);
  s.tk.OpenButton(3, 1, "QUIT", 2, 20, kPushButton);
  s.tk.OpenEditField(1, "PDEFAULT", 1, 39, 15, 7, 9, 8);
  EXPECT_EQ(AlertBox(s.tk, 1, "Overwrite?", 10, 30, 12, 75, "No", "Yes"), 2);
  EXPECT_EQ(s.tk.CurrentWindow(), 1);
  EXPECT_EQ(s.tk.ButtonState(1), 2);
  EXPECT_EQ(s.tk.ButtonState(3), 1);
  EXPECT_EQ(s.tk.EditFieldText(1), "PDEFAULT");
}

}  // namespace
}  // namespace vortanx
