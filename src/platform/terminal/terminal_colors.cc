/*
 * Works out how many colours a terminal can be drawn with, and turns a PC foreground and
 * background pair into colour numbers for that depth. WorthAskingColours, ChooseColourDepth and
 * EntriesFor read the same ColourFacts: the first says whether to query the terminal, the second
 * picks a depth, and the third lists terminfo names to try for it. MapPcColours then converts
 * pairs at the depth it is given.
 */
#include "platform/terminal/terminal_colors.h"

#include <algorithm>
#include <array>

#include "platform/graphics/graphics_screen.h"

namespace vortanx {
namespace {

// PC colour (0-7) to ANSI colour: black, blue, green, cyan, red, magenta, brown, light grey.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Takes 16 to 255 only; a lower index could read before kLevels. 130 is 114 into the cube, 3 * 36
// + 1 * 6 + 0, giving AF5F00, and grey 244 is 8 + 10 * 12 = 128, or 808080.
std::uint32_t Xterm256Rgb(int index) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const std::uint32_t g = 8 + 10 * (index - 232);
    return (g << 16) | (g << 8) | g;
  }
  const int i = index - 16;
  return (static_cast<std::uint32_t>(kLevels[i / 36]) << 16) |
         (static_cast<std::uint32_t>(kLevels[(i / 6) % 6]) << 8) |
         static_cast<std::uint32_t>(kLevels[i % 6]);
}

// Left undivided, from 0 to 2550, since results are only compared with each other.
int Luma(int pc) {
  const std::uint32_t rgb = kPcPalette[pc & 15];
  return 3 * ((rgb >> 16) & 255) + 6 * ((rgb >> 8) & 255) + ((rgb)&255);
}

}  // namespace

ColourDepth DepthOf(bool hasColors, int colors) {
  if (!hasColors || colors < 8) return ColourDepth::kNone;
  if (colors >= 0x1000000) return ColourDepth::kDirect;
  if (colors >= 256) return ColourDepth::k256;
  if (colors >= 16) return ColourDepth::k16;
  return ColourDepth::k8;
}

int NearestXterm256(std::uint32_t rgb) {
  int best = 16;
  long bestDistance = -1;
  for (int i = 16; i < 256; ++i) {
    const std::uint32_t c = Xterm256Rgb(i);
    long d = 0;
    for (int shift : {16, 8, 0}) {
      const long delta =
          static_cast<long>((rgb >> shift) & 255) - static_cast<long>((c >> shift) & 255);
      d += delta * delta;
    }
    // The strict comparison keeps the lowest index on a tie; -1 marks that nothing has been
    // measured yet.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

TerminalColours MapPcColours(int fg, int bg, ColourDepth depth) {
  fg &= 15;
  bg &= 15;
  TerminalColours t;
  switch (depth) {
    case ColourDepth::kDirect: {
      auto direct = [](int pc) {
        const int rgb = static_cast<int>(kPcPalette[pc]);
        return rgb < 8 ? 0x010101 : rgb;
      };
      t.fg = direct(fg);
      t.bg = direct(bg);
      break;
    }
    case ColourDepth::k256: {
      static const std::array<int, 16> kNearest = [] {
        std::array<int, 16> a{};
        for (int i = 0; i < 16; ++i) a[i] = NearestXterm256(kPcPalette[i]);
        return a;
      }();
      t.fg = kNearest[fg];
      t.bg = kNearest[bg];
      break;
    }
    case ColourDepth::k16:
      t.fg = kPcToAnsi[fg & 7] + (fg & 8);
      t.bg = kPcToAnsi[bg & 7] + (bg & 8);
      break;
    case ColourDepth::k8:
      t.fg = kPcToAnsi[fg & 7];
      t.bold = (fg & 8) != 0;
      t.bg = kPcToAnsi[bg & 7];
      // Bold already sets the text apart, and equal inputs stay equal so that hidden text stays
      // hidden. Blue on light blue gives 4 on 4; blue's luma of 170 is below dark grey's 850, so
      // the text becomes 7.
      if (t.fg == t.bg && !t.bold && fg != bg) t.fg = Luma(bg & 7) > Luma(8) ? 0 : 7;
      break;
    case ColourDepth::kNone:
      t.fg = -1;
      t.bg = -1;
      t.reverse = Luma(bg) > Luma(fg);
      break;
  }
  return t;
}

namespace {

bool SaysDirectColour(const std::string& colorTerm) {
  return colorTerm == "truecolor" || colorTerm == "24bit";
}

ColourDepth EntryDepth(const ColourFacts& f) {
  return f.entryDirect ? ColourDepth::kDirect : DepthOf(f.entryColours > 0, f.entryColours);
}

}  // namespace

bool WorthAskingColours(const ColourFacts& f) {
  return !SaysDirectColour(f.colorTerm) && EntryDepth(f) < ColourDepth::k256 && f.entryColours >= 8;
}

ColourDepth ChooseColourDepth(const ColourFacts& f) {
  const ColourDepth entry = EntryDepth(f);
  if (SaysDirectColour(f.colorTerm) || entry == ColourDepth::kDirect) return ColourDepth::kDirect;
  if (entry == ColourDepth::k256 || f.terminalColours >= 256 ||
      f.terminalVersion.rfind("XTerm(", 0) == 0)
    return ColourDepth::k256;
  return entry;
}

std::vector<std::string> EntriesFor(const ColourFacts& f, ColourDepth depth) {
  std::vector<std::string> out;
  // Relies on ColourDepth being declared from poorest to richest.
  if (EntryDepth(f) >= depth || f.term.empty()) {
    out.push_back(f.term);
    return out;
  }
  std::string family = f.term;
  for (const char* suffix : {"-256color", "-direct", "-16color", "-88color", "-color"}) {
    const std::string s = suffix;
    // The size test keeps a name that is only a suffix from becoming empty.
    if (family.size() > s.size() && family.compare(family.size() - s.size(), s.size(), s) == 0) {
      family.erase(family.size() - s.size());
      break;
    }
  }
  if (depth == ColourDepth::kDirect) out.push_back(family + "-direct");
  out.push_back(family + "-256color");
  out.push_back(f.term);
  // xterm-256color at direct depth pushes its own name twice in a row, so collapsing neighbours is
  // enough.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace vortanx
