// PrintableText: a text from a file or a script as it may stand inside a one-line message.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vortanx {

// `text` with every byte outside printable ASCII written as \xNN (so no control character or
// escape sequence reaches the terminal), cut after `most` characters of the text with "..."
// marking the cut.
inline std::string PrintableText(std::string_view text, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == most) return out + "...";
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace vortanx
