/*
 * Keeps a menu bar on row 1 of the text screen and runs the pulldown menus beneath it. Menus are
 * first defined and laid out, which gives each title its column; drawing and click lookup both
 * rely on those columns. MenuKeyRead then waits for one key or click and either names the key,
 * matches a shortcut, or hands over to RunMenu. RunMenu feeds events to the click and key handlers
 * until one closes the menu. A choice is left in menuChoice_, and the screen under a pulldown is
 * saved before drawing and restored on leaving.
 */
#include "platform/toolkit/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/toolkit/screen_area.h"

namespace vortanx {
namespace {

// kTeeRight goes into the left border and kTeeLeft into the right one, where a separator line
// meets the box.
constexpr unsigned char kTeeRight = 195, kTeeLeft = 180;

std::string KeyName(const InputEvent& e) {
  switch (e.key) {
    case Key::kChar:
      return std::string(1, static_cast<char>(e.ch));
    case Key::kEnter:
      return "Enter";
    case Key::kTab:
      return "Tab";
    case Key::kShiftTab:
      return "ShiftTab";
    case Key::kEscape:
      return "Esc";
    case Key::kUp:
      return "Up";
    case Key::kDown:
      return "Down";
    case Key::kLeft:
      return "Left";
    case Key::kRight:
      return "Right";
    case Key::kHome:
      return "Home";
    case Key::kEnd:
      return "End";
    case Key::kPgUp:
      return "PgUp";
    case Key::kPgDn:
      return "PgDn";
    case Key::kBackspace:
      return "Backspace";
    case Key::kInsert:
      return "Insert";
    case Key::kDelete:
      return "Delete";
    case Key::kF1:
      return "F1";
    case Key::kF10:
      return "F10";
    case Key::kAlt:
      return std::string("Alt+") + static_cast<char>(e.ch);
    case Key::kCtrl:
      // Ctrl with a letter becomes the control character itself, a single byte: 'C' gives 3.
      return std::string(1, static_cast<char>(e.ch - 'A' + 1));
  }
  return "";
}

}  // namespace

// The state of the one open menu. PullDown overwrites every field, so the same object serves while
// the user moves from menu to menu; `under` belongs to the box now on screen and must be restored
// before the next PullDown.
struct MenuBar::Pulldown {
  int menu = 0;
  int item = 0;  // 0 when the menu has no item that can be chosen
  SavedArea under;
  int left = 0, right = 0;  // the columns of its box
};

// ---------------------------------------------------------------- defining the bar

void MenuBar::MenuReset() {
  menus_.fill(Menu{});
  menuChoice_ = {};
}

// Item 0 is the menu's title, items from 1 up are its entries. State 0 disables an entry, the text
// "-" makes it a separator, and accessPos counts characters from 1. A shortcut set earlier is
// kept. Unlike MenuShortcutKey, which ignores numbers out of range, this throws.
void MenuBar::SetMenuItem(int menu, int item, int state, std::string_view text, int accessPos) {
  if (menu < 1 || menu > kMaxMenus || item < 0 || item > kMaxMenuItems)
    throw std::out_of_range("menu item");
  MenuItem& m = menus_[menu].items[item];
  m.defined = true;
  m.state = state;
  m.text = text;
  m.accessPos = accessPos;
}

void MenuBar::MenuShortcutKey(int menu, int item, int keyCode) {
  if (menu < 1 || menu > kMaxMenus || item < 0 || item > kMaxMenuItems) return;
  menus_[menu].items[item].shortcut = keyCode;
}

void MenuBar::MenuColors(int barFg, int barBg, int accessFg, int disabledFg, int selectedFg,
                         int selectedBg, int selectedAccessFg) {
  colors_ = {barFg, barBg, accessFg, disabledFg, selectedFg, selectedBg, selectedAccessFg};
}

// Must run after the titles are set and before anything is drawn or looked up by column. Each
// title takes its length plus 4 columns: a 4-letter title at column 3 puts the next one at 11.
void MenuBar::MenuLayout() {
  int col = 3;
  for (int m = 1; m <= kMaxMenus; ++m) {
    if (!Defined(m)) continue;
    menus_[m].barCol = col;
    col += static_cast<int>(menus_[m].items[0].text.size()) + 4;
  }
}

// ---------------------------------------------------------------- looking things up

char MenuBar::AccessKey(const MenuItem& item) const {
  // 0 means the item has no access key, as when accessPos lies outside the text.
  if (item.accessPos < 1 || item.accessPos > static_cast<int>(item.text.size())) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(item.text[item.accessPos - 1])));
}

