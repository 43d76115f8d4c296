#include "title/graphic_title.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/graphics/png_writer.h"

namespace vortanx {
namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(VORTANX_SOURCE_DIR) / "src/title/testdata/title_mode9.png";

// Decodes a PNG into 0xRRGGBB values; false when it cannot be read.
bool ReadPngRgb(const std::filesystem::path& file, int& w, int& h,
                std::vector<std::uint32_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  rgb.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
  return true;
}

// The title's pixels are those of the stored picture. The printed text cells are left out
// (their glyphs come from the installed console font). After a deliberate change of the
// drawing, run with VORTANX_UPDATE_GOLDEN=1 to store the new picture, and look at it.
TEST(GraphicTitle, MatchesTheStoredPicture) {
  GraphicsScreen g;
  DrawGraphicTitle(g, 9, 640, 350);
  if (std::getenv("VORTANX_UPDATE_GOLDEN")) WritePng(g, kGolden);
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
  ASSERT_TRUE(ReadPngRgb(kGolden, w, h, rgb)) << kGolden;
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 350);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!g.TextCellUsed(y / 14 + 1, x / 8 + 1) &&
          kPcPalette[g.Shown(g.Pixel(x, y))] != rgb[static_cast<std::size_t>(y) * w + x] &&
          differing++ == 0) {
        firstX = x;
        firstY = y;
      }
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

TEST(GraphicTitle, FramedViewportClipsTheDrawing) {
  // Mode 7 is 320 x 200: most of the drawing lies outside its viewport and is cut off there.
  struct Case {
    int mode, w, h;
  };
  for (const Case c : {Case{9, 640, 350}, Case{7, 320, 200}, Case{12, 640, 480}}) {
    GraphicsScreen g;
    DrawGraphicTitle(g, c.mode, c.w, c.h);
    const int x1 = 3, y1 = 3, x2 = c.w - 3, y2 = c.h - 3;
    int drawn = 0;
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x) {
        const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        const bool ring = !inside && x >= x1 - 1 && x <= x2 + 1 && y >= y1 - 1 && y <= y2 + 1;
        if (ring) {
          ASSERT_EQ(g.Pixel(x, y), 4) << c.mode << ": " << x << "," << y;
        } else if (!inside) {
          ASSERT_EQ(g.Pixel(x, y), 0) << c.mode << ": " << x << "," << y;
        }
        drawn += inside && g.Pixel(x, y) != 0;
      }
    EXPECT_GT(drawn, 1000) << c.mode;
    EXPECT_EQ(g.Shown(0), 7) << "light grey background";
  }
}

TEST(GraphicTitle, PrintsTheTitleLines) {
  GraphicsScreen g;
  DrawGraphicTitle(g, 9, 640, 350);
  const struct {
    int row;
    const char* text;
  } lines[] = {{2, "     Simulation Software"},
               {3, " for ElectroMagnetic Forming"},
               {4, "of Thin Wall Tubing  (ver 2.0)"}};
  for (const auto& l : lines) {
    EXPECT_EQ(g.Text().RowText(l.row).substr(49, std::strlen(l.text)), l.text);
    EXPECT_EQ(g.Text().At(l.row, 50).fg, 9);
    EXPECT_EQ(g.Text().At(l.row, 50).bg, 7);
    EXPECT_FALSE(g.TextCellUsed(l.row, 49));
  }
  for (int row = 19; row <= 22; ++row) {
    EXPECT_TRUE(g.TextCellUsed(row, 60)) << row;
    EXPECT_FALSE(g.TextCellUsed(row, 80)) << row;  // at most 20 characters
    EXPECT_EQ(g.Text().At(row, 60).fg, 10);
    EXPECT_EQ(g.Text().At(row, 60).bg, 7);
  }
}

TEST(GraphicTitle, LettersAre43HighWith5PixelStemsAndBlanksAdvance28) {
  GraphicsScreen a, b;
  for (GraphicsScreen* g : {&a, &b}) {
    g->View(3, 3, 636, 346);
    g->PSet(10, 60);
  }
  DrawTitleLettering(a, "TV");
  DrawTitleLettering(b, "T V");
  int top = 1000, bottom = -1;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) == 14) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      // The second letter moved 28 pixels to the right; the first stayed.
      const int shiftedX = x < 3 + 10 + 52 ? x : x + 28;
      ASSERT_EQ(a.Pixel(x, y) == 14, b.Pixel(shiftedX, y) == 14) << x << "," << y;
    }
  EXPECT_EQ(top, 3 + 60 - 42);
  EXPECT_EQ(bottom, 3 + 60);
  // Across the T's stem at mid-height: exactly five pixels.
  int stem = 0;
  for (int x = 13; x < 13 + 40; ++x) stem += a.Pixel(x, 3 + 40) == 14;
  EXPECT_EQ(stem, 5);
  EXPECT_EQ(b.PenX(), 10 + 52 + 28 + 52);
  EXPECT_EQ(b.PenY(), 60);
}

}  // namespace
}  // namespace vortanx
