/*
 * Drives the two plot text dialogs with scripted keys and clicks and checks the texts they leave
 * in the program. Each script follows the focus from YES through NO and the text fields to the
 * accept button, so a change in that order breaks the scripts. The plot text cases share a fixture
 * that prepares the same three lines; the comparison case builds its own sessions.
 */
#include "dialogs/plot_texts.h"

#include <gtest/gtest.h>

#include "testing/headless_session.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace test;

constexpr const char* kBank = "100uF Bank @  5000v  -   1.25KJoules";

class PlotTextDialogTest : public testing::Test {
 protected:
  // Runs the plot text dialog over `script` with the bank line prepared and returns the lines.
  std::array<std::string, 3> Run(const std::string& script) {
    Session s(script, dir_.path());
    s.program.current.SetName = "PDEFAULT";
    s.program.current.Description = "Default forming set-up";
    s.program.PlotText = {kBank, "", ""};
    PlotTextDialog(s.program);
    // A remainder would mean the dialog closed before the script's end, so the later keys would
    // have tested nothing.
    EXPECT_EQ(s.backend.StepsLeft(), 0u);
    // A test that wants the screen sets snapName_ before calling Run, to the same name as in its
    // "snap" step.
    if (!snapName_.empty()) snap_ = s.Snap(snapName_);
    return s.program.PlotText;
  }
  TempDir dir_;
  std::string snapName_, snap_;
};

TEST_F(PlotTextDialogTest, EnterAtOnceAcceptsTheFirstTexts) {
  snapName_ = "open";
  const auto lines = Run("snap open\nEnter\n");
  EXPECT_EQ(lines, (std::array<std::string, 3>{kBank, "Default forming set-up", ""}));
  // The window's first row is screen row 12, so window row r is screen row r + 11: text field 1 in
  // row 4 appears in row 15. The title sits one row above.
  EXPECT_NE(SnapRow(snap_, 11).find("TEXT FOR PLOT"), std::string::npos);
  // Rows of the window: the question, line 1, the name beside line 2, " Add Text?" left of
  // line 3 (the snapshot is UTF-8, so the texts are found rather than counted out).
  EXPECT_NE(SnapRow(snap_, 13).find("  Accept Descriptive Text for Plot?"), std::string::npos);
  EXPECT_NE(SnapRow(snap_, 15).find(kBank), std::string::npos);
  EXPECT_NE(SnapRow(snap_, 16).find(" PDEFAULT "), std::string::npos);
  EXPECT_NE(SnapRow(snap_, 16).find("Default forming set-up"), std::string::npos);
  EXPECT_NE(SnapRow(snap_, 17).find(" Add Text?"), std::string::npos);
}

TEST_F(PlotTextDialogTest, NoThenEnterThroughTheFieldsReturnsTheEditedLines) {
  // Enter on NO moves to field 1, and each further Enter goes one field on; the last two reach the
  // accept button and press it.
  const auto lines =
      Run("Tab\nEnter\nEnd\ntype  more\nEnter\nEnd\ntype !\nEnter\ntype third\nEnter\nEnter\n");
  EXPECT_EQ(lines, (std::array<std::string, 3>{std::string(kBank) + " more",
                                               "Default forming set-up!", "third"}));
}

TEST_F(PlotTextDialogTest, ArrowAndSpaceChooseNoAndTypingReplacesTheFirstLine) {
  // No End comes before the typing, so the selected text is replaced by "Q".
  const auto lines = Run("Right\nSpace\ntype Q\nEnter\nEnter\nEnter\nEnter\n");
  EXPECT_EQ(lines, (std::array<std::string, 3>{"Q", "Default forming set-up", ""}));
}

TEST_F(PlotTextDialogTest, EscapeAfterEditingKeepsTheFirstTexts) {
  // Tab reaches the fields without NO being chosen, and two of them are changed before Esc.
  const auto lines = Run("Tab\nTab\ntype XYZ\nTab\ntype Q\nEsc\n");
  EXPECT_EQ(lines, (std::array<std::string, 3>{kBank, "Default forming set-up", ""}));
}

TEST_F(PlotTextDialogTest, MouseOnNoEditsAndAcceptButtonAccepts) {
  // NO at screen row 13, column 64; "Accept Revised Text" at row 20, column 31.
  const auto lines = Run("click 13 65\nEnd\ntype Q\nclick 20 33\n");
  EXPECT_EQ(lines[0], std::string(kBank) + "Q");
}

TEST_F(PlotTextDialogTest, ALineHoldsAtMostFiftyCharacters) {
  const auto lines =
      Run("Tab\nEnter\nEnter\nEnter\ntype " + std::string(60, 'w') + "\nEnter\nEnter\n");
  EXPECT_EQ(lines[2], std::string(50, 'w'));
}

TEST(PlotComparisonTextDialog, TitleFromTheVariableAndFourFields) {
  TempDir dir;
  // Tab: NO, text field 1 (title), 2, 3, 4, then the accept button.
  Session s("Tab\nTab\nTab\nEnd\ntype A\nTab\nTab\ntype C\nTab\nEnter\n", dir.path());
  ComparisonTextDialog(s.program, 3, {"RUN1", "RUN2", ""}, {"first", "second", ""});
  EXPECT_EQ(s.backend.StepsLeft(), 0u);
  EXPECT_EQ(s.program.PlotTitle, "PLOT FOR COMPARISON OF PRESSURE");
  // The title is field 1, so field 2 fills the first PlotText line and field 4 the third.
  EXPECT_EQ(s.program.PlotText, (std::array<std::string, 3>{"firstA", "second", "C"}));

  // The second Tab stops on the title, so this shows that Esc discards a typed title too.
  Session escaped("Tab\nTab\ntype X\nEsc\n", dir.path());
  ComparisonTextDialog(escaped.program, 1, {"RUN1", "RUN2", "RUN3"}, {"a", "b", "c"});
  EXPECT_EQ(escaped.program.PlotTitle, "PLOT FOR COMPARISON OF VOLTAGE");
  EXPECT_EQ(escaped.program.PlotText, (std::array<std::string, 3>{"a", "b", "c"}));
}

}  // namespace
}  // namespace vortanx