// A title also answers to the blank on either side, matching what DrawMenuTitle paints: 4 letters
// at column 3 cover columns 2 to 7.
int MenuBar::MenuAtColumn(int col) const {
  for (int m = 1; m <= kMaxMenus; ++m) {
    const MenuItem& t = menus_[m].items[0];
    if (t.defined && col >= menus_[m].barCol - 1 &&
        col <= menus_[m].barCol + static_cast<int>(t.text.size()))
      return m;
  }
  return 0;
}

// The highest defined item number, not a tally: items 1 and 3 alone give 3, so gaps keep their row
// in the box.
int MenuBar::ItemCount(int menu) const {
  int n = 0;
  for (int i = 1; i <= kMaxMenuItems; ++i)
    if (menus_[menu].items[i].defined) n = i;
  return n;
}

int MenuBar::ItemWidth(int menu) const {
  int width = 0;
  for (int i = 1; i <= ItemCount(menu); ++i)
    width = std::max(width, static_cast<int>(menus_[menu].items[i].text.size()));
  return width;
}

bool MenuBar::Selectable(int menu, int item) const {
  const MenuItem& it = menus_[menu].items[item];
  return it.defined && it.text != "-" && it.state != 0;
}

int MenuBar::FirstItem(int menu) const {
  for (int i = 1; i <= ItemCount(menu); ++i)
    if (Selectable(menu, i)) return i;
  return 0;
}

// The next defined menu to the left (step -1) or right (+1), round the bar.
int MenuBar::NeighbourMenu(int menu, int step) const {
  int m = menu;
  for (int k = 0; k < kMaxMenus; ++k) {
    // Adding kMaxMenus keeps the remainder from going negative: a step left from menu 1 lands on
    // kMaxMenus. After kMaxMenus steps the search is back at its start, so a lone menu is its own
    // neighbour.
    m = (m - 1 + step + kMaxMenus) % kMaxMenus + 1;
    if (Defined(m)) return m;
  }
  return m;
}

// ---------------------------------------------------------------- drawing

void MenuBar::PutLabel(int row, int col, const MenuItem& item, int fg, int accessFg, int bg) {
  TextScreen& s = platform_.text();
  for (std::size_t i = 0; i < item.text.size(); ++i)
    s.Put(row, col + static_cast<int>(i), static_cast<unsigned char>(item.text[i]),
          static_cast<int>(i) + 1 == item.accessPos ? accessFg : fg, bg);
}

void MenuBar::DrawMenuTitle(int menu, bool selected) {
  const MenuItem& t = menus_[menu].items[0];
  const int fg = selected ? colors_.selectedFg : colors_.barFg;
  const int bg = selected ? colors_.selectedBg : colors_.barBg;
  const int key = selected ? colors_.selectedAccessFg : colors_.accessFg;
  const int col = menus_[menu].barCol;
  TextScreen& s = platform_.text();
  s.Put(1, col - 1, ' ', fg, bg);
  PutLabel(1, col, t, fg, key, bg);
  s.Put(1, col + static_cast<int>(t.text.size()), ' ', fg, bg);
}

void MenuBar::DrawMenuBar() {
  for (int c = 1; c <= TextScreen::kCols; ++c)
    platform_.text().Put(1, c, ' ', colors_.barFg, colors_.barBg);
  for (int m = 1; m <= kMaxMenus; ++m)
    if (Defined(m)) DrawMenuTitle(m, false);
}

