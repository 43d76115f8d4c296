/*
 * Shows a scrolling list of parameter files or stored runs in a window and makes the name and
 * description of the chosen one current. The two list functions at the end gather file names and
 * read a heading from each; ChooseFromHeadings turns the headings into rows, opens the window and
 * maps the returned row back to a heading. While the window is open, ListWindow turns events into
 * moves of a FileListMotion, which only does row arithmetic, and redraws when a move returns true.
 * Rows count from 1 and vectors from 0, so row r belongs to headings[r - 1].
 */
#include "dialogs/file_list.h"

#include <algorithm>
#include <iterator>

#include "dialogs/dialog.h"
#include "dialogs/help.h"
#include "platform/rounding.h"

namespace vortanx {
namespace {

constexpr int kListWindow = 6;
enum : int {
  kScrollBarButton = 1,
  kSelectButton = 2,
  kExitButton = 3,
  kTopEdge = 4,
  kListArea = 5,
  kBottomEdge = 6
};

// The list itself as a stop of the Tab order: no button, no edit field.
constexpr FocusStop kListStop{};
// Tab goes from the list to "SELECT", "EXIT" and back to the list.
constexpr FocusStop kCycle[] = {kListStop, ButtonStop(kSelectButton), ButtonStop(kExitButton)};

int RoundedInt(double value) { return static_cast<int>(RoundHalfEven(value)); }

// Rows beyond the vector read as blank, which lets the row count exceed the number of rows
// supplied.
std::string RowText(const std::vector<std::string>& rows, int row) {
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
}

// Draws the twelve lines from `m.top`, the cursor line in 7 on 0, the others in 0 on 7.
void DrawList(WindowToolkit& tk, const std::vector<std::string>& rows, const FileListMotion& m,
              int width) {
  for (int row = m.top; row <= m.top + kFileListLines - 1 && row <= m.rows; ++row) {
    std::string text = RowText(rows, row);
    // Padding makes the cursor bar full width and overwrites a longer text drawn there before; a
    // row that is too long is cut.
    text.resize(width + 1, ' ');
    const bool cursorLine = row - m.top + 1 == m.cursor;
    tk.WindowTextColor(cursorLine ? 7 : 0, cursorLine ? 0 : 7);
    tk.LocateInWindow(row - m.top + 3, 8);
    tk.PrintInWindowNoBreak(text);
  }
  tk.WindowTextColor(0, 7);
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Shows `headings` in the list window; on a choice of a listed file reads SetName + ".PAR"
// of that file and takes its name and description. A blank row, or the hint of an empty
// list, changes nothing.
int ChooseFromHeadings(Program& p, const std::vector<FileHeading>& headings,
                       const char* emptyHint) {
  const int chosen =
      FileListWindow(p, HeadingRows(headings, emptyHint), kFileListRows, kFileListWidth);
  // The bound is the number of headings, not of rows, so the hint row of an empty list is turned
  // away like a blank one.
  if (chosen < 1 || chosen > static_cast<int>(headings.size())) return 0;
  // The stored name decides which file is read, not the name of the listed file: ALIAS.PAR holding
  // the name OTHER leads to OTHER.PAR. The current set is assigned only after the read, so a read
  // that throws leaves it as it was.
  const ParameterSet read = ReadParameterFile(p.workspace(), headings[chosen - 1].SetName + ".PAR");
  p.current.SetName = read.SetName;
  p.current.Description = read.Description;
  return chosen;
}

}  // namespace

// ---------------------------------------------------------------- movements

int FileListMotion::Thumb() const {
  // Also keeps an empty list, which stays at top 1 and cursor 1, away from the division by zero
  // rows.
  if (top == 1 && cursor == 1) return 1;
  // Row 4 of 99 gives 0.4, which rounds to 0 and is raised to 1.
  return std::clamp(RoundedInt(static_cast<double>(Chosen()) * 10.0 / rows), 1, 10);
}

bool FileListMotion::LineUp() {
  const int before = Chosen();
  if (--cursor < 1) {
    cursor = 1;
    top = std::max(1, top - 1);
  }
  return Chosen() != before;
}

bool FileListMotion::LineDown() {
  const int before = Chosen();
  if (rows > kFileListLines) {
    if (++cursor > kFileListLines) {
      cursor = kFileListLines;
      // Scrolling ends when the last row is on the twelfth line: with 99 rows top goes from 87 to
      // 88 and stays there.
      if (!(rows < top + kFileListLines)) ++top;
    }
  } else if (cursor + 1 <= rows) {
    ++cursor;
  }
  return Chosen() != before;
}

bool FileListMotion::PageUp() {
  const int before = Chosen();
  top -= kFileListLines;
  // From top 13 the page lands on 1 and the cursor keeps its line; from top 12 it lands on 0, so
  // both go to 1.
  if (top <= 0) {
    top = 1;
    cursor = 1;
  }
  return Chosen() != before;
}

bool FileListMotion::PageDown() {
  const int before = Chosen();
  if (rows > kFileListLines) {
    const int oldTop = top;
    top += kFileListLines;
    // A page that would run past the end becomes the last full one. With 30 rows, top 1 goes to
    // 13, and then 30 < 13 + 24 gives top 19 and cursor 12.
    if (rows < oldTop + 2 * kFileListLines) {
      top = rows - kFileListLines + 1;
      cursor = kFileListLines;
    }
  } else {
    cursor = std::max(1, rows);
  }
  return Chosen() != before;
}

bool FileListMotion::JumpTo(int p) {
  // Position 1 needs its own case, since 99 * 1 / 10 would round to row 10.
  int m = p == 1 ? 1 : p == 10 ? rows : RoundedInt(static_cast<double>(rows) * p / 10.0);
  m = std::clamp(m, 1, std::max(1, rows));
  // A target above the view becomes its first line; one below it becomes the last line. For row 50
  // of 99, top 88 gives top 50 and cursor 1, while top 1 gives top 39 and cursor 12.
  if (m < top) {
    top = m;
    cursor = 1;
  } else {
    cursor = m - top + 1;
    if (cursor > kFileListLines) {
      cursor = kFileListLines;
      top = m - kFileListLines + 1;
    }
  }
  return true;
}

bool FileListMotion::ClickLine(int r) {
  cursor = std::clamp(std::min(r, rows - top + 1), 1, kFileListLines);
  return true;
}

// ---------------------------------------------------------------- the window

namespace {

// The list window while it is open: the rows, their width and the motion state.
class ListWindow {
 public:
  ListWindow(WindowToolkit& tk, const std::vector<std::string>& rows, int rowCount, int width)
      : tk_(tk), rows_(rows), w_(std::clamp(width, 14, 58)) {
    m_.rows = rowCount;
    // Centres the window on column 40: width 58 gives columns 4 to 76.
    const int left = RoundedInt(40 - (w_ + 14) / 2.0);
    const int right = left + w_ + 14;
    tk_.OpenWindow(kListWindow, 4, left, 20, right, 0, 7, 0, 7, 15, false, false, false, true, 1,
                   "");
    tk_.LocateInWindow(1, 1);
    tk_.PrintInWindow("       FileName      FileDescription", 1);
    tk_.DrawBoxInWindow(2, 6, 15, w_ + 10);
    // Their places follow the width of the list.
    const DialogButton buttons[] = {
        {kScrollBarButton, 1, "", 3, w_ + 10, kScrollBar, 14, w_ + 10},
        {kSelectButton, 1, "SELECT", 17, 6, kPushButton},
        {kExitButton, 1, "EXIT", 17, w_ + 1, kPushButton},
        {kTopEdge, 1, "", 2, 8, kClickArea, 2, w_ + 8},
        {kListArea, 1, "", 3, 7, kClickArea, 14, w_ + 9},
        {kBottomEdge, 1, "", 15, 8, kClickArea, 15, w_ + 8},
    };
    // Fails to compile if a button number is added at the end of the enum without an entry here.
    static_assert(std::size(buttons) == kBottomEdge);
    OpenButtons(tk_, buttons);
    tk_.SetWindowHint("  F1 Help  Arrows/PgUp/PgDn Scroll  Enter Choose  Tab Move  Esc Back");
    DrawList(tk_, rows_, m_, w_);
  }

