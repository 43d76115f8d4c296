/*
 * Lets the user set units, printing, display and plot options for the next run, then stores them
 * and starts it. SetupDialog::Run loads the stored setup into the buttons and loops over window
 * events, passing selections and commands to React, which looks up the button's rule and next
 * focus in kReactions. The toolkit's button states hold most choices until GotoRun reads them, so
 * the window must stay open until then. React's result tells Run whether the dialog was left to
 * run or just closed.
 */
#include "dialogs/setup_dialog.h"

#include <iterator>

#include "app/run_program.h"
#include "dialogs/dialog.h"
#include "dialogs/help.h"
#include "platform/toolkit/alert_box.h"

namespace vortanx {
namespace {

constexpr DialogWindow kSetupWindow{2, 4, 3, 23, 77, "PROGRAM SETUP"};
enum : int {
  // Button ids start at 1, so 0 is free to mean that the focus stays.
  kNoFocusChange = 0,
  kAcceptYes = 1,
  kAcceptNo,
  kUnitsSI,
  kUnitsMKS,
  kUnitsEnglish,
  kPrinterYes,
  kPrinterNo,
  // The display ids are named after their DisplayOption value but numbered in screen order, which
  // is 2, 3, 1.
  kDisplay2,
  kDisplay3,
  kDisplay1,
  kPlotSet1Yes,  // plot set s (1 to 4) has YES at kPlotSet1Yes + 2(s - 1) and NO after it
  kPlotSet1No,
  kPlotSet2Yes,
  kPlotSet2No,
  kPlotSet3Yes,
  kPlotSet3No,
  kPlotSet4Yes,
  kPlotSet4No,
  kGraphicsYes,
  kGraphicsNo,
  kGotoRun,
  kExit,
};
constexpr int kButtonCount = kExit;
// PlotSetYes(3) is 11 + 2 * 2 = 15, which is kPlotSet3Yes.
constexpr int PlotSetYes(int set) { return kPlotSet1Yes + 2 * (set - 1); }

// The second value is the starting state, 2 for selected. Units, plot sets and graphics printout
// all start at 1 because Preselect fills them in. Line printer NO and display option 2 start
// selected and serve as fallbacks when Preselect chooses nothing in their groups.
constexpr DialogButton kButtons[] = {
    {kAcceptYes, 2, "YES", 2, 35, kOptionButton},
    {kAcceptNo, 1, "NO", 2, 45, kOptionButton},
    {kUnitsSI, 1, "SI", 4, 35, kOptionButton},
    {kUnitsMKS, 1, "MKS", 4, 45, kOptionButton},
    {kUnitsEnglish, 1, "ENGLISH", 4, 55, kOptionButton},
    {kPrinterYes, 1, "YES", 6, 45, kOptionButton},
    {kPrinterNo, 2, "NO", 6, 55, kOptionButton},
    // The display options carry their whole line as label, so a click anywhere on it selects.
    {kDisplay2, 2, "SAVE & PLOT DATA - NO DISPLAY OF CALCULATIONS", 9, 5, kOptionButton},
    {kDisplay3, 1, "DISPLAY CALCULATIONS, SAVE & PLOT DATA", 10, 5, kOptionButton},
    {kDisplay1, 1, "DISPLAY CALCULATION DATA ONLY - NO PLOTS", 11, 5, kOptionButton},
    {kPlotSet1Yes, 1, "YES", 14, 60, kOptionButton},
    {kPlotSet1No, 1, "NO", 14, 70, kOptionButton},
    {kPlotSet2Yes, 1, "YES", 15, 60, kOptionButton},
    {kPlotSet2No, 1, "NO", 15, 70, kOptionButton},
    {kPlotSet3Yes, 1, "YES", 16, 60, kOptionButton},
    {kPlotSet3No, 1, "NO", 16, 70, kOptionButton},
    {kPlotSet4Yes, 1, "YES", 17, 60, kOptionButton},
    {kPlotSet4No, 1, "NO", 17, 70, kOptionButton},
    {kGraphicsYes, 1, "YES", 19, 50, kOptionButton},
    {kGraphicsNo, 1, "NO", 19, 60, kOptionButton},
    {kGotoRun, 2, "GOTO RUN", 21, 15, kPushButton},
    {kExit, 1, "EXIT", 21, 50, kPushButton},
};
static_assert(std::size(kButtons) == kButtonCount && NumberedFromOne(kButtons));

// The option groups: accept default setup, plot units, line printer, display option, plot
// sets 1 to 4, graphics printout. Each holds one selected button.
constexpr OptionGroup kGroups[] = {
    {kAcceptYes, kAcceptNo},     {kUnitsSI, kUnitsEnglish},   {kPrinterYes, kPrinterNo},
    {kDisplay2, kDisplay1},      {kPlotSet1Yes, kPlotSet1No}, {kPlotSet2Yes, kPlotSet2No},
    {kPlotSet3Yes, kPlotSet3No}, {kPlotSet4Yes, kPlotSet4No}, {kGraphicsYes, kGraphicsNo},
};
static_assert(GroupsOfOptionButtons(kGroups, kButtons));

// The unit system of each units button, and the DisplayOption of each display button.
struct UnitsButton {
  int button;
  UnitSystem units;
};
// Used in both directions: Preselect finds the button for a stored unit system, and GotoRun finds
// the unit system for the selected button.
constexpr UnitsButton kUnitButtons[] = {
    {kUnitsSI, UnitSystem::kSI},
    {kUnitsMKS, UnitSystem::kMKS},
    {kUnitsEnglish, UnitSystem::kEnglish},
};
static_assert(std::size(kUnitButtons) == kUnitsEnglish - kUnitsSI + 1);
struct DisplayButton {
  int button;
  int displayOption;
};
constexpr DisplayButton kDisplayButtons[] = {{kDisplay2, 2}, {kDisplay3, 3}, {kDisplay1, 1}};
static_assert(std::size(kDisplayButtons) == kDisplay1 - kDisplay2 + 1);
// Tab goes round the buttons in id order.
constexpr auto kCycle = ButtonStops<kButtonCount>(kAcceptYes);

// Line i stands in window row i + 1 and must match the button rows: "ACCEPT DEFAULT SETUP" has
// index 1, and its buttons are in row 2. The blank lines at index 8 to 10 leave room for the
// display options in rows 9 to 11.
constexpr const char* kLines[] = {
    " 1.  Select Option - Press <ENTER>  ",
    "      ACCEPT DEFAULT SETUP",
    "",
    " 2.  Select Units for Plotting",
    "",
    " 3.  Send Calculation Data to Line Printer",
    "",
    " 4.  Select Calculation Data Display & Plot Option",
    "",
    "",
    "",
    "",
    " 5.  Select Variables to be Plotted  (Choose one or more sets)",
    "      Bank Voltage, Coil Current & Magnetic Pressure",
    "      Coil Current, Magnetic Pressure & Workpiece Velocity",
    "      Magnetic Pressure, Workpiece Velocity & Deformation",
    "      Workpiece Velocity, Deformation & Coil Inductance",
    " ",
    " 6.  Enable Printout of Plot (Graphics) Screens",
};

// What a button does, by mouse and by Enter: the rule, then the focus after a click and after
// Enter (kNoFocusChange: a click leaves the focus on the button clicked, Enter keeps it). Plain
// option buttons are selected in their group; the others have a rule of their own.
enum class Rule { kSelect, kPrinterYes, kNoDisplayOption, kGraphicsYes, kGotoRun, kExit };
struct Reaction {
  int id;  // the button
  Rule rule;
  int mouseFocus;
  int enterFocus;
};
// Accepting the default setup has no effect beyond the focus: YES jumps to GOTO RUN and NO goes on
// to the units. GotoRun does not read that pair.
constexpr Reaction kReactions[] = {
    {kAcceptYes, Rule::kSelect, kGotoRun, kGotoRun},
    {kAcceptNo, Rule::kSelect, kUnitsSI, kUnitsSI},
    {kUnitsSI, Rule::kSelect, kNoFocusChange, kPrinterYes},
    {kUnitsMKS, Rule::kSelect, kNoFocusChange, kPrinterYes},
    {kUnitsEnglish, Rule::kSelect, kNoFocusChange, kPrinterYes},
    {kPrinterYes, Rule::kPrinterYes, kNoFocusChange, kDisplay2},
    {kPrinterNo, Rule::kSelect, kNoFocusChange, kDisplay2},
    {kDisplay2, Rule::kNoDisplayOption, kNoFocusChange, kPlotSet1Yes},
    {kDisplay3, Rule::kSelect, kNoFocusChange, kPlotSet1Yes},
    {kDisplay1, Rule::kSelect, kNoFocusChange, kPlotSet1Yes},
    {kPlotSet1Yes, Rule::kSelect, kNoFocusChange, kPlotSet2Yes},
    {kPlotSet1No, Rule::kSelect, kNoFocusChange, kPlotSet2Yes},
    {kPlotSet2Yes, Rule::kSelect, kNoFocusChange, kPlotSet3Yes},
    {kPlotSet2No, Rule::kSelect, kNoFocusChange, kPlotSet3Yes},
    {kPlotSet3Yes, Rule::kSelect, kNoFocusChange, kPlotSet4Yes},
    {kPlotSet3No, Rule::kSelect, kNoFocusChange, kPlotSet4Yes},
    {kPlotSet4Yes, Rule::kSelect, kNoFocusChange, kGraphicsYes},
    {kPlotSet4No, Rule::kSelect, kNoFocusChange, kGraphicsYes},
    {kGraphicsYes, Rule::kGraphicsYes, kNoFocusChange, kGotoRun},
    {kGraphicsNo, Rule::kSelect, kNoFocusChange, kGotoRun},
    {kGotoRun, Rule::kGotoRun, kNoFocusChange, kNoFocusChange},
    {kExit, Rule::kExit, kNoFocusChange, kNoFocusChange},
};
// React finds its entry as kReactions[id - 1], so the table must list all the ids in order from 1.
static_assert(std::size(kReactions) == kButtonCount && NumberedFromOne(kReactions));

class SetupDialog {
 public:
  explicit SetupDialog(Program& p) : p_(p), tk_(p.toolkit) {}

