// The window toolkit: text-mode windows with buttons and edit fields on the text screen, with
// keyboard and mouse input. The alert box (alert_box.h) and the menu bar (menu_bar.h) are
// built beside it.
//
// Operations carry the names the dialogs use (open window, open button, do window event, ...).
// Each dialog resets the tables, opens one modal window, opens its buttons and edit fields, and
// loops on DoWindowEvent, moving the focus itself. Positions of buttons and edit fields count
// from the window's first inside row and column (1, 1). Windows restore what was under them
// when closed, and give the windows below them back their buttons and edit fields.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/text_screen.h"
#include "platform/toolkit/screen_area.h"

namespace vortanx {

// Button kinds.
enum ButtonKind : int {
  kPushButton = 1,
  kCheckBox = 2,
  kOptionButton = 3,
  kClickArea = 4,
  kClickArea2 = 5,
  kScrollBar = 6,  // vertical; its state is the thumb position 1 to 10
};

// Event kinds of DoWindowEvent.
enum EventKind : int {
  kEventNone = 0,
  kEventButton = 1,
  kEventEditField = 2,
  kEventEnter = 6,
  kEventTab = 7,
  kEventShiftTab = 8,
  kEventEscape = 9,
  kEventUp = 10,
  kEventDown = 11,
  kEventLeft = 12,
  kEventRight = 13,
  kEventSpace = 14,
  kEventHome = 16,
  kEventEnd = 17,
  kEventPgUp = 18,
  kEventPgDn = 19,
  kEventMenu = 20,
  kEventOtherKey = 21,  // any other key; only DoWindowEventAnyKey reports it
  kEventHelp = 22,      // F1, or '?' while no edit field takes the keys
};

// Where a scroll bar was clicked.
inline constexpr int kScrollFirstArrow = -1;
inline constexpr int kScrollLastArrow = -2;

struct WindowEvent {
  int kind = kEventNone;
  int button = 0;     // kEventButton: the button's identifier
  int editField = 0;  // kEventEditField: the field's identifier
  int row = 0;        // click area: row inside the area, from 1
  int col = 0;        // click area: column inside the area, from 1
  int scroll = 0;     // scroll bar: kScrollFirstArrow, kScrollLastArrow or track position 1-10
};

class WindowToolkit {
 public:
  static constexpr int kMaxWindows = 10;
  static constexpr int kMaxButtons = 50;
  static constexpr int kMaxEditFields = 25;

  explicit WindowToolkit(Platform& platform) : platform_(platform) {}
  WindowToolkit(const WindowToolkit&) = delete;
  WindowToolkit& operator=(const WindowToolkit&) = delete;

  Platform& platform() { return platform_; }
  TextScreen& screen() { return platform_.text(); }

  // Forgets all windows, buttons and edit fields (the screen is left as it is).
  void WindowToolkitReset();

  // --- windows ---
  // Opens a window whose inside spans rows top..bottom and columns left..right of the screen;
  // the border (borderStyle 1: single line, 2: double line, 0: none) lies around it.
  void OpenWindow(int id, int top, int left, int bottom, int right, int printFg, int printBg,
                  int fillFg, int fillBg, int highlight, bool movable, bool closable,
                  bool resizable, bool modal, int borderStyle, std::string_view title);
  // Closes a window and restores the screen under it; 0 closes all.
  void CloseWindow(int id);
  int CurrentWindow() const;

  // REQUIRES: a window is open. Rows and columns count inside the current window.
  void LocateInWindow(int row, int col);
  void WindowTextColor(int fg, int bg);
  // Print style 1: cut at the window width and go to the next row; 4: centre on the row.
  void PrintInWindow(std::string_view text, int style);
  // Prints without moving to the next row (cut at the window edge).
  void PrintInWindowNoBreak(std::string_view text);
  void DrawBoxInWindow(int top, int left, int bottom, int right);

  // --- buttons ---
  // Push buttons, check boxes and option buttons take one row; click areas and scroll bars
  // span rows top..bottom and columns left..right.
  void OpenButton(int id, int state, std::string_view text, int top, int left, int kind,
                  int bottom = 0, int right = 0);
  void SetButtonState(int id, int state);
  void ToggleButton(int id);
  int ButtonState(int id) const;
  // The kind of an open button, 0 when it is not open.
  int ButtonKindOf(int id) const;
  void CloseButton(int id);

