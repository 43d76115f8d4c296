/*
 * Draws by overwriting screen cells and keeps copies of cells for later. A SavedArea reads its
 * rectangle on construction, so it must be made before anything is drawn there. Restore then
 * writes the same cells back and can be repeated.
 */
#include "platform/toolkit/screen_area.h"

#include <algorithm>

namespace vortanx {

void DrawBox(TextScreen& s, const BoxChars& b, int top, int left, int bottom, int right, int fg,
             int bg) {
  for (int c = left + 1; c < right; ++c) {
    s.Put(top, c, b.h, fg, bg);
    s.Put(bottom, c, b.h, fg, bg);
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.Put(r, left, b.v, fg, bg);
    s.Put(r, right, b.v, fg, bg);
  }
  s.Put(top, left, b.tl, fg, bg);
  s.Put(top, right, b.tr, fg, bg);
  s.Put(bottom, left, b.bl, fg, bg);
  s.Put(bottom, right, b.br, fg, bg);
}

void PutText(TextScreen& s, int row, int col, std::string_view text, int fg, int bg) {
  for (std::size_t i = 0; i < text.size(); ++i)
    s.Put(row, col + static_cast<int>(i), static_cast<unsigned char>(text[i]), fg, bg);
}

// Clipping may leave bottom_ below top_ or right_ below left_; the loops then store nothing. Cells
// go in row by row, the order Restore counts on.
SavedArea::SavedArea(const TextScreen& s, int top, int left, int bottom, int right)
    : top_(std::max(1, top)),
      left_(std::max(1, left)),
      bottom_(std::min(TextScreen::kRows, bottom)),
      right_(std::min(TextScreen::kCols, right)) {
  for (int r = top_; r <= bottom_; ++r)
    for (int c = left_; c <= right_; ++c) cells_.push_back(s.At(r, c));
}

void SavedArea::Restore(TextScreen& s) const {
  std::size_t i = 0;
  for (int r = top_; r <= bottom_; ++r)
    for (int c = left_; c <= right_; ++c, ++i)
      s.Put(r, c, cells_[i].ch, cells_[i].fg, cells_[i].bg);
}

}  // namespace vortanx
