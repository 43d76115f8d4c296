#include "platform/graphics/terminal_image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "platform/cp437.h"
#include "platform/graphics/font.h"

namespace vortanx {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// True when the DA1 reply "ESC [ ? class ; attr ; ... c" lists attribute 4 (sixel graphics).
bool ListsSixel(std::string_view reply) {
  const std::size_t q = reply.find("[?");
  if (q == std::string_view::npos) return false;
  std::size_t i = q + 2;
  int index = 0;
  while (i < reply.size()) {
    std::size_t j = i;
    while (j < reply.size() && std::isdigit(static_cast<unsigned char>(reply[j]))) ++j;
    // The first number is the terminal's class, not an attribute.
    if (index > 0 && reply.substr(i, j - i) == "4") return true;
    if (j >= reply.size() || reply[j] != ';') break;
    i = j + 1;
    ++index;
  }
  return false;
}

void AppendNumber(std::string& out, int v) { out += std::to_string(v); }

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const unsigned char* data, std::size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < n; i += 3) {
    const unsigned v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < n) {
    const unsigned v = data[i] << 16 | (i + 1 < n ? data[i + 1] << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

GraphicsProtocol ChooseGraphicsProtocol(const char* envOverride,
                                        std::string_view deviceAttributesReply, bool kittyReplied) {
  if (envOverride) {
    if (EqualsIgnoringCase(envOverride, "sixel")) return GraphicsProtocol::kSixel;
    if (EqualsIgnoringCase(envOverride, "kitty")) return GraphicsProtocol::kKitty;
    if (EqualsIgnoringCase(envOverride, "cells")) return GraphicsProtocol::kCells;
  }
  if (kittyReplied) return GraphicsProtocol::kKitty;
  if (ListsSixel(deviceAttributesReply)) return GraphicsProtocol::kSixel;
  return GraphicsProtocol::kCells;
}

namespace {

// The largest picture of the shape shapeW : shapeH within availW x availH (nothing when either
// is not positive).
std::pair<long, long> FitShape(long availW, long availH, long shapeW, long shapeH) {
  if (availW <= 0 || availH <= 0) return {0, 0};
  long pw = availW, ph = availW * shapeH / shapeW;
  if (ph > availH) {
    ph = availH;
    pw = availH * shapeW / shapeH;
  }
  return {pw, ph};
}

}  // namespace

// One function for both placements, which share the sizes worked out first and are compared
// at the end.
std::optional<PictureLayout> LayoutPicture(const TerminalGeometry& t) {
  if (t.cols <= 0 || t.rows <= 0) return std::nullopt;
  int cw = t.cellWidth, ch = t.cellHeight;
  if (cw <= 0 || ch <= 0) {
    if (t.windowWidth <= 0 || t.windowHeight <= 0) return std::nullopt;
    cw = t.windowWidth / t.cols;
    ch = t.windowHeight / t.rows;
    if (cw <= 0 || ch <= 0) return std::nullopt;
  }
  // The cells' area, cut to the window.
  long areaW = static_cast<long>(t.cols) * cw, areaH = static_cast<long>(t.rows) * ch;
  if (t.windowWidth > 0) areaW = std::min<long>(areaW, t.windowWidth);
  if (t.windowHeight > 0) areaH = std::min<long>(areaH, t.windowHeight);
  constexpr long kAny = 1L << 30;
  const long maxW = t.maxImageWidth > 0 ? t.maxImageWidth : kAny;
  const long maxH = t.maxImageHeight > 0 ? t.maxImageHeight : kAny;
  // The shape of the 80 x 25 text area: width : height = 80 cw : 25 ch.
  const long shapeW = static_cast<long>(TextScreen::kCols) * cw;
  const long shapeH = static_cast<long>(TextScreen::kRows) * ch;
  const long lastRowTop = std::min<long>(areaH, static_cast<long>(t.rows - 1) * ch);

  std::optional<PictureLayout> best;
  auto place = [&](std::pair<long, long> size, long bottom, bool anchored) {
    const auto [pw, ph] = size;
    if (pw <= 0 || ph <= 0 || (best && pw <= best->pictureWidth)) return;
    const long left = (areaW - pw) / 2;
    const long top = std::min((areaH - ph) / 2, bottom - ph);
    PictureLayout l;
    l.pictureWidth = static_cast<int>(pw);
    l.pictureHeight = static_cast<int>(ph);
    l.anchored = anchored;
    if (!anchored) {
      l.col = static_cast<int>(left / cw);
      l.row = static_cast<int>(top / ch);
    }
    l.left = static_cast<int>(left - static_cast<long>(l.col) * cw);
    l.top = static_cast<int>(top - static_cast<long>(l.row) * ch);
    l.width = l.left + l.pictureWidth;
    l.height = l.top + l.pictureHeight;
    if (t.sixelBands) {
      // Whole cells where that fits: a terminal that keeps an image cell by cell (mlterm)
      // blanks what a cell of it leaves uncovered.
      const long w = (l.width + cw - 1) / cw * cw, h = (l.height + ch - 1) / ch * ch;
      if (static_cast<long>(l.col) * cw + w <= areaW && w <= maxW) l.width = static_cast<int>(w);
      if (static_cast<long>(l.row) * ch + h <= bottom && h <= maxH) l.height = static_cast<int>(h);
    }
    best = l;
  };
  if (!t.imageMayScroll) {
    // From the top-left cell, margins included: centred across within the largest image.
    long bottom = areaH;
    if (t.sixelBands) bottom = std::min(bottom, (lastRowTop / 6 + 1) * 6) / ch * ch;
    bottom = std::min(bottom, maxH);
    place(FitShape(std::min(areaW, 2 * maxW - areaW), bottom, shapeW, shapeH), bottom, true);
  }
  // From the cell where the picture begins, whose margin inside that cell is part of the image;
  // it ends above the last row. Better only where the largest image leaves the first one small.
  place(FitShape(std::min(areaW, maxW - (cw - 1)), std::min(lastRowTop, maxH - (ch - 1)), shapeW,
                 shapeH),
        lastRowTop, false);
  return best;
}

TerminalPicture NativePicture(const GraphicsScreen& screen) {
  TerminalPicture out;
  out.width = screen.Width();
  out.height = screen.Height();
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
  out.colours.resize(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) out.colours[i] = screen.Shown(pixels[i]);
  return out;
}

TerminalPicture RenderPicture(const GraphicsScreen& screen, const PictureLayout& layout) {
  const int w = screen.Width(), h = screen.Height();
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
  std::array<std::uint8_t, 16> shown;
  for (int i = 0; i < 16; ++i) shown[i] = screen.Shown(static_cast<std::uint8_t>(i));
  const std::uint8_t background = shown[0];
  TerminalPicture out;
  out.width = std::max(0, layout.width);
  out.height = std::max(0, layout.height);
  out.colours.assign(static_cast<std::size_t>(out.width) * out.height, background);
  const int pw = layout.pictureWidth, ph = layout.pictureHeight;
  if (pw <= 0 || ph <= 0) return out;
  // The screen pixels [from, to) each picture column and row covers (at least one).
  auto spans = [](int n, int size) {
    std::vector<std::pair<int, int>> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int from = static_cast<int>(static_cast<long>(i) * size / n);
      const int to = static_cast<int>(static_cast<long>(i + 1) * size / n);
      s[static_cast<std::size_t>(i)] = {from, std::max(to, from + 1)};
    }
    return s;
  };
  const auto xs = spans(pw, w), ys = spans(ph, h);
  for (int py = 0; py < ph; ++py) {
    const int oy = layout.top + py;
    if (oy < 0 || oy >= out.height) continue;
    const auto [y0, y1] = ys[static_cast<std::size_t>(py)];
    for (int px = 0; px < pw; ++px) {
      const int ox = layout.left + px;
      if (ox < 0 || ox >= out.width) continue;
      const auto [x0, x1] = xs[static_cast<std::size_t>(px)];
      std::uint8_t colour = background;
      if (x1 - x0 == 1 && y1 - y0 == 1) {
        colour = shown[pixels[static_cast<std::size_t>(y0) * w + x0] & 15];
      } else {
        std::array<int, 16> counts{};
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x)
            ++counts[shown[pixels[static_cast<std::size_t>(y) * w + x] & 15]];
        int best = -1;
        for (int c = 0; c < 16; ++c)
          if (c != background && counts[c] > 0 && (best < 0 || counts[c] > counts[best])) best = c;
        if (best >= 0) colour = static_cast<std::uint8_t>(best);
      }
      out.colours[static_cast<std::size_t>(oy) * out.width + ox] = colour;
    }
  }
  return out;
}

