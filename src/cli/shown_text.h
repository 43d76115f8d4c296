// What is said on standard error: a name or a file's text echoed in a message is shown with
// its control characters as \xNN, and a line is cut at kMostShown characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vortanx::cli {

// The most characters of one line the program says on standard error: a name or a file's text
// echoed in a message is cut there. Control characters are shown as \xNN.
inline constexpr std::size_t kMostShown = 300;

// Whether the UTF-8 bytes at `at` are a character that changes how a terminal shows the text
// after it: a C1 control (U+0080 to U+009F) or a bidirectional control (U+200E, U+200F, U+202A
// to U+202E, U+2066 to U+2069). Returns its length in bytes, 0 for any other.
std::size_t HiddenControl(std::string_view text, std::size_t at);

// `text` as it is shown on standard error: control characters and the hidden controls above
// as \xNN for each of their bytes.
std::string Shown(std::string_view text);

// The end of a line that was cut: how much of it is not shown.
std::string CutNote(std::size_t left);

// One line `text` for standard error, shown and cut to kMostShown characters.
std::string ShownLine(std::string_view text);

}  // namespace vortanx::cli
