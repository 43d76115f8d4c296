/*
 * Keeps a run's report as a list of finished lines plus one line still being built, and draws a
 * page of it on the text screen while the run calculates or waits for a key. Printing only changes
 * this stored report; drawing always starts from it, which is what makes paging back possible. The
 * second half is the window that asks for the parameter file: its event loop ends in a run or in
 * leaving. A run passes its output object to the simulation, copies the set's heading data into
 * the program record and then goes on to the plots.
 */
#include "app/run_program.h"

#include <algorithm>
#include <iterator>

#include "app/plot_results.h"
#include "dialogs/dialog.h"
#include "dialogs/file_list.h"
#include "dialogs/help.h"
#include "platform/toolkit/screen_area.h"

namespace vortanx {
namespace {

// The ids are the buttons' positions in kButtons counted from one, with kExit last. The assertion
// below ties its value to the table's length, so a new button needs an id before kExit and a table
// row in the same place.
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
  lines_.clear();
  partial_.clear();
  progress_ = false;
  top_ = -1;
  Draw();
}

// The report has no rows of its own: a place on the screen starts a new line indented to the
// column (the rows are the report's order).
void ScreenRunOutput::Locate(int, int column) {
  // A pending line is ended first so that its text is not overwritten. Column 5 then gives four
  // blanks, and a column outside 1 to 78 is moved to the nearest edge.
  if (!partial_.empty()) EndLine();
  partial_.assign(static_cast<std::size_t>(std::clamp(column, 1, kWidth) - 1), ' ');
}

void ScreenRunOutput::EndLine() {
  // A line wider than the frame goes on in the next row, broken at its last blank that leaves
  // at least half a row (a number is never split), else at the frame's edge.
  std::string_view rest = partial_;
  // The body runs at least once, so ending an empty line still adds a blank row to the report.
  do {
    std::size_t cut = std::min<std::size_t>(rest.size(), kWidth);
    if (rest.size() > kWidth) {
      // One character more than a row is searched, so a blank just after a full row counts and the
      // row keeps all 78 characters. The blank itself stays and opens the next row. A break is
      // taken only from index 39 on, so a leading blank can't cause an empty cut and the loop
      // always ends: 100 letters without a blank give rows of 78 and 22.
      const std::size_t blank = rest.substr(0, kWidth + 1).find_last_of(' ');
      if (blank != std::string_view::npos && blank >= kWidth / 2) cut = blank;
    }
    lines_.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  } while (!rest.empty());
  partial_.clear();
}

void ScreenRunOutput::Print(std::string_view text) {
  for (const char c : text) {
    if (c == '\n')
      EndLine();
    else
      partial_ += c;
  }
  DrawSoon();
}

void ScreenRunOutput::Tab() {
  constexpr std::size_t kZone = 14;
  // Moves on by at least one character: a line of 8 characters is filled to 14, and one of exactly
  // 14 goes to 28.
  partial_.resize((partial_.size() / kZone + 1) * kZone, ' ');
}

void ScreenRunOutput::StartProgress(std::string_view label) {
  if (!partial_.empty()) EndLine();
  // Stays set until the next StartScreen, so from here on the report has 20 rows in place of 22.
  progress_ = true;
  progressLabel_ = label;
  progressColumn_ = 0;
  DrawSoon();
}

void ScreenRunOutput::ProgressBlock(int column) {
  // The bar only grows: a column smaller than one already reached changes nothing.
  progressColumn_ = std::max(progressColumn_, column);
  DrawSoon();
}

void ScreenRunOutput::TimeSpanEnded() {
  // The steps ran to the end of the time span, where a run without the display says so
  // beneath its progress bar: the screen says it in every case.
  if (!progress_) Print("\n DEFORMATION NOT COMPLETE AT FULL TIME SPAN\n\n");
}

void ScreenRunOutput::PrinterLine(std::string_view line) {
  program_.platform.printer().PrintLine(line);
}

std::vector<std::string> ScreenRunOutput::ReportLines() const {
  std::vector<std::string> all = lines_;
  // The unfinished line is shown cut to the frame's width; it is broken into rows only when
  // EndLine stores it.
  if (!partial_.empty()) all.push_back(partial_.substr(0, kWidth));
  return all;
}

int ScreenRunOutput::ReportRows() const { return kLastRow - kFirstRow + 1 - (progress_ ? 2 : 0); }

void ScreenRunOutput::DrawSoon() {
  const double now = program_.platform.Now();
  // The negative start value lets the first drawing through. A skipped drawing loses no text,
  // because the next one works from the whole stored report, and WaitKey draws without this limit.
  if (lastDraw_ >= 0 && now - lastDraw_ < 1.0 / 30) return;
  Draw();
  program_.platform.MaybePresent();
}

void ScreenRunOutput::Draw() {
  lastDraw_ = program_.platform.Now();
  TextScreen& s = program_.screen();
  const std::vector<std::string> all = ReportLines();
  const int rows = ReportRows();
  const int total = static_cast<int>(all.size());
  // The first line of the last page: 50 lines in 22 rows give 28, and a report shorter than the
  // page gives 0.
  const int last = std::max(0, total - rows);
  const int top = top_ < 0 ? last : std::min(top_, last);
  // The frame: its sides and bottom line as the main screen has them.
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    s.Put(r, 1, 0xB3, 3, 7);
    s.Put(r, kFirstCol + kWidth, 0xB3, 3, 7);
  }
  s.Put(kLastRow + 1, 1, 0xC0, 3, 7);
  for (int c = kFirstCol; c < kFirstCol + kWidth; ++c) s.Put(kLastRow + 1, c, 0xC4, 3, 7);
  s.Put(kLastRow + 1, kFirstCol + kWidth, 0xD9, 3, 7);
  for (int i = 0; i < rows; ++i) {
    const int at = top + i;
    // The two branches differ in kind, so the reference holds a temporary copy that lives to the
    // end of this pass.
    const std::string& line = at < total ? all[at] : std::string();
    for (int c = 0; c < kWidth; ++c) {
      // Short lines are filled with blanks to the full width, which wipes what the previous
      // drawing left in the row.
      const unsigned char ch =
          c < static_cast<int>(line.size()) ? static_cast<unsigned char>(line[c]) : ' ';
      s.Put(kFirstRow + i, kFirstCol + c, ch, 0, 7);
    }
  }
  if (progress_) {
    // The bar's columns 1 to 79 fill the frame's 78 inside columns.
    const int filled = std::min(kWidth, progressColumn_);
    // The bar in blue, so the full bar is never taken for a black gap in the screen.
    for (int c = 0; c < kWidth; ++c)
      s.Put(kLastRow - 1, kFirstCol + c, c < filled ? 0xDB : ' ', 1, 7);
    for (int c = 0; c < kWidth; ++c) {
      const unsigned char ch = c < static_cast<int>(progressLabel_.size())
                                   ? static_cast<unsigned char>(progressLabel_[c])
                                   : ' ';
      s.Put(kLastRow, kFirstCol + c, ch, 0, 7);
    }
  }
  // The report goes on below the lines in view: the bottom line says so.
  if (top < last) PutText(s, kLastRow + 1, kFirstCol + kWidth - 18, " more: PgDn, End ", 3, 7);
  if (top > 0) PutText(s, kLastRow + 1, kFirstCol + 2, " earlier: PgUp, Home ", 3, 7);
  program_.toolkit.ShowHint("  F1 Help  any key or click Continue  PgUp/PgDn/Home/End Page");
  s.ShowCursor(false);
}

