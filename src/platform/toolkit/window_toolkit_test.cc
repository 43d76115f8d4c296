#include "platform/toolkit/window_toolkit.h"

#include <gtest/gtest.h>

#include "platform/toolkit/toolkit_test_session.h"

namespace vortanx {
namespace {

TEST(EditField, EditingKeysLengthAndScrolling) {
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {
      {"type ABCDEFGHIJ\nEnter\n", "PDEFABCD"},        // the ninth character is refused
      {"Home\ntype X\nEnter\n", "XPDEF"},              // insert at the start
      {"Backspace\nBackspace\nEnter\n", "PD"},         // erase before the cursor
      {"Home\nDelete\nRight\nDelete\nEnter\n", "DF"},  // erase under the cursor
      {"Home\nInsert\ntype ZZ\nInsert\ntype Y\nEnter\n", "ZZYEF"},  // overwrite mode, then insert
      {"Left\nLeft\ntype -\nEnd\ntype +\nEnter\n", "PD-EF+"},
  };
  for (const auto& c : cases) {
    ToolkitSession s(c.keys);
    s.tk.OpenWindow(1, 4, 4, 10, 75, 0, 3, 4, 3, 14, false, false, false, true, 1, "T");
    s.tk.OpenEditField(1, "PDEF", 2, 50, 15, 7, 9, 8);
    WindowEvent e;
    do e = s.tk.DoWindowEvent(0, 1);
    while (e.kind != kEventEnter);
    EXPECT_EQ(s.tk.EditFieldText(1), c.text) << c.keys;
  }
  // A long text scrolls inside a narrow field: the end stays visible.
  ToolkitSession s("type 0123456789\nEnter\n");
  s.tk.OpenEditField(2, "", 3, 10, 15, 7, 5, 50);
  s.tk.DoWindowEvent(0, 2);
  EXPECT_EQ(s.platform.text().RowText(3).substr(9, 5), "6789 ");
}

TEST(DoWindowEvent, ClicksOnButtonsAreasAndScrollBars) {
  ToolkitSession s(
      "click 5 10\nclick 7 20\nclick 6 70\nclick 17 70\nclick 10 70\nclick 16 70\nTab\nSpace\n");
  s.tk.OpenWindow(6, 4, 4, 20, 75, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
  s.tk.OpenButton(1, 1, "SELECT", 2, 5, kPushButton);
  s.tk.OpenButton(2, 1, "", 3, 15, kClickArea, 14, 40);
  s.tk.OpenButton(3, 1, "", 3, 67, kScrollBar, 14, 67);
  struct Want {
    int kind, button, row, col, scroll;
  } want[] = {
      {kEventButton, 1, 1, 5, 0},
      {kEventButton, 2, 2, 3, 0},
      {kEventButton, 3, 1, 1, kScrollFirstArrow},
      {kEventButton, 3, 12, 1, kScrollLastArrow},
      {kEventButton, 3, 5, 1, 4},
      {kEventButton, 3, 11, 1, 10},
      {kEventTab, 0, 0, 0, 0},
      {kEventSpace, 0, 0, 0, 0},
  };
  for (const auto& w : want) {
    const WindowEvent e = s.tk.DoWindowEvent(0, 0);
    EXPECT_EQ(e.kind, w.kind);
    EXPECT_EQ(e.button, w.button);
    if (w.kind == kEventButton) {
      EXPECT_EQ(e.row, w.row) << w.button;
      EXPECT_EQ(e.col, w.col) << w.button;
      EXPECT_EQ(e.scroll, w.scroll) << w.button;
    }
  }
}

TEST(Windows, ClosingRestoresWhatWasUnder) {
  ToolkitSession s("");
  TextScreen& screen = s.platform.text();
  screen.Color(3, 7);
  screen.Clear();
  screen.Print("main screen text");
  const std::string before = screen.ToUtf8();
  s.tk.OpenWindow(1, 3, 2, 22, 79, 0, 3, 4, 3, 14, false, false, false, true, 1, "PARAMETER FILE");
  s.tk.OpenWindow(2, 5, 10, 9, 65, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
  EXPECT_NE(screen.RowText(2).find("PARAMETER FILE"), std::string::npos);
  EXPECT_EQ(s.tk.CurrentWindow(), 2);
  s.tk.CloseWindow(2);
  EXPECT_EQ(s.tk.CurrentWindow(), 1);
  s.tk.CloseWindow(0);
  EXPECT_EQ(screen.ToUtf8(), before);
}

TEST(Windows, ClosingGivesTheWindowBelowItsButtonsAndFieldsBack) {
  ToolkitSession s("click 4 10\n");
  s.tk.OpenWindow(1, 3, 2, 22, 79, 0, 3, 4, 3, 14, false, false, false, true, 1, "PARAMETER FILE");
  s.tk.OpenButton(1, 2, "SAVE", 2, 8, kPushButton);
  s.tk.OpenEditField(1, "PDEFAULT", 1, 39, 15, 7, 9, 8);
  // A window above reuses the identifiers, as a list opened over a dialog does.
  s.tk.OpenWindow(6, 4, 4, 20, 76, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
  s.tk.OpenButton(1, 1, "", 3, 68, kScrollBar, 14, 68);
  s.tk.OpenEditField(1, "", 2, 2, 0, 7, 5, 5);
  EXPECT_EQ(s.tk.ButtonState(1), 1);
  s.tk.CloseWindow(6);
  EXPECT_EQ(s.tk.ButtonState(1), 2);
  EXPECT_EQ(s.tk.EditFieldText(1), "PDEFAULT");
  const WindowEvent e = s.tk.DoWindowEvent(0, 1);
  EXPECT_EQ(e.kind, kEventButton);
  EXPECT_EQ(e.button, 1);
}

}  // namespace
}  // namespace vortanx
