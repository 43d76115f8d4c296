/*
 * Translates between CP437 bytes, Unicode code points and UTF-8. Going out, each byte is looked up
 * in a fixed table and its code point is encoded; coming back, a sequence is decoded, then found
 * by binary search in a table that is the forward one inverted. Both tables stay constant once
 * built, so calls share no changing state. Code 0 doubles as the "no such character" answer on the
 * way back.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vortanx {
namespace {

// Unicode for CP437 codes 0-31 (the PC's graphic symbols) and 127-255.
constexpr char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                               0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                               0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                               0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Indexed by code - 127: code 219 is entry 92, the full block 0x2588.
constexpr char32_t kHigh[129] = {
    0x2302,  // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode -> CP437 for the codes outside printable ASCII, sorted by code point.
struct ReverseTable {
  // Exactly full: codes 1-31 give 31 entries and codes 127-255 give 129, together 160. Adding
  // another code needs a larger array, since add() does not check the bound.
  std::array<std::pair<char32_t, unsigned char>, 160> entries{};
  std::size_t size = 0;

  ReverseTable() {
    auto add = [this](char32_t cp, unsigned char code) { entries[size++] = {cp, code}; };
    // Starts at 1 because code 0 shows as a space, and a space must map back to 32.
    for (int code = 1; code < 32; ++code)
      add(Cp437ToUnicode(code), static_cast<unsigned char>(code));
    for (int code = 127; code < 256; ++code)
      add(Cp437ToUnicode(code), static_cast<unsigned char>(code));
    // Pairs compare by code point first, which is the order the binary search in UnicodeToCp437
    // depends on.
    std::sort(entries.begin(), entries.begin() + size);
  }
};

const ReverseTable& Table() {
  // Built on the first call; C++ guarantees that concurrent first calls construct it once.
  static const ReverseTable table;
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char ch) {
  if (ch < 32) return kLow[ch];
  if (ch < 127) return ch;
  return kHigh[ch - 127];
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // Taking each byte as unsigned char matters: where char is signed, bytes from 128 up would be
  // negative.
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

// Tries printable ASCII, then the controls, then the look-alikes, and searches the table last. The
// look-alikes need their own cases because the table holds just the one code point that each code
// shows as.
unsigned char UnicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<unsigned char>(cp);
  if (cp < 0x20 || cp == 0x7F) return 0;
  switch (cp) {  // look-alikes the code page stands for
    case 0x03BC:
      return 0xE6;  // Greek small mu as the micro sign
    case 0x03B2:
      return 0xE1;  // Greek small beta as sharp s
    case 0x2126:
      return 0xEA;  // ohm sign as capital omega
    case 0x2211:
      return 0xE4;  // n-ary sum as capital sigma
    case 0x2205:
      return 0xED;  // empty set as small phi
    default:
      break;
  }
  const ReverseTable& t = Table();
  const auto end = t.entries.begin() + t.size;
  // Code 0 is lower than any stored code, so the probe sorts just before an entry with the same
  // code point and lower_bound lands on that entry. Without a match it lands on the next higher
  // code point or the end, hence both checks below.
  const auto it =
      std::lower_bound(t.entries.begin(), end, std::pair<char32_t, unsigned char>{cp, 0});
  if (it != end && it->first == cp) return it->second;
  return 0;
}

// Appends to `out` without clearing it, so a caller that reuses a string keeps the earlier text.
bool Utf8ToCp437(std::string_view utf8, std::string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> cp = DecodeUtf8(utf8, i);
    if (!cp) return false;
    const unsigned char code = UnicodeToCp437(*cp);
    // U+0000 is refused here too, as it has the same result as a character without a code.
    if (code == 0) return false;
    out += static_cast<char>(code);
  }
  return true;
}

// The ranges choose the shortest form, one to four bytes, with six bits in each continuation byte.
// U+250C takes three: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0x0C, giving E2 94 8C.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
  // Stepping past the lead byte before any check means that even a failed call moves forward, so a
  // loop that skips bad bytes still ends.
  const unsigned char lead = static_cast<unsigned char>(text[at++]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Must come before the loop, which reads `extra` bytes without checking the end.
  if (at + extra > text.size()) return std::nullopt;
  for (int k = 0; k < extra; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  at += extra;
  // Overlong forms are not valid UTF-8.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // C0 A0 decodes to 0x20, below the two-byte minimum 0x80, so it is refused. ASCII has already
  // returned, so `extra` is 1 to 3 here.
  if (cp < kMin[extra]) return std::nullopt;
  return cp;
}

}  // namespace vortanx
