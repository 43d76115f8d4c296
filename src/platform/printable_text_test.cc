/*
 * Runs PrintableText over a table of texts and limits; a text exactly as long as its limit stays
 * uncut.
 */
#include "platform/printable_text.h"

#include <gtest/gtest.h>

namespace vortanx {
namespace {

TEST(PrintableText, EscapesWhatIsNotPrintableAndCutsLongTexts) {
  const struct {
    // A std::string, since a plain C string would end at the zero byte in "a\0b".
    std::string text;
    std::size_t most;
    const char* printable;
  } cases[] = {
      {"PDEFAULT", 40, "PDEFAULT"},
      {"\x1b[2J\x07 bell", 40, "\\x1B[2J\\x07 bell"},
      {"caf\xC3\xA9", 40, "caf\\xC3\\xA9"},
      {std::string("a\0b", 3), 40, "a\\x00b"},
      {"abcdefgh", 8, "abcdefgh"},
      {"abcdefghi", 8, "abcdefgh..."},
      {"", 8, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text, c.most), c.printable) << c.text;
}

}  // namespace
}  // namespace vortanx
