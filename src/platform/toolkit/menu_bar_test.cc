#include "platform/toolkit/menu_bar.h"

#include <gtest/gtest.h>

#include "platform/toolkit/toolkit_test_session.h"

namespace vortanx {
namespace {

// Two menus: "File" (Open, a separator, a disabled Print, Exit on Ctrl+X) and "Plot" (Run).
void DefineBar(MenuBar& bar) {
  bar.SetMenuItem(1, 0, 1, "File", 1);
  bar.SetMenuItem(1, 1, 1, "Open", 1);
  bar.SetMenuItem(1, 2, 1, "-", 0);
  bar.SetMenuItem(1, 3, 0, "Print", 1);
  bar.SetMenuItem(1, 4, 1, "Exit", 2);
  bar.MenuShortcutKey(1, 4, 24);
  bar.SetMenuItem(2, 0, 1, "Plot", 1);
  bar.SetMenuItem(2, 1, 1, "Run", 1);
  bar.MenuLayout();
  bar.DrawMenuBar();
}

TEST(MenuBar, KeysAndClicksChooseItems) {
  const struct {
    const char* script;
    const char* read;
    int menu, item;
  } cases[] = {
      {"Alt+F\nEnter\n", "menu", 1, 1},
      {"Alt+F\nDown\nEnter\n", "menu", 1, 4},  // the separator and the disabled item are skipped
      {"Alt+F\nUp\nEnter\n", "menu", 1, 4},    // round from the top
      {"F10\nRight\nEnter\n", "menu", 2, 1},
      {"F10\nLeft\nEnter\n", "menu", 2, 1},  // round the bar
      {"Alt+F\nAlt+P\nEnter\n", "menu", 2, 1},
      {"Alt+F\ntype x\n", "menu", 1, 4},   // an item's access key
      {"Alt+F\ntype p\nEsc\n", "", 0, 0},  // a disabled item's key does nothing
      {"Ctrl+X\n", "menu", 1, 4},          // the shortcut key without opening the menu
      {"click 1 12\nclick 3 13\n", "menu", 2, 1},
      {"click 1 3\nclick 5 4\nEsc\n", "", 0, 0},  // a click on the disabled item
      {"click 1 3\nclick 20 40\n", "", 0, 0},     // a click outside closes the menu
      {"Alt+F\nEsc\n", "", 0, 0},
      {"Enter\n", "Enter", 0, 0},
      {"type q\n", "q", 0, 0},
  };
  for (const auto& c : cases) {
    ToolkitSession s(c.script);
    DefineBar(s.bar);
    EXPECT_EQ(s.bar.MenuKeyRead(), c.read) << c.script;
    EXPECT_EQ(s.bar.MenuEventQuery().menu, c.menu) << c.script;
    EXPECT_EQ(s.bar.MenuEventQuery().item, c.item) << c.script;
  }
}

TEST(MenuBar, AClosedMenuLeavesTheScreenAsItWas) {
  ToolkitSession s("Alt+F\nRight\nEsc\n");
  TextScreen& screen = s.platform.text();
  screen.Color(7, 1);
  screen.Clear();
  screen.Locate(3, 1);
  screen.Print("text under the menus");
  DefineBar(s.bar);
  const std::string before = screen.ToUtf8();
  EXPECT_EQ(s.bar.MenuKeyRead(), "");
  EXPECT_EQ(screen.ToUtf8(), before);
  EXPECT_NE(screen.RowText(1).find("File    Plot"), std::string::npos);
}

}  // namespace
}  // namespace vortanx