  // The chosen row, or 0.
  int Run() {
    int result = kStayOpen;
    while (result == kStayOpen) {
      const WindowEvent e = tk_.DoWindowEvent(focus_.button, 0);
      // An event used up by the Tab order leaves the result at kStayOpen, so the loop goes on.
      if (TabFocus(kCycle, focus_, e.kind)) continue;
      result = e.kind == kEventButton ? OnClick(e) : OnKey(e.kind);
    }
    tk_.CloseWindow(kListWindow);
    return result;
  }

 private:
  // Must differ from 0, which closes the window without a choice, and from every row number.
  static constexpr int kStayOpen = -1;

  int OnClick(const WindowEvent& e) {
    switch (e.button) {
      case kScrollBarButton:
        // Scroll values other than the two arrows and 1 to 10 are ignored.
        if (e.scroll == kScrollFirstArrow)
          Moved(m_.LineUp());
        else if (e.scroll == kScrollLastArrow)
          Moved(m_.LineDown());
        else if (e.scroll >= 1 && e.scroll <= 10)
          Moved(m_.JumpTo(e.scroll));
        return kStayOpen;
      case kSelectButton:
        return m_.Chosen();
      case kExitButton:
        return 0;
      case kTopEdge:
        Moved(m_.LineUp());
        return kStayOpen;
      case kBottomEdge:
        Moved(m_.LineDown());
        return kStayOpen;
      case kListArea:
        Moved(m_.ClickLine(e.row));
        return kStayOpen;
      default:
        return kStayOpen;
    }
  }

