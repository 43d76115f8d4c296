#include "platform/graphics/terminal_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>

namespace vortanx {
namespace {

TEST(GraphicsProtocol, ChosenFromOverrideAndReplies) {
  using P = GraphicsProtocol;
  const struct {
    const char* env;
    const char* da1;
    bool kitty;
    P want;
  } cases[] = {
      {nullptr, "\x1b[?62;4;22c", false, P::kSixel},
      {nullptr, "\x1b[?64;1;2;4;6;9;15;18;21;22c", false, P::kSixel},
      {nullptr, "\x1b[?62;22c", false, P::kCells},
      {nullptr, "\x1b[?4;6c", false, P::kCells},  // 4 as the terminal class is no attribute
      {nullptr, "\x1b[?62;14;22c", false, P::kCells},
      {nullptr, "", false, P::kCells},
      {nullptr, "\x1b[?62;22c", true, P::kKitty},
      {nullptr, "\x1b[?62;4c", true, P::kKitty},
      {"cells", "\x1b[?62;4c", true, P::kCells},
      {"SIXEL", "", false, P::kSixel},
      {"kitty", "", false, P::kKitty},
      {"nonsense", "\x1b[?62;4c", false, P::kSixel},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseGraphicsProtocol(c.env, c.da1, c.kitty), c.want)
        << (c.env ? c.env : "-") << " " << c.da1 + 1;
}

// A test screen: a few colours, lines and text on a light grey background.
GraphicsScreen Sample(int mode) {
  GraphicsScreen g;
  g.SelectMode(mode);
  g.Color(1, 7);
  g.Line(0, 0, g.Width() - 1, g.Height() - 1, 12);
  g.Line(0, 7, g.Width() - 1, 7, 14);
  g.Circle(100, 100, 60, 10);
  g.Locate(3, 3);
  g.Print("Ok");
  return g;
}

// Decodes a sixel image into PC colour numbers (the palette entries it defines are 0-15).
std::vector<int> DecodeSixel(const std::string& s, int w, int h) {
  std::vector<int> px(static_cast<std::size_t>(w) * h, -1);
  std::size_t i = s.find('q');
  EXPECT_NE(i, std::string::npos);
  ++i;
  int colour = 0, x = 0, band = 0;
  auto number = [&] {
    int v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      v = v * 10 + (s[i++] - '0');
    return v;
  };
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    if (c == '"') {  // raster attributes
      ++i;
      for (int k = 0; k < 4; ++k) {
        number();
        if (s[i] == ';') ++i;
      }
    } else if (c == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {  // a colour definition: skip it
        while (i < s.size() && (s[i] == ';' || std::isdigit(static_cast<unsigned char>(s[i])))) ++i;
      }
    } else if (c == '$') {
      ++i;
      x = 0;
    } else if (c == '-') {
      ++i;
      x = 0;
      ++band;
    } else {
      int run = 1;
      if (c == '!') {
        ++i;
        run = number();
      }
      const int bits = s[i++] - 63;
      for (int r = 0; r < run; ++r, ++x)
        for (int b = 0; b < 6; ++b)
          if ((bits & (1 << b)) && band * 6 + b < h && x < w)
            px[static_cast<std::size_t>(band * 6 + b) * w + x] = colour;
    }
  }
  return px;
}

TEST(TerminalImage, SixelHoldsEveryPixelInItsShownColour) {
  for (int mode : {9, 12}) {
    const GraphicsScreen g = Sample(mode);
    const std::string s = EncodeSixel(g);
    ASSERT_EQ(s.substr(0, 2), "\x1bP");
    ASSERT_EQ(s.substr(s.size() - 2), "\x1b\\");
    const std::vector<int> px = DecodeSixel(s, g.Width(), g.Height());
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x)
        ASSERT_EQ(px[static_cast<std::size_t>(y) * g.Width() + x], g.Shown(g.Pixel(x, y)))
            << mode << ": " << x << "," << y;
  }
}