void MenuBar::DrawPulldown(int menu, int selectedItem) {
  const Menu& m = menus_[menu];
  const int n = ItemCount(menu);
  // The width leaves a border and a blank on both sides of the longest text. Item i stands on row
  // 2 + i, which ClickInMenu reverses; 3 items give a box on rows 2 to 6.
  const int left = m.barCol - 1, right = left + ItemWidth(menu) + 3, top = 2, bottom = top + n + 1;
  const int fg = colors_.barFg, bg = colors_.barBg;
  TextScreen& s = platform_.text();
  DrawBox(s, kSingleLine, top, left, bottom, right, fg, bg);
  for (int i = 1; i <= n; ++i) {
    const MenuItem& it = m.items[i];
    const int row = top + i;
    if (it.text == "-") {
      s.Put(row, left, kTeeRight, fg, bg);
      for (int c = left + 1; c < right; ++c) s.Put(row, c, kSingleLine.h, fg, bg);
      s.Put(row, right, kTeeLeft, fg, bg);
      continue;
    }
    const bool sel = i == selectedItem;
    const int f = it.state == 0 ? colors_.disabledFg : sel ? colors_.selectedFg : fg;
    const int b = sel ? colors_.selectedBg : bg;
    const int k = it.state == 0 ? colors_.disabledFg
                  : sel         ? colors_.selectedAccessFg
                                : colors_.accessFg;
    s.Put(row, left, kSingleLine.v, fg, bg);
    s.Put(row, right, kSingleLine.v, fg, bg);
    for (int c = left + 1; c < right; ++c) s.Put(row, c, ' ', f, b);
    PutLabel(row, left + 2, it, f, k, b);
  }
}

// ---------------------------------------------------------------- running a menu

void MenuBar::PullDown(Pulldown& open, int menu) {
  open.menu = menu;
  open.item = FirstItem(menu);
  open.left = std::max(1, menus_[menu].barCol - 1);
  open.right = std::min(TextScreen::kCols, open.left + ItemWidth(menu) + 3);
  // Save before drawing, or the box itself would be restored later. The rows must match those of
  // DrawPulldown: 2 to item count + 3.
  open.under = SavedArea(platform_.text(), 2, open.left, ItemCount(menu) + 3, open.right);
  DrawMenuTitle(menu, true);
  DrawPulldown(menu, open.item);
}

void MenuBar::PutBack(const Pulldown& open) {
  open.under.Restore(platform_.text());
  // Row 1 is outside the saved area, so the title's highlight is removed by redrawing it.
  DrawMenuTitle(open.menu, false);
}

// Takes the box away before the caller acts on the choice.
MenuBar::MenuStep MenuBar::Choose(const Pulldown& open, int item) {
  PutBack(open);
  menuChoice_ = {open.menu, item};
  return MenuStep::kChosen;
}

MenuBar::MenuStep MenuBar::ClickInMenu(Pulldown& open, const InputEvent& in) {
  if (in.row == 1) {
    const int m = MenuAtColumn(in.col);
    if (m == open.menu) return MenuStep::kStayOpen;
    PutBack(open);
    if (m == 0) return MenuStep::kClosed;
    PullDown(open, m);
    return MenuStep::kStayOpen;
  }
  // Disabled items and separators swallow the click and leave the menu open; a click outside the
  // item rows, even on the top or bottom border, closes it.
  const int i = in.row - 2;
  if (i >= 1 && i <= ItemCount(open.menu) && in.col >= open.left && in.col <= open.right) {
    return Selectable(open.menu, i) ? Choose(open, i) : MenuStep::kStayOpen;
  }
  PutBack(open);
  return MenuStep::kClosed;
}

