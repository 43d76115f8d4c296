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
  EXPECT_EQ(at(1, 4), (CellGlyph{U' ', 0, 0}));
}

TEST(TerminalImage, PictureFitsTheTerminalAtTheTextAreasShape) {
  const struct {
    const char* what;
    TerminalGeometry terminal;
    std::optional<PictureLayout> want;
  } cases[] = {
      // xterm's default font at 80x25: the text area exactly, not 640 x 350.
      {"80x25 6x13", {80, 25, 6, 13, 484, 329}, PictureLayout{480, 325, 0, 0, 480, 325}},
      {"80x25 window only", {80, 25, 0, 0, 480, 325}, PictureLayout{480, 325, 0, 0, 480, 325}},
      {"80x25 10x20", {80, 25, 10, 20}, PictureLayout{800, 500, 0, 0, 800, 500}},
      // Wider than the shape: full height, centred across.
      {"160x50 6x13", {160, 50, 6, 13}, PictureLayout{960, 650, 0, 0, 960, 650}},
      {"120x40 6x13", {120, 40, 6, 13}, PictureLayout{720, 503, 0, 16, 720, 487}},
      {"200x50 8x16", {200, 50, 8, 16}, PictureLayout{1440, 800, 160, 0, 1280, 800}},
      // Never past the window, nor past the largest image the terminal takes.
      {"window smaller", {100, 30, 10, 20, 700, 500}, PictureLayout{700, 468, 0, 31, 700, 437}},
      // The largest image leaves the one from the top-left too small: the image starts at the
      // cell where the picture begins and ends above the last row.
      {"xterm's 1000x1000",
       {160, 50, 10, 20, 0, 0, 1000, 1000},
       PictureLayout{995, 629, 4, 10, 991, 619, 9, 30, false}},
      // Sixel bands: none starts below the top of the last text row; whole cells.
      {"xterm 80x25 sixel",
       {80, 25, 6, 13, 484, 329, 480, 325, false, true},
       PictureLayout{474, 312, 10, 0, 460, 312, 0, 0, true}},
      {"xterm 132x45 sixel",
       {132, 45, 9, 19, 1192, 859, 1000, 855, false, true},
       PictureLayout{1000, 665, 8, 5, 992, 654, 5, 10, false}},
      {"mlterm 80x25 sixel",
       {80, 25, 10, 19, 800, 475, 0, 0, false, true},
       PictureLayout{790, 456, 16, 0, 768, 456, 0, 0, true}},
      // Sixel scrolling that cannot be turned off: at the cursor, a row above the bottom.
      {"may scroll",
       {80, 25, 6, 13, 0, 0, 0, 0, true},
       PictureLayout{464, 312, 4, 0, 460, 312, 0, 1, false}},
      {"nothing known", {80, 25}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LayoutPicture(c.terminal), c.want) << c.what;
}

TEST(TerminalImage, ScaledPictureKeepsThinLinesAndSitsInItsPlace) {
  GraphicsScreen g;  // 640 x 350
  g.Color(15, 1);
  g.Line(0, 100, 639, 100, 14);  // one pixel high
  g.Line(317, 0, 317, 349, 12);  // one pixel wide
  PictureLayout smaller{480 + 10, 325 + 4, 10, 4, 480, 325};
  const TerminalPicture p = RenderPicture(g, smaller);
  ASSERT_EQ(p.width, 490);
  ASSERT_EQ(p.height, 329);
  auto count = [&](int colour) {
    return std::count(p.colours.begin(), p.colours.end(), static_cast<std::uint8_t>(colour));
  };
  // Each line survives whole: one row of 480 (less the crossing) and one column of 325.
  EXPECT_EQ(count(14), 480 - 1);
  EXPECT_EQ(count(12), 325);
  EXPECT_EQ(count(1), 490 * 329 - (480 - 1) - 325);
  // The margin above and to the left is background.
  for (int x = 0; x < p.width; ++x) EXPECT_EQ(p.colours[x], 1) << x;
  for (int y = 0; y < p.height; ++y) EXPECT_EQ(p.colours[y * p.width], 1) << y;
  // Twice as large: every pixel becomes two by two.
  const TerminalPicture big = RenderPicture(g, PictureLayout{1280, 700, 0, 0, 1280, 700});
  for (int y = 0; y < 700; y += 7)
    for (int x = 0; x < 1280; x += 5)
      ASSERT_EQ(big.colours[y * 1280 + x], g.Shown(g.Pixel(x / 2, y / 2))) << x << "," << y;
}

TEST(TerminalImage, SixelOfAScaledPictureHasItsSize) {
  const GraphicsScreen g = Sample(9);
  const TerminalPicture p = RenderPicture(g, PictureLayout{480, 325, 0, 0, 480, 325});
  const std::string s = EncodeSixel(p);
  EXPECT_NE(s.find("\"1;1;480;325"), std::string::npos);
  const std::vector<int> px = DecodeSixel(s, 480, 325);
  for (std::size_t i = 0; i < px.size(); ++i) ASSERT_EQ(px[i], p.colours[i]) << i;
  // Shown at its own pixel size in kitty: no cell counts.
  const std::string k = EncodeKitty(p, 0, 0);
  EXPECT_NE(k.find("s=480,v=325,"), std::string::npos);
  EXPECT_EQ(k.find("c="), std::string::npos);
}

TEST(TerminalImage, CellAreaIsTheLargestOfTheTextAreasShapeCentred) {
  const struct {
    int cols, rows;
    CellArea want;
  } cases[] = {
      {80, 25, {0, 0, 25, 80}},    {120, 40, {1, 0, 37, 120}}, {160, 50, {0, 0, 50, 160}},
      {200, 50, {0, 20, 50, 160}}, {81, 60, {17, 0, 25, 81}},  {60, 20, {0, 0, 25, 80}},
      {240, 75, {0, 0, 75, 240}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GraphicsCellArea(c.cols, c.rows), c.want) << c.cols << "x" << c.rows;
}

TEST(TerminalImage, CellsShowTheGridFaintAndTheCurvesInTheirColours) {
  GraphicsScreen g;
  g.Color(1, 7);  // the plot screen's blue on light grey
  // A dotted vertical grid line in cell column 3 (x 20) and a dotted horizontal one in row 5.
  g.SetCellStyle(CellStyle::kFaint);
  for (int y = 0; y < 350; y += 2) g.PSet(20, y);
  for (int x = 0; x < 640; x += 4) g.PSet(x, 62);
  // Curves 1 and 3 drawn the same way in the same colour on rows 10 and 12; curve 2 on row 11
  // crosses the vertical grid line.
  g.SetCellStyle(CellStyle::kCurve1);
  g.Line(80, 140, 200, 140);
  g.SetCellStyle(CellStyle::kCurve2);
  g.Line(0, 154, 200, 154);
  g.SetCellStyle(CellStyle::kCurve3);
  g.Line(80, 168, 200, 168);
  g.SetCellStyle(CellStyle::kPlain);
  // A curve symbol touching all eight dots of cell (20, 20) without filling it.
  g.PSet(152, 266);
  g.Draw("R7D13L7U13");
  std::vector<CellGlyph> cells;
  RenderCells(g, cells);
  auto at = [&](int row, int col) { return cells[(row - 1) * 80 + (col - 1)]; };
  // The grid: every other dot, in dark grey (x 20 is the right dot column of cell column 3,
  // y 62 the second dot row of cell row 5).
  EXPECT_EQ(at(8, 3), (CellGlyph{char32_t(0x2800 + 0x10 + 0x80), 8, 7}));
  EXPECT_EQ(at(5, 40), (CellGlyph{char32_t(0x2800 + 0x10), 8, 7}));
  // The curves in red, green and magenta (dark shades on the light background); curve 2 keeps
  // its own dots where it crosses the grid.
  EXPECT_EQ(at(11, 13).fg, 4);
  EXPECT_EQ(at(12, 13).fg, 2);
  EXPECT_EQ(at(13, 13).fg, 5);
  EXPECT_EQ(at(11, 13).ch, at(13, 13).ch);
  EXPECT_EQ(at(12, 3), (CellGlyph{char32_t(0x2800 + 0x01 + 0x08), 2, 7}));
  // A pattern of dots, not a full block; a filled cell is a full block.
  EXPECT_EQ(at(20, 20), (CellGlyph{char32_t(0x28FF), 1, 7}));
  g.View(0, 0, 7, 13, 14);
  RenderCells(g, cells);
  EXPECT_EQ(at(1, 1), (CellGlyph{U'\u2588', 14, 7}));
  // On a dark background the curves are the light shades.
  g.SelectMode(9);
  g.SetCellStyle(CellStyle::kCurve1);
  g.Line(80, 140, 200, 140, 3);
  RenderCells(g, cells);
  EXPECT_EQ(at(11, 13).fg, 12);
}

TEST(TerminalImage, MoreCellsKeepTheTextTogether) {
  GraphicsScreen g;
  g.Color(14, 0);
  g.Locate(25, 2);
  g.Print("X-Exit");
  g.Line(0, 0, 639, 0, 12);
  std::vector<CellGlyph> cells;
  RenderCells(g, 120, 37, cells);
  ASSERT_EQ(cells.size(), 120u * 37);
  // The top line spans all 120 columns.
  for (int c = 0; c < 120; ++c) ASSERT_NE(cells[c].ch, U' ') << c;
  // Row 25 of the screen is the last cell row; the text starts at column 8 * 1.5 = 12 (0-based)
  // and keeps its letters side by side.
  std::u32string row;
  for (int c = 0; c < 120; ++c) row += cells[36 * 120 + c].ch;
  EXPECT_EQ(row.find(U"X-Exit"), 1u);
  EXPECT_EQ(cells[36 * 120 + 1].fg, 14);
}

TEST(TerminalImage, TextRowsAndTheLinesThroughThemShareCellRows) {
  // Legend-like rows: a name ending in column 50 on text rows 5, 6 and 7, and its sample line
  // through the same text row at pixel rows 63, 76 and 91; a text line on row 4 from column 30.
  GraphicsScreen g;
  g.Color(1, 7);
  const int sampleY[3] = {63, 76, 91};
  for (int k = 0; k < 3; ++k) {
    g.Locate(5 + k, 49);
    g.Print("AB");
    g.Line(410, sampleY[k], 470, sampleY[k]);
  }
  g.Locate(4, 30);
  g.Print("LINE 3");
  std::vector<CellGlyph> cells;
  for (int rows = 25; rows <= 80; ++rows) {
    SCOPED_TRACE(rows);
    const int cols = rows * 80 / 25;
    RenderCells(g, cols, rows, cells);
    // Each name on the row of its sample line, and the names on three rows in order.
    std::vector<int> nameRows, lineRows;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const CellGlyph& cg = cells[static_cast<std::size_t>(r) * cols + c];
        if (cg.ch == U'B' && (nameRows.empty() || nameRows.back() != r)) nameRows.push_back(r);
        if (c == cols * 440 / 640 && cg.ch >= U'\u2801' && cg.ch <= U'\u28FF')
          lineRows.push_back(r);
      }
    }
    ASSERT_EQ(nameRows.size(), 3u);
    EXPECT_EQ(lineRows, nameRows);
    EXPECT_LT(nameRows[0], nameRows[1]);
    EXPECT_LT(nameRows[1], nameRows[2]);
    // The text on row 4 above the first name, as far above it as the names are apart.
    int line3 = -1;
    for (int r = 0; r < rows && line3 < 0; ++r)
      for (int c = 0; c < cols; ++c)
        if (cells[static_cast<std::size_t>(r) * cols + c].ch == U'L') line3 = r;
    EXPECT_LT(line3, nameRows[0]);
    EXPECT_LE(nameRows[0] - line3, nameRows[1] - nameRows[0] + 1);
  }
}

}  // namespace
}  // namespace vortanx
