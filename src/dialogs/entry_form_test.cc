#include "dialogs/entry_form.h"

#include <gtest/gtest.h>

#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "platform/program_error.h"
#include "testing/dialog_test.h"

namespace vortanx {
namespace {

using test::Click;
using test::DialogTest;
using test::FormField;
using test::FormScreenCol;
using test::FormScreenRow;
using test::kClickGotoSetup;
using test::kClickList;
using test::kClickSave;
using test::Retype;
namespace fs = std::filesystem;

class EntryFormTest : public DialogTest {
 protected:
  bool RunForm(const std::string& script, UnitSystem units = UnitSystem::kSI) {
    return Run(
        script, [](Program& p) { ParameterEntryForm(p); }, units);
  }
  // True when the text cursor stands in edit field `field` of the form.
  bool CursorIn(int field) {
    return screen().CursorVisible() && screen().Row() == FormScreenRow(field) &&
           screen().Col() >= FormScreenCol(field) &&
           screen().Col() <= FormScreenCol(field) + (field == 25 ? 51 : 14);
  }
  // The visible text of edit field `field`, `width` characters.
  std::string FieldText(int field, int width) {
    return screen().RowText(FormScreenRow(field)).substr(FormScreenCol(field) - 1, width);
  }
  bool InSetupDialog() { return ScreenHas(" PROGRAM SETUP "); }
  // The set to save: its name typed into the save-as field.
  static std::string SaveAs(const std::string& name) {
    return FormField(24) + "type " + name + "\n";
  }
};

TEST_F(EntryFormTest, OpensWithTheCurrentSetInTheEntryUnits) {
  ASSERT_TRUE(RunForm("", UnitSystem::kEnglish));
  EXPECT_TRUE(ScreenHas(" PARAMETER FILE "));
  // Window row 4 is screen row 6 from column 2; the length label follows at window column 71.
  const std::string row4 = screen().RowText(6);
  EXPECT_EQ(row4.substr(1, 16), " Start Voltage..");
  EXPECT_EQ(row4.substr(71, 6), "inch  ");
  EXPECT_EQ(screen().RowText(9).substr(71, 7), "lb/ft^3");
  EXPECT_EQ(screen().RowText(12).substr(38, 18), "Factors \xE5=A(B+\xEE)^n");
  // Fields: the template name, VBank as stored, ODT in inches, the description.
  EXPECT_EQ(FieldText(1, 8), "PDEFAULT");
  EXPECT_EQ(FieldText(2, 9), " 5000    ");
  EXPECT_EQ(FieldText(13, 8), " 1.9685 ");
  EXPECT_EQ(FieldText(25, 22), "Default forming set-up");
  EXPECT_EQ(FieldText(24, 9), "         ");
  EXPECT_EQ(screen().At(FormScreenRow(2), FormScreenCol(2)).bg, 7);
  // The template name, where the cursor starts, is selected: white ground, grey text.
  EXPECT_EQ(screen().At(FormScreenRow(1), FormScreenCol(1)).fg, 7);
  EXPECT_EQ(screen().At(FormScreenRow(1), FormScreenCol(1)).bg, 15);
  EXPECT_TRUE(CursorIn(1));
  EXPECT_TRUE(ScreenHas("< SAVE >"));
  EXPECT_TRUE(ScreenHas("< GOTO SETUP >"));
  EXPECT_NE(screen().RowText(25).find("F1 Help"), std::string::npos);
  EXPECT_NE(screen().RowText(25).find("Up Limits"), std::string::npos);
}

// Escape leaves an unchanged form at once; with a changed value it asks first, and "No" (or
// Escape) keeps the form and its values.
TEST_F(EntryFormTest, EscapeWithChangedValuesAsksBeforeDiscardingThem) {
  const struct {
    std::string keys;
    bool asked, left;
  } cases[] = {
      {"Esc\n", false, true},
      {FormField(2) + Retype("6000") + "Esc\nsnap ask\nEnter\n", true, false},
      {FormField(2) + Retype("6000") + "Esc\nsnap ask\nEsc\n", true, false},
      {FormField(25) + "type X\nEsc\nsnap ask\nTab\nEnter\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const bool ranOut = RunForm(c.keys);
    EXPECT_EQ(ranOut, !c.left);
    if (c.asked) {
      EXPECT_NE(Snap("ask").find("Discard the changes?"), std::string::npos);
    }
    if (!c.left) {
      EXPECT_EQ(FieldText(2, 4), "6000");
    }
    EXPECT_FALSE(Exists("TEMP.PAR"));
  }
}

TEST_F(EntryFormTest, ValueOnALimitIsSavedJustBeyondItRaisesTheAlert) {
  ASSERT_TRUE(RunForm(FormField(2) + Retype("50000") + SaveAs("EDGE") + kClickSave));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(ReadParameterFile(Workspace(dir_), "EDGE.PAR").VBank, 50000.0f);

  ASSERT_TRUE(RunForm(FormField(2) + Retype("50001") + SaveAs("OVER") + kClickSave));
  EXPECT_TRUE(ScreenHas("Parameter value outside limits:"));
  EXPECT_TRUE(ScreenHas("Capacitor Charging Voltage"));
  EXPECT_TRUE(ScreenHas("Upper Limit:  50,000 volts"));
  EXPECT_TRUE(ScreenHas("Lower Limit:  100 volts"));
  EXPECT_TRUE(ScreenHas("< Oops >"));
  EXPECT_TRUE(ScreenHas("< Override >"));
  EXPECT_FALSE(Exists("OVER.PAR"));
}

TEST_F(EntryFormTest, OverrideGoesOnAndOopsReturnsToTheLaterField) {
  // Coil OD 1 m and tube length 1 m are both too large; the tube OD after them is changed too.
  const std::string script = FormField(7) + Retype("1") + FormField(12) + Retype("1") +
                             FormField(13) + Retype(".06") + SaveAs("TWO") + kClickSave +
                             "snap first\nTab\nEnter\n" + "snap second\nEnter\ntype 9\n";
  ASSERT_TRUE(RunForm(script));
  EXPECT_NE(Snap("first").find("Coil OD"), std::string::npos);
  EXPECT_NE(Snap("second").find("Tube Length"), std::string::npos);
  EXPECT_NE(Snap("second").find("Upper Limit:  .4 m"), std::string::npos);
  // Back in the form with the cursor in the tube length field, its value selected: the typed
  // 9 replaces it.
  EXPECT_TRUE(CursorIn(12));
  EXPECT_EQ(FieldText(12, 3), "9  ");
  EXPECT_EQ(program().current.ODC, 1.0f);
  EXPECT_EQ(program().current.TubeLength, 1.0f);
  EXPECT_EQ(program().current.ODT, 0.05f);  // after the field sent back to: not read
  EXPECT_FALSE(Exists("TWO.PAR"));
}

TEST_F(EntryFormTest, EscapeOnTheLimitsAlertBacksOutAsOops) {
  // Escape with "Oops" focused, and after Tab has moved the focus to "Override".
  for (const std::string& keys : {std::string("Escape\n"), std::string("Tab\nEscape\n")}) {
    for (const std::string& button : {kClickSave, kClickGotoSetup}) {
      ASSERT_TRUE(RunForm(FormField(2) + Retype("50001") + SaveAs("OVER") + button +
                          "snap alert\n" + keys + "type 7\n"));
      EXPECT_NE(Snap("alert").find("Parameter value outside limits:"), std::string::npos);
      EXPECT_FALSE(ScreenHas("Parameter value outside limits:")) << keys;
      EXPECT_FALSE(InSetupDialog()) << keys;
      EXPECT_TRUE(CursorIn(2)) << keys;
      EXPECT_EQ(FieldText(2, 6), "7     ") << keys;  // the value came back selected
      EXPECT_FALSE(Exists("OVER.PAR"));
      EXPECT_FALSE(Exists("TEMP.PAR"));
      EXPECT_EQ(ReadParameterFile(Workspace(dir_), "PDEFAULT.PAR").VBank, 5000.0f);
    }
  }
}

TEST_F(EntryFormTest, AValueTooLargeToStoreIsRefusedWithTheCursorInItsField) {
  const struct {
    int field;
    UnitSystem units;
    const char* typed;
    const char* name;  // the value's name text in the alert
  } cases[] = {
      {2, UnitSystem::kSI, "1E+39", "Capacitor Charging Voltage"},
      {2, UnitSystem::kSI, "-1E+39", "Capacitor Charging Voltage"},
      {15, UnitSystem::kSI, "1E+99", "Tube Density"},
      {17, UnitSystem::kEnglish, "1E+36", "Tube Material Strength"},  // 6.9E+39 N/m^2
      {18, UnitSystem::kSI, "1D+39", "Material Initial State"},
      {19, UnitSystem::kSI, "1E+39", "Strain Hardening Exponent"},
  };
  for (const auto& c : cases) {
    for (const std::string& button : {kClickSave, kClickGotoSetup}) {
      ASSERT_TRUE(RunForm(
          FormField(c.field) + Retype(c.typed) + SaveAs("BIG") + button + "snap alert\nEnter\n",
          c.units));
      const std::string alert = Snap("alert");
      EXPECT_NE(alert.find("Value too large to store:"), std::string::npos) << c.typed;
      EXPECT_NE(alert.find(c.name), std::string::npos) << c.typed;
      EXPECT_NE(alert.find("< OK >"), std::string::npos);
      EXPECT_EQ(alert.find("< Override >"), std::string::npos);  // it cannot be stored at all
      EXPECT_TRUE(CursorIn(c.field)) << c.typed;
      EXPECT_FALSE(InSetupDialog());
      EXPECT_FALSE(Exists("BIG.PAR"));
      EXPECT_FALSE(Exists("TEMP.PAR"));
    }
  }
}

TEST_F(EntryFormTest, TooManyDataPointsAreRefusedWithTheCursorInTheTimeStep) {
  struct Case {
    const char* step;
    const char* span;
    std::string button;
  };
  const Case cases[] = {
      {"5", "10000", kClickSave},      {"5", "10000", kClickGotoSetup},
      {"0", "100", kClickSave},         // no count can be formed: refused the same way
      {"abc", "100", kClickGotoSetup},  // reads as 0
      {".001", "100", kClickSave},      // 100000 steps: beyond a 16-bit count
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(RunForm(FormField(21) + Retype(c.step) + FormField(22) + Retype(c.span) +
                        SaveAs("MANY") + c.button + "snap alert\nEnter\n"))
        << c.step << " " << c.span;
    const std::string alert = Snap("alert");
    EXPECT_NE(alert.find(" Number of data points > data array size"), std::string::npos);
    EXPECT_NE(alert.find("          Increase time step size"), std::string::npos);
    EXPECT_NE(alert.find("    To give TimeSpan/TimeStep <= 1000"), std::string::npos);
    EXPECT_TRUE(CursorIn(21)) << c.step << " " << c.span;
    EXPECT_FALSE(InSetupDialog());
    EXPECT_FALSE(Exists("MANY.PAR"));
    EXPECT_FALSE(Exists("TEMP.PAR"));
  }
}

TEST_F(EntryFormTest, BlankNameUsesTheTempFileOrGoesBackToTheName) {
  ASSERT_TRUE(RunForm(FormField(24) + "type    \n" + kClickSave + "snap alert\nTab\nEnter\n"));
  EXPECT_NE(Snap("alert").find("No parameter file name entered."), std::string::npos);
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(program().ParameterFileName, "TEMP.PAR");
  EXPECT_EQ(ReadFile("TEMP.PAR").rfind("\"TEMP\",\"Temporary parameter scratch file\",5000,", 0),
            0u);

  fs::remove(dir_ / "TEMP.PAR");
  ASSERT_TRUE(RunForm(kClickSave + "Enter\n"));  // "OOPS"
  EXPECT_TRUE(CursorIn(24));
  EXPECT_FALSE(Exists("TEMP.PAR"));
}

TEST_F(EntryFormTest, PdefaultInLowerCaseAsksBeforeOverwriting) {
  ASSERT_TRUE(RunForm(SaveAs("pdefault") + FormField(25) + Retype("Changed") + kClickSave +
                      "snap alert\nTab\nEnter\n"));
  EXPECT_NE(Snap("alert").find("Overwrite PDEFAULT File?"), std::string::npos);
  EXPECT_EQ(program().ParameterFileName, "PDEFAULT.PAR");
  EXPECT_EQ(ReadFile("PDEFAULT.PAR").rfind("\"pdefault\",\"Changed\",5000,", 0), 0u);

  // "No" goes back to the name and writes nothing.
  ASSERT_TRUE(
      RunForm(SaveAs("PDefault") + FormField(25) + Retype("Again") + kClickSave + "Enter\n"));
  EXPECT_TRUE(CursorIn(24));
  EXPECT_EQ(ReadFile("PDEFAULT.PAR").rfind("\"pdefault\",\"Changed\",", 0), 0u);
}

TEST_F(EntryFormTest, ADoubleQuoteInTheNameOrDescriptionIsRefused) {
  ASSERT_TRUE(RunForm(SaveAs("AB\"C") + kClickSave + "snap alert\nEnter\n"));
  EXPECT_NE(Snap("alert").find("A double quote cannot be stored in a parameter file."),
            std::string::npos);
  EXPECT_TRUE(CursorIn(24));
  EXPECT_EQ(FieldText(24, 4), "AB\"C");
  EXPECT_FALSE(InSetupDialog());
  EXPECT_EQ(program().current.SetName, "PDEFAULT");

  ASSERT_TRUE(
      RunForm(SaveAs("QUOTE") + FormField(25) + Retype("a \"b\" c") + kClickSave + "Enter\n"));
  EXPECT_TRUE(CursorIn(25));
  EXPECT_EQ(FieldText(25, 7), "a \"b\" c");
  EXPECT_FALSE(Exists("QUOTE.PAR"));
}

TEST_F(EntryFormTest, GotoSetupWritesTheTempFileOnlyAfterAChange) {
  ASSERT_TRUE(RunForm(kClickGotoSetup));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(program().ParameterFileName, "PDEFAULT.PAR");
  EXPECT_FALSE(Exists("TEMP.PAR"));

  ASSERT_TRUE(RunForm(FormField(3) + Retype("200") + kClickGotoSetup));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(program().ParameterFileName, "TEMP.PAR");
  const ParameterSet temp = ReadParameterFile(Workspace(dir_), "TEMP.PAR");
  EXPECT_EQ(temp.SetName, "TEMP");
  EXPECT_EQ(temp.Description, "Temporary parameter scratch file");
  EXPECT_EQ(temp.CBank, 200.0f);

  // In English units the default set's pitch (.005 m, shown as .19685 inch) would convert back
  // to .004999999 m; untouched, it keeps its loaded value, so nothing counts as changed.
  fs::remove(dir_ / "TEMP.PAR");
  ASSERT_TRUE(RunForm(kClickGotoSetup, UnitSystem::kEnglish));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(program().ParameterFileName, "PDEFAULT.PAR");
  EXPECT_FALSE(Exists("TEMP.PAR"));
}

TEST_F(EntryFormTest, EnglishEntriesAreStoredInMetres) {
  // 20 inches of tube length are beyond .4 m: the alert shows the limit in metres.
  ASSERT_TRUE(
      RunForm(FormField(12) + Retype("20") + SaveAs("ENG") + kClickSave, UnitSystem::kEnglish));
  EXPECT_TRUE(ScreenHas("Upper Limit:  .4 m"));

  ASSERT_TRUE(RunForm(
      FormField(12) + Retype("10") + FormField(13) + Retype("2.5") + SaveAs("ENG") + kClickSave,
      UnitSystem::kEnglish));
  EXPECT_TRUE(InSetupDialog());
  const ParameterSet eng = ReadParameterFile(Workspace(dir_), "ENG.PAR");
  EXPECT_NEAR(eng.TubeLength, 0.254, 1e-6);
  EXPECT_NEAR(eng.ODT, 0.0635, 1e-6);
  EXPECT_EQ(eng.VBank, 5000.0f);  // no conversion class
  // The values not typed are saved as they were loaded, not through their inch texts.
  const std::string line = Workspace(dir_).Read("ENG.PAR");
  EXPECT_NE(line.find(",10,.04,.005,"), std::string::npos) << line;  // CoilTurns, ODC, Pitch
  EXPECT_NE(line.find(",.001,2700,"), std::string::npos) << line;    // Thickness, Density
}

TEST_F(EntryFormTest, UpArrowShowsTheLimitsOfAValueField) {
  ASSERT_TRUE(RunForm("Up\n"));
  EXPECT_TRUE(ScreenHas("First select parameter - then request display of limits"));
  ASSERT_TRUE(RunForm(FormField(25) + "Up\n"));
  EXPECT_TRUE(ScreenHas("First select parameter - then request display of limits"));

  ASSERT_TRUE(RunForm(FormField(22) + "Up\nsnap limits\nEnter\n"));
  const std::string limits = Snap("limits");
  EXPECT_NE(limits.find("Length of Time Span"), std::string::npos);
  EXPECT_NE(limits.find("Upper Limit:  10000 usec"), std::string::npos);
  EXPECT_NE(limits.find("Lower Limit:  20 usec"), std::string::npos);
  EXPECT_TRUE(CursorIn(22));  // the focus is unchanged
}

TEST_F(EntryFormTest, TabCycleAndEnterMoveTheFocus) {
  // Tab from the template field goes to the list button, then to field 2; Shift+Tab from the
  // template field reaches "EXIT", whose Enter leaves the form.
  ASSERT_TRUE(RunForm("Tab\nTab\n"));
  EXPECT_TRUE(CursorIn(2));
  ASSERT_TRUE(RunForm(FormField(2) + "Enter\nEnter\n"));
  EXPECT_TRUE(CursorIn(4));
  ASSERT_TRUE(RunForm("ShiftTab\nShiftTab\nShiftTab\nShiftTab\n"));
  EXPECT_TRUE(CursorIn(25));
  EXPECT_FALSE(RunForm("ShiftTab\nEnter\n"));
  EXPECT_EQ(program().toolkit.CurrentWindow(), 0);
  // Enter in the description goes to "SAVE"; Enter there saves (here under the typed name).
  ASSERT_TRUE(RunForm(SaveAs("BYKEYS") + FormField(25) + "Enter\nEnter\n"));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_TRUE(Exists("BYKEYS.PAR"));
}

TEST_F(EntryFormTest, TemplateLoadAndTheDescriptionList) {
  std::string other = ReadFile("PDEFAULT.PAR");
  other.replace(0, std::string("\"PDEFAULT\",\"Default forming set-up\",5000").size(),
                "\"OTHER\",\"Another set\",7000");
  WriteFile("OTHER.PAR", other);
  // Enter in the template field loads the file: the fields show it, the cursor is in field 2.
  ASSERT_TRUE(RunForm(FormField(1) + Retype("OTHER") + "Enter\n"));
  EXPECT_EQ(FieldText(2, 5), " 7000");
  EXPECT_EQ(FieldText(25, 11), "Another set");
  EXPECT_TRUE(CursorIn(2));
  EXPECT_EQ(program().ParameterFileName, "PDEFAULT.PAR");

  // The description list: row 1 is OTHER; choosing it puts the focus on "GOTO SETUP", so
  // Enter goes on with the set unchanged: nothing is written.
  ASSERT_TRUE(RunForm(kClickList + "snap list\nEnter\nsnap chosen\nEnter\n"));
  EXPECT_NE(Snap("list").find("OTHER Another set"), std::string::npos);
  EXPECT_NE(Snap("list").find("PDEFAULT Default forming set-up"), std::string::npos);
  EXPECT_TRUE(test::SnapRowHas(Snap("chosen"), 3, "OTHER   "));
  EXPECT_TRUE(test::SnapRowHas(Snap("chosen"), 6, " 7000"));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(program().ParameterFileName, "OTHER.PAR");
  EXPECT_FALSE(Exists("TEMP.PAR"));

  // Nothing chosen: the form is as before, the cursor in the template field.
  ASSERT_TRUE(RunForm(FormField(2) + kClickList + "Esc\n"));
  EXPECT_TRUE(CursorIn(1));
  EXPECT_EQ(FieldText(2, 5), " 5000");
}

// The calculation set-up fields are 8 wide and take 9 characters: a text that grew past the
// field and shrank again shows from its start.
TEST_F(EntryFormTest, SetUpFieldsShowTheirTextFromItsStartOnceItFitsAgain) {
  for (int field = 20; field <= 23; ++field) {
    SCOPED_TRACE(field);
    // End after Tab from the field before leaves the selection, the insertion point after the
    // text.
    ASSERT_TRUE(RunForm(FormField(field - 1) +
                        "Tab\nEnd\ntype 123\nBackspace\nBackspace\nBackspace\nTab\n"));
    std::string shown = DisplayText(program().entryUnits, program().current, field - 1);
    ASSERT_LT(shown.size(), 8u);
    shown.resize(8, ' ');
    EXPECT_EQ(FieldText(field, 8), shown);
  }
}

// A template name or a save-as name that cannot be used is refused inside the form in the
// error handler's words, without its restart: the typed values stay and the cursor goes back
// into the name's field.
TEST_F(EntryFormTest, RefusedNamesAreAnsweredInsideTheFormKeepingTheTypedValues) {
  const std::string typed = FormField(2) + Retype("6000");
  const struct {
    std::string keys;
    const char* first;
    const char* second;  // the line after it, "" for none
    int field;
  } cases[] = {
      {FormField(1) + Retype("../PDEFAULT") + "Enter\n", "Bad filename or number.", "", 1},
      {FormField(1) + Retype("NOSUCH") + "Enter\n", "File not found.", "  NOSUCH.PAR", 1},
      {SaveAs("../OUT") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("A/B") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("..") + kClickSave, "Bad filename or number.", "", 24},
      // DOS devices' names and characters beyond ASCII are no file names either.
      {SaveAs("CON") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("nul") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("Lpt1") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("com9") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("AUX") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("PRN") + kClickSave, "Bad filename or number.", "", 24},
      {SaveAs("caf\u00e9") + kClickSave, "Bad filename or number.", "", 24},
      {FormField(1) + Retype("\u00c4") + "Enter\n", "Bad filename or number.", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(RunForm(typed + c.keys + "snap alert\nEnter\n"));
    const std::string alert = Snap("alert");
    // The alert's first message row is screen row 5; the next row holds the file's name.
    EXPECT_TRUE(test::SnapRowHas(alert, 5, c.first)) << alert;
    if (*c.second) {
      EXPECT_TRUE(test::SnapRowHas(alert, 6, c.second)) << alert;
    }
    EXPECT_EQ(alert.find("restart"), std::string::npos) << alert;
    EXPECT_TRUE(ScreenHas(" PARAMETER FILE "));
    EXPECT_FALSE(ScreenHas("File not found."));
    EXPECT_EQ(FieldText(2, 9), "6000     ");
    EXPECT_TRUE(CursorIn(c.field));
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "OUT.PAR"));
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_TRUE(Workspace::IsFileName(entry.path().filename().string())) << entry.path();

  // With the name put right the same values are saved.
  ASSERT_TRUE(
      RunForm(typed + SaveAs("A/B") + kClickSave + "Enter\n" + Retype("GOOD") + kClickSave));
  EXPECT_TRUE(InSetupDialog());
  EXPECT_EQ(ReadParameterFile(Workspace(dir_), "GOOD.PAR").VBank, 6000.0f);
}

}  // namespace
}  // namespace vortanx
