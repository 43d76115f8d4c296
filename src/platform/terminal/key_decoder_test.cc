/*
 * Checks the decoder without a terminal: inputs are built by hand, decoded, and the events
 * compared as text. Chars and Code make the two kinds of RawInput, and Describe gives the strings
 * for both the expected and the decoded side. The DecodeInput tests look at the count of inputs
 * used as well, since it says where the next decoding starts; the SplitQueryReplies tests look at
 * the fields filled in and at what is left in rest.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/curses_include.h"

namespace vortanx {
namespace {

std::vector<RawInput> Chars(std::u32string_view s) {
  std::vector<RawInput> v;
  for (char32_t c : s) v.push_back(RawInput{false, c});
  return v;
}

RawInput Code(int keyCode) { return RawInput{true, static_cast<char32_t>(keyCode)}; }

// An absent event becomes "none", so one string comparison covers ignored input too. A click shows
// only its row and column, a key only its number and ch; the other fields are not compared.
std::string Describe(const std::optional<InputEvent>& e) {
  if (!e) return "none";
  if (e->kind == InputEvent::Kind::kClick) {
    return "click " + std::to_string(e->row) + "," + std::to_string(e->col);
  }
  return "key " + std::to_string(static_cast<int>(e->key)) + " ch " + std::to_string(e->ch);
}

std::string Key_(Key k, unsigned char ch = 0) {
  InputEvent e;
  e.key = k;
  e.ch = ch;
  return Describe(e);
}

// Row comes first here, while mouse reports send the column first: "ESC [ < 0 ; 12 ; 3 M" is
// expected as Click(3, 12).
std::string Click(int row, int col) {
  InputEvent e;
  e.kind = InputEvent::Kind::kClick;
  e.row = row;
  e.col = col;
  return Describe(e);
}

// Modifier numbers are one more than their bits. In "109;3u" 109 is 'm' and 3 - 1 = 2 is Alt,
// which gives Alt with 'M'; 7 - 1 = 6 is Alt and Ctrl together and gives no event. The "27;3;109~"
// form has the modifier before the code. X10 bytes carry 32 more than their value: space, '+' and
// '#' are button 0, column 11 and row 3.
TEST(KeyDecoder, CompleteInputsTable) {
  const struct {
    const char* what;
    // A \x escape takes in every hexadecimal digit after it, so a literal with a digit or a letter
    // from a to f straight after \x1b must be split, as the Alt+7 row is.
    std::vector<RawInput> in;
    // Ignored sequences have a count as well: the release "ESC [ < 0 ; 12 ; 3 m" uses all 10
    // inputs, or its tail would be decoded as typed characters. Escape Escape uses 1, leaving the
    // second press for the next call.
    std::size_t used;
    std::string event;
  } kCases[] = {
      {"Enter as CR", Chars(U"\r"), 1, Key_(Key::kEnter)},
      {"Enter as LF", Chars(U"\n"), 1, Key_(Key::kEnter)},
      {"KEY_ENTER", {Code(KEY_ENTER)}, 1, Key_(Key::kEnter)},
      {"Tab", Chars(U"\t"), 1, Key_(Key::kTab)},
      {"Shift+Tab", {Code(KEY_BTAB)}, 1, Key_(Key::kShiftTab)},
      {"Shift+Tab raw", Chars(U"\x1b[Z"), 3, Key_(Key::kShiftTab)},
      {"F1 as SS3", Chars(U"\x1bOP"), 3, Key_(Key::kF1)},
      {"F1 as CSI 11~", Chars(U"\x1b[11~"), 5, Key_(Key::kF1)},
      {"Shift+F1", Chars(U"\x1b[1;2P"), 6, Key_(Key::kF1)},
      {"KEY_F(1)", {Code(KEY_F(1))}, 1, Key_(Key::kF1)},
      {"CSI P without parameters is no key", Chars(U"\x1b[P"), 3, "none"},
      // Keys with modifiers as tmux's extended keys and kitty send them.
      {"Alt+m as CSI u", Chars(U"\x1b[109;3u"), 8, Key_(Key::kAlt, 'M')},
      {"Alt+m as CSI 27", Chars(U"\x1b[27;3;109~"), 11, Key_(Key::kAlt, 'M')},
      {"Ctrl+x as CSI u", Chars(U"\x1b[120;5u"), 8, Key_(Key::kCtrl, 'X')},
      {"Shift+Tab as CSI u", Chars(U"\x1b[9;2u"), 6, Key_(Key::kShiftTab)},
      {"Ctrl+Alt+m is no key", Chars(U"\x1b[109;7u"), 8, "none"},
      {"lone Escape", Chars(U"\x1b"), 1, Key_(Key::kEscape)},
      {"Escape Escape", Chars(U"\x1b\x1b"), 1, Key_(Key::kEscape)},
      {"Escape then Ctrl+X", Chars(U"\x1b\x18"), 1, Key_(Key::kEscape)},
      {"Escape then Enter", Chars(U"\x1b\r"), 1, Key_(Key::kEscape)},
      {"Up", {Code(KEY_UP)}, 1, Key_(Key::kUp)},
      {"Down", {Code(KEY_DOWN)}, 1, Key_(Key::kDown)},
      {"Left", {Code(KEY_LEFT)}, 1, Key_(Key::kLeft)},
      {"Right", {Code(KEY_RIGHT)}, 1, Key_(Key::kRight)},
      {"Up raw SS3", Chars(U"\x1bOA"), 3, Key_(Key::kUp)},
      {"Right raw with modifier", Chars(U"\x1b[1;5C"), 6, Key_(Key::kRight)},
      {"Home", {Code(KEY_HOME)}, 1, Key_(Key::kHome)},
      {"Home keypad", {Code(KEY_A1)}, 1, Key_(Key::kHome)},
      {"Home raw", Chars(U"\x1b[1~"), 4, Key_(Key::kHome)},
      {"End", {Code(KEY_END)}, 1, Key_(Key::kEnd)},
      {"End raw", Chars(U"\x1b[F"), 3, Key_(Key::kEnd)},
      {"PgUp", {Code(KEY_PPAGE)}, 1, Key_(Key::kPgUp)},
      {"PgDn", {Code(KEY_NPAGE)}, 1, Key_(Key::kPgDn)},
      {"PgDn raw", Chars(U"\x1b[6~"), 4, Key_(Key::kPgDn)},
      {"Backspace code", {Code(KEY_BACKSPACE)}, 1, Key_(Key::kBackspace)},
      {"Backspace DEL", Chars(U"\x7f"), 1, Key_(Key::kBackspace)},
      {"Backspace BS", Chars(U"\x08"), 1, Key_(Key::kBackspace)},
      {"Insert", {Code(KEY_IC)}, 1, Key_(Key::kInsert)},
      {"Insert raw", Chars(U"\x1b[2~"), 4, Key_(Key::kInsert)},
      {"Delete", {Code(KEY_DC)}, 1, Key_(Key::kDelete)},
      {"Delete raw", Chars(U"\x1b[3~"), 4, Key_(Key::kDelete)},
      {"F10", {Code(KEY_F(10))}, 1, Key_(Key::kF10)},
      {"F10 raw", Chars(U"\x1b[21~"), 5, Key_(Key::kF10)},
      {"F9 has no use", {Code(KEY_F(9))}, 1, "none"},
      {"Space", Chars(U" "), 1, Key_(Key::kChar, ' ')},
      {"letter", Chars(U"q"), 1, Key_(Key::kChar, 'q')},
      {"typed e acute", Chars(U"\u00e9"), 1, Key_(Key::kChar, 0x82)},
      {"typed micro", Chars(U"\u00b5"), 1, Key_(Key::kChar, 0xE6)},
      {"character CP437 lacks", Chars(U"\u4e2d"), 1, "none"},
      {"Alt+u", Chars(U"\x1bu"), 2, Key_(Key::kAlt, 'U')},
      {"Alt+U", Chars(U"\x1bU"), 2, Key_(Key::kAlt, 'U')},
      {"Alt+7",
       Chars(U"\x1b"
             U"7"),
       2, Key_(Key::kAlt, '7')},
      {"Alt+O alone", Chars(U"\x1bO"), 2, Key_(Key::kAlt, 'O')},
      {"Alt+comma has no use", Chars(U"\x1b,"), 2, "none"},
      {"Alt before a key code", {Chars(U"\x1b")[0], Code(KEY_LEFT)}, 2, Key_(Key::kLeft)},
      {"Ctrl+X", Chars(U"\x18"), 1, Key_(Key::kCtrl, 'X')},
      {"Ctrl+A", Chars(U"\x01"), 1, Key_(Key::kCtrl, 'A')},
      {"Ctrl+Z", Chars(U"\x1a"), 1, Key_(Key::kCtrl, 'Z')},
      {"SGR click", Chars(U"\x1b[<0;12;3M"), 10, Click(3, 12)},
      {"SGR click with Ctrl", Chars(U"\x1b[<16;80;25M"), 12, Click(25, 80)},
      {"SGR release", Chars(U"\x1b[<0;12;3m"), 10, "none"},
      {"SGR right button", Chars(U"\x1b[<2;12;3M"), 10, "none"},
      {"SGR wheel", Chars(U"\x1b[<64;12;3M"), 11, "none"},
      {"SGR motion", Chars(U"\x1b[<32;12;3M"), 11, "none"},
      {"X10 click", Chars(U"\x1b[M +#"), 6, Click(3, 11)},
      {"X10 release", Chars(U"\x1b[M#+#"), 6, "none"},
      {"unknown CSI", Chars(U"\x1b[99x"), 5, "none"},
      {"cut-off CSI", Chars(U"\x1b[1"), 3, "none"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Decoded d = DecodeInput(c.in, true);
    EXPECT_EQ(d.used, c.used);
    EXPECT_EQ(Describe(d.event), c.event);
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  // Until the input is complete, a prefix of a sequence asks for more.
  for (std::u32string_view prefix : {U"\x1b", U"\x1b[", U"\x1b[<0;1", U"\x1b[M ", U"\x1bO"}) {
    // The X10 prefix has 4 of its 6 inputs, and ESC O could still become an SS3 key, though with
    // complete set it is Alt+O.
    EXPECT_EQ(DecodeInput(Chars(prefix), false).used, 0u);
  }
  // A key and what follows it: only the key is used.
  const auto in = Chars(U"\x1b[Aq");
  const Decoded d = DecodeInput(in, false);
  EXPECT_EQ(d.used, 3u);
  EXPECT_EQ(Describe(d.event), Key_(Key::kUp));
  const Decoded next = DecodeInput(std::span(in).subspan(3), false);
  EXPECT_EQ(Describe(next.event), Key_(Key::kChar, 'q'));
}

TEST(KeyDecoder, QueryRepliesArePickedOut) {
  // The typed a, b and c stand before, between and after two replies. In "22cc" the first c ends
  // the device attributes reply and the second is a key.
  const auto in = Chars(U"a\x1b_Gi=31;OK\x1b\\b\x1b[?62;4;22cc");
  const QueryReplies r = SplitQueryReplies(in);
  EXPECT_TRUE(r.kittyReplied);
  EXPECT_TRUE(r.deviceAttributesSeen);
  EXPECT_EQ(r.deviceAttributes, "\x1b[?62;4;22c");
  ASSERT_EQ(r.rest.size(), 3u);
  EXPECT_EQ(r.rest[0].value, U'a');
  EXPECT_EQ(r.rest[1].value, U'b');
  EXPECT_EQ(r.rest[2].value, U'c');

  // The kitty answer is taken out of the input, but its text after the ';' does not begin with OK,
  // so kittyReplied stays false.
  const QueryReplies none = SplitQueryReplies(Chars(U"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?1;2c"));
  EXPECT_FALSE(none.kittyReplied);
  EXPECT_EQ(none.deviceAttributes, "\x1b[?1;2c");
  EXPECT_TRUE(none.rest.empty());

  const QueryReplies pending = SplitQueryReplies(Chars(U"\x1b[?62;4"));
  EXPECT_FALSE(pending.deviceAttributesSeen);

  // The terminal's name and version (XTVERSION) and its colours (XTGETTCAP, hexadecimal).
  const QueryReplies named = SplitQueryReplies(
      Chars(U"\x1bP>|XTerm(379)\x1b\\x\x1bP1+r636f6c6f7273=323536\x1b\\\x1b[?63;4c"));
  EXPECT_EQ(named.terminalVersion, "XTerm(379)");
  // The value 323536 is read two hexadecimal digits at a time as the characters '2', '5' and '6',
  // making 256. The name before it matches although its hexadecimal letters are in lower case.
  EXPECT_EQ(named.terminalColours, 256);
  ASSERT_EQ(named.rest.size(), 1u);
  EXPECT_EQ(named.rest[0].value, U'x');
  const QueryReplies unknown = SplitQueryReplies(Chars(U"\x1bP0+r\x1b\\\x1b[?63;4c"));
  EXPECT_EQ(unknown.terminalColours, 0);
  EXPECT_TRUE(unknown.rest.empty());
}

TEST(KeyDecoder, SizeAndModeRepliesArePickedOut) {
  const QueryReplies r = SplitQueryReplies(
      Chars(U"\x1b[4;325;480tx\x1b[6;13;6t\x1b[?80;2$y\x1b[?2;0;1000;1000S\x1b[Ay\x1b[?62;4c"));
  // The window and cell replies give the height before the width, the image limit the width first.
  EXPECT_EQ(r.windowWidth, 480);
  EXPECT_EQ(r.windowHeight, 325);
  EXPECT_EQ(r.cellWidth, 6);
  EXPECT_EQ(r.cellHeight, 13);
  EXPECT_EQ(r.sixelScrollingMode, 2);
  EXPECT_EQ(r.maxImageWidth, 1000);
  EXPECT_EQ(r.maxImageHeight, 1000);
  EXPECT_TRUE(r.deviceAttributesSeen);
  // Keys typed meanwhile stay, the Up arrow's sequence whole.
  std::u32string rest;
  for (const RawInput& in : r.rest) rest += in.value;
  EXPECT_EQ(rest, U"x\x1b[Ay");
  // Not answered, or refused: nothing taken.
  const QueryReplies none = SplitQueryReplies(Chars(U"\x1b[?2;3;0;0S\x1b[?1;3;0S\x1b[?1;2c"));
  // The first reply has 3 where a 0 is needed, the second three numbers where four are needed;
  // both are consumed without setting a size.
  EXPECT_EQ(none.maxImageWidth, 0);
  EXPECT_EQ(none.sixelScrollingMode, -1);
  EXPECT_TRUE(none.rest.empty());
}

// A reply that comes after the waiting ended is read as input: it makes no key.
TEST(KeyDecoder, LateRepliesMakeNoKeys) {
  for (const std::u32string reply :
       {U"\x1b[?80;2$y", U"\x1b[4;325;480t", U"\x1b[?2;0;1000;1000S", U"\x1b[?62;4c"}) {
    const auto in = Chars(reply + U"q");
    const Decoded d = DecodeInput(in, false);
    // Three of these are dropped for their '?', the size report because 't' ends no known key. The
    // count must cover the whole reply, or its digits would come out as typed characters before
    // the q.
    EXPECT_EQ(d.used, reply.size()) << Describe(d.event);
    EXPECT_FALSE(d.event);
  }
}

}  // namespace
}  // namespace vortanx
