/*
 * Keeps a grid of character cells, stored row after row, with a 1-based cursor and current colours
 * that Print, Tab and scrolling write with. Print sends each line end through NewLine, which
 * scrolls once the cursor is on the last row. Put writes a cell directly, with its own colours,
 * and leaves the cursor alone.
 */
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace vortanx {

void TextScreen::Clear() {
  cells_.fill(Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  row_ = col_ = 1;
  Touch();
}

void TextScreen::Color(int fg, int bg) {
  if (fg >= 0) fg_ = fg & 15;
  if (bg >= 0) bg_ = bg & 15;
}

void TextScreen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  Touch();
}

void TextScreen::Scroll() {
  // Source and target overlap; a forward copy is sound because the target starts first.
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(),
            Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
}

void TextScreen::NewLine() {
  col_ = 1;
  if (row_ == kRows) {
    Scroll();
  } else {
    ++row_;
  }
  Touch();
}

void TextScreen::Print(std::string_view text) {
  for (unsigned char c : text) {
    if (c == '\n') {
      NewLine();
      continue;
    }
    // col_ may rest at kCols + 1 until this wrap.
    if (col_ > kCols) NewLine();
    cells_[(row_ - 1) * kCols + (col_ - 1)] =
        Cell{c, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    ++col_;
  }
  // A line filled to its last column wraps when the next character comes, so a full last row
  // does not scroll the screen.
  Touch();
}

void TextScreen::Tab() {
  // Start of the next zone: with a width of 14, column 5 gives (4 / 14 + 1) * 14 + 1 = 15.
  const int next = ((col_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (next > kCols) {
    NewLine();
  } else {
    Print(std::string(next - col_, ' '));
  }
}

void TextScreen::Put(int row, int col, unsigned char ch, int fg, int bg) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[(row - 1) * kCols + (col - 1)] =
      Cell{ch, static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 15)};
  Touch();
}

std::string TextScreen::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kCols; ++c) out += static_cast<char>(At(row, c).ch);
  return out;
}

std::string TextScreen::ToUtf8() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += Cp437ToUtf8(RowText(r));
    out += '\n';
  }
  return out;
}

}  // namespace vortanx
