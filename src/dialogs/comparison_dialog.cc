#include "dialogs/comparison_dialog.h"

#include <array>
#include <iterator>
#include <string>

#include "app/plot_results.h"
#include "dialogs/dialog.h"
#include "dialogs/file_list.h"
#include "dialogs/help.h"
#include "params/parameter_set.h"
#include "platform/toolkit/alert_box.h"

namespace vortanx {
namespace {

enum : int {
  kPlotFileNames = 1,
  kSI,
  kMKS,
  kEnglish,
  kBankVoltage,  // the variable buttons kBankVoltage to kCoilInductance stand for
  kCoilCurrent,  // CompareVariable 1 to 6
  kMagneticPressure,
  kWorkpieceVelocity,
  kWorkpieceDeformation,
  kCoilInductance,
  kGotoPlot,
  kExit,
};
constexpr DialogWindow kWindow{5, 4, 5, 20, 70, "COMPARISON PLOTS"};
// The name fields of the first, second and third run.
enum : int { kName1 = 1, kName2, kName3 };
constexpr int kNameFields = kName3;

constexpr DialogButton kButtons[] = {
    {kPlotFileNames, 1, "Display Plot FileNames", 4, 38, kPushButton},
    {kSI, 2, "SI", 7, 30, kOptionButton},
    {kMKS, 1, "MKS", 7, 40, kOptionButton},
    {kEnglish, 1, "English", 7, 50, kOptionButton},
    {kBankVoltage, 1, "Bank Voltage", 10, 15, kOptionButton},
    {kCoilCurrent, 1, "Coil Current", 11, 15, kOptionButton},
    {kMagneticPressure, 1, "Magnetic Pressure", 12, 15, kOptionButton},
    {kWorkpieceVelocity, 1, "Workpiece Velocity", 13, 15, kOptionButton},
    {kWorkpieceDeformation, 2, "Workpiece Deformation", 14, 15, kOptionButton},
    {kCoilInductance, 1, "Coil Inductance", 15, 15, kOptionButton},
    {kGotoPlot, 2, "GOTO PLOT", 17, 15, kPushButton},
    {kExit, 1, "EXIT", 17, 40, kPushButton},
};
static_assert(std::size(kButtons) == kExit && NumberedFromOne(kButtons));

// The units and the variables, and the focus after a selection in each.
constexpr OptionGroup kGroups[] = {{kSI, kEnglish}, {kBankVoltage, kCoilInductance}};
constexpr int kFocusAfter[] = {kBankVoltage, kGotoPlot};
static_assert(std::size(kFocusAfter) == std::size(kGroups));
static_assert(GroupsOfOptionButtons(kGroups, kButtons));

const char* const kLines[] = {
    "  Select the FileNames of Two or Three Runs to be Compared.",
    "",
    "  Type FileName1 <ENTER>",
    "  Type FileName2 <ENTER>",
    "  Type FileName3 <ENTER>",
    "",
    "  Select Units for Plots",
    "",
    "  Select One Variable to be Comparison Plotted",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "     ",
    "",
};
static_assert(std::size(kLines) == 16);

// Name field k (1 to kNameFields) on window row 2 + k.
void OpenNameField(WindowToolkit& tk, int k, const std::string& text) {
  OpenField(tk, {k, 2 + k, 25, 15, 7, 9, 8}, text);
}

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Said when "GOTO PLOT" finds fewer than two run names.
constexpr const char* kTwoRunsMessage = "Give two or three runs to compare.";

class ComparisonDialogLoop {
 public:
  explicit ComparisonDialogLoop(Program& p) : p_(p), tk_(p.toolkit) {}

