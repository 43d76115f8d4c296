// The stream buffer that puts "vortanx CMD: " before each line said on standard error.
#include "cli/prefixed_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "cli/shown_text.h"

namespace vortanx::cli {
namespace {

std::string Prefixed(const std::string& text) {
  std::ostringstream target;
  PrefixedLines buffer(target.rdbuf(), "vortanx run: ");
  std::ostream out(&buffer);
  out << text << std::flush;
  return target.str();
}

TEST(PrefixedLines, EveryLineAndEveryOverwrittenLineGetsThePrefix) {
  const struct {
    std::string text, said;
  } cases[] = {
      {"one\ntwo\n", "vortanx run: one\nvortanx run: two\n"},
      {"10%\r20%\rdone\n", "vortanx run: 10%\rvortanx run: 20%\rvortanx run: done\n"},
      {"\n", "\n"},                                          // an empty line stays empty
      {"no end", "vortanx run: no end"},                     // flushed without its line end
      {"bad \x1b name\n", "vortanx run: bad \\x1B name\n"},  // shown as ShownLine shows it
  };
  for (const auto& c : cases) EXPECT_EQ(Prefixed(c.text), c.said) << c.said;
}

TEST(PrefixedLines, ALongLineIsCutOnceWhateverItsPieces) {
  std::ostringstream target;
  PrefixedLines buffer(target.rdbuf(), "p: ");
  std::ostream out(&buffer);
  for (int i = 0; i < 5; ++i) out << std::string(100, 'a') << std::flush;  // 500 in pieces
  out << std::string(5000, 'b') << "\nnext\n";
  EXPECT_EQ(target.str(),
            "p: " + std::string(kMostShown, 'a') + " ... (5200 more characters)\n" + "p: next\n");
}

}  // namespace
}  // namespace vortanx::cli