std::string EncodeSixel(const TerminalPicture& picture) {
  const int w = picture.width, h = picture.height;
  const std::vector<std::uint8_t>& colours = picture.colours;
  std::string out;
  out.reserve(static_cast<std::size_t>(w) * h / 4);
  // P2 = 1: pixels not painted keep their colour; every pixel is painted anyway.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, w);
  out += ';';
  AppendNumber(out, h);
  for (int c = 0; c < 16; ++c) {
    const std::uint32_t rgb = kPcPalette[c];
    out += '#';
    AppendNumber(out, c);
    out += ";2;";
    AppendNumber(out, static_cast<int>(((rgb >> 16) & 255) * 100 / 255));
    out += ';';
    AppendNumber(out, static_cast<int>(((rgb >> 8) & 255) * 100 / 255));
    out += ';';
    AppendNumber(out, static_cast<int>((rgb & 255) * 100 / 255));
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16) * w);
  for (int y0 = 0; y0 < h; y0 += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    std::uint32_t present = 0;
    for (int dy = 0; dy < 6 && y0 + dy < h; ++dy) {
      const std::uint8_t* row = &colours[static_cast<std::size_t>(y0 + dy) * w];
      for (int x = 0; x < w; ++x) {
        const int c = row[x] & 15;
        bits[static_cast<std::size_t>(c) * w + x] |= static_cast<std::uint8_t>(1 << dy);
        present |= 1u << c;
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!(present & (1u << c))) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      AppendNumber(out, c);
      const std::uint8_t* b = &bits[static_cast<std::size_t>(c) * w];
      int end = w;
      while (end > 0 && b[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && b[x + run] == b[x]) ++run;
        const char ch = static_cast<char>(63 + b[x]);
        if (run > 3) {
          out += '!';
          AppendNumber(out, run);
          out += ch;
        } else {
          out.append(run, ch);
        }
        x += run;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string EncodeSixel(const GraphicsScreen& screen) { return EncodeSixel(NativePicture(screen)); }

std::string EncodeKitty(const TerminalPicture& picture, int cols, int rows) {
  const int w = picture.width, h = picture.height;
  std::vector<unsigned char> rgb(picture.colours.size() * 3);
  for (std::size_t i = 0; i < picture.colours.size(); ++i) {
    const std::uint32_t c = kPcPalette[picture.colours[i] & 15];
    rgb[3 * i] = static_cast<unsigned char>(c >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(c >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(c);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 1) != Z_OK)
    throw std::runtime_error("kitty image: compression failed");
  const std::string data = Base64(packed.data(), packedSize);
  std::string out;
  out.reserve(data.size() + data.size() / 4096 * 16 + 128);
  // Image 1, placement 1: sending it again replaces the picture in place. C=1 keeps the
  // cursor where it is, q=2 silences the terminal's replies.
  constexpr std::size_t kChunk = 4096;
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,o=z,s=";
      AppendNumber(out, w);
      out += ",v=";
      AppendNumber(out, h);
      out += ",i=1,p=1,";
      if (cols > 0 && rows > 0) {
        out += "c=";
        AppendNumber(out, cols);
        out += ",r=";
        AppendNumber(out, rows);
        out += ',';
      }
      out += "C=1,q=2,";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string EncodeKitty(const GraphicsScreen& screen) {
  return EncodeKitty(NativePicture(screen), TextScreen::kCols, TextScreen::kRows);
}

std::string KittyDeleteImage() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

CellArea GraphicsCellArea(int cols, int rows) {
  constexpr int kCols = TextScreen::kCols, kRows = TextScreen::kRows;
  CellArea a;
  if (cols < kCols || rows < kRows) return a;
  // The largest cols' x rows' of shape 80 : 25 that fits.
  if (static_cast<long>(cols) * kRows <= static_cast<long>(rows) * kCols) {
    a.cols = cols;
    a.rows = static_cast<int>(static_cast<long>(cols) * kRows / kCols);
  } else {
    a.rows = rows;
    a.cols = static_cast<int>(static_cast<long>(rows) * kCols / kRows);
  }
  a.row = (rows - a.rows) / 2;
  a.col = (cols - a.cols) / 2;
  return a;
}

namespace {

bool IsLight(std::uint8_t colour) { return colour == 7 || colour >= 9; }

// The colour of curve 1, 2 or 3 in the cell view: red, green, magenta, light on a dark
// background and dark on a light one.
std::uint8_t CurveColour(CellStyle style, std::uint8_t background) {
  static constexpr std::uint8_t kOnDark[3] = {12, 10, 13}, kOnLight[3] = {4, 2, 5};
  const int k = static_cast<int>(style) - static_cast<int>(CellStyle::kCurve1);
  return IsLight(background) ? kOnLight[k] : kOnDark[k];
}

std::uint8_t FaintColour(std::uint8_t background) { return background == 8 ? 7 : 8; }

// The dots of a faint cell that are kept: a checkerboard, so a line of dots reads as dotted.
constexpr std::uint8_t kFaintMask = 0x01 | 0x04 | 0x10 | 0x80;

// The first pixel row of each of `rows` cell rows (and h after the last). Where the screen is
// 25 text rows high, each text row gets its share of cell rows (1 or more), and the middle half
// of the text row, where its glyphs and the lines drawn through it lie (the legend's sample
// lines), stays in one cell row, the one its text goes to; the pixel rows above and below that
// share the other cell rows. Otherwise the pixel rows are shared out evenly.
std::vector<int> CellRowTops(int h, int rows, int textRowHeight) {
  std::vector<int> top(static_cast<std::size_t>(rows) + 1);
  constexpr int kTextRows = TextScreen::kRows;
  const int chh = textRowHeight;
  if (h != kTextRows * chh || rows < kTextRows || chh < 4) {
    for (int r = 0; r <= rows; ++r) top[r] = static_cast<int>(static_cast<long>(r) * h / rows);
    return top;
  }
  for (int t = 0; t < kTextRows; ++t) {
    const int first = t * rows / kTextRows, n = (t + 1) * rows / kTextRows - first;
    const int text = n / 2, below = n - 1 - text;
    const int from = text > 0 ? chh / 4 : 0, to = below > 0 ? chh - chh / 4 : chh;
    // So many cell rows to a text row that its margins cannot give each a pixel row: evenly.
    const bool even = text > from || below > chh - to;
    for (int i = 0; i < n; ++i) {
      int offset;
      if (even)
        offset = i * chh / n;
      else if (i < text)
        offset = i * from / text;
      else if (i == text)
        offset = from;
      else
        offset = to + (i - text - 1) * (chh - to) / below;
      top[static_cast<std::size_t>(first + i)] = t * chh + offset;
    }
  }
  top[static_cast<std::size_t>(rows)] = h;
  return top;
}

}  // namespace

// The dots, then the text over them, in one function: both use the same mapping of pixel rows
// to cell rows and the same glyph test.
void RenderCells(const GraphicsScreen& screen, int cols, int rows, std::vector<CellGlyph>& out) {
  const int w = screen.Width(), h = screen.Height();
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
  const std::vector<CellStyle>& styles = screen.CellStyles();
  std::array<std::uint8_t, 16> shown;
  for (int i = 0; i < 16; ++i) shown[i] = screen.Shown(static_cast<std::uint8_t>(i));
  const std::uint8_t background = shown[0];
  out.assign(static_cast<std::size_t>(rows) * cols, CellGlyph{U' ', background, background});
  if (cols <= 0 || rows <= 0) return;

  // Braille dot bits by (row, column) of the 2 x 4 dot grid.
  static constexpr std::uint8_t kDot[4][2] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::vector<int> colX(static_cast<std::size_t>(w)), subX(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) {
    colX[x] = static_cast<int>(static_cast<long>(x) * cols / w);
    subX[x] = static_cast<int>(static_cast<long>(x) * cols * 2 / w % 2);
  }
  struct Tally {
    std::uint8_t dots = 0, faintDots = 0;
    int covered = 0, area = 0;
    std::array<std::uint16_t, 16> counts{};
  };
  // The glyph pixels of printed characters are left out: the text is shown as characters, and
  // with more cells than text cells its glyphs would otherwise leave dots in the neighbouring
  // cells. Other pixels of a text cell (a line drawn over the text) are shown.
  const int cw = screen.CellWidth(), chh = screen.CellHeight();
  const TextScreen& text = screen.Text();
  const BitmapFont& font = ConsoleFont(chh);
  auto printedChar = [&](int r, int c) {
    return screen.TextCellUsed(r, c) && text.At(r, c).ch != ' ' && text.At(r, c).ch != 0;
  };
  auto glyphPixel = [&](int x, int y) {
    const int r = y / chh + 1, c = x / cw + 1;
    if (r > TextScreen::kRows || c > TextScreen::kCols || !printedChar(r, c)) return false;
    const int bit = x % cw;
    return bit < 8 && (font.Cp437(text.At(r, c).ch)[y % chh] & (0x80 >> bit)) != 0;
  };
  const std::vector<int> rowTop = CellRowTops(h, rows, chh);
  std::vector<int> cellRowOf(static_cast<std::size_t>(h));
  std::vector<Tally> tally(static_cast<std::size_t>(cols));
  for (int r = 0; r < rows; ++r) {
    const int y0 = rowTop[static_cast<std::size_t>(r)];
    const int y1 = rowTop[static_cast<std::size_t>(r) + 1];
    std::fill(tally.begin(), tally.end(), Tally{});
    for (int y = y0; y < y1; ++y) {
      cellRowOf[static_cast<std::size_t>(y)] = r;
      const int sub = (y - y0) * 4 / (y1 - y0);
      const std::size_t rowAt = static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        Tally& t = tally[static_cast<std::size_t>(colX[x])];
        ++t.area;
        const std::uint8_t c = shown[pixels[rowAt + x] & 15];
        if (c == background || glyphPixel(x, y)) continue;
        const CellStyle style = styles[rowAt + x];
        const std::uint8_t dot = kDot[sub][subX[x]];
        if (style == CellStyle::kFaint) {
          t.faintDots |= dot;
          continue;
        }
        t.dots |= dot;
        ++t.covered;
        ++t.counts[style == CellStyle::kPlain ? c : CurveColour(style, background)];
      }
    }
    for (int c = 0; c < cols; ++c) {
      const Tally& t = tally[static_cast<std::size_t>(c)];
      CellGlyph& g = out[static_cast<std::size_t>(r) * cols + c];
      if (t.dots) {
        int best = 0;
        for (int k = 1; k < 16; ++k)
          if (t.counts[k] > t.counts[best]) best = k;
        g.fg = static_cast<std::uint8_t>(best);
        // A full block only for a cell that is nearly all covered (a filled area); a curve's
        // symbol that touches every dot stays a pattern of dots.
        const bool filled = t.dots == 0xFF && t.covered * 4 >= t.area * 3;
        g.ch = filled ? U'\u2588' : static_cast<char32_t>(0x2800 + t.dots);
      } else if (t.faintDots) {
        const std::uint8_t kept = t.faintDots & kFaintMask;
        g.fg = FaintColour(background);
        g.ch = static_cast<char32_t>(0x2800 + (kept ? kept : t.faintDots));
      }
    }
  }

  // Printed text over the picture, as real characters: each run of printed cells of a text row
  // starts where its first cell begins and keeps its characters side by side; its blanks leave
  // the cells as the pixels made them.
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    const int y0 = (r - 1) * chh;
    if (y0 >= h) continue;
    // The cell row that holds the middle of the text row.
    const int tr = cellRowOf[static_cast<std::size_t>(std::min(y0 + chh / 2, h - 1))];
    CellGlyph* line = &out[static_cast<std::size_t>(tr) * cols];
    for (int c = 1; c <= TextScreen::kCols;) {
      if (!screen.TextCellUsed(r, c) || (c - 1) * cw >= w) {
        ++c;
        continue;
      }
      int end = c;
      while (end <= TextScreen::kCols && screen.TextCellUsed(r, end) && (end - 1) * cw < w) ++end;
      const int from = static_cast<int>(static_cast<long>(c - 1) * cw * cols / w);
      for (int k = c, t = from; k < end && t < cols; ++k, ++t) {
        if (!printedChar(r, k)) continue;
        const Cell& cell = text.At(r, k);
        line[t] = CellGlyph{Cp437ToUnicode(cell.ch), screen.ShownColour(cell.fg), background};
      }
      c = end;
    }
  }
}

void RenderCells(const GraphicsScreen& screen, std::vector<CellGlyph>& out) {
  RenderCells(screen, TextScreen::kCols, TextScreen::kRows, out);
}

}  // namespace vortanx
