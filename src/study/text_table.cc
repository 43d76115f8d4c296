/*
 * Lays out rows of cells as aligned text in two passes, first the column widths and then the
 * lines, and formats the numbers that go into such cells.
 */
#include "study/text_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace vortanx {
namespace {

// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts once.
std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string TextTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Pads by columns, not bytes: a 2-column cell in a column 5 wide gets 5 blanks. The last
      // cell gets none, but empty cells at the end still leave blanks, which are stripped below.
      if (c + 1 < row.size()) line.append(widths[c] - Columns(row[c]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    (text += line) += '\n';
  }
  return text;
}

// The cast to float matters: 0.1f widened to double would otherwise print its long double form
// instead of 0.1.
std::string ShortestText(double value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
  (void)ec;  // 32 characters hold any float
  return std::string(buf, end);
}

std::string PercentText(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", share * 100);
  return text;
}

}  // namespace vortanx
