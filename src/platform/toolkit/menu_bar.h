// The menu bar on row 1 of the text screen, with pull-down menus worked by keyboard and mouse.
//
// The program defines its menus item by item (item 0 is a menu's title), lays them out, draws
// the bar and then reads keys through MenuKeyRead, which runs a menu when one is opened. A
// pulled-down menu restores the screen under it when it closes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vortanx {

struct MenuChoice {
  int menu = 0;
  int item = 0;
};

// The menu bar's colours: the bar, its access keys, disabled items and the selection.
struct MenuColorSet {
  int barFg = 0, barBg = 3;
  int accessFg = 14;
  int disabledFg = 8;
  int selectedFg = 12, selectedBg = 0, selectedAccessFg = 14;
};

class MenuBar {
 public:
  static constexpr int kMaxMenus = 10;
  static constexpr int kMaxMenuItems = 20;

  explicit MenuBar(Platform& platform) : platform_(platform) {}
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // Forgets every menu and the last choice (the colours stay).
  void MenuReset();
  // Defines an item; item 0 is the menu's title. accessPos is the 1-based position of the
  // access key in `text`; state 0 disables the item. The text "-" makes a separator line.
  void SetMenuItem(int menu, int item, int state, std::string_view text, int accessPos);
  // Binds a key (character code, e.g. 24 for Ctrl+X) to a menu item.
  void MenuShortcutKey(int menu, int item, int keyCode);
  void MenuColors(int barFg, int barBg, int accessFg, int disabledFg, int selectedFg,
                  int selectedBg, int selectedAccessFg);
  // Places the titles on the bar, from column 3, in menu order.
  void MenuLayout();
  void DrawMenuBar();
  // Waits for input with the menu bar active: Alt with a title's access key or F10 opens a
  // menu, arrows move, Enter or an item's access key chooses, Escape closes, clicks work on
  // titles and items. Returns "menu" when an item was chosen (by the menu or its shortcut
  // key), "" when a menu was closed without choice or a click missed the titles, else the
  // key's text (one character, or a key name such as "Enter" or "Alt+Q").
  std::string MenuKeyRead();
  MenuChoice MenuEventQuery() const { return menuChoice_; }
  // What F1 does while a menu is pulled down (the help window restores the screen under it).
  void SetHelp(std::function<void()> help) { help_ = std::move(help); }

 private:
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
  // The menu pulled down while RunMenu runs: which one, its selected item and the screen
  // under its list.
  struct Pulldown;
  enum class MenuStep { kStayOpen, kChosen, kClosed };

  bool Defined(int menu) const { return menus_[menu].items[0].defined; }
  char AccessKey(const MenuItem& item) const;
  int MenuAtColumn(int col) const;
  // The highest defined item number of a menu, and the length of its longest item text.
  int ItemCount(int menu) const;
  int ItemWidth(int menu) const;
  bool Selectable(int menu, int item) const;
  int FirstItem(int menu) const;
  int NeighbourMenu(int menu, int step) const;
  void PutLabel(int row, int col, const MenuItem& item, int fg, int accessFg, int bg);
  void DrawMenuTitle(int menu, bool selected);
  void DrawPulldown(int menu, int selectedItem);

  // Runs an open menu until a choice or Escape; true when an item was chosen.
  bool RunMenu(int menu);
  void PullDown(Pulldown& open, int menu);
  void PutBack(const Pulldown& open);
  MenuStep Choose(const Pulldown& open, int item);
  MenuStep ClickInMenu(Pulldown& open, const InputEvent& in);
  MenuStep KeyInMenu(Pulldown& open, const InputEvent& in);

  Platform& platform_;
  std::array<Menu, kMaxMenus + 1> menus_{};
  MenuColorSet colors_;
  MenuChoice menuChoice_;
  std::function<void()> help_;
};

}  // namespace vortanx
