#include "printout/printer_paper.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <optional>
#include <sstream>
#include <stdexcept>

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

// The bytes of a printer file, read in pieces. The printer looks ahead of the byte it is on by
// at most one bit image (a two-byte count and up to 65,535 columns), so a window of the file
// from that byte on is all that is held.
class ByteWindow {
 public:
  explicit ByteWindow(std::istream& in) : in_(in) {}

  // Makes bytes [at, at + n) readable where the file has them (the bytes before `at` may go);
  // returns how many of them the file has.
  std::size_t Have(std::size_t at, std::size_t n) {
    while (start_ + buffer_.size() < at + n && !ended_) Fill(at);
    const std::size_t end = start_ + buffer_.size();
    return at >= end ? 0 : std::min(n, end - at);
  }
  // REQUIRES: Have(at, 1) == 1 since the last call that let bytes before `at` go.
  unsigned char operator[](std::size_t at) const {
    return static_cast<unsigned char>(buffer_[at - start_]);
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  void Fill(std::size_t keepFrom) {
    if (keepFrom > start_) {
      const std::size_t drop = std::min(keepFrom - start_, buffer_.size());
      buffer_.erase(0, drop);
      start_ += drop;
    }
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kPiece);
    in_.read(buffer_.data() + old, static_cast<std::streamsize>(kPiece));
    const auto got = static_cast<std::size_t>(in_.gcount());
    buffer_.resize(old + got);
    if (in_.bad()) throw std::runtime_error("cannot be read");
    if (got < kPiece) ended_ = true;
  }

  std::istream& in_;
  std::string buffer_;
  std::size_t start_ = 0;  // the file offset of buffer_[0]
  bool ended_ = false;
};

class Printer {
 public:
  Printer(std::istream& in, const BitmapFont& font, const PaperSink& sink)
      : in_(in), font_(font), sink_(sink) {}

  void Run() {
    while (in_.Have(at_, 1) == 1) Step();
    HandOut(PagesPrinted());
  }

 private:
  unsigned char Byte(std::size_t i) const { return in_[i]; }
  bool Have(std::size_t n) { return in_.Have(at_, n) == n; }
  void Warn(std::size_t offset, const std::string& what) {
    if (sink_.warning) sink_.warning("byte " + std::to_string(offset) + ": " + what);
  }

  // The pages that print: up to the last one struck or ended by a form feed.
  std::size_t PagesPrinted() const {
    return std::max(static_cast<std::size_t>(formsEnded_), struckPages_);
  }
  // Hands out the pages before `limit` not yet handed out: the pages held in order, a blank
  // page for each one nothing was struck on.
  void HandOut(std::size_t limit) {
    for (; handedOut_ < limit; ++handedOut_) {
      if (!open_.empty() && openFirst_ == handedOut_) {
        if (sink_.page) sink_.page(open_.front());
        open_.pop_front();
        ++openFirst_;
        continue;
      }
      if (!blank_) blank_.emplace();
      if (sink_.page) sink_.page(*blank_);
    }
    if (open_.empty()) openFirst_ = handedOut_;
  }
  // The head has moved on: the pages above its top pin are finished.
  void Moved() { HandOut(std::min(PagesPrinted(), static_cast<std::size_t>(row_ / kPaperRows))); }

  // A pin strikes column `column` at paper row `row` (counted from the top of the first page,
  // never above the head's top pin, so never on a page handed out).
  void Strike(int column, long row) {
    if (column < 0 || column >= kPaperColumns) return;
    const std::size_t page = static_cast<std::size_t>(row / kPaperRows);
    if (open_.empty()) openFirst_ = page;
    while (page < openFirst_) {
      open_.emplace_front();
      --openFirst_;
    }
    while (page >= openFirst_ + open_.size()) open_.emplace_back();
    open_[page - openFirst_].Strike(column, static_cast<int>(row % kPaperRows));
    struckPages_ = std::max(struckPages_, page + 1);
  }
  // One bit-image column byte at the head's row, top pin the most significant bit.
  void StrikeColumn(int column, unsigned char pins) {
    for (int p = 0; p < 8; ++p)
      if (pins & (0x80 >> p)) Strike(column, row_ + p * kPinRows);
  }

