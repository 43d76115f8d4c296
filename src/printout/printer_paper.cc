#include "printout/printer_paper.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/png_writer.h"

namespace vortanx {
namespace {

constexpr char kEsc = 27;
constexpr int kCharColumns = 12;     // 10 characters per inch
constexpr int kPinRows = 3;          // pins 1/72 inch apart
constexpr int kDefaultSpacing = 36;  // 1/6 inch
constexpr int kTabColumns = 8 * kCharColumns;

// ESC sequences this printer does not draw, by the number of parameter bytes that follow the
// command letter, so that skipping one does not print its parameters as text.
int ParameterCount(unsigned char command) {
  switch (command) {
    case '0':
    case '1':
    case '2':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '<':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'M':
    case 'O':
    case 'P':
    case 'T':
    case 'g':
      return 0;
    case '!':
    case '-':
    case 'A':
    case 'C':
    case 'J':
    case 'N':
    case 'Q':
    case 'R':
    case 'S':
    case 'U':
    case 'W':
    case 'a':
    case 'k':
    case 'l':
    case 'p':
    case 't':
    case 'w':
    case 'x':
      return 1;
    default:
      return -1;  // unknown
  }
}

std::string ByteName(unsigned char b) {
  std::string name = std::to_string(b);
  if (b > 32 && b < 127) name = "'" + std::string(1, static_cast<char>(b)) + "' (" + name + ")";
  return name;
}

class Printer {
 public:
  Printer(std::string_view bytes, const BitmapFont& font) : in_(bytes), font_(font) {}

  PrinterFile Run() {
    while (at_ < in_.size()) Step();
    const std::size_t ended = static_cast<std::size_t>(formsEnded_);
    if (out_.pages.size() < ended) out_.pages.resize(ended);
    return std::move(out_);
  }

 private:
  unsigned char Byte(std::size_t i) const { return static_cast<unsigned char>(in_[i]); }
  void Warn(std::size_t offset, const std::string& what) {
    out_.warnings.push_back("byte " + std::to_string(offset) + ": " + what);
  }

  // A pin strikes column `column` at paper row `row` (counted from the top of the first page).
  void Strike(int column, long row) {
    if (column < 0 || column >= kPaperColumns) return;
    const std::size_t page = static_cast<std::size_t>(row / kPaperRows);
    if (out_.pages.size() <= page) out_.pages.resize(page + 1);
    out_.pages[page].Strike(column, static_cast<int>(row % kPaperRows));
  }
  // One bit-image column byte at the head's row, top pin the most significant bit.
  void StrikeColumn(int column, unsigned char pins) {
    for (int p = 0; p < 8; ++p)
      if (pins & (0x80 >> p)) Strike(column, row_ + p * kPinRows);
  }

  void LineFeed() { row_ += spacing_; }
  void FormFeed() {
    formsEnded_ = row_ / kPaperRows + 1;
    row_ = formsEnded_ * kPaperRows;
    column_ = 0;
  }

