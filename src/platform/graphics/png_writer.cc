#include "platform/graphics/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/workspace.h"

namespace vortanx {
namespace {

// Appends what libpng writes to the string its io pointer names.
void AppendToString(png_structp p, png_bytep data, png_size_t length) {
  // The io pointer is the encoder's local `out`, set by png_set_write_fn, which must outlive every
  // write call.
  static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
}

// Encodes a picture of PC colour numbers (0-15) as a 4-bit indexed PNG.
std::string EncodeIndexed(const std::vector<std::uint8_t>& colours, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("PNG encoder: out of memory");
  png_infop info = png_create_info_struct(png);
  std::string out;
  // Two pixels share a byte, rounded up: a row 5 wide takes 3 bytes.
  std::vector<png_byte> row((width + 1) / 2);
  // libpng reports an error by jumping back here, not by a return value. `out` and `row` are
  // constructed before this point, so the throw below destroys them normally.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoder failed");
  }
  // The empty flush function is needed: given null, libpng would use its default, which treats the
  // io pointer as a FILE.
  png_set_write_fn(png, &out, AppendToString, [](png_structp) {});
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // Palette entries are 0xRRGGBB, and each cast keeps the low byte: 0xAA5500 >> 8 is 0xAA55,
    // stored as green 0x55.
    palette[i].red = static_cast<png_byte>(kPcPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPcPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPcPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  // Screens are flat colour: no filtering and fast compression keep a frame well under the
  // time of one screen update while still compressing it tenfold.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = &colours[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; x += 2) {
      // The left pixel goes in the high half: colours 14 and 1 give 0xE1. An odd width leaves the
      // last low half 0.
      const int hi = src[x] & 15, lo = x + 1 < width ? src[x + 1] & 15 : 0;
      row[x / 2] = static_cast<png_byte>(hi << 4 | lo);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string EncodeBilevelRowsPng(const std::vector<std::uint8_t>& rows, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("PNG encoder: out of memory");
  png_infop info = png_create_info_struct(png);
  std::string out;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoder failed");
  }
  png_set_write_fn(png, &out, AppendToString, [](png_structp) {});
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // Mostly blank paper: the fastest level still keeps a page small.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(&rows[static_cast<std::size_t>(y) * rowBytes]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string EncodeBilevelPng(const std::vector<std::uint8_t>& ink, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
  std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = &ink[static_cast<std::size_t>(y) * width];
    std::uint8_t* row = &rows[static_cast<std::size_t>(y) * rowBytes];
    int x0 = 0;
    // Eight pixels at a time: each byte that is not zero becomes 1 (its top bit, shifted down),
    // and one product gathers the eight bits, the first pixel's highest: byte i of the word is
    // multiplied onto bit 56 + 7 - i, and no two products meet in one bit, so nothing carries.
    for (; x0 + 8 <= width; x0 += 8) {
      std::uint64_t word;
      std::memcpy(&word, src + x0, 8);
      constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
      const std::uint64_t marked = (((word & kLow7) + kLow7) | word) & ~kLow7;
      const auto inked = static_cast<unsigned>(((marked >> 7) * 0x8040201008040201ULL) >> 56);
      row[x0 / 8] = static_cast<std::uint8_t>(~inked);  // grey level 1 is white paper
    }
    if (x0 < width) {
      unsigned paper = 0xFF;
      for (int i = 0; x0 + i < width; ++i)
        if (src[x0 + i]) paper &= ~(0x80u >> i);
      row[x0 / 8] = static_cast<std::uint8_t>(paper);
    }
  }
  return EncodeBilevelRowsPng(rows, width, height);
}

std::string EncodePng(const GraphicsScreen& screen) {
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
  std::vector<std::uint8_t> shown(pixels.size());
  // The mapping is applied per pixel because EncodeIndexed writes the same fixed palette for every
  // screen.
  for (std::size_t i = 0; i < pixels.size(); ++i) shown[i] = screen.Shown(pixels[i]);
  return EncodeIndexed(shown, screen.Width(), screen.Height());
}

std::string EncodePng(const TextScreen& screen) {
  const BitmapFont& font = ConsoleFont(14);
  constexpr int kCellW = 8, kCellH = 14;
  constexpr int w = TextScreen::kCols * kCellW, h = TextScreen::kRows * kCellH;
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(w) * h);
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell& cell = screen.At(r, c);
      const std::uint8_t* glyph = font.Cp437(cell.ch);
      for (int gy = 0; gy < kCellH; ++gy) {
        // Text rows and columns count from 1: cell (2, 3) starts at pixel row 14, column 16.
        std::uint8_t* out =
            &colours[static_cast<std::size_t>((r - 1) * kCellH + gy) * w + (c - 1) * kCellW];
        // Rows below a shorter glyph are drawn as background instead of reading past its data.
        const int bits = gy < font.Height() ? glyph[gy] : 0;
        for (int gx = 0; gx < kCellW; ++gx) out[gx] = (bits & (0x80 >> gx)) ? cell.fg : cell.bg;
      }
    }
  return EncodeIndexed(colours, w, h);
}

void WritePng(const GraphicsScreen& screen, const std::filesystem::path& path) {
  WriteFileAtomically(path, EncodePng(screen));
}

void WritePng(const TextScreen& screen, const std::filesystem::path& path) {
  WriteFileAtomically(path, EncodePng(screen));
}

}  // namespace vortanx
