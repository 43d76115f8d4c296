// Code page 437, the PC's character set, in both directions.
//
// The program's texts are CP437 bytes. Screens, snapshots and standard output show them as
// Unicode (UTF-8); terminals and scripts deliver Unicode that maps back to CP437. Every code
// 0-255 shows as one Unicode character, and every such character maps back to its code, except
// code 0 and the control characters, which have no typed form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortanx {

// The Unicode character that shows a CP437 code (codes 1-31 and 127 are the PC's graphic
// symbols; code 0 shows as a blank).
char32_t Cp437ToUnicode(unsigned char ch);

// Converts program text (CP437 bytes) to UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// The CP437 code that shows `cp`, or 0 when there is none (control characters included; a
// few look-alikes such as Greek small mu and beta map to the code page's forms).
unsigned char UnicodeToCp437(char32_t cp);

// Converts UTF-8 text to CP437. False when the text is not valid UTF-8 or holds a character
// without a CP437 code; `out` then holds the characters converted before it.
bool Utf8ToCp437(std::string_view utf8, std::string& out);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the UTF-8 sequence that starts at text[at] and moves `at` past it. Nullopt for a
// malformed, cut-short or overlong sequence; `at` then stands past the lead byte.
// REQUIRES: at < text.size().
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

}  // namespace vortanx