MenuBar::MenuStep MenuBar::KeyInMenu(Pulldown& open, const InputEvent& in) {
  switch (in.key) {
    case Key::kF1:
      // Nothing is redrawn afterwards, so the help callback has to leave the screen as it found
      // it.
      if (help_) help_();
      return MenuStep::kStayOpen;
    case Key::kEscape:
    case Key::kF10:
      PutBack(open);
      return MenuStep::kClosed;
    case Key::kUp:
    case Key::kDown: {
      const int n = ItemCount(open.menu);
      const int step = in.key == Key::kUp ? -1 : 1;
      // Skips what cannot be chosen and wraps round: with 4 items, Up from 1 gives (1 - 1 - 1 + 4)
      // % 4 + 1 = 4. At most n steps are tried, so a menu with nothing to choose keeps item 0
      // instead of looping forever.
      for (int k = 0, i = open.item; k < n; ++k) {
        i = (i - 1 + step + n) % n + 1;
        if (Selectable(open.menu, i)) {
          open.item = i;
          break;
        }
      }
      DrawPulldown(open.menu, open.item);
      return MenuStep::kStayOpen;
    }
    case Key::kLeft:
    case Key::kRight:
      // The old box must go first, since PullDown replaces the saved area.
      PutBack(open);
      PullDown(open, NeighbourMenu(open.menu, in.key == Key::kLeft ? -1 : 1));
      return MenuStep::kStayOpen;
    case Key::kEnter:
      return open.item == 0 ? MenuStep::kStayOpen : Choose(open, open.item);
    case Key::kAlt: {
      // Alt with another title's access key moves to that menu.
      const char k = static_cast<char>(std::toupper(in.ch));
      for (int m = 1; m <= kMaxMenus; ++m) {
        if (m != open.menu && Defined(m) && AccessKey(menus_[m].items[0]) == k) {
          PutBack(open);
          PullDown(open, m);
          break;
        }
      }
      return MenuStep::kStayOpen;
    }
    case Key::kChar: {
      const char k = static_cast<char>(std::toupper(in.ch));
      // The first selectable item with this key wins, in either letter case.
      for (int i = 1; i <= ItemCount(open.menu); ++i)
        if (Selectable(open.menu, i) && AccessKey(menus_[open.menu].items[i]) == k)
          return Choose(open, i);
      return MenuStep::kStayOpen;
    }
    default:
      return MenuStep::kStayOpen;
  }
}

bool MenuBar::RunMenu(int menu) {
  Pulldown open;
  PullDown(open, menu);
  for (;;) {
    const InputEvent in = platform_.WaitKeyOrClick();
    const MenuStep step =
        in.kind == InputEvent::Kind::kClick ? ClickInMenu(open, in) : KeyInMenu(open, in);
    // Every step other than kStayOpen has already put the screen back.
    if (step != MenuStep::kStayOpen) return step == MenuStep::kChosen;
  }
}

// Returns "menu" when an item was chosen, with menuChoice_ telling which; a cancelled menu returns
// "" and leaves the previous choice there.
std::string MenuBar::MenuKeyRead() {
  const InputEvent in = platform_.WaitKeyOrClick();
  if (in.kind == InputEvent::Kind::kClick) {
    if (in.row != 1) return "";
    const int m = MenuAtColumn(in.col);
    if (m == 0) return "";
    return RunMenu(m) ? "menu" : "";
  }
  if (in.key == Key::kF10) {
    for (int m = 1; m <= kMaxMenus; ++m)
      if (Defined(m)) return RunMenu(m) ? "menu" : "";
    return "";
  }
  if (in.key == Key::kAlt) {
    for (int m = 1; m <= kMaxMenus; ++m)
      if (Defined(m) && AccessKey(menus_[m].items[0]) == static_cast<char>(in.ch))
        return RunMenu(m) ? "menu" : "";
    return "";
  }
  // Ctrl+letter is looked up as 1 to 26 and a plain character by its own code; other keys get -1
  // and skip the search. The lowest menu and item with a matching shortcut wins, without opening a
  // pulldown.
  const int code = in.key == Key::kCtrl ? in.ch - 'A' + 1 : in.key == Key::kChar ? in.ch : -1;
  if (code > 0) {
    for (int m = 1; m <= kMaxMenus; ++m)
      for (int i = 0; i <= kMaxMenuItems; ++i)
        if (menus_[m].items[i].defined && menus_[m].items[i].shortcut == code) {
          menuChoice_ = {m, i};
          return "menu";
        }
  }
  return KeyName(in);
}

}  // namespace vortanx