  void Run() {
    Open();
    bool run = false;
    while (!leave_) {
      const WindowEvent e = tk_.DoWindowEvent(focus_.button, 0);
      if (TabFocus(kCycle, focus_, e.kind)) continue;
      switch (e.kind) {
        case kEventButton:
          // React uses the id as a table index, so an id outside the table must not reach it.
          if (e.button >= kAcceptYes && e.button <= kButtonCount) {
            // Set before React, so that a focus change made there, by an alert or by the ACCEPT
            // buttons, wins over the clicked button.
            focus_ = {e.button};
            run = React(e.button, false);
          }
          break;
        case kEventEnter:
          run = React(focus_.button, true);
          break;
        case kEventSpace:
          // Space counts as a click, so the focus stays on the button unless its mouseFocus or an
          // alert moves it.
          if (SpaceSelects(tk_, focus_, e.kind)) run = React(focus_.button, false);
          break;
        case kEventLeft:
        case kEventRight:
        case kEventUp:
        case kEventDown:
          // An arrow selects the next button of the group, as a click would, and the focus
          // stays on it.
          if (const int next = ArrowInGroup(kGroups, focus_.button, e.kind)) {
            focus_ = {next};
            run = React(next, false, true);
          }
          break;
        case kEventHelp:
          ShowHelpWindow(tk_, HelpTopic::kSetupDialog);
          break;
        case kEventEscape:
          tk_.CloseWindow(kSetupWindow.id);
          leave_ = true;
          break;
        default:
          break;
      }
    }
    // Still false after EXIT or Escape: React returns true just for GOTO RUN, and that ends the
    // loop at once.
    if (run) GotoRun();
    tk_.MouseHide();
  }