  // True when the dialog ended with "GOTO PLOT".
  bool Run() {
    OpenDialog(p_, kWindow, kLines);
    OpenNameField(tk_, kName1, WithoutParExtension(p_.ParameterFileName));
    for (int k = kName2; k <= kNameFields; ++k) OpenNameField(tk_, k, "");
    OpenButtons(tk_, kButtons);
    // The units in force (the UNITS menu's choice) are preselected.
    const UnitSystem units = p_.startup.Units.ValueOr(UnitSystem::kSI);
    SelectInGroup(tk_, kGroups[0],
                  units == UnitSystem::kMKS       ? kMKS
                  : units == UnitSystem::kEnglish ? kEnglish
                                                  : kSI);
    while (outcome_ == Outcome::kOpen) {
      const WindowEvent e = tk_.DoWindowEvent(focus_.button, focus_.field);
      switch (e.kind) {
        case kEventButton:
          Click(e.button);
          break;
        case kEventEditField:
          Field(e.editField);  // the focus follows the click
          break;
        case kEventSpace:
          if (SpaceSelects(tk_, focus_, e.kind)) Click(focus_.button);
          break;
        case kEventLeft:
        case kEventRight:
        case kEventUp:
        case kEventDown:
          if (const int next = ArrowInGroup(kGroups, focus_.button, e.kind)) {
            SelectInGroup(tk_, *GroupOf(kGroups, next), next);
            FocusOn(next);
          }
          break;
        case kEventHelp:
          ShowHelpWindow(tk_, HelpTopic::kComparisonDialog);
          break;
        case kEventEscape:
          outcome_ = Outcome::kLeave;  // Escape goes back, as EXIT does
          break;
        case kEventEnter:
          Enter();
          break;
        case kEventTab:
          Tab();
          break;
        case kEventShiftTab:
          ShiftTab();
          break;
        default:
          break;
      }
    }
    return outcome_ == Outcome::kPlot;
  }

 private:
  enum class Outcome { kOpen, kPlot, kLeave };

  void Field(int k) { focus_ = {0, k}; }
  void FocusOn(int button) { focus_ = {button, 0}; }

  // Selection, "GOTO PLOT" and "EXIT", the same by mouse and by Enter. "GOTO PLOT" without a
  // first and a second name says so and stays in the dialog, the names typed kept, on the first
  // empty field; returns false then (the focus is set).
  bool Press(int button) {
    if (const OptionGroup* g = GroupOf(kGroups, button)) {
      SelectInGroup(tk_, *g, button);
      FocusOn(kFocusAfter[g - kGroups]);
    } else if (button == kGotoPlot) {
      for (int k : {kName1, kName2}) {
        if (!TrimRight(tk_.EditFieldText(k)).empty()) continue;
        AlertBox(tk_, 1, kTwoRunsMessage, 10, 20, 12, 62, "OK");
        Field(k);
        return false;
      }
      outcome_ = Outcome::kPlot;
    } else if (button == kExit) {
      outcome_ = Outcome::kLeave;
    }
    return true;
  }

  // Shows the plot-file list; on a choice, name field `k` (when not 0) takes the chosen run's
  // name. True when a run was chosen.
  bool ChooseInto(int k) {
    const bool chosen = PlotFileList(p_) > 0;
    if (chosen && k != 0) OpenNameField(tk_, k, p_.current.SetName);
    return chosen;
  }

  void Click(int button) {
    if (button == kPlotFileNames) {
      ChooseInto(focus_.field);
      focus_.button = 0;  // the active field stays active
    } else if (Press(button) && outcome_ == Outcome::kOpen) {
      FocusOn(button);  // the focus follows the click
    }
  }

  void Enter() {
    if (focus_.field != 0) {
      lastLeft_ = focus_.field;
      if (focus_.field < kNameFields)
        Field(focus_.field + 1);
      else
        FocusOn(kSI);
    } else if (focus_.button == kPlotFileNames) {
      // The list fills the field left last; a choice moves on as Enter in that field would.
      FocusOn(0);
      if (lastLeft_ == 0) {
        ChooseInto(0);
      } else if (!ChooseInto(lastLeft_)) {
        Field(lastLeft_);
      } else if (lastLeft_ < kNameFields) {
        Field(lastLeft_ + 1);
      } else {
        FocusOn(kSI);
      }
    } else if (focus_.button != 0) {
      Press(focus_.button);
    }
  }

