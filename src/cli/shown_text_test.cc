// What is said on standard error: control characters shown as \xNN, long lines cut.
#include "cli/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vortanx::cli {
namespace {

TEST(ShownText, ControlsAreShownAsTheirBytes) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"PLAIN.PAR", "PLAIN.PAR"},
      {"a\x1b[31mb", "a\\x1B[31mb"},                                   // an escape sequence
      {"tab\there\n", "tab\\x09here\\x0A"},                            // C0 controls
      {"\x7f", "\\x7F"},                                               // DEL
      {"x\xc2\x85y", "x\\xC2\\x85y"},                                  // C1 control NEL
      {"\xe2\x80\xaeRLO", "\\xE2\\x80\\xAERLO"},                       // right-to-left override
      {"\xe2\x81\xa6iso", "\\xE2\\x81\\xA6iso"},                       // left-to-right isolate
      {"caf\xc3\xa9 \xe2\x80\x94 ok", "caf\xc3\xa9 \xe2\x80\x94 ok"},  // letters and a dash stay
      {"cut\xe2\x80", "cut\xe2\x80"},  // a truncated sequence is no control
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.shown;
}

TEST(ShownText, ALongLineIsCutAndSaysHowMuchIsLeft) {
  EXPECT_EQ(ShownLine(std::string(kMostShown, 'x')), std::string(kMostShown, 'x'));
  EXPECT_EQ(ShownLine(std::string(kMostShown + 7, 'x')),
            std::string(kMostShown, 'x') + " ... (7 more characters)");
  // The cut counts what is shown: each control is four characters.
  EXPECT_EQ(ShownLine(std::string(kMostShown / 4 + 1, '\x01')), [] {
    std::string s;
    for (std::size_t i = 0; i < kMostShown / 4; ++i) s += "\\x01";
    return s;
  }() + " ... (4 more characters)");
}

}  // namespace
}  // namespace vortanx::cli