 private:
  // The buttons must be open before Preselect can set their states. The stored values go into the
  // program's options right here, so they stay loaded even if the user then leaves with EXIT or
  // Escape.
  void Open() {
    OpenDialog(p_, kSetupWindow, kLines);
    OpenButtons(tk_, kButtons);
    const StoredSetup stored = ReadStoredSetup(p_.workspace());
    p_.startup.Units = stored.Units;
    // Loaded but not shown: Preselect leaves the line printer group on NO, whatever value was
    // stored.
    p_.setup.LinePrinterOn = stored.LinePrinterOn;
    p_.setup.DisplayOption = stored.DisplayOption;
    p_.setup.PlotSetOn = stored.PlotSetOn;
    graphicsPrintout_ = stored.GraphicsPrintoutOn;
    Preselect();
  }

  void Preselect() {
    // A stored name that matches no unit system leaves all three units buttons unselected.
    for (const UnitsButton& b : kUnitButtons)
      if (p_.startup.Units.system() == b.units) Select(b.button);
    // A stored option outside 1 to 3 matches nothing and leaves kDisplay2 selected.
    for (const DisplayButton& b : kDisplayButtons)
      if (p_.setup.DisplayOption == b.displayOption) Select(b.button);
    // NO has the id after YES, so for set 2 a flag of -1 selects 13 and any other value selects
    // 14.
    for (int set = 1; set <= 4; ++set)
      Select(PlotSetYes(set) + (p_.setup.PlotSetOn[set - 1] == -1 ? 0 : 1));
    Select(graphicsPrintout_ == -1 ? kGraphicsYes : kGraphicsNo);
  }

