// TextScreen: the 25-row by 80-column colour text screen, as plain memory.
//
// Each cell holds a code-page-437 character and a foreground and background colour (0-15).
// Rows and columns count from 1, as the program addresses them. Printing writes at the cursor
// in the current colours, wraps at column 80, breaks lines at '\n' and scrolls the whole
// screen up when a line break happens on the last row. Backends show this memory; nothing
// here knows about terminals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vortanx {

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kZoneWidth = 14;

  // Fills the screen with blanks in the current colours; cursor to row 1, column 1.
  void Clear();
  // Sets the print colours; a negative value keeps that colour.
  void Color(int fg, int bg = -1);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  // Moves the cursor. REQUIRES: 1 <= row <= 25, 1 <= col <= 80 (values outside are clamped).
  void Locate(int row, int col);
  int Row() const { return row_; }
  int Col() const { return col_; }
  void ShowCursor(bool on) {
    cursorVisible_ = on;
    Touch();
  }
  bool CursorVisible() const { return cursorVisible_; }

  // Prints CP437 text at the cursor; '\n' ends the line.
  void Print(std::string_view text);
  // Prints text followed by a line break.
  void PrintLine(std::string_view text = {}) {
    Print(text);
    Print("\n");
  }
  // Moves to the next 14-column print zone (a new line when none is left on this one).
  void Tab();
  // A line break: cursor to column 1 of the next row, scrolling on the last row.
  void NewLine();

  // Writes one cell directly, without moving the cursor.
  void Put(int row, int col, unsigned char ch, int fg, int bg);
  const Cell& At(int row, int col) const { return cells_[(row - 1) * kCols + (col - 1)]; }

  // The characters of one row (CP437 bytes), 80 of them.
  std::string RowText(int row) const;
  // The whole screen as UTF-8, 25 lines each ended by '\n' (trailing blanks kept).
  std::string ToUtf8() const;

  // Counts every change, so a backend can tell whether the screen needs drawing again.
  std::uint64_t Version() const { return version_; }

 private:
  void Touch() { ++version_; }
  void Scroll();
  std::array<Cell, kRows * kCols> cells_{};
  int row_ = 1, col_ = 1;
  int fg_ = 7, bg_ = 0;
  bool cursorVisible_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace vortanx
