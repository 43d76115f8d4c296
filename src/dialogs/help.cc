/*
 * Holds the fixed help text of the screens and dialogs, shows it in a window on top of them, and
 * breaks free text into indented lines. A HelpTopic goes through HelpFor, which builds a title and
 * lines already cut to length, to ShowHelpWindow, which fits a centered window around them, blocks
 * until a key or click and then puts the cursor back. WrapText stands apart from that path, since
 * the help lines are printed as written. Nothing is kept between calls.
 */
#include "dialogs/help.h"

#include <algorithm>

namespace vortanx {
namespace {

// One number opens and closes the window. It differs from the 6 and 7 of the plot text windows,
// which stay open beneath while their help is shown.
constexpr int kHelpWindow = 98;
const char* const kCloseHint = "  Esc or any key Close";

}  // namespace

// Fills each line greedily with whole words. With width 10 and a two-blank indent the room is 8:
// "plot the run" puts "plot the" (4 + 1 + 3 = 8) on the first line, and "run" would need 12, so it
// starts the second. The result always has at least one line.
std::vector<std::string> WrapText(std::string_view text, int width, std::string_view indent) {
  std::vector<std::string> lines;
  std::string line;
  const auto flush = [&] {
    lines.push_back(std::string(indent) + line);
    line.clear();
  };
  // The cast keeps the subtraction signed, so an indent longer than the width gives a negative
  // number rather than a huge one. The room is then 1 and each word gets its own line, because two
  // words and their blank need at least 3.
  const int room = std::max(1, width - static_cast<int>(indent.size()));
  std::size_t at = 0;
  while (at < text.size()) {
    // A line break ends the line even when nothing is on it, so "a\n\nb" keeps its empty line,
    // which still carries the indent.
    if (text[at] == '\n') {
      flush();
      ++at;
      continue;
    }
    // Blanks only separate words: a run of them counts as one, and those at the start of a line
    // are dropped.
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    // The character at `at` is neither a blank nor a line break here, so the word has at least one
    // character and the outer loop always moves on.
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const std::string_view word = text.substr(at, end - at);
    const int need = static_cast<int>(line.size() + (line.empty() ? 0 : 1) + word.size());
    // Words are never split. Testing for an empty line first keeps a word longer than the room
    // from pushing out a blank line ahead of itself.
    if (!line.empty() && need > room) flush();
    if (!line.empty()) line += ' ';
    line += word;
    at = end;
  }
  // Stores the last, unfinished line. Text ending in a line break gets no extra line after it,
  // while empty text still gives one line holding just the indent.
  if (!line.empty() || lines.empty()) flush();
  return lines;
}

// Builds a fresh HelpText on each call. The lines are not wrapped later, so an edited line has to
// keep within kHelpWidth itself, and the texts name keys that the dialogs handle in their own
// code, so both need changing together.
HelpText HelpFor(HelpTopic topic) {
  switch (topic) {
    case HelpTopic::kMainMenu:
      return {"HELP - MENUS",
              {
                  "MAIN MENU",
                  "  Parameter File    enter or change a parameter set, save it as NAME.PAR",
                  "  Program SetUp     units, line printing, the display during a run, the",
                  "                    plot sets and graphics printout; then the run",
                  "  Run Program       run a stored parameter file",
                  "  Exit Program      leave the program (Ctrl+X)",
                  "PLOT DATA",
                  "  Plot Run Variables       plot the series of a stored run",
                  "  Compare Different Runs   one variable of two or three runs in one plot",
                  "UNITS",
                  "  Use SI, MKS or English Units: the units of the entry form and the",
                  "  plots; the system in force is marked with a dot",
                  "",
                  "F10 (or Alt with the menu's first letter) opens the menus, the arrows",
                  "move, Enter chooses, Esc closes a menu. A click chooses too.",
              }};
    case HelpTopic::kEntryForm:
      return {"HELP - PARAMETER FILE",
              {
                  "Type a template file name and press Enter to load its values, or",
                  "choose one with Display File Descriptions. Change the values (in the",
                  "units shown), give a name under Save as File Name and a description.",
                  "",
                  "SAVE        checks every value against its limits and stores NAME.PAR",
                  "GOTO SETUP  goes on to the program setup with the values as typed",
                  "            (a changed set is stored as TEMP.PAR)",
                  "EXIT        leaves the form; Esc asks first when values were changed",
                  "",
                  "Entering a field selects its text: typing replaces it; BackSpace and",
                  "Delete erase, Home, End and the arrows move, Insert switches between",
                  "inserting and overwriting. Up shows the limits of the value's field.",
                  "F1 on a value's field tells what the value is.",
              }};
    case HelpTopic::kSetupDialog:
      return {"HELP - PROGRAM SETUP",
              {
                  "1. ACCEPT DEFAULT SETUP  YES runs with the setup shown; NO walks the",
                  "   groups one by one.",
                  "2. The units of the plots.",
                  "3. YES prints each step's data on the line printer (not with the",
                  "   SAVE & PLOT - NO DISPLAY option).",
                  "4. SAVE & PLOT DATA - NO DISPLAY: a progress bar, the run's summary,",
                  "   then the plots. DISPLAY CALCULATIONS: each step's report on the",
                  "   screen, then the plots. DISPLAY ONLY - NO PLOTS: the reports alone.",
                  "5. The plot sets drawn after the run.",
                  "6. YES lets P print a plot screen.",
                  "GOTO RUN runs the current set (or asks for one); EXIT goes back.",
                  "",
                  "Tab moves between the controls, the arrows move and select inside a",
                  "group, Space or a click selects, Enter selects and moves on.",
              }};
    case HelpTopic::kRunDialog:
      return {"HELP - PROGRAM RUN",
              {
                  "Type the name of a parameter file (without .PAR) and press Enter, or",
                  "choose one with Display File Descriptions.",
                  "GOTO RUN runs it with the program setup; EXIT or Esc goes back.",
              }};
    case HelpTopic::kPlotVariables:
      return {"HELP - PLOT VARIABLES",
              {
                  "Type the name of a stored run (without .PAR) or choose one with",
                  "Display Plot Files. Choose the units and the plot sets, then GOTO PLOT.",
                  "The units in force are selected when the dialog opens.",
                  "",
                  "Tab moves, the arrows move and select inside a group, Space or a click",
                  "selects, Enter selects and moves on, Esc goes back.",
              }};
    case HelpTopic::kComparisonDialog:
      return {"HELP - COMPARISON PLOTS",
              {
                  "Type the names of two or three stored runs (the third may stay empty),",
                  "or choose them with Display Plot FileNames: the list fills the name",
                  "field left last. Choose the units and the one variable to compare,",
                  "then GOTO PLOT. The units in force are selected when the dialog opens.",
                  "",
                  "Tab moves, the arrows move and select inside a group, Space or a click",
                  "selects, Enter selects and moves on, Esc goes back.",
              }};
    // The Esc sentence rests on TextWindow, which stores the fields' texts when it opens and
    // replaces them only on an accept.
    case HelpTopic::kPlotTexts:
      return {"HELP - TEXT FOR PLOT",
              {
                  "YES draws the plot with the texts shown. NO lets you edit the text",
                  "lines first; Accept Revised Text then draws it. Esc draws it with the",
                  "texts as they were when the window opened.",
              }};
    case HelpTopic::kFileList:
      return {"HELP - FILE LIST",
              {
                  "The arrows, PgUp and PgDn move through the list, Enter or a click",
                  "chooses a file, Esc goes back without a choice.",
              }};
    case HelpTopic::kRunScreen:
      return {"HELP - RUN",
              {
                  "The run's report: the parameters it verified, each step's report when",
                  "the calculations are displayed, how the run ended and its summary.",
                  "",
                  "PgUp and PgDn page through the whole report, Up and Down move one line,",
                  "Home and End go to its start and end. Any other key or a click goes on.",
              }};
    case HelpTopic::kPlotScreen:
      return {"HELP - PLOT",
              {
                  "X, Esc or a click   leaves the plot (the next plot set follows)",
                  "S                   saves the screen as a PNG picture in the workspace",
                  "P                   prints the screen (with a line printer set up)",
              }};
  }
  // Each case above returns, so this is reached only by a value that is not one of the
  // enumerators; it gives an empty title and no lines.
  return {};
}

void ShowHelpWindow(WindowToolkit& tk, const HelpText& help) {
  TextScreen& s = tk.screen();
  // Lines beyond this limit are not shown, as the window does not scroll; a longer topic has to be
  // shortened.
  const int rows = std::min(static_cast<int>(help.lines.size()), TextScreen::kRows - 5);
  // The window is as wide as the title plus 4 or the longest line plus 2, whichever is greater, up
  // to the screen limit. A line of the full 72 characters asks for 74.
  int width = static_cast<int>(help.title.size()) + 4;
  for (const std::string& line : help.lines)
    width = std::max(width, static_cast<int>(line.size()) + 2);
  width = std::min(width, TextScreen::kCols - 4);
  const int top = std::max(3, (TextScreen::kRows - rows) / 2);
  // Columns count from 1, hence the + 1 after halving the space left over.
  const int left = (TextScreen::kCols - width) / 2 + 1;
  // Read before the cursor is hidden below, so that a caller with a visible cursor, such as one in
  // an edit field, gets it back and one without stays without.
  const bool cursor = s.CursorVisible();
  // Subtracting 1 from the bottom and right edges makes both ends inclusive: the window has
  // exactly `rows` rows and `width` columns.
  tk.OpenWindow(kHelpWindow, top, left, top + rows - 1, left + width - 1, 15, 1, 15, 1, 14, false,
                false, false, true, 2, help.title);
  for (int i = 0; i < rows; ++i) {
    // Text starts in column 2, which leaves one blank column on the left; the 2 added to the line
    // length leaves the other on the right.
    tk.LocateInWindow(i + 1, 2);
    tk.PrintInWindowNoBreak(help.lines[i]);
  }
  tk.ShowHint(kCloseHint);
  s.ShowCursor(false);
  // The key or click is not handed back, so the caller does not act on it: Esc here closes the
  // help and not the dialog beneath.
  tk.platform().WaitKeyOrClick();
  tk.CloseWindow(kHelpWindow);
  s.ShowCursor(cursor);
}

}  // namespace vortanx
