/*
 * Runs the headless backend on short scripts written inline and checks what comes out. The parser
 * tests call ParseHeadlessScript directly and compare the steps or the error text. The backend
 * tests then call NextEvent, by hand or through Platform, with a negative timeout for a wait
 * without limit, 0 for a poll and a positive one for a pause. Each call may use up steps at the
 * head of the script, so the order of calls in a test must follow its script line by line.
 */
#include "platform/headless_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics/graphics_screen.h"
#include "platform/platform.h"
#include "platform/text_screen.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::SnapRow;

// Sets only the key and the character. The kind, row and column keep the defaults of InputEvent,
// so a comparison with the result also shows that the parser left them alone.
InputEvent Key_(Key k, unsigned char ch = 0) {
  InputEvent e;
  e.key = k;
  e.ch = ch;
  return e;
}

// Compares all five fields, including those that have no meaning for the kind at hand: a key step
// with a stray row or column counts as different.
bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.key == b.key && a.ch == b.ch && a.row == b.row && a.col == b.col;
}

TEST(HeadlessScript, LinesBecomeEvents) {
  InputEvent click;
  click.kind = InputEvent::Kind::kClick;
  click.row = 25;
  click.col = 80;
  // Each script line stands beside the events it must give; an empty list means that the line
  // yields no step. The "type" cases fix that just one blank after the word is dropped: "type  x "
  // gives blank, x, blank. The "enter" case with \r covers a script with CR LF line ends.
  const struct {
    const char* line;
    std::vector<InputEvent> events;
  } kCases[] = {
      {"Enter", {Key_(Key::kEnter)}},
      {"Tab", {Key_(Key::kTab)}},
      {"ShiftTab", {Key_(Key::kShiftTab)}},
      {"Esc", {Key_(Key::kEscape)}},
      {"Up", {Key_(Key::kUp)}},
      {"Down", {Key_(Key::kDown)}},
      {"Left", {Key_(Key::kLeft)}},
      {"Right", {Key_(Key::kRight)}},
      {"Home", {Key_(Key::kHome)}},
      {"End", {Key_(Key::kEnd)}},
      {"PgUp", {Key_(Key::kPgUp)}},
      {"PgDn", {Key_(Key::kPgDn)}},
      {"Backspace", {Key_(Key::kBackspace)}},
      {"Insert", {Key_(Key::kInsert)}},
      {"Delete", {Key_(Key::kDelete)}},
      {"Space", {Key_(Key::kChar, ' ')}},
      {"F10", {Key_(Key::kF10)}},
      {"Alt+U", {Key_(Key::kAlt, 'U')}},
      {"alt+u", {Key_(Key::kAlt, 'U')}},
      {"Alt+3", {Key_(Key::kAlt, '3')}},
      {"Ctrl+X", {Key_(Key::kCtrl, 'X')}},
      {"  enter  \r", {Key_(Key::kEnter)}},
      {"type a B", {Key_(Key::kChar, 'a'), Key_(Key::kChar, ' '), Key_(Key::kChar, 'B')}},
      {"type  x ", {Key_(Key::kChar, ' '), Key_(Key::kChar, 'x'), Key_(Key::kChar, ' ')}},
      {"type \xc2\xb5\xe2\x96\x88", {Key_(Key::kChar, 0xE6), Key_(Key::kChar, 0xDB)}},  // µ█
      {"click 25 80", {click}},
      {"# a comment", {}},
      {"   ", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto steps = ParseHeadlessScript(c.line);
    // Must stop the test on a mismatch, because the loop indexes c.events with the positions of
    // steps.
    ASSERT_EQ(steps.size(), c.events.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].kind, HeadlessStep::Kind::kEvent);
      EXPECT_TRUE(SameEvent(steps[i].event, c.events[i])) << "event " << i;
    }
  }
}

TEST(HeadlessScript, CommandsAndLineNumbers) {
  const auto steps =
      ParseHeadlessScript("# start\n\nsnap title screen\nwait 2.5\ndate 03-04-1991\nEnter\n");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].kind, HeadlessStep::Kind::kSnap);
  EXPECT_EQ(steps[0].text, "title screen");
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].kind, HeadlessStep::Kind::kWait);
  EXPECT_DOUBLE_EQ(steps[1].seconds, 2.5);
  EXPECT_EQ(steps[2].kind, HeadlessStep::Kind::kDate);
  EXPECT_EQ(steps[3].line, 6);
}

