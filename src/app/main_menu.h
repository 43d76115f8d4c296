// The program's top level: start-up, the main screen with its menu bar, the command loop and
// the way back after an error.
#pragma once

#include <string>

#include "app/program.h"

namespace vortanx {

// Runs the interactive program to its end. Returns the exit status: 0 after "Exit Program",
// 1 after a fatal error (its alert has been shown), whose one line, naming the file and the
// failure where a file failed, goes to `*fatal` unless it is null.
int RunInteractive(Program& program, std::string* fatal = nullptr);

// The pieces, for tests.
// Start-up: reads "StartUp.set", writes the first "DEFAULT.SET", shows the title, chooses the
// entry units. Throws ProgramError (a missing "StartUp.set" is 53).
void StartUp(Program& program);
// Main screen set-up: clears and draws the main screen, loads the current parameter set
// through PNamDflt and resets the setup options. A missing PNamDflt or parameter file shows
// "File not found." and leaves the program with no current set (the menu stays usable).
void MainScreenSetUp(Program& program);
// Loads the current set from ParameterFileName and makes its value texts.
void LoadCurrentSet(Program& program);
// One unit command: Units becomes `units` (rewriting "StartUp.set" when it was read), and the
// entry units and the current set's value texts follow.
void UseUnits(Program& program, UnitSystem units);

// The main screen's hint line (80 columns): the keys of the menus; inside tmux, where Alt with
// a letter may not arrive, F10 alone.
std::string MainScreenHint(bool insideTmux);

// The texts of the text title and the main screen, shown as they stand.
void ShowTextTitle(Program& program);
void DrawMainScreen(Program& program);

}  // namespace vortanx