  void Character(unsigned char ch) {
    if (column_ + kCharColumns > kPaperColumns) {  // the line is full: the printer starts a new one
      column_ = 0;
      LineFeed();
    }
    const std::uint8_t* glyph = font_.Cp437(ch);
    const int rows = std::min(font_.Height(), 8);
    for (int gy = 0; gy < rows; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if (glyph[gy] & (0x80 >> gx)) Strike(column_ + gx, row_ + gy * kPinRows);
    column_ += kCharColumns;
  }

  // ESC "L" (step 1) or ESC "K" (step 2) at offset `start`; at_ is past the command letter.
  void BitImage(std::size_t start, unsigned char command, int step) {
    if (at_ + 2 > in_.size()) {
      Warn(start, "bit image ESC " + ByteName(command) + " without its count at the end");
      at_ = in_.size();
      return;
    }
    const std::size_t count = Byte(at_) | static_cast<std::size_t>(Byte(at_ + 1)) << 8;
    at_ += 2;
    const std::size_t there = std::min(count, in_.size() - at_);
    if (there < count)
      Warn(start, "bit image ESC " + ByteName(command) + " of " + std::to_string(count) +
                      " columns ends after " + std::to_string(there));
    if (column_ + static_cast<long>(count) * step > kPaperColumns)
      Warn(start, "bit image runs past the 8-inch line; the columns beyond it are cut");
    for (std::size_t c = 0; c < there; ++c)
      StrikeColumn(static_cast<int>(column_ + static_cast<long>(c) * step), Byte(at_ + c));
    at_ += there;
    column_ += static_cast<long>(count) * step;
  }

  void Escape(std::size_t start) {
    if (at_ >= in_.size()) {
      Warn(start, "ESC at the end of the file");
      return;
    }
    const unsigned char command = Byte(at_++);
    switch (command) {
      case '@':
        spacing_ = kDefaultSpacing;
        column_ = 0;
        return;
      case '3':
        if (at_ >= in_.size()) {
          Warn(start, "ESC '3' without its spacing at the end");
          return;
        }
        spacing_ = Byte(at_++);
        return;
      case 'L':
        return BitImage(start, command, 1);
      case 'K':
        return BitImage(start, command, 2);
      default:
        break;
    }
    const int params = ParameterCount(command);
    if (params < 0) {
      Warn(start, "unknown ESC sequence ESC " + ByteName(command) + " skipped");
      return;
    }
    Warn(start, "ESC " + ByteName(command) + " is not drawn; skipped");
    at_ = std::min(in_.size(), at_ + static_cast<std::size_t>(params));
  }

  void Step() {
    const std::size_t start = at_;
    const unsigned char b = Byte(at_++);
    switch (b) {
      case 13:
        column_ = 0;
        return;
      case 10:
        LineFeed();
        return;
      case 12:
        FormFeed();
        return;
      case 9:
        column_ = (column_ / kTabColumns + 1) * kTabColumns;
        return;
      case 8:
        column_ = std::max(0L, column_ - kCharColumns);
        return;
      case 0:
        return;  // padding, ignored by every printer
      case kEsc:
        return Escape(start);
      default:
        break;
    }
    if (b < 32 || b == 127) {
      Warn(start, "control byte " + std::to_string(b) + " skipped");
      return;
    }
    Character(b);
  }

  std::string_view in_;
  const BitmapFont& font_;
  std::size_t at_ = 0;
  long row_ = 0;     // paper row of the head's top pin, from the top of the first page
  long column_ = 0;  // column of the head on the line
  int spacing_ = kDefaultSpacing;
  long formsEnded_ = 0;
  PrinterFile out_;
};

}  // namespace

PrintedPage::PrintedPage() : bits_(static_cast<std::size_t>(kRowBytes) * kPaperRows, 0) {}

bool PrintedPage::Dot(int column, int row) const {
  if (column < 0 || column >= kPaperColumns || row < 0 || row >= kPaperRows) return false;
  return bits_[static_cast<std::size_t>(row) * kRowBytes + column / 8] & (0x80 >> (column % 8));
}

void PrintedPage::Strike(int column, int row) {
  bits_[static_cast<std::size_t>(row) * kRowBytes + column / 8] |=
      static_cast<std::uint8_t>(0x80 >> (column % 8));
}

long PrintedPage::DotCount() const {
  long n = 0;
  for (std::uint8_t b : bits_) n += __builtin_popcount(b);
  return n;
}

PrinterFile ReadPrinterFile(std::string_view bytes, const BitmapFont& font) {
  return Printer(bytes, font).Run();
}

std::vector<std::uint8_t> RenderPage(const PrintedPage& page) {
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(kPagePictureWidth) * kPagePictureHeight,
                                0);
  for (int row = 0; row < kPaperRows; ++row) {
    const int top = (row * 5 + 1) / 3;  // 216 rows per inch to 360 pixels, to the nearest
    const int bottom = std::min(top + 5, kPagePictureHeight);
    const std::uint8_t* bits = page.Row(row);
    for (int byte = 0; byte < kPaperColumns / 8; ++byte) {
      if (bits[byte] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(bits[byte] & (0x80 >> bit))) continue;
        const int left = kPagePictureLeft + 3 * (byte * 8 + bit);
        for (int y = top; y < bottom; ++y)
          std::memset(&ink[static_cast<std::size_t>(y) * kPagePictureWidth + left], 1, 3);
      }
    }
  }
  return ink;
}

std::string EncodePagePng(const PrintedPage& page) {
  return EncodeBilevelPng(RenderPage(page), kPagePictureWidth, kPagePictureHeight);
}

}  // namespace vortanx