TEST(HeadlessScript, BadLinesNameTheirLine) {
  // Many of these lie just outside a valid form: row 26, column 81, February 29 in a common year.
  // Cut to 32 bits, -4294967295 would become 1, a valid column, so the range must be checked
  // before any narrowing.
  const char* kBad[] = {
      "Enterr",
      "Alt+",
      "Alt+UU",
      "Ctrl+1",
      "Enter Tab",
      "click 0 5",
      "click 26 1",
      "click 1 81",
      "click 3",
      "click a b",
      "wait",
      "wait -1",
      "wait 2x",
      "snap",
      "snap a/b",
      "type",
      "type \x01",
      "type \xff",
      "date 13-01-2000",
      "Key Enter",
      "click 4294967297 4",  // beyond an int: refused, not wrapped to row 1
      "click 1 -4294967295",
      "date 02-31-2020",
      "date 02-29-2019",
      "date 04-31-2020",
      "date 00-10-2020",
      "date 01-00-2020",
  };
  for (const char* bad : kBad) {
    SCOPED_TRACE(bad);
    try {
      // The bad line comes third, behind a key and a comment, so a parser that counted steps
      // instead of lines would report 2.
      ParseHeadlessScript(std::string("Enter\n# fine\n") + bad + "\nEsc\n");
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind("line 3:", 0), 0u) << e.what();
    }
  }
  // The backend parses the whole script in its constructor, so the bad second line is refused
  // before the Tab is ever delivered.
  EXPECT_THROW(HeadlessBackend("Tab\nbogus\n", "."), std::invalid_argument);
}

TEST(HeadlessScript, AnUnknownLineIsQuotedCutAndPrintable) {
  const struct {
    std::string line;
    const char* quoted;
  } cases[] = {
      {"bogus", "'bogus'"},
      {"\x1b]0;title\x07\x1b[2J", "'\\x1B]0;title\\x07\\x1B[2J'"},
      {std::string(300, 'x'), "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
  };
  // The whole message is compared, which also fixes the upper-case hex digits: the one byte 0x1B
  // is quoted as the four characters \x1B. The 300 letters are cut, with three dots as the sign of
  // the cut.
  for (const auto& c : cases) {
    try {
      ParseHeadlessScript(c.line + "\n");
      ADD_FAILURE() << "accepted " << c.line;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "line 1: unknown script line " + std::string(c.quoted));
    }
  }
}

TEST(HeadlessScript, AByteOrderMarkAndCalendarDays) {
  // The literal is split after the mark because a hex escape takes every hex digit that follows:
  // joined, \xBF and the E of Enter would be read as one escape.
  const auto steps = ParseHeadlessScript(
      "\xEF\xBB\xBF"
      "Enter\ndate 02-29-2020\ndate 12-31-1999\n");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].event.key, Key::kEnter);
  EXPECT_EQ(steps[1].text, "02-29-2020");
  // Only before the first line: elsewhere the mark is part of an unknown line.
  EXPECT_THROW(ParseHeadlessScript("Enter\n\xEF\xBB\xBF"
                                   "Enter\n"),
               std::invalid_argument);
}

TEST(HeadlessBackend, SnapshotIsTheScreenAtTheNextWait) {
  TempDir dir;
  HeadlessBackend backend("Enter\nsnap after\nEsc\nsnap end\n", dir.path());
  TextScreen text;
  Display d{&text, nullptr};
  text.Print("before");
  auto e = backend.NextEvent(d, -1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, Key::kEnter);
  EXPECT_FALSE(fs::exists(dir.path() / "after.txt"));  // not yet: the program has not waited

  // The new text starts at the same cell and is longer than "before", so it covers it whole.
  text.Locate(1, 1);
  text.Print("after \xdb");
  // A poll does not take the snapshot, nor pass the key behind it.
  EXPECT_FALSE(backend.NextEvent(d, 0));
  EXPECT_FALSE(fs::exists(dir.path() / "after.txt"));

  e = backend.NextEvent(d, -1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, Key::kEscape);
  const std::string snap = ReadFile(dir.path() / "after.txt");
  // Six characters and the block fill 7 cells, and 73 blanks complete the 80 columns. Byte 0xDB of
  // code page 437 is the full block, which takes three bytes in UTF-8.
  EXPECT_EQ(SnapRow(snap, 1), "after \xe2\x96\x88" + std::string(73, ' '));
  EXPECT_EQ(snap, text.ToUtf8());
  EXPECT_TRUE(fs::exists(dir.path() / "after.png"));

  // The last snapshot is taken at the wait that then finds the script ended.
  text.Clear();
  text.Print("last");
  EXPECT_THROW(backend.NextEvent(d, -1), HeadlessScriptEnded);
  EXPECT_EQ(SnapRow(ReadFile(dir.path() / "end.txt"), 1).substr(0, 4), "last");
}

