#include "platform/toolkit/window_toolkit.h"

#include <gtest/gtest.h>

#include "platform/toolkit/toolkit_test_session.h"

namespace vortanx {
namespace {

TEST(EditField, EditingKeysLengthAndScrolling) {
  // A field that becomes active has its text selected: typing replaces it, Backspace and
  // Delete erase it, a movement key keeps it and moves the insertion point.
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {
      {"type XY\nEnter\n", "XY"},                      // typing replaces the selection
      {"Backspace\nEnter\n", ""},                      // so does Backspace
      {"Delete\ntype Q\nEnter\n", "Q"},                // and Delete
      {"End\ntype ABCDEFGHIJ\nEnter\n", "PDEFABCD"},   // the ninth character is refused
      {"Home\ntype X\nEnter\n", "XPDEF"},              // insert at the start
      {"End\nBackspace\nBackspace\nEnter\n", "PD"},    // erase before the cursor
      {"Home\nDelete\nRight\nDelete\nEnter\n", "DF"},  // erase under the cursor
      {"Home\nInsert\ntype ZZ\nInsert\ntype Y\nEnter\n", "ZZYEF"},  // overwrite, then insert
      {"Right\nLeft\nLeft\ntype -\nEnd\ntype +\nEnter\n", "PD-EF+"},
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

// A field narrower than its text scrolls; once the text fits again it shows from its start.
TEST(EditField, ATextThatFitsAgainShowsFromItsStart) {
  const struct {
    const char* start;
    const char* keys;
    const char* shown;  // the 8 cells of the field after Tab
  } cases[] = {
      {" 1E-20", "type 123\nBackspace\nBackspace\nBackspace\n", " 1E-20  "},
      {" 1E-20", "type 12\nBackspace\nBackspace\n", " 1E-20  "},
      {" 1E-20", "type 1\nBackspace\nDelete\n", " 1E-20  "},
      {" 1E-20", "type 123\n", "E-20123 "},  // too long: the end stays in view
      {" 1E-20", "type 123\nHome\n", " 1E-2012"},
      {" .0001", "type 9\nBackspace\nBackspace\n", " .000   "},
      {"12345678", "Backspace\n", "1234567 "},
  };
  for (const auto& c : cases) {
    // End leaves the selection the field starts with, to edit at the end.
    ToolkitSession s("End\n" + std::string(c.keys) + "Tab\n");
    s.tk.OpenWindow(1, 3, 2, 22, 79, 0, 3, 4, 3, 14, false, false, false, true, 1, "FORM");
    s.tk.OpenEditField(23, c.start, 19, 66, 0, 7, 8, 9);
    EXPECT_EQ(s.tk.DoWindowEvent(0, 23).kind, kEventTab);
    EXPECT_EQ(s.platform.text().RowText(21).substr(66, 8), c.shown) << c.start << " " << c.keys;
  }
}

// The focus push button is drawn in reverse video (the window's ground on black) with the
// terminal cursor on its text; the button highlighted as the default keeps the highlight
// colour on the window's ground, the others the print colours. While an edit field is active
// the focus is in the field alone.
TEST(DoWindowEvent, TheFocusButtonStandsOutFromTheDefaultOne) {
  const struct {
    int focus, field;
    int fg[3], bg[3];  // buttons 1 (state 2), 2 and 3 (state 1)
    bool cursorOnFocus;
  } cases[] = {
      {2, 0, {14, 3, 0}, {3, 0, 3}, true},
      {1, 0, {3, 0, 0}, {0, 3, 3}, true},
      {0, 0, {14, 0, 0}, {3, 3, 3}, false},
      // With an edit field active the cursor stays in the field, and no button is marked.
      {3, 1, {14, 0, 0}, {3, 3, 3}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    ToolkitSession s("");
    s.tk.OpenWindow(1, 3, 2, 22, 79, 0, 3, 4, 3, 14, false, false, false, true, 1, "FORM");
    s.tk.OpenButton(1, 2, "SAVE", 21, 7, kPushButton);
    s.tk.OpenButton(2, 1, "GOTO SETUP", 21, 25, kPushButton);
    s.tk.OpenButton(3, 1, "EXIT", 21, 50, kPushButton);
    s.tk.OpenEditField(1, "PDEFAULT", 1, 39, 15, 7, 9, 8);
    // The script is empty: the session ends while the toolkit waits, with the screen as shown.
    EXPECT_THROW(s.tk.DoWindowEvent(c.focus, c.field), HeadlessScriptEnded);
    const TextScreen& screen = s.platform.text();
    const int textCol[] = {8, 26, 51};
    for (int b = 0; b < 3; ++b) {
      for (int col = textCol[b] - 2; col < textCol[b] + 4; ++col) {
        EXPECT_EQ(screen.At(23, col).fg, c.fg[b]) << "button " << b + 1 << " column " << col;
        EXPECT_EQ(screen.At(23, col).bg, c.bg[b]) << "button " << b + 1 << " column " << col;
      }
    }
    EXPECT_EQ(screen.CursorVisible(), c.cursorOnFocus || c.field != 0);
    if (c.cursorOnFocus) {
      EXPECT_EQ(screen.Row(), 23);
      EXPECT_EQ(screen.Col(), textCol[c.focus - 1]);
    }
    if (c.field != 0) {
      EXPECT_EQ(screen.Row(), 3);
    }
  }
}

// Option buttons and check boxes carry the same focus mark as push buttons: the whole label in
// reverse video, the terminal cursor on the mark.
TEST(DoWindowEvent, OptionButtonsAndCheckBoxesShowTheFocusOnTheirLabel) {
  for (const int focus : {1, 2}) {
    SCOPED_TRACE(focus);
    ToolkitSession s("");
    s.tk.OpenWindow(1, 4, 3, 23, 77, 0, 3, 4, 3, 14, false, false, false, true, 1, "SETUP");
    s.tk.OpenButton(1, 2, "YES", 2, 35, kOptionButton);
    s.tk.OpenButton(2, 1, "ALL", 4, 35, kCheckBox);
    EXPECT_THROW(s.tk.DoWindowEvent(focus, 0), HeadlessScriptEnded);
    const TextScreen& screen = s.platform.text();
    for (int b = 1; b <= 2; ++b) {
      const int row = b == 1 ? 5 : 7;
      for (int col = 37; col < 37 + 7; ++col) {
        EXPECT_EQ(screen.At(row, col).bg, b == focus ? 0 : 3) << b << " " << col;
        EXPECT_EQ(screen.At(row, col).fg, b == focus ? 3 : 0) << b << " " << col;
      }
    }
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.Row(), focus == 1 ? 5 : 7);
    EXPECT_EQ(screen.Col(), 38);
  }
}

// A field that becomes active shows its text selected (reverse video). A key the field cannot
// take rings the bell and says why on the hint line, until the next key.
TEST(EditField, ARefusedKeyRingsAndTellsWhy) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    // The script ends while the toolkit waits, with the screen as shown.
    ToolkitSession s(refused ? "End\ntype Z\n" : "");
    s.tk.OpenWindow(1, 3, 2, 22, 79, 0, 3, 4, 3, 14, false, false, false, true, 1, "FORM");
    s.tk.OpenEditField(1, "PDEFAULT", 1, 39, 15, 7, 9, 8);
    EXPECT_THROW(s.tk.DoWindowEvent(0, 1), HeadlessScriptEnded);
    const TextScreen& screen = s.platform.text();
    EXPECT_EQ(s.tk.EditFieldText(1), "PDEFAULT");
    EXPECT_EQ(s.backend.Bells(), refused ? 1 : 0);
    EXPECT_EQ(screen.RowText(25).find("the field holds 8 characters") != std::string::npos,
              refused);
    // Selected: the text in the field's colours swapped.
    EXPECT_EQ(screen.At(3, 40).fg, refused ? 15 : 7);
    EXPECT_EQ(screen.At(3, 40).bg, refused ? 7 : 15);
  }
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
