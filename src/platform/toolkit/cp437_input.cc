#include "platform/toolkit/cp437_input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text_screen.h"

namespace vortanx {
namespace {

// Unicode -> CP437 for the codes outside printable ASCII, sorted by code point.
struct ReverseTable {
  std::array<std::pair<char32_t, unsigned char>, 160> entries{};
  std::size_t size = 0;

  ReverseTable() {
    auto add = [this](char32_t cp, unsigned char code) { entries[size++] = {cp, code}; };
    for (int code = 1; code < 32; ++code)
      add(Cp437ToUnicode(code), static_cast<unsigned char>(code));
    for (int code = 127; code < 256; ++code)
      add(Cp437ToUnicode(code), static_cast<unsigned char>(code));
    std::sort(entries.begin(), entries.begin() + size);
  }
};

const ReverseTable& Table() {
  static const ReverseTable table;
  return table;
}

}  // namespace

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
  const auto it =
      std::lower_bound(t.entries.begin(), end, std::pair<char32_t, unsigned char>{cp, 0});
  if (it != end && it->first == cp) return it->second;
  return 0;
}

bool Utf8ToCp437(std::string_view utf8, std::string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + 1 + extra > utf8.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are not valid UTF-8.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra]) return false;
    const unsigned char code = UnicodeToCp437(cp);
    if (code == 0) return false;
    out += static_cast<char>(code);
    i += 1 + extra;
  }
  return true;
}

}  // namespace vortanx
