#include "dialogs/file_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/run_program.h"
#include "dialogs/entry_form.h"
#include "platform/program_error.h"
#include "testing/dialog_test.h"

namespace vortanx {
namespace {

using test::Click;
using test::DialogTest;
namespace fs = std::filesystem;

// Applies movement keys ("Up", "Down", "PgUp", "PgDn", "Home", "End", "TrackN", "ClickN",
// "Key*N" for N presses). Returns whether the last movement asked for a redraw.
bool Apply(FileListMotion& m, const std::string& keys) {
  std::istringstream in(keys);
  std::string key;
  bool redraw = false;
  while (in >> key) {
    int times = 1;
    if (auto star = key.find('*'); star != std::string::npos) {
      times = std::stoi(key.substr(star + 1));
      key = key.substr(0, star);
    }
    for (int i = 0; i < times; ++i) {
      if (key == "Up")
        redraw = m.LineUp();
      else if (key == "Down")
        redraw = m.LineDown();
      else if (key == "PgUp")
        redraw = m.PageUp();
      else if (key == "PgDn")
        redraw = m.PageDown();
      else if (key == "Home")
        redraw = m.JumpTo(1);
      else if (key == "End")
        redraw = m.JumpTo(10);
      else if (key.rfind("Track", 0) == 0)
        redraw = m.JumpTo(std::stoi(key.substr(5)));
      else if (key.rfind("Click", 0) == 0)
        redraw = m.ClickLine(std::stoi(key.substr(5)));
      else
        ADD_FAILURE() << "unknown key " << key;
    }
  }
  return redraw;
}

TEST(FileListMotionTest, Movements) {
  struct Case {
    int rows;
    const char* keys;
    int top, cursor, thumb;
    bool redraw;  // of the last movement
  };
  const Case cases[] = {
      // Thirty files in a list of 99 rows: PgDn keeps the cursor's line, End reaches row 99.
      {99, "PgDn", 13, 1, 1, true},
      {99, "Down*4 PgDn PgDn", 25, 5, 3, true},
      {99, "End", 88, 12, 10, true},
      {99, "PgDn End", 88, 12, 10, true},
      // Row 99 and row 1 are the ends: no movement, no redraw.
      {99, "End Down", 88, 12, 10, false},
      {99, "Up", 1, 1, 1, false},
      {99, "End Home", 1, 1, 1, true},
      // The track at position 5: 99 x 5 / 10 = 49.5 goes to row 50.
      {99, "Track5", 39, 12, 5, true},
      {99, "End Track5", 50, 1, 5, true},
      {99, "Track1", 1, 1, 1, true},  // a jump redraws even when nothing moves
      // Line down past the twelfth line scrolls; page up to the top puts the cursor on line 1.
      {99, "Down*12", 2, 12, 1, true},
      {99, "Down*3 PgUp", 1, 1, 1, true},
      {99, "Down*3 PgDn PgUp", 1, 4, 1, true},
      {99, "End PgUp", 76, 12, 9, true},
      {99, "PgDn*7", 85, 1, 9, true},
      {99, "PgDn*8", 88, 12, 10, true},  // the last page ends on row 99
      {99, "Click7", 1, 7, 1, true},
      {99, "End Click12", 88, 12, 10, true},
      // Fewer rows than lines: the cursor stops at the last row.
      {5, "Down*7", 1, 5, 10, false},
      {5, "PgDn", 1, 5, 10, true},
      {5, "Click9", 1, 5, 10, true},
      {5, "End Up", 1, 4, 8, true},
      // Thirty rows of thirty: the second page down shows the last twelve.
      {30, "PgDn PgDn", 19, 12, 10, true},
      {30, "PgDn*3 Down", 19, 12, 10, false},
      // No rows at all: nothing moves past row 1.
      {0, "Down PgDn End Click7", 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    FileListMotion m;
    m.rows = c.rows;
    const bool redraw = Apply(m, c.keys);
    EXPECT_EQ(m.top, c.top) << c.rows << ": " << c.keys;
    EXPECT_EQ(m.cursor, c.cursor) << c.rows << ": " << c.keys;
    EXPECT_EQ(m.Thumb(), c.thumb) << c.rows << ": " << c.keys;
    EXPECT_EQ(redraw, c.redraw) << c.rows << ": " << c.keys;
  }
}

class FileListTest : public DialogTest {
 protected:
  // Writes SET001.PAR, SET002.PAR, ..., each the default set under its own name.
  void MakeSets(int count) {
    const std::string head = "\"PDEFAULT\",\"Default forming set-up\"";
    const std::string rest = ReadFile("PDEFAULT.PAR").substr(head.size());
    for (int i = 1; i <= count; ++i)
      WriteSet(SetName(i), SetName(i), "Set number " + std::to_string(i), rest);
  }
  // SET001, SET002, ...: the set on row i + 1 (PDEFAULT comes first).
  static std::string SetName(int i) {
    const std::string digits = std::to_string(i);
    return "SET" + std::string(3 - digits.size(), '0') + digits;
  }
  void WriteSet(const std::string& file, const std::string& setName, const std::string& description,
                const std::string& rest) {
    WriteFile(file + ".PAR", "\"" + setName + "\",\"" + description + "\"" + rest);
  }
  // The list window spans columns 4 to 76 (width 58); its twelve lines are screen rows 6 to 17
  // with the text from column 11; the scroll bar is column 71, its track rows 7 to 16.
  std::string ListLine(int line) { return screen().RowText(5 + line).substr(10, 59); }
  static std::string Track(int p) { return Click(6 + p, 71); }
  static std::string ListClick(int line) { return Click(5 + line, 20); }
};

TEST_F(FileListTest, ThirtyFilesPagedTwiceShowTheLastRowsThenBlankOnes) {
  MakeSets(29);  // with PDEFAULT: thirty files
  int chosen = -1;
  ASSERT_FALSE(Run("snap first\nPgDn\nPgDn\nsnap third\nDown\nEnter\n",
                   [&](Program& p) { chosen = ParameterFileList(p); }));
  const std::string first = Snap("first");
  EXPECT_NE(first.find("       FileName      FileDescription"), std::string::npos);
  EXPECT_NE(first.find("PDEFAULT Default forming set-up"), std::string::npos);
  EXPECT_NE(first.find("SET011 Set number 11"), std::string::npos);
  EXPECT_EQ(first.find("SET012 Set number 12"), std::string::npos);
  const std::string third = Snap("third");
  EXPECT_NE(third.find("SET024 Set number 24"), std::string::npos);
  EXPECT_NE(third.find("SET029 Set number 29"), std::string::npos);
  EXPECT_EQ(third.find("SET023 Set number 23"), std::string::npos);
  // Row 26 is SET025; choosing it makes that set's name and description current.
  EXPECT_EQ(chosen, 26);
  EXPECT_EQ(program().current.SetName, "SET025");
  EXPECT_EQ(program().current.Description, "Set number 25");
  EXPECT_EQ(program().toolkit.CurrentWindow(), 0);  // window 6 closed
}

TEST_F(FileListTest, CursorLineColoursAndScrollBarThumb) {
  MakeSets(60);
  ASSERT_TRUE(Run("Down\nDown\n" + Track(5), [](Program& p) { ParameterFileList(p); }));
  // Row 50 (SET49) on the last line, in 7 on 0; the line above in 0 on 7; the thumb at 5.
  EXPECT_EQ(ListLine(12).substr(0, 6), "SET049");
  EXPECT_EQ(screen().At(17, 11).fg, 7);
  EXPECT_EQ(screen().At(17, 11).bg, 0);
  EXPECT_EQ(screen().At(16, 11).fg, 0);
  EXPECT_EQ(screen().At(16, 11).bg, 7);
  EXPECT_EQ(program().toolkit.ButtonState(1), 5);
  EXPECT_EQ(screen().At(11, 71).ch, 219);
  // The hint line names the list's own keys.
  EXPECT_NE(screen().RowText(25).find("Arrows/PgUp/PgDn Scroll"), std::string::npos);
}

TEST_F(FileListTest, KeysAndMouseChooseARow) {
  MakeSets(60);
  struct Case {
    std::string script;
    int chosen;
  };
  const Case cases[] = {
      // A click on line 7 moves the cursor there; Enter chooses it.
      {ListClick(7) + "Enter\n", 7},
      // The bottom edge twice, the scroll bar's top arrow once, then SELECT.
      {ListClick(7) + Click(18, 20) + Click(18, 20) + Click(6, 71) + Click(20, 11), 8},
      {Track(5) + Click(20, 11), 50},
      {"Right\nRight\nLeft\nSpace\n", 2},
      // With the focus on SELECT the arrows do nothing; Enter chooses.
      {"Tab\nDown\nDown\nEnter\n", 1},
      {"PgDn\nTab\nPgDn\nEnter\n", 25},
      // EXIT, Enter on EXIT, Escape: nothing chosen.
      {"Down\n" + Click(20, 63), 0},
      {"Down\nTab\nTab\nEnter\n", 0},
      {"Down\nShiftTab\nSpace\n", 0},
      {"Down\nEsc\n", 0},
  };
  for (const Case& c : cases) {
    int chosen = -1;
    ASSERT_FALSE(Run(c.script, [&](Program& p) { chosen = ParameterFileList(p); })) << c.script;
    EXPECT_EQ(chosen, c.chosen) << c.script;
    // Row 1 is PDEFAULT, row r the set r - 1; nothing chosen keeps PDEFAULT.
    EXPECT_EQ(program().current.SetName,
              c.chosen <= 1 ? std::string("PDEFAULT") : SetName(c.chosen - 1))
        << c.script;
  }
}

TEST_F(FileListTest, BlankRowsChangeNothing) {
  MakeSets(3);
  int chosen = -1;
  ASSERT_FALSE(Run("End\nEnter\n", [&](Program& p) {
    p.current.Description = "as before";
    chosen = ParameterFileList(p);
  }));
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(program().current.Description, "as before");
}

// An empty list says so on its first row; that row, like the blank ones, chooses nothing.
TEST_F(FileListTest, AnEmptyListShowsAHintAndChoosesNothing) {
  const struct {
    const char* list;
    std::function<int(Program&)> show;
    bool form;  // the entry form's own list, opened with its button; the form stays open
    const char* hint;
  } lists[] = {
      {"parameter files", ParameterFileList, false, "No parameter files."},
      {"plot files", PlotFileList, false, "No stored runs in this workspace."},
      {"the entry form's list",
       [](Program& p) {
         ParameterEntryForm(p);
         return 0;
       },
       true, "No parameter files."},
  };
  for (const auto& l : lists) {
    for (const std::string& choose :
         {std::string("Enter\n"), Click(6, 12) + "Enter\n", std::string("Tab\nEnter\n")}) {
      SCOPED_TRACE(std::string(l.list) + ": " + choose);
      InitWorkspace(Workspace(dir_));  // the files the run before removed
      int chosen = -1;
      const bool ended = Run(std::string(l.form ? test::kClickList : "") + "snap empty\n" + choose,
                             [&](Program& p) {
                               for (const auto& entry : fs::directory_iterator(dir_))
                                 if (entry.path().extension() == ".PAR") fs::remove(entry.path());
                               p.current.SetName = "KEPT";
                               chosen = l.show(p);
                             });
      EXPECT_EQ(ended, l.form);
      if (!l.form) {
        EXPECT_EQ(chosen, 0);
      }
      EXPECT_EQ(program().current.SetName, "KEPT");
      const std::string empty = Snap("empty");
      EXPECT_TRUE(test::SnapRowHas(empty, 4, "FileName      FileDescription")) << empty;
      EXPECT_TRUE(test::SnapRowHas(empty, 6, l.hint)) << empty;
      EXPECT_FALSE(test::SnapRowHas(empty, 7, "No ")) << empty;
    }
  }
}

TEST_F(FileListTest, MoreThanNinetyEightFilesListTheFirstNinetyEight) {
  MakeSets(120);  // with PDEFAULT: 121 files
  int chosen = -1;
  ASSERT_FALSE(Run("End\nsnap end\nEnter\n", [&](Program& p) { chosen = ParameterFileList(p); }));
  EXPECT_EQ(chosen, 0);  // row 99 is blank
  const std::string end = Snap("end");
  EXPECT_NE(end.find("SET097 Set number 97"), std::string::npos);
  EXPECT_EQ(end.find("SET098"), std::string::npos);
  ASSERT_FALSE(Run("End\nUp\nEnter\n", [&](Program& p) { chosen = ParameterFileList(p); }));
  EXPECT_EQ(chosen, 98);
  EXPECT_EQ(program().current.SetName, "SET097");
}

TEST_F(FileListTest, AChoiceOpensTheStoredSetNameNotTheListedFile) {
  const std::string head = "\"PDEFAULT\",\"Default forming set-up\"";
  const std::string rest = ReadFile("PDEFAULT.PAR").substr(head.size());
  WriteSet("ALIAS", "OTHER", "Listed as OTHER", rest);
  WriteSet("OTHER", "OTHER", "The file OTHER.PAR", rest);
  int chosen = -1;
  ASSERT_FALSE(Run("Enter\n", [&](Program& p) { chosen = ParameterFileList(p); }));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(program().current.Description, "The file OTHER.PAR");
  // Without the file of the stored name the choice fails as a missing file.
  fs::remove(dir_ / "OTHER.PAR");
  try {
    Run("Enter\n", [&](Program& p) { ParameterFileList(p); });
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

// A listed file whose number is damaged is refused when chosen, naming the item, as every
// reader of a parameter file refuses it: it never reads as another value.
TEST_F(FileListTest, AChosenFileWithADamagedNumberIsRefused) {
  const std::string head = "\"PDEFAULT\",\"Default forming set-up\"";
  std::string rest = ReadFile("PDEFAULT.PAR").substr(head.size());
  rest.replace(rest.find(",5000,"), 6, ",5O00,");
  WriteSet("ALIAS", "ALIAS", "A damaged voltage", rest);
  try {
    Run("Enter\n", [&](Program& p) { ParameterFileList(p); });
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kBadFileName);
    EXPECT_EQ(e.detail(), "ALIAS.PAR, item 3 (VBank): \"5O00\" is not a number");
  }
}

TEST_F(FileListTest, PlotFileListShowsRunsWithTheirParameterFiles) {
  const std::string head = "\"PDEFAULT\",\"Default forming set-up\"";
  const std::string rest = ReadFile("PDEFAULT.PAR").substr(head.size());
  WriteSet("BETA", "BETA", "Second run", rest);
  WriteSet("RUN1", "RUN1", "First run", rest);
  WriteFile("BETA.DVT", "1\r\n");
  WriteFile("RUN1.DVT", "1\r\n");
  int chosen = -1;
  ASSERT_FALSE(Run("snap list\nEnter\n", [&](Program& p) { chosen = PlotFileList(p); }));
  EXPECT_NE(Snap("list").find("BETA Second run"), std::string::npos);
  EXPECT_NE(Snap("list").find("RUN1 First run"), std::string::npos);
  EXPECT_EQ(Snap("list").find("PDEFAULT"), std::string::npos);  // no run data of its own
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(program().current.SetName, "BETA");
  EXPECT_EQ(program().ParameterFileName, "RUN1.PAR");  // the last file the list read
}

TEST_F(FileListTest, RunProgramTakesTheChosenSetAndKeepsItsButtons) {
  MakeSets(5);
  // "Display File Descriptions", then row 4 (SET003): the name field shows it and the focus is
  // on "GOTO RUN". The window's own buttons still answer: a click on "EXIT" leaves.
  ASSERT_FALSE(Run(Click(7, 27) + "Down\nDown\nDown\nEnter\nsnap chosen\n" + Click(10, 49),
                   [](Program& p) { RunProgramCommand(p); }));
  const std::string chosen = Snap("chosen");
  EXPECT_TRUE(test::SnapRowHas(chosen, 5, "SET003"));
  EXPECT_EQ(program().current.SetName, "SET003");
  EXPECT_EQ(program().ParameterFileName, "PDEFAULT.PAR");  // not run
}

}  // namespace
}  // namespace vortanx
