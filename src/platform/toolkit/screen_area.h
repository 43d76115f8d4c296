// Pieces of the text screen the toolkit draws with: box outlines in the PC's line characters,
// labels written cell by cell, and the cells under a window or a pulled-down menu, saved so
// that closing it puts them back.
//
// Everything clips to the screen: a cell outside rows 1-25 or columns 1-80 is left alone.
#pragma once

#include <string_view>
#include <vector>

#include "platform/text_screen.h"

namespace vortanx {

// The line characters of a box: horizontal, vertical and the four corners.
struct BoxChars {
  unsigned char h, v, tl, tr, bl, br;
};
inline constexpr BoxChars kSingleLine{196, 179, 218, 191, 192, 217};
inline constexpr BoxChars kDoubleLine{205, 186, 201, 187, 200, 188};

// A box outline with its corners on the given cells.
void DrawBox(TextScreen& s, const BoxChars& b, int top, int left, int bottom, int right, int fg,
             int bg);

// Writes `text` from (row, col) to the right, one cell a character, without moving the cursor.
void PutText(TextScreen& s, int row, int col, std::string_view text, int fg, int bg);

// Rows top..bottom and columns left..right of the screen (clipped to it) as they stood when
// saved. A default-made area is empty.
class SavedArea {
 public:
  SavedArea() = default;
  SavedArea(const TextScreen& s, int top, int left, int bottom, int right);

  // Puts the saved cells back.
  void Restore(TextScreen& s) const;
  bool Contains(int row, int col) const {
    return row >= top_ && row <= bottom_ && col >= left_ && col <= right_;
  }

 private:
  int top_ = 1, left_ = 1, bottom_ = 0, right_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace vortanx
