// File lists: the scrolling file list window, the parameter-file list and the plot-file list.
//
// The list window shows up to 99 rows (numbered from 1) twelve at a time in a box with a
// vertical scroll bar and "SELECT" / "EXIT" buttons, and returns the chosen row (0 = none).
// The two file lists fill the rows with "SetName Description" of the parameter files found
// (the first two items of each file) and, on a choice, make that set's name and description
// those of the current set.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"

namespace vortanx {

// Every list holds this many rows; rows after the last file are blank.
inline constexpr int kFileListRows = 99;
// The width every caller asks for (clamped to 58 by the window).
inline constexpr int kFileListWidth = 60;
// At most this many files are listed: the row after the last file stays blank.
inline constexpr int kFileListMaxFiles = kFileListRows - 1;
// Lines of the list shown at a time.
inline constexpr int kFileListLines = 12;

// The movement state of a file list: the first row shown, the highlighted line and the row
// count. Pure, so the rules can be checked without a screen. Each movement returns true when
// the list must be redrawn.
struct FileListMotion {
  int rows = kFileListRows;  // n
  int top = 1;               // the row shown first, from 1
  int cursor = 1;            // the highlighted line, 1 to 12

  int Chosen() const { return top + cursor - 1; }
  // Scroll-bar thumb position 1 to 10 for the current place.
  int Thumb() const;

  bool LineUp();
  bool LineDown();
  bool PageUp();
  bool PageDown();
  // Jumps to track position p (1 to 10): row 1, row n, or n * p / 10 rounded. Always redraws.
  bool JumpTo(int p);
  // A click on line r (1 to 12) of the list: the cursor moves there, but not past the last row.
  bool ClickLine(int r);
};

// The file list window over `rows` (rows[0] is row 1; missing rows are blank), `rowCount`
// rows, `width` characters per row (clamped to 14..58). Returns the chosen row or 0.
int FileListWindow(Program& program, const std::vector<std::string>& rows, int rowCount, int width);

// The first two items of one listed parameter file.
struct FileHeading {
  std::string SetName;
  std::string Description;
  std::string Row() const { return SetName + " " + Description; }
};

// The names matching `pattern` in the workspace, in name order, at most kFileListMaxFiles.
std::vector<std::string> ListedFiles(const Program& program, const char* pattern);
// The headings of the parameter files named (each file's first two items).
std::vector<FileHeading> ReadHeadings(const Program& program,
                                      const std::vector<std::string>& parameterFiles);
// What an empty list shows on its first row instead of blank rows only.
inline constexpr const char* kNoParameterFilesHint = "No parameter files.";
inline constexpr const char* kNoStoredRunsHint = "No stored runs in this workspace.";

// The list rows of `headings`; without headings the one row `emptyHint`. The hint is no file:
// choosing its row chooses nothing, as a blank row does.
std::vector<std::string> HeadingRows(const std::vector<FileHeading>& headings,
                                     const char* emptyHint);

// Lists the parameter files ("*.PAR") with their descriptions. On a choice the current set's
// SetName and Description become those read from SetName + ".PAR" of the chosen file, and the
// chosen row is returned; a blank row, Escape or "EXIT" return 0 and change nothing.
int ParameterFileList(Program& program);

// Lists the runs that have run data files ("*.DVT"), each with the name and description of
// its parameter file (base name + ".PAR"). On a choice as ParameterFileList; the callers then
// put the current SetName into their name field.
int PlotFileList(Program& program);

}  // namespace vortanx