  void Tab() {
    if (focus_.button == kPlotFileNames && lastLeft_ != 0) {
      if (lastLeft_ < kNameFields)
        Field(lastLeft_ + 1);
      else
        FocusOn(kSI);
    } else if (focus_.field != 0) {
      lastLeft_ = focus_.field;
      FocusOn(kPlotFileNames);
    } else if (focus_.button == kExit) {
      Field(kName1);
    } else {
      FocusOn(focus_.button + 1);
    }
  }

  void ShiftTab() {
    switch (focus_.field) {
      case kName1:
        return FocusOn(kExit);
      case kName2:
        return FocusOn(kPlotFileNames);
      case kName3:
        return Field(kName2);
      default:
        break;
    }
    if (focus_.button == kPlotFileNames)
      Field(kName1);
    else if (focus_.button == kSI)
      Field(kName3);
    else if (focus_.button == 0)
      FocusOn(kExit);  // nothing focused (after the file list): back from the cycle's start
    else
      FocusOn(focus_.button - 1);
  }

  Program& p_;
  WindowToolkit& tk_;
  Focus focus_{0, kName1};
  int lastLeft_ = 0;  // the name field left last with Enter or Tab (0: none yet)
  Outcome outcome_ = Outcome::kOpen;
};

// The compared run of name `name`: its time step, time span and description from its
// parameter file, which passes through the current set's SetName and Description.
ComparedRun ReadComparedRun(Program& p, const std::string& name) {
  const ParameterSet set = ReadParameterFile(p.workspace(), name + ".PAR");
  p.current.SetName = set.SetName;
  p.current.Description = set.Description;
  return {name, set.TimeStep, set.TimeSpan, set.Description};
}

// What the dialog shows when "GOTO PLOT" is pressed.
struct Choice {
  std::array<std::string, kNameFields> names;
  UnitSystem units = UnitSystem::kSI;
  int variable = kDefaultCompareVariable;
};

Choice ChoiceOf(const WindowToolkit& tk) {
  Choice c;
  for (int k = 1; k <= kNameFields; ++k) c.names[k - 1] = tk.EditFieldText(k);
  c.units = tk.ButtonState(kSI) == 2    ? UnitSystem::kSI
            : tk.ButtonState(kMKS) == 2 ? UnitSystem::kMKS
                                        : UnitSystem::kEnglish;
  for (int b = kCoilInductance; b >= kBankVoltage; --b)
    if (tk.ButtonState(b) == 2) c.variable = b - kBankVoltage + 1;  // the first selected
  return c;
}

// Every parameter file is read before anything is stored, so a missing one leaves the
// settings and RUNCOMP.SET as they were.
void StoreComparison(Program& p, const Choice& choice) {
  RunComparison c;
  c.CompareVariable = choice.variable;
  for (int k = 1; k <= kNameFields; ++k) {
    const std::string& name = choice.names[k - 1];
    if (k == kNameFields && TrimRight(name).empty()) {
      c.runs[k - 1] = AbsentComparedRun();
      p.current.SetName = "DUMMY";
      p.current.Description = "";
    } else {
      c.runs[k - 1] = ReadComparedRun(p, name);
    }
  }
  WriteRunComparison(p.workspace(), c);
  p.setup.DisplayOption = 4;
  p.setup.PlotUnits = choice.units;
  p.setup.CompareVariable = c.CompareVariable;
  p.compared = c.runs;
}

}  // namespace

void ComparisonDialog(Program& p) {
  const bool plot = ComparisonDialogLoop(p).Run();
  const Choice choice = ChoiceOf(p.toolkit);
  CloseDialog(p);
  if (!plot) return;
  StoreComparison(p, choice);
  PlotResults(p);
}

}  // namespace vortanx