TEST(HeadlessBackend, GraphicsSnapshotHoldsThePrintedText) {
  TempDir dir;
  HeadlessBackend backend("snap plot\nEnter\n", dir.path());
  TextScreen text;
  text.Print("text screen");
  GraphicsScreen graphics;
  graphics.Line(0, 0, 100, 100);
  graphics.Locate(2, 5);
  graphics.Print("PLOT");
  ASSERT_TRUE(backend.NextEvent(Display{&text, &graphics}, -1));
  const std::string snap = ReadFile(dir.path() / "plot.txt");
  // Printing at row 2, column 5 leaves 4 blanks in front; with the 4 letters and 72 blanks the row
  // has its 80 columns.
  EXPECT_EQ(SnapRow(snap, 2), "    PLOT" + std::string(72, ' '));
  // Both screens hold text here, so this shows that the graphics screen, when present, is the one
  // written.
  EXPECT_EQ(snap.find("text screen"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "plot.png"));
}

TEST(HeadlessBackend, ScriptEndEndsTheSession) {
  TextScreen text;
  const Display d{&text, nullptr};
  {
    HeadlessBackend backend("Enter\n", ".");
    ASSERT_TRUE(backend.NextEvent(d, -1));
    try {
      backend.NextEvent(d, -1);
      ADD_FAILURE() << "no end";
    } catch (const HeadlessScriptEnded& e) {
      EXPECT_NE(std::string(e.what()).find("script ended"), std::string::npos);
    }
  }
  {
    // Polling or pausing without end once the script has run out ends it too.
    HeadlessBackend backend("", ".");
    int polls = 0;
    // The counter is declared outside the loop so that it can be read after the throw. The limit
    // of a million makes the test fail rather than hang if the exception never comes.
    EXPECT_THROW(for (; polls < 1000000; ++polls) backend.NextEvent(d, 0), HeadlessScriptEnded);
    // A handful of empty polls must not end the session, since a program may well poll between two
    // real waits.
    EXPECT_GT(polls, 100);
    HeadlessBackend pauses("", ".");
    EXPECT_THROW(for (int i = 0; i < 1000000; ++i) pauses.NextEvent(d, 0.1), HeadlessScriptEnded);
  }
  {
    // A program that only polls still reaches a snapshot and the key behind it.
    TempDir dir;
    HeadlessBackend backend("snap busy\nEsc\n", dir.path());
    std::optional<InputEvent> e;
    // Early polls return nothing; once enough of them in a row count as waiting, the snapshot is
    // written and Esc is returned, which stops the loop.
    for (int i = 0; i < 1000000 && !e; ++i) e = backend.NextEvent(d, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->key, Key::kEscape);
    EXPECT_TRUE(fs::exists(dir.path() / "busy.txt"));
  }
}

TEST(HeadlessBackend, VirtualClock) {
  TempDir dir;
  // Pause with a key next: ended by the key at once, no time passes.
  // Pause with a shorter wait next: the time passes, then the key ends the pause.
  // Pause with a longer wait next: times out; the rest of the wait passes at the next wait.
  HeadlessBackend backend("Enter\nwait 2\nTab\nwait 10\nEsc\ndate 12-31-1999\nUp\n", dir.path());
  Platform platform(backend, Workspace(dir.path()));
  EXPECT_TRUE(platform.Pause(5));
  EXPECT_DOUBLE_EQ(platform.Now(), 0);
  EXPECT_TRUE(platform.Pause(5));
  EXPECT_DOUBLE_EQ(platform.Now(), 2);
  // Five of the ten seconds pass here, from 2 to 7. The other five stay with the wait at the head
  // of the script, so the WaitKey below moves the clock to 12 before it gets Esc.
  EXPECT_FALSE(platform.Pause(5));
  EXPECT_DOUBLE_EQ(platform.Now(), 7);
  EXPECT_EQ(platform.WaitKey().key, Key::kEscape);
  EXPECT_DOUBLE_EQ(platform.Now(), 12);
  // The date line stands before Up, so this wait applies it on the way to the key; DateText is
  // therefore asked only afterwards.
  EXPECT_EQ(platform.WaitKey().key, Key::kUp);
  EXPECT_EQ(platform.DateText(), "12-31-1999");
  // With the script used up, a pause times out at once and costs only its own length.
  EXPECT_FALSE(platform.Pause(3));
  EXPECT_DOUBLE_EQ(platform.Now(), 15);
  EXPECT_EQ(backend.StepsLeft(), 0u);
}

TEST(HeadlessBackend, ClickDoesNotEndAPause) {
  // The pause drops the click and goes on to the wait, which is as long as the pause itself, so it
  // times out at 1 second. Enter is not used up and remains for WaitKey. Without the wait line,
  // Enter would end the pause at time 0.
  HeadlessBackend backend("click 3 4\nwait 1\nEnter\n", ".");
  Platform platform(backend, Workspace("."));
  EXPECT_FALSE(platform.Pause(1));
  EXPECT_DOUBLE_EQ(platform.Now(), 1);
  EXPECT_EQ(platform.WaitKey().key, Key::kEnter);
}

}  // namespace
}  // namespace vortanx
