/*
 * Encodes small known pictures, decodes the PNG bytes again with libpng and compares the pixels
 * with the palette colours expected at those places. The graphics and bilevel tests check the
 * whole picture, while the text test samples two cells and one background point. The last test
 * compares a written file with the encoder's bytes.
 */
#include "platform/graphics/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/graphics/font.h"
#include "testing/files.h"

namespace vortanx {
namespace {

struct Rgb {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
};

// A failed read returns the empty Rgb, since the size is set only after both libpng calls succeed;
// the callers' size checks then stop the test before px is indexed.
Rgb Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
  // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng then expands palette and 1-bit
  // grey pixels to three bytes each.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return out;
  out.w = static_cast<int>(image.width);
  out.h = static_cast<int>(image.height);
  out.px.resize(static_cast<std::size_t>(out.w) * out.h);
  for (std::size_t i = 0; i < out.px.size(); ++i)
    out.px[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
  return out;
}

TEST(PngWriter, GraphicsScreenAtNativeSizeAsShown) {
  for (int mode : {9, 7, 11}) {
    GraphicsScreen g;
    g.SelectMode(mode);
    g.Color(1, 7);  // the background colour number 0 is shown light grey
    g.Line(0, 0, g.Width() - 1, g.Height() - 1, 12);
    g.Circle(100, 80, 50, 14);
    g.Locate(2, 3);
    g.Print("Text");
    const Rgb png = Decode(EncodePng(g));
    ASSERT_EQ(png.w, g.Width()) << mode;
    ASSERT_EQ(png.h, g.Height()) << mode;
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x)
        ASSERT_EQ(png.px[static_cast<std::size_t>(y) * png.w + x],
                  kPcPalette[g.Shown(g.Pixel(x, y))])
            << mode << ": " << x << "," << y;
  }
}

TEST(PngWriter, BilevelPictureBlackOnWhite) {
  // 13 pixels wide: the last byte of each row is partly padding.
  // Any value but 0 is ink, whichever of its bits are set (8 pixels are packed at once).
  std::vector<std::uint8_t> ink(13 * 3, 0);
  // Pixels 0 and 7 are the ends of the eight packed together, 8 and 12 those of the five left
  // over.
  ink[0] = ink[12] = ink[13 + 7] = ink[2 * 13 + 8] = 1;
  ink[3] = 0x80;
  ink[5] = 0xFF;
  // All the low bits without the top one, the opposite case to 0x80 above.
  ink[13 + 1] = 0x7F;
  ink[13 + 10] = 2;
  const Rgb png = Decode(EncodeBilevelPng(ink, 13, 3));
  ASSERT_EQ(png.w, 13);
  ASSERT_EQ(png.h, 3);
  for (std::size_t i = 0; i < ink.size(); ++i)
    EXPECT_EQ(png.px[i], ink[i] ? 0x000000u : 0xFFFFFFu) << i;
}

TEST(PngWriter, TextScreenDrawnWithTheConsoleFont) {
  TextScreen t;
  t.Color(14, 1);
  t.Clear();
  t.Locate(25, 80);
  t.Print("A");
  t.Put(1, 1, 219, 4, 2);
  const Rgb png = Decode(EncodePng(t));
  ASSERT_EQ(png.w, 640);
  ASSERT_EQ(png.h, 350);
  const std::uint8_t* glyph = ConsoleFont(14).Cp437('A');
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 8; ++c) {
      // Cell (25, 80) starts at x = 79 * 8 = 632, y = 24 * 14 = 336.
      EXPECT_EQ(png.px[static_cast<std::size_t>(336 + r) * 640 + 632 + c],
                kPcPalette[(glyph[r] & (0x80 >> c)) ? 14 : 1]);
      EXPECT_EQ(png.px[static_cast<std::size_t>(r) * 640 + c], kPcPalette[4]);  // full block
    }
  EXPECT_EQ(png.px[static_cast<std::size_t>(100) * 640 + 300], kPcPalette[1]);
}

TEST(PngWriter, WritesTheFileWhole) {
  GraphicsScreen g;
  g.Line(5, 5, 100, 100, 3);
  const auto dir =
      std::filesystem::temp_directory_path() / ("vortanx_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WritePng(g, dir / "SNAP.png");
  // EXPECT rather than ASSERT, so a mismatch still reaches the removal of the directory.
  EXPECT_EQ(test::ReadFile(dir / "SNAP.png"), EncodePng(g));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vortanx
