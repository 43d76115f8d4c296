#include "platform/graphics/terminal_image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include "platform/cp437.h"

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

std::string EncodeSixel(const GraphicsScreen& screen) {
  const int w = screen.Width(), h = screen.Height();
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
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
  std::array<std::uint8_t, 16> shown;
  for (int i = 0; i < 16; ++i) shown[i] = screen.Shown(static_cast<std::uint8_t>(i));
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16) * w);
  for (int y0 = 0; y0 < h; y0 += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    std::uint32_t present = 0;
    for (int dy = 0; dy < 6 && y0 + dy < h; ++dy) {
      const std::uint8_t* row = &pixels[static_cast<std::size_t>(y0 + dy) * w];
      for (int x = 0; x < w; ++x) {
        const int c = shown[row[x] & 15];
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

std::string EncodeKitty(const GraphicsScreen& screen) {
  const int w = screen.Width(), h = screen.Height();
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
  std::vector<unsigned char> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t c = kPcPalette[screen.Shown(pixels[i])];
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
      out += ",i=1,p=1,c=80,r=25,C=1,q=2,";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string KittyDeleteImage() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

void RenderCells(const GraphicsScreen& screen, std::vector<CellGlyph>& out) {
  constexpr int kRows = TextScreen::kRows, kCols = TextScreen::kCols;
  const int w = screen.Width(), h = screen.Height();
  const std::vector<std::uint8_t>& pixels = screen.Pixels();
  std::array<std::uint8_t, 16> shown;
  for (int i = 0; i < 16; ++i) shown[i] = screen.Shown(static_cast<std::uint8_t>(i));
  const std::uint8_t background = shown[0];
  out.assign(kRows * kCols, CellGlyph{U' ', background, background});

  // Braille dot bits by (column, row) of the 2 x 4 dot grid.
  static constexpr std::uint8_t kDot[4][2] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::vector<int> colX(w), subX(w);
  for (int x = 0; x < w; ++x) {
    colX[x] = x * kCols / w;
    subX[x] = x * kCols * 2 / w % 2;
  }
  for (int r = 0; r < kRows; ++r) {
    const int y0 = r * h / kRows, y1 = (r + 1) * h / kRows;
    std::array<std::uint8_t, kCols> dots{};
    std::array<std::array<std::uint16_t, 16>, kCols> counts{};
    for (int y = y0; y < y1; ++y) {
      const int sub = (y - y0) * 4 / (y1 - y0);
      const std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * w];
      for (int x = 0; x < w; ++x) {
        const std::uint8_t c = shown[row[x] & 15];
        if (c == background) continue;
        dots[colX[x]] |= kDot[sub][subX[x]];
        ++counts[colX[x]][c];
      }
    }
    for (int c = 0; c < kCols; ++c) {
      if (!dots[c]) continue;
      CellGlyph& g = out[r * kCols + c];
      int best = 0;
      for (int k = 1; k < 16; ++k)
        if (counts[c][k] > counts[c][best]) best = k;
      g.fg = static_cast<std::uint8_t>(best);
      g.ch = dots[c] == 0xFF ? U'\u2588' : static_cast<char32_t>(0x2800 + dots[c]);
    }
  }

  // Printed text over the picture, as real characters in the cells it covers.
  const TextScreen& text = screen.Text();
  const int cw = screen.CellWidth(), chh = screen.CellHeight();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      if (!screen.TextCellUsed(r, c)) continue;
      const int x0 = (c - 1) * cw, y0 = (r - 1) * chh;
      if (x0 >= w || y0 >= h) continue;
      const int tr = y0 * kRows / h, tc = x0 * kCols / w;
      const int tcEnd = std::min(kCols, ((x0 + cw) * kCols + w - 1) / w);
      const Cell& cell = text.At(r, c);
      for (int t = tc; t < std::max(tcEnd, tc + 1); ++t)
        out[tr * kCols + t] = CellGlyph{t == tc ? Cp437ToUnicode(cell.ch) : U' ',
                                        screen.ShownColour(cell.fg), background};
    }
}

}  // namespace vortanx
