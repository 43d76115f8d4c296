#include "dialogs/plot_variables.h"

#include <string>

#include "dialogs/file_list.h"
#include "platform/toolkit/window_toolkit.h"
#include "plot/plot_results.h"

namespace vortanx {
namespace {

enum {
  kPlotFiles = 1,
  kSI = 2,
  kMKS = 3,
  kEnglish = 4,
  kSet1Yes = 5,  // set s has YES at 3 + 2s and NO at 4 + 2s
  kSet4No = 12,
  kGotoPlot = 13,
  kExit = 14,
};
constexpr int kWindow = 4;
constexpr int kNameField = 1;

struct ButtonSpec {
  int id, state;
  const char* text;
  int row, col, kind;
};
constexpr ButtonSpec kButtons[] = {
    {1, 1, "Display Plot Files", 2, 48, kPushButton},
    {2, 2, "SI", 4, 35, kOptionButton},
    {3, 1, "MKS", 4, 45, kOptionButton},
    {4, 1, "English", 4, 55, kOptionButton},
    {5, 2, "YES", 7, 60, kOptionButton},
    {6, 1, "NO", 7, 70, kOptionButton},
    {7, 2, "YES", 8, 60, kOptionButton},
    {8, 1, "NO", 8, 70, kOptionButton},
    {9, 2, "YES", 9, 60, kOptionButton},
    {10, 1, "NO", 9, 70, kOptionButton},
    {11, 2, "YES", 10, 60, kOptionButton},
    {12, 1, "NO", 10, 70, kOptionButton},
    {13, 2, "GOTO PLOT", 12, 15, kPushButton},
    {14, 1, "EXIT", 12, 50, kPushButton},
};

// An option button's group (first and last id) and the focus after selecting it.
struct Group {
  int first, last, next;
};
constexpr Group kGroups[] = {
    {kSI, kEnglish, kSet1Yes}, {5, 6, 7}, {7, 8, 9}, {9, 10, 11}, {11, kSet4No, kGotoPlot}};

const Group* GroupOf(int button) {
  for (const Group& g : kGroups)
    if (button >= g.first && button <= g.last) return &g;
  return nullptr;
}

void OpenNameField(WindowToolkit& tk, const std::string& text) {
  tk.OpenEditField(kNameField, text, 2, 32, 15, 7, 9, 8);
}

}  // namespace

void PlotVariablesDialog(Program& p) {
  WindowToolkit& tk = p.toolkit;
  tk.WindowToolkitReset();
  p.menuBar.MenuReset();
  tk.MouseShow();
  tk.OpenWindow(kWindow, 4, 3, 16, 77, 0, 3, 4, 3, 14, false, false, false, true, 1,
                "PLOT VARIABLES");
  tk.LocateInWindow(1, 1);
  const char* const lines[] = {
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
  for (const char* line : lines) tk.PrintInWindow(line, 1);
  OpenNameField(tk, WithoutParExtension(p.ParameterFileName));
  for (const ButtonSpec& b : kButtons) tk.OpenButton(b.id, b.state, b.text, b.row, b.col, b.kind);

  int focus = 0, field = kNameField;
  auto focusOn = [&](int button) {
    focus = button;
    field = 0;
  };
  enum class Outcome { kOpen, kPlot, kLeave } outcome = Outcome::kOpen;
  // The reaction to a button, the same for a click and for Enter on it.
  auto react = [&](int button) {
    if (button == kPlotFiles) {
      if (PlotFileList(p) > 0) OpenNameField(tk, p.current.SetName);
      field = kNameField;  // the focus button stays as it was
    } else if (const Group* g = GroupOf(button)) {
      for (int b = g->first; b <= g->last; ++b) tk.SetButtonState(b, b == button ? 2 : 1);
      focusOn(g->next);
    } else if (button == kGotoPlot) {
      outcome = Outcome::kPlot;
    } else if (button == kExit) {
      outcome = Outcome::kLeave;
    }
  };
  while (outcome == Outcome::kOpen) {
    const WindowEvent e = tk.DoWindowEvent(focus, field);
    switch (e.kind) {
      case kEventButton:
        react(e.button);
        break;
      case kEventEditField:
        focusOn(0), field = kNameField;
        break;
      case kEventEnter:
        if (focus != 0)
          react(focus);
        else if (field == kNameField)
          focusOn(kSI);
        break;
      case kEventTab:
        if (field == kNameField)
          focusOn(kPlotFiles);
        else if (focus == kExit)
          focusOn(0), field = kNameField;
        else
          focusOn(focus + 1);
        break;
      case kEventShiftTab:
        if (field == kNameField)
          focusOn(kExit);
        else if (focus == kPlotFiles)
          focusOn(0), field = kNameField;
        else
          focusOn(focus - 1);
        break;
      case kEventEscape:
        outcome = Outcome::kLeave;
        break;
      default:
        break;
    }
  }
  if (outcome == Outcome::kPlot) {
    p.ParameterFileName = tk.EditFieldText(kNameField) + ".PAR";
    if (tk.ButtonState(kSI) == 2) p.setup.PlotUnits = "SI";
    if (tk.ButtonState(kMKS) == 2) p.setup.PlotUnits = "MKS";
    if (tk.ButtonState(kEnglish) == 2) p.setup.PlotUnits = "English";
    for (int s = 1; s <= 4; ++s) p.setup.PlotSetOn[s - 1] = tk.ButtonState(3 + 2 * s) == 2 ? -1 : 0;
  }
  tk.CloseEditField(0);
  tk.CloseWindow(0);
  tk.MouseHide();
  if (outcome == Outcome::kPlot) PlotResults(p);
}

}  // namespace vortanx
