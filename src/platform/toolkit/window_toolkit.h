// The window toolkit: text-mode windows, buttons, edit fields, alert boxes and a menu bar on
// the text screen, with keyboard and mouse input.
//
// Operations carry the names the dialogs use (open window, open button, do window event,
// alert box, set menu item, ...). Each dialog resets the tables, opens one modal window, opens
// its buttons and edit fields, and loops on DoWindowEvent, moving the focus itself. Positions
// of buttons and edit fields count from the window's first inside row and column (1, 1).
// Windows restore what was under them when closed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"
#include "platform/platform.h"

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

struct MenuChoice {
  int menu = 0;
  int item = 0;
};

class WindowToolkit {
 public:
  static constexpr int kMaxWindows = 10;
  static constexpr int kMaxButtons = 50;
  static constexpr int kMaxEditFields = 25;
  static constexpr int kMaxMenus = 10;
  static constexpr int kMaxMenuItems = 20;

  explicit WindowToolkit(Platform& platform) : platform_(platform) {}
  WindowToolkit(const WindowToolkit&) = delete;
  WindowToolkit& operator=(const WindowToolkit&) = delete;

  Platform& platform() { return platform_; }
  TextScreen& screen() { return platform_.text(); }

  // Forgets all windows, buttons and edit fields (the screen is left as it is).
  void WindowToolkitReset();
  // Forgets the menu bar.
  void MenuReset();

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
  void CloseButton(int id);

  // --- edit fields ---
  void OpenEditField(int id, std::string_view text, int row, int col, int fg, int bg,
                     int visibleWidth, int maxLength);
  std::string EditFieldText(int id) const;
  // Closes one edit field; 0 closes all of the current window.
  void CloseEditField(int id);

  // Waits for one event in the current window. `focusButton` is drawn highlighted; the
  // active edit field (0 for none) takes the editing keys and shows the cursor.
  WindowEvent DoWindowEvent(int focusButton, int activeEditField);
  // The details of the last event.
  const WindowEvent& WindowEventQuery() const { return lastEvent_; }

  // A modal alert: message lines separated by "|", inside rows top..bottom, columns
  // left..right, up to three push buttons (none gives "OK"). Returns the chosen button's
  // number; Escape returns the number of a "CANCEL" button, or 0.
  int AlertBox(int style, std::string_view message, int top, int left, int bottom, int right,
               std::string_view button1 = {}, std::string_view button2 = {},
               std::string_view button3 = {});

  // --- menu bar (row 1) ---
  // Item 0 is the menu's title; accessPos is the 1-based position of the access key.
  void SetMenuItem(int menu, int item, int state, std::string_view text, int accessPos);
  // Binds a key (character code, e.g. 24 for Ctrl+X) to a menu item.
  void MenuShortcutKey(int menu, int item, int keyCode);
  // Bar, bar text, access key, disabled, selected text, selected background, selected key.
  void MenuColors(int barFg, int barBg, int accessFg, int disabledFg, int selectedFg,
                  int selectedBg, int selectedAccessFg);
  void MenuLayout();
  void DrawMenuBar();
  // Waits for input with the menu bar active: Alt with a title's access key or F10 opens a
  // menu, arrows move, Enter or an item's access key chooses, Escape closes, clicks work on
  // titles and items. Returns "menu" when an item was chosen, "" when a menu was closed
  // without choice, else the key's text (one character, or a key name).
  std::string MenuKeyRead();
  MenuChoice MenuEventQuery() const { return menuChoice_; }

  void MouseShow() { mouseVisible_ = true; }
  void MouseHide() { mouseVisible_ = false; }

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
    int cursor = 0;  // insertion point, 0..text.size()
    int scroll = 0;  // first shown character
  };
  struct Window {
    int id = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    int printFg = 0, printBg = 7, fillFg = 0, fillBg = 7, highlight = 15;
    int borderStyle = 1;
    std::string title;
    int curRow = 1, curCol = 1;
    int textFg = 0, textBg = 7;
    std::vector<Cell> saved;  // the screen under the window and its border
    int savedTop = 0, savedLeft = 0, savedBottom = 0, savedRight = 0;
    // The button and edit-field tables as they stood when the window opened; closing it puts
    // them back, so a window opened over a dialog leaves the dialog's buttons and fields whole.
    std::vector<Button> savedButtons;
    std::vector<EditField> savedFields;
  };
  struct MenuItem {
    bool defined = false;
    int state = 1;
    std::string text;
    int accessPos = 0;
    int shortcut = 0;
  };
  struct Menu {
    std::array<MenuItem, kMaxMenuItems + 1> items;
    int barCol = 0;  // column of the title on row 1
  };

  Window* Current();
  const Window* Current() const;
  Window* FindWindow(int id);
  void DrawWindowFrame(const Window& w);
  void DrawButton(int id, bool focused);
  void DrawButtons(int focusButton);
  void DrawEditField(const EditField& f, bool active);
  bool EditKey(EditField& f, const InputEvent& e);
  std::optional<WindowEvent> ClickEvent(int row, int col);
  int WindowHighlight() const;
  int CurrentWindowRow() const;
  char AccessKey(const MenuItem& item) const;
  // Runs an open menu until a choice or Escape; true when an item was chosen.
  bool RunMenu(int menu);
  void DrawMenuTitle(int menu, bool selected);
  int MenuAtColumn(int col) const;
  int ItemCount(int menu) const;
  void DrawPulldown(int menu, int selectedItem);

  Platform& platform_;
  std::vector<Window> windows_;
  std::array<Button, kMaxButtons + 1> buttons_{};
  std::array<EditField, kMaxEditFields + 1> fields_{};
  std::array<Menu, kMaxMenus + 1> menus_{};
  int menuColors_[7] = {0, 3, 14, 8, 12, 0, 14};
  MenuChoice menuChoice_;
  WindowEvent lastEvent_;
  bool insertMode_ = true;
  bool mouseVisible_ = false;
};

}  // namespace vortanx
