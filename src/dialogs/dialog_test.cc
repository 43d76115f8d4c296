#include "dialogs/dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/run_program.h"
#include "dialogs/comparison_dialog.h"
#include "dialogs/entry_form.h"
#include "dialogs/plot_variables.h"
#include "dialogs/setup_dialog.h"
#include "testing/dialog_test.h"

namespace vortanx {
namespace {

// The compile-time checks of a dialog's tables refuse a table out of id order, a group that
// holds a push button and a group beyond the table.
constexpr DialogButton kTwoOptionsAndAPush[] = {
    {1, 2, "YES", 1, 1, kOptionButton},
    {2, 1, "NO", 1, 9, kOptionButton},
    {3, 1, "GO", 3, 1, kPushButton},
};
constexpr DialogButton kOutOfOrder[] = {
    {1, 2, "YES", 1, 1, kOptionButton},
    {3, 1, "GO", 3, 1, kPushButton},
    {2, 1, "NO", 1, 9, kOptionButton},
};
static_assert(NumberedFromOne(kTwoOptionsAndAPush));
static_assert(!NumberedFromOne(kOutOfOrder));
constexpr OptionGroup kYesNo[] = {{1, 2}};
constexpr OptionGroup kWithThePush[] = {{2, 3}};
constexpr OptionGroup kBeyond[] = {{2, 4}};
static_assert(GroupsOfOptionButtons(kYesNo, kTwoOptionsAndAPush));
static_assert(!GroupsOfOptionButtons(kWithThePush, kTwoOptionsAndAPush));
static_assert(!GroupsOfOptionButtons(kBeyond, kTwoOptionsAndAPush));

TEST(StepFocus, GoesRoundTheCycleBothWays) {
  // A name field, a list button, two more fields, then the list (no button, no field) and a
  // last button.
  constexpr FocusStop kCycle[] = {FieldStop(1), ButtonStop(1), FieldStop(2),
                                  FieldStop(3), FocusStop{},   ButtonStop(4)};
  const struct {
    Focus from;
    int direction;
    Focus to;
  } cases[] = {
      {{0, 1}, 1, {1, 0}},   // field to button: no field active
      {{1, 0}, 1, {0, 2}},   // button to field: no button highlighted
      {{0, 2}, 1, {0, 3}},   // field to field
      {{4, 3}, 1, {0, 0}},   // onto the list
      {{0, 0}, 1, {4, 0}},   // from the list
      {{4, 0}, 1, {0, 1}},   // round the end
      {{0, 1}, -1, {4, 0}},  // round the start
      {{1, 0}, -1, {0, 1}},
      {{4, 2}, 1, {4, 3}},   // field to field keeps the button that was highlighted
      {{4, 2}, -1, {1, 0}},  // the active field, not the button, is where the focus stands
      {{9, 0}, 1, {1, 0}},   // a focus on no stop counts as standing on the first
  };
  for (const auto& c : cases) {
    Focus focus = c.from;
    StepFocus(kCycle, focus, c.direction);
    EXPECT_EQ(focus.button, c.to.button) << c.from.button << "," << c.from.field;
    EXPECT_EQ(focus.field, c.to.field) << c.from.button << "," << c.from.field;
  }
}

TEST(OptionGroups, FindTheGroupOfAButton) {
  constexpr OptionGroup kGroups[] = {{1, 2}, {3, 5}};
  EXPECT_EQ(GroupOf(kGroups, 4), &kGroups[1]);
  EXPECT_EQ(GroupOf(kGroups, 1), &kGroups[0]);
  EXPECT_EQ(GroupOf(kGroups, 6), nullptr);
}

// In every dialog the focus push button stands out in reverse video (cyan on black) with the
// terminal cursor on it, while the button highlighted as the default stays yellow on cyan.
class FocusButtonTest : public test::DialogTest {};

TEST_F(FocusButtonTest, TheFocusButtonIsNotTakenForTheDefaultOne) {
  const struct {
    const char* dialog;
    std::function<void(Program&)> open;
    std::string keys;
    int row, focusCol, defaultCol;  // screen row of the buttons, columns of their texts
  } cases[] = {
      // Description field, Tab to "SAVE", Tab to "GOTO SETUP"; "SAVE" is the default.
      {"entry form", ParameterEntryForm, test::FormField(25) + "Tab\nTab\n", 23, 26, 8},
      // Shift+Tab from the first button goes to "EXIT"; "GOTO RUN" is the default.
      {"setup dialog", ProgramSetupDialog, "ShiftTab\n", 24, 52, 17},
      // Shift+Tab from the name field goes to "EXIT"; "GOTO PLOT" is the default.
      {"plot selection", PlotVariablesDialog, "ShiftTab\n", 15, 52, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_TRUE(Run(c.keys, c.open));
    const Cell focused = screen().At(c.row, c.focusCol);
    const Cell byDefault = screen().At(c.row, c.defaultCol);
    EXPECT_EQ(focused.fg, 3);
    EXPECT_EQ(focused.bg, 0);
    EXPECT_EQ(byDefault.fg, 14);
    EXPECT_EQ(byDefault.bg, 3);
    EXPECT_TRUE(screen().CursorVisible());
    EXPECT_EQ(screen().Row(), c.row);
    EXPECT_EQ(screen().Col(), c.focusCol);
  }
}

// F1 opens the help of the screen in a window over it; any key closes it and the screen is as
// it was, the focus and the typed text too.
class HelpTest : public test::DialogTest {};

TEST_F(HelpTest, F1ShowsTheHelpOfEachDialogAndAnyKeyLeavesTheScreenAsItWas) {
  const struct {
    const char* dialog;
    std::function<void(Program&)> open;
    std::string keys;  // to the place where F1 is pressed
    const char* title;
    const char* line;  // a line of the help
  } cases[] = {
      {"entry form", ParameterEntryForm, "", "HELP - PARAMETER FILE", "GOTO SETUP  goes on"},
      {"entry form value", ParameterEntryForm, test::FormField(2), "HELP - VBank",
       "charging voltage of the capacitor bank"},
      {"entry form limits", ParameterEntryForm, test::FormField(13), "HELP - ODT",
       "Limits: .025 to .5 m"},
      {"setup dialog", ProgramSetupDialog, "", "HELP - PROGRAM SETUP", "ACCEPT DEFAULT SETUP"},
      {"setup dialog, by ?", ProgramSetupDialog, "", "HELP - PROGRAM SETUP", "GOTO RUN runs"},
      {"run dialog", RunProgramCommand, "", "HELP - PROGRAM RUN", "GOTO RUN runs it"},
      {"plot selection", PlotVariablesDialog, "", "HELP - PLOT VARIABLES", "GOTO PLOT"},
      {"comparison", ComparisonDialog, "", "HELP - COMPARISON PLOTS", "third may stay empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    const bool byQuestionMark = std::string(c.dialog).find("?") != std::string::npos;
    ASSERT_TRUE(Run(c.keys + "snap before\n" + (byQuestionMark ? "type ?\n" : "F1\n") +
                        "snap help\nEsc\nsnap after\n",
                    c.open));
    const std::string help = Snap("help");
    EXPECT_NE(help.find(c.title), std::string::npos) << help;
    EXPECT_NE(help.find(c.line), std::string::npos) << help;
    EXPECT_NE(help.find("Esc or any key Close"), std::string::npos);
    EXPECT_EQ(Snap("after"), Snap("before"));
  }
}

}  // namespace
}  // namespace vortanx