  // Sets option button `id` to state 2 and the other buttons of its group to state 1.
  void Select(int id) { SelectInGroup(tk_, *GroupOf(kGroups, id), id); }
  bool Selected(int id) const { return tk_.ButtonState(id) == 2; }
  bool PrinterPresent() const { return p_.startup.LinePrinterName != "None"; }

  void NoPrinterAlert() {
    AlertBox(tk_, 4,
             "Original SetUp File shows 'Line Printer = None'|If line printer now available, "
             "rerun SetUp.",
             16, 7, 18, 60);
  }
  void NoDisplayAlert() {
    AlertBox(tk_, 4, "Cannot line print data with no display option.", 16, 7, 18, 60);
  }
  void PrintIntervalAlert() {
    // The choice is the number of the alert's button: EVERY FIFTH gives 2, and kIntervals[1] is 5.
    // Leaving the alert with Escape falls outside the range and keeps the old interval.
    const int choice = AlertBox(tk_, 1,
                                "       To avoid line printing data for every time step,|"
                                "              you may make alternative selection.||"
                                "                 Select LPRT print out interval",
                                15, 10, 20, 72, "ALL STEPS", "EVERY FIFTH", "EVERY TENTH");
    constexpr int kIntervals[] = {1, 5, 10};  // of the three buttons
    if (choice >= 1 && choice <= static_cast<int>(std::size(kIntervals)))
      p_.setup.PrintInterval = kIntervals[choice - 1];
  }

