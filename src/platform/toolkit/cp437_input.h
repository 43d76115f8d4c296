// Typed text back to code page 437: the input side of the text screen's character set.
//
// Terminals and scripts deliver Unicode; the program works in CP437 bytes. Every character the
// code page shows maps back to its code; control characters and characters the code page lacks
// have no code.
#pragma once

#include <string>
#include <string_view>

namespace vortanx {

// The CP437 code that shows `cp`, or 0 when there is none (control characters included; a
// few look-alikes such as Greek small mu and beta map to the code page's forms).
unsigned char UnicodeToCp437(char32_t cp);

// Converts UTF-8 text to CP437. False when the text is not valid UTF-8 or holds a character
// without a CP437 code; `out` then holds the characters converted before it.
bool Utf8ToCp437(std::string_view utf8, std::string& out);

}  // namespace vortanx