  int OnKey(int kind) {
    switch (kind) {
      case kEventEnter:
      case kEventSpace:
        // Enter and Space choose the highlighted row from the list as well as from "SELECT".
        return focus_.button == kExitButton ? 0 : m_.Chosen();
      case kEventHelp:
        ShowHelpWindow(tk_, HelpTopic::kFileList);
        return kStayOpen;
      case kEventEscape:
        return 0;
      case kEventUp:
      case kEventLeft:
        // Arrows move the cursor only while the list has the focus; Home, End, PgUp and PgDn work
        // from the buttons too.
        if (focus_.button == kListStop.button) Moved(m_.LineUp());
        return kStayOpen;
      case kEventDown:
      case kEventRight:
        if (focus_.button == kListStop.button) Moved(m_.LineDown());
        return kStayOpen;
      case kEventHome:
        Moved(m_.JumpTo(1));
        return kStayOpen;
      case kEventEnd:
        Moved(m_.JumpTo(10));
        return kStayOpen;
      case kEventPgUp:
        Moved(m_.PageUp());
        return kStayOpen;
      case kEventPgDn:
        Moved(m_.PageDown());
        return kStayOpen;
      default:
        return kStayOpen;
    }
  }

  // The movement has already changed m_ when this runs, so the list and the thumb are both drawn
  // from the new place.
  void Moved(bool redraw) {
    if (!redraw) return;
    DrawList(tk_, rows_, m_, w_);
    tk_.SetButtonState(kScrollBarButton, m_.Thumb());
  }

  WindowToolkit& tk_;
  // Not a copy: the caller's rows must outlive the window. The temporary passed by
  // ChooseFromHeadings lasts until FileListWindow returns.
  const std::vector<std::string>& rows_;
  const int w_;
  FileListMotion m_;
  Focus focus_;  // no button: the list
};

}  // namespace

int FileListWindow(Program& p, const std::vector<std::string>& rows, int rowCount, int width) {
  return ListWindow(p.toolkit, rows, rowCount, width).Run();
}

// ---------------------------------------------------------------- the two file lists

std::vector<std::string> ListedFiles(const Program& p, const char* pattern) {
  std::vector<std::string> names = p.workspace().List(pattern);
  // Stopping at 98 files leaves row 99 blank even in a full list.
  if (static_cast<int>(names.size()) > kFileListMaxFiles) names.resize(kFileListMaxFiles);
  return names;
}

std::vector<FileHeading> ReadHeadings(const Program& p,
                                      const std::vector<std::string>& parameterFiles) {
  std::vector<FileHeading> headings;
  for (const std::string& name : parameterFiles) {
    auto [setName, description] = ReadParameterHeading(p.workspace(), name);
    headings.push_back({std::move(setName), std::move(description)});
  }
  return headings;
}

std::vector<std::string> HeadingRows(const std::vector<FileHeading>& headings,
                                     const char* emptyHint) {
  if (headings.empty()) return {emptyHint};
  std::vector<std::string> rows;
  for (const FileHeading& h : headings) rows.push_back(h.Row());
  return rows;
}

int ParameterFileList(Program& p) {
  return ChooseFromHeadings(p, ReadHeadings(p, ListedFiles(p, "*.PAR")), kNoParameterFilesHint);
}

// ParameterFileName ends up naming the last listed run's file whichever row is chosen, even none;
// without runs it is untouched.
int PlotFileList(Program& p) {
  std::vector<std::string> parameterFiles;
  for (const std::string& runFile : ListedFiles(p, "*.DVT")) {
    // Trailing blanks must go before the last four characters are cut, or part of the extension
    // would remain: "RUN1.DVT" becomes "RUN1.PAR".
    const std::string name = TrimRight(runFile);
    // The list reads each run's parameter file through ParameterFileName, which keeps the
    // last one read.
    p.ParameterFileName = name.substr(0, name.size() - 4) + ".PAR";
    parameterFiles.push_back(p.ParameterFileName);
  }
  return ChooseFromHeadings(p, ReadHeadings(p, parameterFiles), kNoStoredRunsHint);
}

}  // namespace vortanx