  // Acts on button `id`; true when the dialog is left to run. `arrow`: chosen with an arrow
  // key, so the focus stays on it unless an alert moves it.
  bool React(int id, bool enter, bool arrow = false) {
    const Reaction& r = kReactions[id - 1];
    // The arrow case matters for the ACCEPT pair, the one group with a mouseFocus: an arrow to NO
    // stays on NO, where a click would move on to the units.
    const int focus = arrow ? kNoFocusChange : enter ? r.enterFocus : r.mouseFocus;
    switch (r.rule) {
      case Rule::kSelect:
        // Select dereferences the group it looks up, so this rule fits option buttons and not push
        // buttons, which belong to no group.
        Select(id);
        break;
      case Rule::kPrinterYes:
        // Refused before Select, so NO stays selected. The early return keeps the focus change at
        // the end from replacing kPrinterNo with kDisplay2 after Enter.
        if (!PrinterPresent()) {
          NoPrinterAlert();
          focus_ = {kPrinterNo};
          return false;
        }
        // Selected before the interval is asked for, so Escape in that alert still leaves line
        // printing on.
        Select(kPrinterYes);
        PrintIntervalAlert();
        break;
      case Rule::kNoDisplayOption:
        // Line printing needs displayed calculations, which option 2 turns off. Enter leaves the
        // earlier display option selected, while a click takes option 2 anyway and relies on the
        // check at GOTO RUN.
        if (Selected(kPrinterYes)) {
          NoDisplayAlert();
          focus_ = {kPrinterNo};
          if (!enter) Select(kDisplay2);  // a click selects it all the same
          return false;
        }
        Select(kDisplay2);
        break;
      case Rule::kGraphicsYes:
        if (PrinterPresent()) {
          Select(kGraphicsYes);
        } else {
          NoPrinterAlert();
          Select(kGraphicsNo);
          focus_ = {kGotoRun};
        }
        break;
      case Rule::kGotoRun:
        // This check is needed even though the display button has its own: turning the printer on
        // while option 2 is already selected, as it may be at opening, raises no alert there.
        if (Selected(kPrinterYes) && Selected(kDisplay2)) {
          NoDisplayAlert();
          focus_ = {enter ? kPrinterYes : kPrinterNo};
          return false;
        }
        // The window is left open here because GotoRun still has to read the button states.
        leave_ = true;
        return true;
      case Rule::kExit:
        tk_.CloseWindow(kSetupWindow.id);
        leave_ = true;
        return false;
    }
    if (focus != kNoFocusChange) focus_ = {focus};
    return false;
  }

  void GotoRun() {
    // If no units button is selected, PlotUnits keeps its earlier value, and that value is also
    // what gets stored below.
    for (const UnitsButton& b : kUnitButtons)
      if (Selected(b.button)) p_.setup.PlotUnits = b.units;
    if (Selected(kPrinterYes) && !Selected(kPrinterNo)) p_.setup.LinePrinterOn = -1;
    if (Selected(kPrinterNo) && !Selected(kPrinterYes)) p_.setup.LinePrinterOn = 0;
    for (const DisplayButton& b : kDisplayButtons)
      if (Selected(b.button)) p_.setup.DisplayOption = b.displayOption;
    for (int set = 1; set <= 4; ++set)
      p_.setup.PlotSetOn[set - 1] = Selected(PlotSetYes(set)) ? -1 : 0;
    if (Selected(kGraphicsYes) && !Selected(kGraphicsNo)) graphicsPrintout_ = -1;
    if (Selected(kGraphicsNo) && !Selected(kGraphicsYes)) graphicsPrintout_ = 0;

    StoredSetup stored;
    stored.Units = p_.setup.PlotUnits;
    stored.LinePrinterOn = 0;  // line printing is chosen anew for every run
    stored.DisplayOption = p_.setup.DisplayOption;
    stored.PlotSetOn = p_.setup.PlotSetOn;
    stored.GraphicsPrintoutOn = graphicsPrintout_;
    // Written before the run starts, so the choices are kept however the run ends. The window can
    // close after this because the button states have all been read.
    WriteStoredSetup(p_.workspace(), stored);
    tk_.CloseWindow(kSetupWindow.id);
    // A current set still named PDEFAULT means no parameter file was chosen yet: ask for one.
    if (p_.current.SetName != "PDEFAULT")
      RunCurrentSet(p_);
    else
      RunProgramCommand(p_);
  }

  Program& p_;
  WindowToolkit& tk_;
  Focus focus_{kAcceptYes};
  bool leave_ = false;
  // Holds -1 for on and 0 for off, as in the stored setup. It is kept here because the dialog
  // carries it from file to file without putting it into the program's setup options.
  int graphicsPrintout_ = 0;
};

}  // namespace

// The object lasts for one showing, so each opening reads the stored setup again and starts with
// the focus on the first YES.
void ProgramSetupDialog(Program& program) { SetupDialog(program).Run(); }

}  // namespace vortanx
