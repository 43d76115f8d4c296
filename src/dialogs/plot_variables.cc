/*
 * Lets the user name a stored run, choose plot units and plot sets, and draws that run's plots
 * again. Constant tables describe the buttons, option groups and Tab order, and an event loop
 * drives them through one lambda, react, shared by clicks, Enter, Space and the arrows. The
 * toolkit holds the selections while the window is open. They are copied into the program's setup
 * after the loop and before the window closes, and PlotResults runs last, with the window gone.
 */
#include "dialogs/plot_variables.h"

#include <array>
#include <iterator>
#include <string>

#include "app/plot_results.h"
#include "dialogs/dialog.h"
#include "dialogs/file_list.h"
#include "dialogs/help.h"

namespace vortanx {
namespace {

enum : int {
  kPlotFiles = 1,
  kSI,
  kMKS,
  kEnglish,
  kSet1Yes,  // plot set s (1 to 4) has YES at kSet1Yes + 2(s - 1) and NO after it
  kSet1No,
  kSet2Yes,
  kSet2No,
  kSet3Yes,
  kSet3No,
  kSet4Yes,
  kSet4No,
  kGotoPlot,
  kExit,
};
// SetYes(3) is 5 + 2 * 2 = 9, which is kSet3Yes. This holds as long as the YES and NO ids
// alternate without gaps.
constexpr int SetYes(int set) { return kSet1Yes + 2 * (set - 1); }
constexpr DialogWindow kWindow{4, 4, 3, 16, 77, "PLOT VARIABLES"};
constexpr DialogField kNameField{1, 2, 32, 15, 7, 9, 8};

// The second value is the starting state, 2 for a selected option, so the dialog opens with all
// four plot sets on YES.
constexpr DialogButton kButtons[] = {
    {kPlotFiles, 1, "Display Plot Files", 2, 48, kPushButton},
    {kSI, 2, "SI", 4, 35, kOptionButton},
    {kMKS, 1, "MKS", 4, 45, kOptionButton},
    {kEnglish, 1, "English", 4, 55, kOptionButton},
    {kSet1Yes, 2, "YES", 7, 60, kOptionButton},
    {kSet1No, 1, "NO", 7, 70, kOptionButton},
    {kSet2Yes, 2, "YES", 8, 60, kOptionButton},
    {kSet2No, 1, "NO", 8, 70, kOptionButton},
    {kSet3Yes, 2, "YES", 9, 60, kOptionButton},
    {kSet3No, 1, "NO", 9, 70, kOptionButton},
    {kSet4Yes, 2, "YES", 10, 60, kOptionButton},
    {kSet4No, 1, "NO", 10, 70, kOptionButton},
    {kGotoPlot, 2, "GOTO PLOT", 12, 15, kPushButton},
    {kExit, 1, "EXIT", 12, 50, kPushButton},
};
static_assert(std::size(kButtons) == kExit && NumberedFromOne(kButtons));

// The option groups (the units, plot sets 1 to 4) and the focus after a selection in each.
constexpr OptionGroup kGroups[] = {
    {kSI, kEnglish},     {kSet1Yes, kSet1No}, {kSet2Yes, kSet2No},
    {kSet3Yes, kSet3No}, {kSet4Yes, kSet4No},
};
static_assert(GroupsOfOptionButtons(kGroups, kButtons));
// Entry i belongs to kGroups[i]: kMKS lies in group 0, so selecting it sends the focus to
// kSet1Yes.
constexpr int kFocusAfter[] = {kSet1Yes, kSet2Yes, kSet3Yes, kSet4Yes, kGotoPlot};
static_assert(std::size(kFocusAfter) == std::size(kGroups));

// Tab goes from the name field through the buttons in id order.
constexpr std::array<FocusStop, kExit + 1> MakeCycle() {
  std::array<FocusStop, kExit + 1> cycle{FieldStop(kNameField.id)};
  for (int b = kPlotFiles; b <= kExit; ++b) cycle[b] = ButtonStop(b);
  return cycle;
}
constexpr auto kCycle = MakeCycle();

// Line i stands in window row i + 1, which the button rows rely on: the "Bank Voltage" line has
// index 6 and its YES and NO buttons row 7.
const char* const kLines[] = {
    "",
    "  Type FileName - Press <ENTER>",
    "",
    "  Select Units for Plots",
    "",
    "  Select Variables to be Plotted  (Choose one or more sets)",
    "     Bank Voltage, Coil Current & Magnetic Pressure",
    "     Coil Current, Magnetic Pressure & Workpiece Velocity",
    "     Magnetic Pressure, Workpiece Velocity & Deformation",
    "     Workpiece Velocity, Deformation & Coil Inductance",
    "",
};

void OpenNameField(WindowToolkit& tk, const std::string& text) { OpenField(tk, kNameField, text); }

}  // namespace

void PlotVariablesDialog(Program& p) {
  WindowToolkit& tk = p.toolkit;
  OpenDialog(p, kWindow, kLines);
  // The extension is stripped for editing and appended again on GOTO PLOT, so PDEFAULT.PAR is
  // shown as PDEFAULT.
  OpenNameField(tk, WithoutParExtension(p.ParameterFileName));
  OpenButtons(tk, kButtons);

  // The units in force (the UNITS menu's choice) are preselected.
  const int unitsButton = p.startup.Units.ValueOr(UnitSystem::kSI) == UnitSystem::kMKS ? kMKS
                          : p.startup.Units.ValueOr(UnitSystem::kSI) == UnitSystem::kEnglish
                              ? kEnglish
                              : kSI;
  SelectInGroup(tk, kGroups[0], unitsButton);

  Focus focus{0, kNameField.id};
  enum class Outcome { kOpen, kPlot, kLeave } outcome = Outcome::kOpen;
  // The reaction to a button, the same for a click and for Enter on it.
  auto react = [&](int button) {
    if (button == kPlotFiles) {
      // If no file was chosen, the text typed so far stays in the field.
      if (PlotFileList(p) > 0) OpenNameField(tk, p.current.SetName);
      focus.field = kNameField.id;  // the focus button stays as it was
    } else if (const OptionGroup* g = GroupOf(kGroups, button)) {
      SelectInGroup(tk, *g, button);
      focus = {kFocusAfter[g - kGroups]};
    } else if (button == kGotoPlot) {
      outcome = Outcome::kPlot;
    } else if (button == kExit) {
      outcome = Outcome::kLeave;
    }
  };
  while (outcome == Outcome::kOpen) {
    const WindowEvent e = tk.DoWindowEvent(focus.button, focus.field);
    if (TabFocus(kCycle, focus, e.kind)) continue;
    switch (e.kind) {
      case kEventButton:
        // For an option button react moves the focus on to the next group; after a click that move
        // is undone below, while Enter keeps it.
        react(e.button);
        // The focus follows the click (a list chosen from puts it into the name field).
        if (e.button != kPlotFiles && outcome == Outcome::kOpen) focus = {e.button};
        break;
      case kEventSpace:
        if (SpaceSelects(tk, focus, e.kind)) {
          // Remembered because react changes focus.button, and Space must leave the focus where it
          // was.
          const int button = focus.button;
          react(button);
          focus = {button};
        }
        break;
      case kEventLeft:
      case kEventRight:
      case kEventUp:
      case kEventDown:
        if (const int next = ArrowInGroup(kGroups, focus.button, e.kind)) {
          react(next);
          focus = {next};
        }
        break;
      case kEventEditField:
        focus = {0, kNameField.id};
        break;
      case kEventEnter:
        // The button is tested first: after the plot file list both a button and the name field
        // are set, and Enter then acts on the button.
        if (focus.button != 0)
          react(focus.button);
        else if (focus.field == kNameField.id)
          focus = {kSI};
        break;
      case kEventHelp:
        ShowHelpWindow(tk, HelpTopic::kPlotVariables);
        break;
      case kEventEscape:
        outcome = Outcome::kLeave;
        break;
      default:
        break;
    }
  }
  if (outcome == Outcome::kPlot) {
    // Field and button states must be read before CloseDialog. The name is not checked here, so
    // ParameterFileName is already changed if PlotResults fails to find the file.
    p.ParameterFileName = tk.EditFieldText(kNameField.id) + ".PAR";
    if (tk.ButtonState(kSI) == 2) p.setup.PlotUnits = UnitSystem::kSI;
    if (tk.ButtonState(kMKS) == 2) p.setup.PlotUnits = UnitSystem::kMKS;
    if (tk.ButtonState(kEnglish) == 2) p.setup.PlotUnits = UnitSystem::kEnglish;
    // The flags are -1 for on and 0 for off; all four may be 0.
    for (int s = 1; s <= 4; ++s) p.setup.PlotSetOn[s - 1] = tk.ButtonState(SetYes(s)) == 2 ? -1 : 0;
  }
  CloseDialog(p);
  if (outcome == Outcome::kPlot) PlotResults(p);
}

}  // namespace vortanx