std::string Unbase64(const std::string& in) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    v = v << 6 | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 255);
    }
  }
  return out;
}

TEST(TerminalImage, KittyImageScaledToTheTextArea) {
  const GraphicsScreen g = Sample(9);
  const std::string s = EncodeKitty(g);
  // Chunks: ESC _ G <keys> ; <payload> ESC \, the first with the image keys.
  std::string payload, firstKeys;
  std::size_t at = 0;
  int chunks = 0;
  bool more = true;
  while (at < s.size()) {
    ASSERT_EQ(s.compare(at, 3, "\x1b_G"), 0) << at;
    const std::size_t semi = s.find(';', at), end = s.find("\x1b\\", at);
    const std::string keys = s.substr(at + 3, semi - at - 3);
    if (chunks++ == 0) firstKeys = keys;
    ASSERT_TRUE(more) << "a chunk after the last";
    more = keys.find("m=1") != std::string::npos;
    payload += s.substr(semi + 1, end - semi - 1);
    EXPECT_LE(end - semi - 1, 4096u);
    at = end + 2;
  }
  EXPECT_FALSE(more);
  EXPECT_GT(chunks, 1);
  for (const char* key : {"a=T", "f=24", "o=z", "s=640", "v=350", "c=80", "r=25", "i=1"})
    EXPECT_NE(firstKeys.find(key), std::string::npos) << key;
  const std::string packed = Unbase64(payload);
  std::vector<unsigned char> rgb(640 * 350 * 3);
  uLongf size = rgb.size();
  ASSERT_EQ(
      uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
      Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
      ASSERT_EQ(static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]),
                kPcPalette[g.Shown(g.Pixel(x, y))])
          << x << "," << y;
    }
}

TEST(TerminalImage, CellsShowDotsBlocksAndPrintedText) {
  GraphicsScreen g;  // 640 x 350: one terminal cell per 8 x 14 pixels, dots of 4 x 3.5
  g.Color(1, 7);
  g.PSet(0, 0, 12);           // cell (1, 1): top-left dot
  g.PSet(5, 13, 12);          // cell (1, 1): bottom-right dot
  g.PSet(4, 4, 3);            // cell (1, 1): a second colour, less frequent
  g.PSet(6, 5, 12);           // cell (1, 1): the right dot of the second row, as (4, 4)
  g.Line(8, 14, 15, 14, 10);  // cell (2, 2): the top row of dots
  g.View(16, 0, 23, 13, 9);   // cell (1, 3): filled
  g.ViewReset();
  g.Color(14, 7);
  g.Locate(5, 10);
  g.Print("Hi");
  g.Line(72, 60, 80, 60, 12);  // over the printed text: the text stays readable
  std::vector<CellGlyph> cells;
  RenderCells(g, cells);
  ASSERT_EQ(cells.size(), 25u * 80);
  auto at = [&](int row, int col) { return cells[(row - 1) * 80 + (col - 1)]; };
  EXPECT_EQ(at(1, 1), (CellGlyph{char32_t(0x2800 + 0x01 + 0x80 + 0x10), 12, 7}));
  EXPECT_EQ(at(2, 2), (CellGlyph{char32_t(0x2800 + 0x01 + 0x08), 10, 7}));
  EXPECT_EQ(at(1, 3), (CellGlyph{U'\u2588', 9, 7}));
  EXPECT_EQ(at(1, 2), (CellGlyph{U' ', 7, 7}));
  EXPECT_EQ(at(5, 10), (CellGlyph{U'H', 14, 7}));
  EXPECT_EQ(at(5, 11), (CellGlyph{U'i', 14, 7}));
  // In a 320-pixel mode a text column spans two terminal cells.
  g.SelectMode(7);
  g.Locate(1, 2);
  g.Print("\xDB");
  RenderCells(g, cells);
  EXPECT_EQ(at(1, 3), (CellGlyph{U'\u2588', 15, 0}));
  EXPECT_EQ(at(1, 4), (CellGlyph{U' ', 15, 0}));
}

}  // namespace
}  // namespace vortanx
