#include "dialogs/setup_dialog.h"

#include "app/run_program.h"
#include "dialogs/dialog.h"
#include "platform/toolkit/alert_box.h"

namespace vortanx {
namespace {

constexpr DialogWindow kSetupWindow{2, 4, 3, 23, 77, "PROGRAM SETUP"};
constexpr int kButtonCount = 22;
enum {
  kAcceptYes = 1,
  kAcceptNo = 2,
  kUnitsSI = 3,
  kUnitsMKS = 4,
  kUnitsEnglish = 5,
  kPrinterYes = 6,
  kPrinterNo = 7,
  kDisplay2 = 8,
  kDisplay3 = 9,
  kDisplay1 = 10,
  kPlotSet1Yes = 11,
  kGraphicsYes = 19,
  kGraphicsNo = 20,
  kGotoRun = 21,
  kExit = 22,
};

struct SetupButton {
  int kind;
  const char* text;
  int row, col, state;
};
constexpr SetupButton kButtons[kButtonCount + 1] = {
    {},
    {kOptionButton, "YES", 2, 35, 2},
    {kOptionButton, "NO", 2, 45, 1},
    {kOptionButton, "SI", 4, 35, 1},
    {kOptionButton, "MKS", 4, 45, 1},
    {kOptionButton, "ENGLISH", 4, 55, 1},
    {kOptionButton, "YES", 6, 45, 1},
    {kOptionButton, "NO", 6, 55, 2},
    {kOptionButton, "", 9, 5, 2},
    {kOptionButton, "", 10, 5, 1},
    {kOptionButton, "", 11, 5, 1},
    {kOptionButton, "YES", 14, 60, 1},
    {kOptionButton, "NO", 14, 70, 1},
    {kOptionButton, "YES", 15, 60, 1},
    {kOptionButton, "NO", 15, 70, 1},
    {kOptionButton, "YES", 16, 60, 1},
    {kOptionButton, "NO", 16, 70, 1},
    {kOptionButton, "YES", 17, 60, 1},
    {kOptionButton, "NO", 17, 70, 1},
    {kOptionButton, "YES", 19, 50, 1},
    {kOptionButton, "NO", 19, 60, 1},
    {kPushButton, "GOTO RUN", 21, 15, 2},
    {kPushButton, "EXIT", 21, 50, 1},
};

// The option groups: accept default setup, plot units, line printer, display option, plot
// sets 1 to 4, graphics printout. Each holds one selected button.
constexpr OptionGroup kGroups[] = {{1, 2},   {3, 5},   {6, 7},   {8, 10}, {11, 12},
                                   {13, 14}, {15, 16}, {17, 18}, {19, 20}};
// Tab goes round the buttons in id order.
constexpr auto kCycle = ButtonStops<kButtonCount>(1);

constexpr const char* kLines[] = {
    " 1.  Select Option - Press <ENTER>  ",
    "      ACCEPT DEFAULT SETUP",
    "",
    " 2.  Select Units for Plotting",
    "",
    " 3.  Send Calculation Data to Line Printer",
    "",
    " 4.  Select Calculation Data Display & Plot Option",
    "        SAVE & PLOT DATA - NO DISPLAY OF CALCULATIONS",
    "        DISPLAY CALCULATIONS, SAVE & PLOT DATA",
    "        DISPLAY CALCULATION DATA ONLY - NO PLOTS",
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
// Enter (0 keeps it). Plain option buttons are selected in their group; the others have a rule
// of their own.
enum class Rule { kSelect, kPrinterYes, kNoDisplayOption, kGraphicsYes, kGotoRun, kExit };
struct Reaction {
  Rule rule;
  int mouseFocus;
  int enterFocus;
};
constexpr Reaction kReactions[kButtonCount + 1] = {
    {Rule::kSelect, 0, 0},            // no button 0
    {Rule::kSelect, 21, 21},          // 1 accept default setup: YES
    {Rule::kSelect, 3, 3},            // 2 accept default setup: NO
    {Rule::kSelect, 0, 6},            // 3 SI
    {Rule::kSelect, 0, 6},            // 4 MKS
    {Rule::kSelect, 0, 6},            // 5 ENGLISH
    {Rule::kPrinterYes, 0, 8},        // 6 line printer YES
    {Rule::kSelect, 0, 8},            // 7 line printer NO
    {Rule::kNoDisplayOption, 0, 11},  // 8 save & plot, no display
    {Rule::kSelect, 0, 11},           // 9
    {Rule::kSelect, 0, 11},           // 10
    {Rule::kSelect, 0, 13},           // 11 plot set 1
    {Rule::kSelect, 0, 13},           // 12
    {Rule::kSelect, 0, 15},           // 13 plot set 2
    {Rule::kSelect, 0, 15},           // 14
    {Rule::kSelect, 0, 17},           // 15 plot set 3
    {Rule::kSelect, 0, 17},           // 16
    {Rule::kSelect, 0, 19},           // 17 plot set 4
    {Rule::kSelect, 0, 19},           // 18
    {Rule::kGraphicsYes, 0, 21},      // 19 graphics printout YES
    {Rule::kSelect, 0, 21},           // 20 graphics printout NO
    {Rule::kGotoRun, 0, 0},           // 21
    {Rule::kExit, 0, 0},              // 22
};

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
          if (e.button >= 1 && e.button <= kButtonCount) run = React(e.button, false);
          break;
        case kEventEnter:
          run = React(focus_.button, true);
          break;
        case kEventEscape:
          tk_.CloseWindow(kSetupWindow.id);
          leave_ = true;
          break;
        default:
          break;
      }
    }
    if (run) GotoRun();
    tk_.MouseHide();
  }

 private:
  void Open() {
    OpenDialog(p_, kSetupWindow, kLines);
    for (int id = 1; id <= kButtonCount; ++id) {
      const SetupButton& b = kButtons[id];
      tk_.OpenButton(id, b.state, b.text, b.row, b.col, b.kind);
    }
    const StoredSetup stored = ReadStoredSetup(p_.workspace());
    p_.startup.Units = stored.Units;
    p_.setup.LinePrinterOn = stored.LinePrinterOn;
    p_.setup.DisplayOption = stored.DisplayOption;
    p_.setup.PlotSetOn = stored.PlotSetOn;
    graphicsPrintout_ = stored.GraphicsPrintoutOn;
    Preselect();
  }

  void Preselect() {
    const std::string& units = p_.startup.Units;
    if (units == "SI")
      Select(kUnitsSI);
    else if (units == "MKS")
      Select(kUnitsMKS);
    else if (units == "English")
      Select(kUnitsEnglish);
    switch (p_.setup.DisplayOption) {
      case 1:
        Select(kDisplay1);
        break;
      case 2:
        Select(kDisplay2);
        break;
      case 3:
        Select(kDisplay3);
        break;
      default:
        break;
    }
    for (int set = 0; set < 4; ++set)
      Select(kPlotSet1Yes + 2 * set + (p_.setup.PlotSetOn[set] == -1 ? 0 : 1));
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
    const int choice = AlertBox(tk_, 1,
                                "       To avoid line printing data for every time step,|"
                                "              you may make alternative selection.||"
                                "                 Select LPRT print out interval",
                                15, 10, 20, 72, "ALL STEPS", "EVERY FIFTH", "EVERY TENTH");
    constexpr int kIntervals[] = {0, 1, 5, 10};
    if (choice >= 1 && choice <= 3) p_.setup.PrintInterval = kIntervals[choice];
  }

  // Acts on button `id`; true when the dialog is left to run.
  bool React(int id, bool enter) {
    const Reaction& r = kReactions[id];
    const int focus = enter ? r.enterFocus : r.mouseFocus;
    switch (r.rule) {
      case Rule::kSelect:
        Select(id);
        break;
      case Rule::kPrinterYes:
        if (!PrinterPresent()) {
          NoPrinterAlert();
          focus_ = {kPrinterNo};
          return false;
        }
        Select(kPrinterYes);
        PrintIntervalAlert();
        break;
      case Rule::kNoDisplayOption:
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
        if (Selected(kPrinterYes) && Selected(kDisplay2)) {
          NoDisplayAlert();
          focus_ = {enter ? kPrinterYes : kPrinterNo};
          return false;
        }
        leave_ = true;
        return true;
      case Rule::kExit:
        tk_.CloseWindow(kSetupWindow.id);
        leave_ = true;
        return false;
    }
    if (focus != 0) focus_ = {focus};
    return false;
  }

  void GotoRun() {
    if (Selected(kUnitsSI))
      p_.setup.PlotUnits = "SI";
    else if (Selected(kUnitsMKS))
      p_.setup.PlotUnits = "MKS";
    else if (Selected(kUnitsEnglish))
      p_.setup.PlotUnits = "English";
    if (Selected(kPrinterYes) && !Selected(kPrinterNo)) p_.setup.LinePrinterOn = -1;
    if (Selected(kPrinterNo) && !Selected(kPrinterYes)) p_.setup.LinePrinterOn = 0;
    if (Selected(kDisplay2))
      p_.setup.DisplayOption = 2;
    else if (Selected(kDisplay3))
      p_.setup.DisplayOption = 3;
    else if (Selected(kDisplay1))
      p_.setup.DisplayOption = 1;
    for (int set = 0; set < 4; ++set)
      p_.setup.PlotSetOn[set] = Selected(kPlotSet1Yes + 2 * set) ? -1 : 0;
    if (Selected(kGraphicsYes) && !Selected(kGraphicsNo)) graphicsPrintout_ = -1;
    if (Selected(kGraphicsNo) && !Selected(kGraphicsYes)) graphicsPrintout_ = 0;

    StoredSetup stored;
    stored.Units = p_.setup.PlotUnits;
    stored.LinePrinterOn = 0;  // line printing is chosen anew for every run
    stored.DisplayOption = p_.setup.DisplayOption;
    stored.PlotSetOn = p_.setup.PlotSetOn;
    stored.GraphicsPrintoutOn = graphicsPrintout_;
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
  Focus focus_{1};
  bool leave_ = false;
  int graphicsPrintout_ = 0;
};

}  // namespace

void ProgramSetupDialog(Program& program) { SetupDialog(program).Run(); }

}  // namespace vortanx