void ScreenRunOutput::ShowHelp() { ShowHelpWindow(program_.toolkit, HelpTopic::kRunScreen); }

void ScreenRunOutput::WaitKey(std::string_view prompt) {
  Print(prompt);
  // Back to the last lines, so the prompt just printed is in view.
  top_ = -1;
  Platform& platform = program_.platform;
  for (;;) {
    Draw();
    const InputEvent e = platform.WaitKeyOrClick();
    const int rows = ReportRows();
    const int total = static_cast<int>(ReportLines().size());
    const int last = std::max(0, total - rows);
    const int top = top_ < 0 ? last : top_;
    int next = top;
    if (e.kind == InputEvent::Kind::kKey) {
      switch (e.key) {
        case Key::kPgUp:
          next = top - (rows - 1);
          break;
        case Key::kPgDn:
          next = top + (rows - 1);
          break;
        case Key::kUp:
          next = top - 1;
          break;
        case Key::kDown:
          next = top + 1;
          break;
        case Key::kHome:
          next = 0;
          break;
        case Key::kEnd:
          next = last;
          break;
        case Key::kF1:
          ShowHelp();
          // The view position is untouched, so the report comes back where it was when the loop
          // draws again.
          continue;
        case Key::kChar:
          if (e.ch == '?') {
            ShowHelp();
            continue;
          }
          top_ = -1;
          return;
        default:
          top_ = -1;
          return;
      }
      next = std::clamp(next, 0, last);
      top_ = next == last ? -1 : next;
      continue;
    }
    top_ = -1;
    return;  // a click goes on
  }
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
  p.platform.printer().Close();
  // Only these four values are taken over; the other values of the current set stay as they were
  // before the run.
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
    // Cleared on each pass, since the file list leaves the loop running and would otherwise open
    // again after the next event.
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
        // Enter in the name field only moves the focus to GOTO RUN, so a run from the field takes
        // a second Enter.
        if (focus.field)
          focus = {kGotoRun};
        else
          action = focus.button == kFileList  ? Action::kFileList
                   : focus.button == kGotoRun ? Action::kRun
                                              : Action::kLeave;
        break;
      case kEventHelp:
        ShowHelpWindow(tk, HelpTopic::kRunDialog);
        break;
      case kEventEscape:
        action = Action::kLeave;
        break;
      default:
        break;
    }
    if (action == Action::kFileList) {
      // After a choice the field is opened again with the chosen set's name and the focus is on
      // GOTO RUN; with a result of 0 the user returns to the name field.
      if (ParameterFileList(p) != 0) {
        OpenNameField(tk, p.current.SetName);
        focus = {kGotoRun};
      } else {
        focus = {0, kNameField.id};
      }
    }
  }
  if (action == Action::kRun) {
    // The field holds the name without its extension, so PDEFAULT becomes PDEFAULT.PAR. It is read
    // before the window closes, and a name typed before EXIT or Escape is dropped.
    p.ParameterFileName = tk.EditFieldText(kNameField.id) + ".PAR";
    tk.CloseWindow(kRunWindow.id);
    tk.MouseHide();
    RunCurrentSet(p);
  }
  CloseDialog(p, kRunWindow.id);
}

}  // namespace vortanx
