/*
 * Asks for a parameter file in a window, simulates it on the text screen and then plots the
 * results. RunProgramCommand keeps one Focus and turns window events into an action until the user
 * runs or leaves; the name reaches RunCurrentSet through Program::ParameterFileName. RunCurrentSet
 * hands RunSimulation a ScreenRunOutput, which passes screen, printer and clock calls on to the
 * platform, and ends in PlotResults.
 */
#include "app/run_program.h"

#include <iterator>

#include "app/plot_results.h"
#include "dialogs/dialog.h"
#include "dialogs/file_list.h"

namespace vortanx {
namespace {

// Ids start at 1 because 0 in Focus means that no button, or no field, has the focus.
enum : int { kFileList = 1, kGotoRun, kExit };
constexpr DialogButton kButtons[] = {
    {kFileList, 1, "Display File Descriptions", 4, 23, kPushButton},
    {kGotoRun, 1, "GOTO RUN", 7, 22, kPushButton},
    {kExit, 1, "EXIT", 7, 45, kPushButton},
};
static_assert(std::size(kButtons) == kExit && NumberedFromOne(kButtons));
constexpr DialogField kNameField{1, 2, 50, 15, 7, 9, 8};
constexpr DialogWindow kRunWindow{3, 4, 4, 10, 75, "PROGRAM RUN"};
constexpr const char* kLines[] = {"", "             Type FileName for Run, Press ENTER", ""};
// Tab goes from the name field through the buttons and back.
constexpr FocusStop kCycle[] = {FieldStop(kNameField.id), ButtonStop(kFileList),
                                ButtonStop(kGotoRun), ButtonStop(kExit)};

void OpenNameField(WindowToolkit& tk, const std::string& text) { OpenField(tk, kNameField, text); }

}  // namespace

void ScreenRunOutput::StartScreen() {
  Platform& platform = program_.platform;
  if (platform.InGraphicsMode()) platform.LeaveGraphics();
  platform.text().Color(0, 7);
}

void ScreenRunOutput::Locate(int row, int column) { program_.screen().Locate(row, column); }

void ScreenRunOutput::Print(std::string_view text) {
  program_.screen().Print(text);
  program_.platform.MaybePresent();
}

void ScreenRunOutput::Tab() { program_.screen().Tab(); }

void ScreenRunOutput::ProgressBlock(int column) {
  TextScreen& s = program_.screen();
  s.Locate(20, column);
  // In code page 437 \xDB is a full block, so calls with successive columns build a bar along row
  // 20.
  s.PrintLine("\xDB");
  program_.platform.MaybePresent();
}

void ScreenRunOutput::PrinterLine(std::string_view line) {
  program_.platform.printer().PrintLine(line);
}

void ScreenRunOutput::WaitKey(std::string_view prompt) {
  program_.screen().Print(prompt);
  program_.platform.WaitKey();
}

std::string ScreenRunOutput::DateText() { return program_.platform.DateText(); }

double ScreenRunOutput::Now() { return program_.platform.Now(); }

void RunCurrentSet(Program& p) {
  RunSettings settings;
  settings.LinePrinterOn = p.setup.LinePrinterOn;
  settings.DisplayOption = p.setup.DisplayOption;
  settings.PrintInterval = p.setup.PrintInterval;
  ScreenRunOutput output(p);
  const RunResult result =
      RunSimulation(p.workspace(), p.ParameterFileName, settings, output, p.runData);
  // Reached only when RunSimulation returns: a run that throws copies nothing into the current set
  // and shows no plots.
  p.platform.printer().Close();
  p.current.SetName = result.set.SetName;
  p.current.Description = result.set.Description;
  p.current.TimeStep = result.set.TimeStep;
  p.current.TimeSpan = result.set.TimeSpan;
  PlotResults(p);
}

void RunProgramCommand(Program& p) {
  WindowToolkit& tk = p.toolkit;
  OpenDialog(p, kRunWindow, kLines);
  OpenNameField(tk, WithoutParExtension(p.ParameterFileName));
  OpenButtons(tk, kButtons);

  Focus focus{0, kNameField.id};
  enum class Action { kNone, kFileList, kRun, kLeave } action = Action::kNone;
  while (action != Action::kRun && action != Action::kLeave) {
    // Without this reset, a click into the name field after the file list would find kFileList
    // still set and open the list again.
    action = Action::kNone;
    const WindowEvent e = tk.DoWindowEvent(focus.button, focus.field);
    if (TabFocus(kCycle, focus, e.kind)) continue;
    switch (e.kind) {
      case kEventButton:
        action = e.button == kFileList  ? Action::kFileList
                 : e.button == kGotoRun ? Action::kRun
                 : e.button == kExit    ? Action::kLeave
                                        : Action::kNone;
        break;
      case kEventEditField:
        focus = {0, kNameField.id};
        break;
      case kEventEnter:
        // Enter in the name field only moves the focus to GOTO RUN, so starting a run from there
        // takes a second Enter.
        if (focus.field)
          focus = {kGotoRun};
        else
          action = focus.button == kFileList  ? Action::kFileList
                   : focus.button == kGotoRun ? Action::kRun
                                              : Action::kLeave;
        break;
      case kEventEscape:
        action = Action::kLeave;
        break;
      default:
        break;
    }
    if (action == Action::kFileList) {
      // A non-zero result means a set was chosen: its SetName goes into the field and the next
      // Enter runs it. Otherwise the typed name stays and the field gets the focus back.
      if (ParameterFileList(p) != 0) {
        OpenNameField(tk, p.current.SetName);
        focus = {kGotoRun};
      } else {
        focus = {0, kNameField.id};
      }
    }
  }
  if (action == Action::kRun) {
    // The name is read before the window with its field closes. PDEFAULT in the field becomes
    // PDEFAULT.PAR, the reverse of WithoutParExtension above.
    p.ParameterFileName = tk.EditFieldText(kNameField.id) + ".PAR";
    tk.CloseWindow(kRunWindow.id);
    tk.MouseHide();
    RunCurrentSet(p);
  }
  CloseDialog(p, kRunWindow.id);
}

}  // namespace vortanx