  void LineFeed() {
    row_ += spacing_;
    Moved();
  }
  void FormFeed() {
    formsEnded_ = row_ / kPaperRows + 1;
    row_ = formsEnded_ * kPaperRows;
    column_ = 0;
    Moved();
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
    if (!Have(2)) {
      Warn(start, "bit image ESC " + ByteName(command) + " without its count at the end");
      at_ += in_.Have(at_, 2);
      return;
    }
    const std::size_t count = Byte(at_) | static_cast<std::size_t>(Byte(at_ + 1)) << 8;
    at_ += 2;
    const std::size_t there = in_.Have(at_, count);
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
    if (!Have(1)) {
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
        if (!Have(1)) {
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
    at_ += in_.Have(at_, static_cast<std::size_t>(params));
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

  ByteWindow in_;
  const BitmapFont& font_;
  const PaperSink& sink_;
  std::size_t at_ = 0;
  long row_ = 0;     // paper row of the head's top pin, from the top of the first page
  long column_ = 0;  // column of the head on the line
  int spacing_ = kDefaultSpacing;
  long formsEnded_ = 0;
  std::size_t struckPages_ = 0;  // one past the last page a pin struck
  std::size_t handedOut_ = 0;    // pages handed to the sink
  // The pages struck and not yet handed out, from page openFirst_ on (at most the two under
  // the head).
  std::deque<PrintedPage> open_;
  std::size_t openFirst_ = 0;
  std::optional<PrintedPage> blank_;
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
  for (std::uint8_t b : bits_) n += std::popcount(b);
  return n;
}

bool PrintedPage::Blank() const {
  return std::all_of(bits_.begin(), bits_.end(), [](std::uint8_t b) { return b == 0; });
}

void PrintPaper(std::istream& in, const BitmapFont& font, const PaperSink& sink) {
  Printer(in, font, sink).Run();
}

PrinterFile ReadPrinterFile(std::string_view bytes, const BitmapFont& font) {
  PrinterFile file;
  std::istringstream in{std::string(bytes)};
  const PaperSink sink{[&](const PrintedPage& page) { file.pages.push_back(page); },
                       [&](const std::string& warning) { file.warnings.push_back(warning); }};
  PrintPaper(in, font, sink);
  return file;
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

std::vector<std::uint8_t> RenderPageRows(const PrintedPage& page) {
  constexpr std::size_t kRowBytes = (kPagePictureWidth + 7) / 8;
  std::vector<std::uint8_t> rows(kRowBytes * kPagePictureHeight, 0xFF);
  std::uint8_t line[kRowBytes];  // the ink of one row of dots, 1 black
  for (int row = 0; row < kPaperRows; ++row) {
    const std::uint8_t* bits = page.Row(row);
    std::size_t first = kRowBytes, last = 0;
    for (int byte = 0; byte < kPaperColumns / 8; ++byte) {
      if (bits[byte] == 0) continue;
      if (first == kRowBytes) std::memset(line, 0, sizeof line);
      for (int bit = 0; bit < 8; ++bit) {
        if (!(bits[byte] & (0x80 >> bit))) continue;
        const int left = kPagePictureLeft + 3 * (byte * 8 + bit);
        for (int x = left; x < left + 3; ++x)
          line[x / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
        first = std::min(first, static_cast<std::size_t>(left / 8));
        last = std::max(last, static_cast<std::size_t>((left + 2) / 8));
      }
    }
    if (first == kRowBytes) continue;
    const int top = (row * 5 + 1) / 3;  // as RenderPage
    const int bottom = std::min(top + 5, kPagePictureHeight);
    for (int y = top; y < bottom; ++y) {
      std::uint8_t* out = &rows[static_cast<std::size_t>(y) * kRowBytes];
      for (std::size_t b = first; b <= last; ++b) out[b] &= static_cast<std::uint8_t>(~line[b]);
    }
  }
  return rows;
}

std::string EncodePagePng(const PrintedPage& page) {
  return EncodeBilevelRowsPng(RenderPageRows(page), kPagePictureWidth, kPagePictureHeight);
}

}  // namespace vortanx
