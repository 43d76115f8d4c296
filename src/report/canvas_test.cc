#include "report/canvas.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vortanx {
namespace {

std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return std::uint32_t(static_cast<unsigned char>(s[at])) << 24 |
         std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16 |
         std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8 |
         std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// The chunk types of a PNG, each chunk's CRC checked.
std::vector<std::string> CheckedChunks(const std::string& png) {
  std::vector<std::string> types;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    const std::string typeAndData = png.substr(at + 4, 4 + length);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                            static_cast<uInt>(typeAndData.size()));
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc) << typeAndData.substr(0, 4);
    types.push_back(typeAndData.substr(0, 4));
    at += 12 + length;
  }
  return types;
}

// A picture's PNG is read back by libpng with the colours drawn, whatever its width (the rows
// are filtered a pair of pixels at a time, the last one alone) and its height (the first rows
// go through a buffer of their own).
TEST(Canvas, PngHoldsThePixelsDrawn) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{
           {1, 1}, {2, 3}, {7, 5}, {64, 40}, {301, 17}, {1400, 1000}}) {
    Canvas canvas(ImageFormat::kPng, width, height);
    canvas.FillRect(0, 0, width, height, kWhite);
    const Colour red{1, 0, 0}, teal{0, 0.5, 0.5};
    canvas.FillRect(0, 0, 1, 1, red);  // the top left pixel
    if (width > 2 && height > 2) canvas.FillRect(width - 2, height - 2, 2, 2, teal);
    const std::string png = canvas.Finish();
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const std::vector<std::string> chunks = CheckedChunks(png);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << width;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << width;
    ASSERT_EQ(int(image.width), width);
    ASSERT_EQ(int(image.height), height);
    auto at = [&](int x, int y) {
      const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0})) << width;
    if (width > 1) {
      EXPECT_EQ(at(width - 1, 0), (std::vector<int>{255, 255, 255})) << width;
    }
    if (width > 2 && height > 2) {
      EXPECT_EQ(at(width - 1, height - 1), (std::vector<int>{0, 128, 128})) << width;
      EXPECT_EQ(at(width - 3, height - 1), (std::vector<int>{255, 255, 255})) << width;
    }
  }
}

}  // namespace
}  // namespace vortanx
