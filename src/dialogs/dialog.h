// The skeleton every dialog shares: opening its modal window with its fixed text lines, the
// focus (which button is highlighted, which edit field takes the keys), the Tab order as a
// table of stops, and option buttons selected one in a group.
//
// A dialog opens with OpenDialog, opens its own buttons and edit fields, then loops on
// DoWindowEvent(focus.button, focus.field) and answers each event from its own reaction table;
// Tab and Shift+Tab move the focus over the dialog's cycle (TabFocus).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "app/program.h"

namespace vortanx {

// Where a dialog's window stands and what it is called. Every dialog prints 0 on 3 inside a
// single-line border in `frameFg` on 3 and highlights its focus button in 14; its window is
// modal and cannot be moved, closed with the mouse or resized.
struct DialogWindow {
  int id;
  int top, left, bottom, right;  // the inside of the window on the screen
  const char* title;
  int frameFg = 4;
};

// Resets the window toolkit and the menu bar, shows the mouse pointer, opens the dialog's
// window and prints `lines` (CP437) with print style 1 from its first row.
void OpenDialogWindow(Program& program, const DialogWindow& window);
template <typename Lines>
void OpenDialog(Program& program, const DialogWindow& window, const Lines& lines) {
  OpenDialogWindow(program, window);
  for (const auto& line : lines) program.toolkit.PrintInWindow(line, 1);
}

// One button of a dialog, as open button takes it: a push, check or option button on one
// row, or a click area or scroll bar that spans rows row..bottom and columns col..right.
struct DialogButton {
  int id, state;
  const char* text;
  int row, col, kind;
  int bottom = 0, right = 0;
};

// Opens every button of `buttons` in the current window, in table order.
inline void OpenButtons(WindowToolkit& toolkit, std::span<const DialogButton> buttons) {
  for (const DialogButton& b : buttons)
    toolkit.OpenButton(b.id, b.state, b.text, b.row, b.col, b.kind, b.bottom, b.right);
}

// One edit field of a dialog, as open edit field takes it (window row and column, colours,
// visible width, maximum length).
struct DialogField {
  int id, row, col, fg, bg, width, maxLength;
};

// Opens edit field `field` in the current window with `text`.
inline void OpenField(WindowToolkit& toolkit, const DialogField& field, std::string_view text) {
  toolkit.OpenEditField(field.id, text, field.row, field.col, field.fg, field.bg, field.width,
                        field.maxLength);
}

// True when the i-th entry of `table` (from 0) carries the id i + 1, so that a dialog's table
// can be indexed by id; for a static_assert beside each table.
template <typename Entry, std::size_t N>
constexpr bool NumberedFromOne(const Entry (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i].id != static_cast<int>(i) + 1) return false;
  return true;
}

// Closes the edit fields of the current window and window `window` (0: every window), and
// hides the mouse pointer.
void CloseDialog(Program& program, int window = 0);

// Where the keys go: the focus button (drawn highlighted; Enter acts on it) and the active
// edit field (it takes the editing keys). 0 is none.
struct Focus {
  int button = 0;
  int field = 0;
};

// One stop of a dialog's Tab order: a button, or an edit field, or (both 0) a place of the
// dialog's own such as the list of a file list.
struct FocusStop {
  int button = 0;
  int field = 0;
};
constexpr FocusStop ButtonStop(int id) { return {id, 0}; }
constexpr FocusStop FieldStop(int id) { return {0, id}; }
// The stops of buttons first, first + 1, ..., in that order.
template <std::size_t N>
constexpr std::array<FocusStop, N> ButtonStops(int first) {
  std::array<FocusStop, N> stops{};
  for (std::size_t i = 0; i < N; ++i) stops[i] = ButtonStop(first + static_cast<int>(i));
  return stops;
}

// Moves the focus `direction` stops round `cycle` (+1 for Tab, -1 for Shift+Tab). The stop the
// focus stands on is the active edit field, or without one the focus button; a focus on no
// stop of the cycle counts as standing on the first. Moving onto a button leaves no field
// active; moving onto a field from a button leaves no button highlighted, while moving from
// field to field leaves the focus button as it was.
// REQUIRES: cycle is not empty.
void StepFocus(std::span<const FocusStop> cycle, Focus& focus, int direction);
// Tab and Shift+Tab: steps the focus forward or back round `cycle` and returns true. Any other
// event kind leaves the focus alone and returns false.
bool TabFocus(std::span<const FocusStop> cycle, Focus& focus, int eventKind);

// A run of option buttons first..last of which one is selected (state 2) at a time.
struct OptionGroup {
  int first, last;
  constexpr bool Holds(int button) const { return button >= first && button <= last; }
};

// True when every group of `groups` is a run of option buttons of `buttons` (a table that
// NumberedFromOne accepts); for a static_assert beside each dialog's groups.
template <std::size_t G, std::size_t N>
constexpr bool GroupsOfOptionButtons(const OptionGroup (&groups)[G],
                                     const DialogButton (&buttons)[N]) {
  for (const OptionGroup& g : groups) {
    if (g.first < 1 || g.last < g.first || g.last > static_cast<int>(N)) return false;
    for (int b = g.first; b <= g.last; ++b)
      if (buttons[b - 1].kind != kOptionButton) return false;
  }
  return true;
}

// Selects `button` (state 2) and sets the other buttons of `group` to state 1.
// REQUIRES: group.Holds(button).
void SelectInGroup(WindowToolkit& toolkit, const OptionGroup& group, int button);

// The group of `groups` that holds `button`, or nullptr.
const OptionGroup* GroupOf(std::span<const OptionGroup> groups, int button);

// The arrow keys inside a group of option buttons: the button of the focus button's group
// before it (Left, Up) or after it (Right, Down), round the group. 0 when the focus button is
// in no group of `groups` or the event is no arrow key.
int ArrowInGroup(std::span<const OptionGroup> groups, int focusButton, int eventKind);

// True for Space while the focus button is an option button or a check box (and no edit field
// takes the keys): the dialog then acts as on a click on that button.
bool SpaceSelects(const WindowToolkit& toolkit, const Focus& focus, int eventKind);

}  // namespace vortanx
