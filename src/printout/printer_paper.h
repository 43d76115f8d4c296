// PrinterPaper: the sheets a 9-pin ESC/P dot-matrix printer would print from a printer file, so
// that what the program sent to the line printer can be looked at without the printer.
//
// It understands what this program sends: text (each character drawn from the 8 x 8 console
// font, one dot per font pixel, 10 characters per inch), CR, LF, FF, HT (tab stops every 8
// characters), BS, ESC "3" n (line spacing n/216 inch), ESC "@" (printer reset: spacing 1/6
// inch, print head to the left margin), and the bit images ESC "L" (120 dots per inch across)
// and ESC "K" (60 dots per inch) with a two-byte count, low byte first. In a bit-image column the
// most significant bit is the top pin; the 8 pins are 1/72 inch apart. Any other ESC sequence or
// control byte is skipped with a warning; a truncated bit image draws the columns that are there
// and warns. Reading never fails on what a file holds.
//
// The paper is continuous: a page ends at FF (to the top of the next form) or after 11 inches.
// Positions on a page are a grid of columns 1/120 inch apart along the 8-inch line (960
// columns) and rows 1/216 inch apart down the 11-inch page (2376 rows); a pin strikes the grid
// point of its column and its top edge. A line that crosses the end of a page puts its lower
// pins at the top of the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/font.h"

namespace vortanx {

inline constexpr int kPaperColumns = 960;  // 8 inches at 120 per inch
inline constexpr int kPaperRows = 2376;    // 11 inches at 216 per inch

// The dots struck on one sheet.
class PrintedPage {
 public:
  PrintedPage();
  // True where a pin struck grid point (column, row); false outside the page.
  bool Dot(int column, int row) const;
  // REQUIRES: 0 <= column < kPaperColumns, 0 <= row < kPaperRows.
  void Strike(int column, int row);
  long DotCount() const;
  // True when no pin struck the page.
  bool Blank() const;
  // The dots of one row, kPaperColumns / 8 bytes, bit 7 of a byte the leftmost column.
  // REQUIRES: 0 <= row < kPaperRows.
  const std::uint8_t* Row(int row) const {
    return bits_.data() + static_cast<std::size_t>(row) * kRowBytes;
  }

 private:
  static constexpr int kRowBytes = kPaperColumns / 8;
  std::vector<std::uint8_t> bits_;  // kRowBytes per row, bit 7 of a byte the leftmost column
};

struct PrinterFile {
  std::vector<PrintedPage> pages;
  // "byte N: ..." for everything skipped or cut, N the offset in the file.
  std::vector<std::string> warnings;
};

// What reading a printer file hands out as it goes.
struct PaperSink {
  // Each page, in order, as soon as the paper has moved past it (nothing more can be struck on
  // it). The page is only valid during the call.
  std::function<void(const PrintedPage& page)> page;
  // "byte N: ..." for everything skipped or cut, N the offset in the file.
  std::function<void(const std::string& warning)> warning;
};

// Prints the bytes of `in` on paper: every page up to the last one a dot was struck on or a
// form feed ended (an empty file has none). `font` draws the text (8 pixels wide, its first 8
// rows used). The file is read in pieces and at most the two pages under the print head are
// held, so memory does not grow with the length of the file. Throws std::runtime_error when
// `in` fails to read.
void PrintPaper(std::istream& in, const BitmapFont& font, const PaperSink& sink);

// The pages of printer bytes held in memory, all of them (PrintPaper on `bytes`).
PrinterFile ReadPrinterFile(std::string_view bytes, const BitmapFont& font);

// A page as a picture at 360 dots per inch: 3060 x 3960 pixels (8.5 x 11 inches), the 8-inch
// line starting 1/4 inch from the left edge of the sheet. Each dot is drawn 3 x 5 pixels (1/120
// inch wide, 1/72 inch high) from its grid point down, so neighbouring dots touch and solid
// areas print solid; ink that would fall below the sheet is cut.
inline constexpr int kPagePictureDpi = 360;
inline constexpr int kPagePictureWidth = 3060;
inline constexpr int kPagePictureHeight = 3960;
inline constexpr int kPagePictureLeft = 90;
// Ink per pixel, row-major, 1 black.
std::vector<std::uint8_t> RenderPage(const PrintedPage& page);
// The same picture as the PNG's rows (EncodeBilevelRowsPng): 1 bit a pixel, 1 white paper.
std::vector<std::uint8_t> RenderPageRows(const PrintedPage& page);
std::string EncodePagePng(const PrintedPage& page);

}  // namespace vortanx