  // --- edit fields ---
  void OpenEditField(int id, std::string_view text, int row, int col, int fg, int bg,
                     int visibleWidth, int maxLength);
  std::string EditFieldText(int id) const;
  // Closes one edit field; 0 closes all of the current window.
  void CloseEditField(int id);

  // Waits for one event in the current window and returns its kind and details (what the
  // window event query gives).
  //
  // The focus is marked on the one control that takes the next key: the active edit field
  // (0 for none), which takes the editing keys and shows the terminal cursor, or without one
  // `focusButton`, whose label is drawn in reverse video (the default push button, state 2,
  // keeps its own mark: the highlight colour on the window's ground); the terminal cursor then
  // stands on the focus button. A field that becomes active has its whole text selected
  // (shown in reverse video), so that typing replaces it; Backspace or Delete erase it, and a
  // movement key keeps it. A key the active field cannot take rings the bell and tells why on
  // the hint line. Each wait writes the hint line (the screen's last row) with the keys the
  // window's controls take. Keys that are no event kind are ignored.
  WindowEvent DoWindowEvent(int focusButton, int activeEditField);
  // As DoWindowEvent without an edit field, but every key ends the wait: a key that is no
  // other event kind (F1 too) gives kEventOtherKey.
  WindowEvent DoWindowEventAnyKey(int focusButton);

  // Mouse show and mouse hide. The terminal shows its own pointer all the time, so these do
  // nothing; the dialogs call them where they want the pointer shown or hidden.
  void MouseShow() {}
  void MouseHide() {}

  // The hint line the toolkit writes for a window with these controls (80 columns at most);
  // `fields`: edit fields, `choices`: option buttons or check boxes.
  static std::string HintLine(bool fields, bool choices);
  // Writes `text` on the hint line, in the main screen's hint colours, blank to the end.
  void ShowHint(std::string_view text);
  // The current window's own hint line, written at each wait in place of the one made from its
  // controls ("" goes back to that one).
  void SetWindowHint(std::string_view text);

 private:
  struct Button {
    bool open = false;
    int window = 0;
    int state = 1;
    std::string text;
    int top = 0, left = 0, bottom = 0, right = 0;  // screen cells it covers
    int kind = kPushButton;
  };
  struct EditField {
    bool open = false;
    int window = 0;
    std::string text;
    int row = 0, col = 0;  // screen position
    int fg = 15, bg = 7;
    int width = 1, maxLength = 1;
    int cursor = 0;         // insertion point, 0..text.size()
    int scroll = 0;         // first shown character
    bool selected = false;  // the whole text is selected: typing replaces it
  };
  struct Window {
    int id = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    int printFg = 0, printBg = 7, fillFg = 0, fillBg = 7, highlight = 15;
    int borderStyle = 1;
    std::string title;
    int curRow = 1, curCol = 1;
    int textFg = 0, textBg = 7;
    SavedArea under;      // the screen under the window and its border
    SavedArea hint;       // the hint line as it stood when the window opened
    std::string ownHint;  // SetWindowHint's text, "" for none
    // The button and edit-field tables as they stood when the window opened; closing it puts
    // them back, so a window opened over a dialog leaves the dialog's buttons and fields whole.
    std::vector<Button> savedButtons;
    std::vector<EditField> savedFields;
  };

  Window* Current();
  const Window* Current() const;
  Window* FindWindow(int id);
  void DrawWindowFrame(const Window& w);
  void DrawButton(int id, bool focused);
  void DrawButtons(int focusButton);
  void DrawEditField(const EditField& f, bool active);
  // Applies an editing key to the active field; false when the key is not an editing key.
  // `refusal` gets why a key could not be taken.
  bool EditKey(EditField& f, const InputEvent& e, std::string& refusal);
  void WriteWindowHint(bool withActiveField, bool anyKey);
  std::optional<WindowEvent> ClickEvent(int row, int col, int activeEditField);
  WindowEvent WaitWindowEvent(int focusButton, int activeEditField, bool anyKey);
  int WindowHighlight() const;

  Platform& platform_;
  std::vector<Window> windows_;
  std::array<Button, kMaxButtons + 1> buttons_{};
  std::array<EditField, kMaxEditFields + 1> fields_{};
  bool insertMode_ = true;
  // The edit field that was active at the last wait (window and field), to select a field's
  // text when it becomes active.
  int lastActiveWindow_ = 0, lastActiveField_ = 0;
};

}  // namespace vortanx
