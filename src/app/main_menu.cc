#include "app/main_menu.h"

#include <new>
#include <string>

#include "app/error_handler.h"
#include "app/run_program.h"
#include "dialogs/comparison_dialog.h"
#include "dialogs/entry_form.h"
#include "dialogs/help.h"
#include "dialogs/plot_variables.h"
#include "dialogs/setup_dialog.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/program_error.h"
#include "title/graphic_title.h"

namespace vortanx {
namespace {

constexpr double kTitleSeconds = 3;

// What a menu item does.
enum class Command {
  kNone,  // a menu's title, a separator, the "Exit" items: the menu closes, nothing else
  kParameterFile,
  kProgramSetUp,
  kRunProgram,
  kExitProgram,
  kPlotRunVariables,
  kCompareRuns,
  kUseSI,
  kUseMKS,
  kUseEnglish,
};

// The menu bar: menu, item, text, access key position, command.
struct MenuEntry {
  int menu, item;
  const char* text;
  int accessPos;
  Command command;
};
constexpr MenuEntry kMenuBar[] = {
    {1, 0, "MAIN MENU", 1, Command::kNone},
    {1, 1, "Parameter File", 1, Command::kParameterFile},
    {1, 2, "Program SetUp", 9, Command::kProgramSetUp},
    {1, 3, "Run Program", 1, Command::kRunProgram},
    {1, 4, "-", 1, Command::kNone},
    {1, 5, "Exit Program", 2, Command::kExitProgram},
    {2, 0, "PLOT DATA", 1, Command::kNone},
    {2, 1, "Plot Run Variables", 1, Command::kPlotRunVariables},
    {2, 2, "Compare Different Runs", 1, Command::kCompareRuns},
    {2, 3, "-", 1, Command::kNone},
    {2, 4, "Exit", 2, Command::kNone},
    {3, 0, "UNITS", 1, Command::kNone},
    {3, 1, "Use SI Units", 5, Command::kUseSI},
    {3, 2, "Use MKS Units", 5, Command::kUseMKS},
    {3, 3, "Use English Units", 5, Command::kUseEnglish},
    {3, 4, "-", 1, Command::kNone},
    {3, 5, "Exit", 2, Command::kNone},
};
// "Exit Program", which the shortcut Ctrl+X chooses as well.
constexpr MenuEntry kExitProgramEntry = kMenuBar[5];
static_assert(kExitProgramEntry.command == Command::kExitProgram);

Command CommandOf(const MenuChoice& choice) {
  for (const MenuEntry& e : kMenuBar)
    if (e.menu == choice.menu && e.item == choice.item) return e.command;
  return Command::kNone;
}
constexpr int kCtrlX = 24;

void ResetSetupOptions(Program& p) {
  p.setup.LinePrinterOn = 0;
  p.setup.DisplayOption = 3;
  p.setup.PlotSetOn = {-1, -1, -1, -1};
}

void ShowGraphicTitle(Program& p) {
  Platform& platform = p.platform;
  platform.text().Clear();
  const int mode = GraphicsModeOf(p.startup);
  platform.EnterGraphics(mode);
  DrawGraphicTitle(platform.graphics(), mode, p.startup.ScreenWidth, p.startup.ScreenHeight);
  platform.Present();
  platform.Pause(kTitleSeconds);
  platform.LeaveGraphics();
}

// The UNITS menu's item of the unit system in force carries a dot after its text.
constexpr unsigned char kInForceMark = 7;

void DefineMenuBar(Program& p) {
  MenuBar& bar = p.menuBar;
  const UnitSystem inForce = p.startup.Units.ValueOr(UnitSystem::kSI);
  for (const MenuEntry& e : kMenuBar) {
    const bool marked = (e.command == Command::kUseSI && inForce == UnitSystem::kSI) ||
                        (e.command == Command::kUseMKS && inForce == UnitSystem::kMKS) ||
                        (e.command == Command::kUseEnglish && inForce == UnitSystem::kEnglish);
    bar.SetMenuItem(e.menu, e.item, 1,
                    marked ? std::string(e.text) + " " + static_cast<char>(kInForceMark) : e.text,
                    e.accessPos);
  }
  bar.SetHelp([&p] { ShowHelpWindow(p.toolkit, HelpTopic::kMainMenu); });
  bar.MenuShortcutKey(kExitProgramEntry.menu, kExitProgramEntry.item, kCtrlX);
  bar.MenuColors(0, 3, 14, 8, 12, 0, 14);
  bar.MenuLayout();
  bar.DrawMenuBar();
}

// One pass of the command loop: waits for a menu command and carries it out. Returns true
// when the main screen must be set up again (after a dialog command).
bool CommandPass(Program& p) {
  WindowToolkit& tk = p.toolkit;
  if (p.haveCurrentSet) p.current = ReadParameterFile(p.workspace(), p.ParameterFileName);
  p.menuBar.MenuReset();
  tk.WindowToolkitReset();
  tk.MouseShow();
  DefineMenuBar(p);
  tk.MouseShow();
  for (std::string key; (key = p.menuBar.MenuKeyRead()) != "menu";)
    if (key == "F1" || key == "?") ShowHelpWindow(tk, HelpTopic::kMainMenu);
  switch (CommandOf(p.menuBar.MenuEventQuery())) {
    case Command::kParameterFile:
      ParameterEntryForm(p);
      return true;
    case Command::kProgramSetUp:
      ProgramSetupDialog(p);
      return true;
    case Command::kRunProgram:
      RunProgramCommand(p);
      return true;
    case Command::kPlotRunVariables:
      PlotVariablesDialog(p);
      return true;
    case Command::kCompareRuns:
      ComparisonDialog(p);
      return true;
    case Command::kExitProgram:
      p.exitFlag = true;
      return false;
    case Command::kUseSI:
      UseUnits(p, UnitSystem::kSI);
      return false;
    case Command::kUseMKS:
      UseUnits(p, UnitSystem::kMKS);
      return false;
    case Command::kUseEnglish:
      UseUnits(p, UnitSystem::kEnglish);
      return false;
    case Command::kNone:
      return false;
  }
  return false;
}

// The exit status of a fatal error, whose one line goes to `*fatal` when asked for.
int Fatal(const ProgramError& error, std::string* fatal) {
  if (fatal) *fatal = ReportOf(error).line;
  return 1;
}

}  // namespace

void ShowTextTitle(Program& p) {
  TextScreen& s = p.screen();
  s.Color(1, 7);
  s.Clear();
  s.Locate(3, 1);
  const std::string lines[] = {
      " " + std::string(75, '*'),
      "",
      std::string(32, ' ') + "VORTANX",
      "",
      "              Simulation Software for ElectroMagnetic Forming",
      "                                   of",
      "                       Thin Wall Tubing    ver(2.0)",
      "",
      "",
      "          A capacitor bank discharges through a forming coil;",
      "          the coil's magnetic pressure drives the tube outward.",
      "",
      "          Enter a parameter set, run it, and plot the six series.",
      "                     Press any key to continue.",
      "",
      " " + std::string(76, '*'),
  };
  for (const auto& line : lines) s.PrintLine(line);
  p.platform.Pause(kTitleSeconds);
}

void StartUp(Program& p) {
  p.startup = ReadStartupSettings(p.workspace());
  p.startupRead = true;
  p.setup.LinePrinterOn = 0;
  p.setup.PlotSetOn = {-1, -1, -1, -1};
  StoredSetup first;
  first.Units = p.startup.Units;
  first.LinePrinterOn = p.setup.LinePrinterOn;
  first.DisplayOption = p.setup.DisplayOption;
  first.PlotSetOn = p.setup.PlotSetOn;
  first.GraphicsPrintoutOn = p.startup.PrinterPresent();
  WriteStoredSetup(p.workspace(), first);

  if (p.startup.TitleSetting == "Skip") {
    ShowTextTitle(p);
  } else if (p.startup.ScreenMode == 10) {
    TextScreen& s = p.screen();
    s.Clear();
    s.Locate(5, 10);
    s.Print("  Skipping initial graphic screen!");
    p.platform.Pause(1);
    ShowTextTitle(p);
  } else {
    ShowGraphicTitle(p);
  }
  p.entryUnits = EntryUnitsFor(p.startup.Units.ValueOr(UnitSystem::kSI));
}

std::string MainScreenHint(bool insideTmux) {
  std::string hint = insideTmux ? "  F1 Help  F10 Menu" : "  F1 Help  F10/Alt Menu";
  hint += "  Arrows Move  Enter Choose  Esc Close  Ctrl+X Exit";
  hint.resize(TextScreen::kCols, ' ');
  return hint;
}

void DrawMainScreen(Program& p) {
  TextScreen& s = p.screen();
  s.Color(3, 7);
  s.Clear();
  s.Locate(2, 1);
  const std::string side = std::string(1, '\xB3') + std::string(78, ' ') + '\xB3';
  for (int r = 2; r <= 23; ++r) s.Print(side);
  s.Print(std::string(1, '\xC0') + std::string(78, '\xC4') + '\xD9');
  s.Color(0, 3);
  s.Locate(25, 1);
  s.Print(MainScreenHint(p.platform.backend().InsideTmux()));
}

void LoadCurrentSet(Program& p) {
  p.current = ReadParameterFile(p.workspace(), p.ParameterFileName);
  p.LoadedValuesText = ValuesText(p.current);
  p.haveCurrentSet = true;
}

void MainScreenSetUp(Program& p) {
  p.runData.Clear();
  p.PlotActive = 0;
  if (p.platform.InGraphicsMode()) p.platform.LeaveGraphics();
  DrawMainScreen(p);
  p.haveCurrentSet = false;
  try {
    p.ParameterFileName = ReadParameterFileName(p.workspace());
    LoadCurrentSet(p);
  } catch (const ProgramError& e) {
    // Without its current set the main screen would fail again at once; it goes on with no
    // current set, so the menu stays usable and Exit works.
    if (OutcomeOf(e.code()) != ErrorOutcome::kRestart) throw;
    HandleError(p, e);
    DrawMainScreen(p);
  }
  ResetSetupOptions(p);
}

void UseUnits(Program& p, UnitSystem units) {
  p.startup.Units = units;
  if (p.startupRead) WriteStartupSettings(p.workspace(), p.startup);
  p.entryUnits = EntryUnitsFor(units);
  if (p.haveCurrentSet) LoadCurrentSet(p);
}

int RunInteractive(Program& p, std::string* fatal) {
  // The printer-present flag and the title depend on "StartUp.set"; without it the program
  // runs with SI units, the text title skipped and no printer.
  enum class Next { kMainScreen, kSetupDialog, kCommand };
  Next next = Next::kMainScreen;
  try {
    StartUp(p);
  } catch (const ProgramError& e) {
    // A fault after the settings were read (a screen mode the title cannot use, say) keeps
    // them; when the file could not be read the defaults stand in, never to be written back.
    p.entryUnits = EntryUnitsFor(p.startup.Units.ValueOr(UnitSystem::kSI));
    if (HandleError(p, e) == ErrorOutcome::kFatal) return Fatal(e, fatal);
  }
  for (;;) {
    try {
      if (next == Next::kSetupDialog) {
        // After a printer error the user may switch line printing off before going on.
        next = Next::kMainScreen;
        ProgramSetupDialog(p);
      }
      if (next == Next::kMainScreen) MainScreenSetUp(p);
      next = Next::kCommand;
      while (!p.exitFlag) {
        if (CommandPass(p)) {
          next = Next::kMainScreen;
          break;
        }
      }
      if (p.exitFlag) break;
    } catch (const std::bad_alloc&) {
      const ProgramError outOfMemory(kOutOfMemory);
      HandleError(p, outOfMemory);
      return Fatal(outOfMemory, fatal);
    } catch (const ProgramError& e) {
      switch (HandleError(p, e)) {
        case ErrorOutcome::kFatal:
          return Fatal(e, fatal);
        case ErrorOutcome::kPrinter:
          next = Next::kSetupDialog;
          break;
        case ErrorOutcome::kRestart:
          next = Next::kMainScreen;
          break;
      }
    }
  }
  p.screen().Color(7, 0);
  p.screen().Clear();
  p.platform.Present();
  return 0;
}

}  // namespace vortanx
