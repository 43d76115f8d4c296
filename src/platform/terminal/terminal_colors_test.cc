#include "platform/terminal/terminal_colors.h"

#include <gtest/gtest.h>

#include <set>

namespace vortanx {
namespace {

TEST(TerminalColours, DepthFromTheTerminal) {
  EXPECT_EQ(DepthOf(false, 256), ColourDepth::kNone);
  EXPECT_EQ(DepthOf(true, 2), ColourDepth::kNone);
  EXPECT_EQ(DepthOf(true, 8), ColourDepth::k8);
  EXPECT_EQ(DepthOf(true, 16), ColourDepth::k16);
  EXPECT_EQ(DepthOf(true, 88), ColourDepth::k16);
  EXPECT_EQ(DepthOf(true, 256), ColourDepth::k256);
  EXPECT_EQ(DepthOf(true, 0x1000000), ColourDepth::kDirect);
}

TEST(TerminalColours, DirectColourIsThePcPalette) {
  EXPECT_EQ(MapPcColours(7, 1, ColourDepth::kDirect), (TerminalColours{0xAAAAAA, 0x0000AA}));
  EXPECT_EQ(MapPcColours(8, 6, ColourDepth::kDirect), (TerminalColours{0x555555, 0xAA5500}));
  // Black as the darkest colour that is not a palette index.
  EXPECT_EQ(MapPcColours(15, 0, ColourDepth::kDirect), (TerminalColours{0xFFFFFF, 0x010101}));
}

TEST(TerminalColours, DepthAndEntryChosenFromWhatTheTerminalSays) {
  const struct {
    const char* what;
    ColourFacts facts;
    bool ask;
    ColourDepth depth;
    std::vector<std::string> entries;
  } cases[] = {
      {"xterm as it comes", {"xterm", "", 8, false, 0, ""}, true, ColourDepth::k8, {"xterm"}},
      {"xterm answering its version",
       {"xterm", "", 8, false, 0, "XTerm(379)"},
       true,
       ColourDepth::k256,
       {"xterm-256color", "xterm"}},
      {"mlterm answering 256 colours",
       {"mlterm", "", 8, false, 256, ""},
       true,
       ColourDepth::k256,
       {"mlterm-256color", "mlterm"}},
      {"a 256-colour entry",
       {"xterm-256color", "", 256, false, 0, ""},
       false,
       ColourDepth::k256,
       {"xterm-256color"}},
      {"COLORTERM truecolor",
       {"xterm-256color", "truecolor", 256, false, 0, ""},
       false,
       ColourDepth::kDirect,
       {"xterm-direct", "xterm-256color"}},
      {"COLORTERM 24bit on a 16-colour entry",
       {"rxvt-16color", "24bit", 16, false, 0, ""},
       false,
       ColourDepth::kDirect,
       {"rxvt-direct", "rxvt-256color", "rxvt-16color"}},
      {"a direct-colour entry",
       {"foot-direct", "", 0x1000000, true, 0, ""},
       false,
       ColourDepth::kDirect,
       {"foot-direct"}},
      {"the Linux console", {"linux", "", 8, false, 0, ""}, true, ColourDepth::k8, {"linux"}},
      {"no colours", {"vt100", "", 0, false, 0, ""}, false, ColourDepth::kNone, {"vt100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WorthAskingColours(c.facts), c.ask);
    EXPECT_EQ(ChooseColourDepth(c.facts), c.depth);
    EXPECT_EQ(EntriesFor(c.facts, c.depth), c.entries);
  }
}

TEST(TerminalColours, SixteenColoursAreAnsi) {
  // PC blue, cyan, red, brown and their bright forms land on ANSI blue, cyan, red, yellow.
  EXPECT_EQ(MapPcColours(1, 4, ColourDepth::k16), (TerminalColours{4, 1, false, false}));
  EXPECT_EQ(MapPcColours(3, 6, ColourDepth::k16), (TerminalColours{6, 3, false, false}));
  EXPECT_EQ(MapPcColours(9, 14, ColourDepth::k16), (TerminalColours{12, 11, false, false}));
  EXPECT_EQ(MapPcColours(15, 8, ColourDepth::k16), (TerminalColours{15, 8, false, false}));
}

TEST(TerminalColours, EightColoursUseBoldAndDarkTwins) {
  EXPECT_EQ(MapPcColours(14, 1, ColourDepth::k8), (TerminalColours{3, 4, true, false}));
  // A bright background becomes its dark twin.
  EXPECT_EQ(MapPcColours(0, 15, ColourDepth::k8), (TerminalColours{0, 7, false, false}));
  // Blue on light blue would vanish on blue: the text goes white.
  EXPECT_EQ(MapPcColours(1, 9, ColourDepth::k8), (TerminalColours{7, 4, false, false}));
  // Light grey on white would vanish on grey: the text goes black.
  EXPECT_EQ(MapPcColours(7, 15, ColourDepth::k8), (TerminalColours{0, 7, false, false}));
  // Equal colours stay equal (text meant to be hidden).
  EXPECT_EQ(MapPcColours(4, 4, ColourDepth::k8).fg, MapPcColours(4, 4, ColourDepth::k8).bg);
}

TEST(TerminalColours, TwoFiftySixColoursAreThePcPalette) {
  EXPECT_EQ(NearestXterm256(0x000000), 16);
  EXPECT_EQ(NearestXterm256(0xFFFFFF), 231);
  EXPECT_EQ(NearestXterm256(0xAF5F00), 130);
  EXPECT_EQ(NearestXterm256(0x808080), 244);
  // PC brown (AA5500) is brown, not the yellow of ANSI colour 3.
  EXPECT_EQ(MapPcColours(6, 0, ColourDepth::k256).fg, 130);
  // The sixteen colours stay sixteen distinct entries, none of the themable 0-15.
  std::set<int> seen;
  for (int c = 0; c < 16; ++c) {
    const int fg = MapPcColours(c, 0, ColourDepth::k256).fg;
    EXPECT_GE(fg, 16);
    seen.insert(fg);
  }
  EXPECT_EQ(seen.size(), 16u);
}

TEST(TerminalColours, NoColoursReverseLightBackgrounds) {
  EXPECT_TRUE(MapPcColours(0, 7, ColourDepth::kNone).reverse);
  EXPECT_FALSE(MapPcColours(15, 1, ColourDepth::kNone).reverse);
}

}  // namespace
}  // namespace vortanx
