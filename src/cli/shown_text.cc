/*
 * Makes text fit for a message line by replacing control bytes with visible codes and limiting the
 * length. Shown walks the bytes and asks HiddenControl about each position; ShownLine escapes
 * first and cuts afterwards, so the limit holds for what is printed.
 */
#include "cli/shown_text.h"

#include <cstdio>

namespace vortanx::cli {

std::size_t HiddenControl(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    // Past the end this gives 0, which matches no continuation byte, so a truncated sequence
    // counts as no control.
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
  if (byte(0) != 0xE2) return 0;
  const unsigned b1 = byte(1), b2 = byte(2);
  // For example, E2 80 AE is U+202E, and 3 is returned for its three bytes.
  if (b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) return 3;
  if (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return 3;
  return 0;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t hidden = HiddenControl(text, i);
    if (hidden == 0 && (c < 0x20 || c == 0x7F)) hidden = 1;
    if (hidden == 0) {
      shown += text[i++];
      continue;
    }
    for (; hidden > 0; --hidden, ++i) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[i]));
      shown += code;
    }
  }
  return shown;
}

std::string CutNote(std::size_t left) {
  return " ... (" + std::to_string(left) + " more characters)";
}

std::string ShownLine(std::string_view text) {
  const std::string shown = Shown(text);
  if (shown.size() <= kMostShown) return shown;
  return shown.substr(0, kMostShown) + CutNote(shown.size() - kMostShown);
}

}  // namespace vortanx::cli
