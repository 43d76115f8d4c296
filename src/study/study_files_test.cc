/*
 * Checks the command that makes a new parameter set, and the CSV export of a run, against files in
 * a temporary workspace. Set runs the command and leaves its status and messages to be compared
 * with what is on disk. Steps inside a test build on each other: a set written by one call is the
 * base of a later one, or the file in its way, so their order matters. The export test runs a
 * simulation first to have series to export.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>

#include "params/default_set.h"
#include "params/materials.h"
#include "sim/simulation.h"
#include "study/new_set.h"
#include "study/run_export.h"
#include "testing/command_status.h"
#include "testing/recording_output.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

class StudyFiles : public ::testing::Test {
 protected:
  void SetUp() override { workspace.Write(kDefaultParameterFileName, kDefaultParameterLine); }

  // Clears both streams first, so that after the call they hold the text of that call alone and
  // can be compared whole.
  int Set(NewSetRequest request) {
    out.str("");
    err.str("");
    return test::CommandStatus([&] { return NewSetCommand(workspace, request, out, err); }, err);
  }

  TempDir dir;
  // Built from dir's path, so dir must stay declared above it: members are initialised in the
  // order of declaration.
  Workspace workspace{dir.path()};
  std::ostringstream out, err;
};

TEST_F(StudyFiles, SetWritesTheBaseWithItsValuesReplaced) {
  // The request's fields in order: new name, base file, assignments, description, force, leave to
  // go outside the limits, material. The lower-case thickness shows that a parameter name matches
  // whatever its case.
  ASSERT_EQ(Set({"V6", "PDEFAULT.PAR", {"VBank=6000", "thickness=.0015"}, {}, false, false, {}}), 0)
      << err.str();
  EXPECT_EQ(out.str(), "wrote V6.PAR\n");
  ParameterSet expected = DefaultParameterSet();
  expected.SetName = "V6";
  expected.VBank = 6000;
  expected.Thickness = 0.0015f;
  // Compares the whole line, so a value that changed without being asked for fails too.
  EXPECT_EQ(workspace.Read("V6.PAR"), ParameterFileLine(expected));

  // Never over an existing file without --force.
  EXPECT_EQ(Set({"V6", "PDEFAULT.PAR", {"VBank=7000"}, "seven", false, false, {}}), 1);
  EXPECT_EQ(err.str(), "V6.PAR exists (--force replaces it)\n");
  EXPECT_EQ(workspace.Read("V6.PAR"), ParameterFileLine(expected));
  // The base is the very file being replaced: Thickness .0015 from the first call must survive
  // while VBank goes from 6000 to 7000.
  ASSERT_EQ(Set({"V6", "V6.PAR", {"VBank=7000"}, "seven", true, false, {}}), 0) << err.str();
  expected.VBank = 7000;
  expected.Description = "seven";
  EXPECT_EQ(workspace.Read("V6.PAR"), ParameterFileLine(expected));
}

TEST_F(StudyFiles, SetRefusesWhatTheEntryFormRefuses) {
  // Status 2 is for a request that cannot be taken, 1 for a base file that is not there. The ODC
  // and TimeStep rows pass the outside-limits flag and are still refused, since neither is a
  // matter of limits: 100 / .05 is 2000 points. In the last row 25 + 13 = 38 characters stay under
  // 50, so it is the quote that is refused. The bad byte is the fifth, counted from one.
  const struct {
    NewSetRequest request;
    int status;
    const char* error;
  } cases[] = {
      {{"TOOLONGNM", "PDEFAULT.PAR", {}, {}, false, false, {}}, 2, "is longer than 8 characters"},
      {{"A\"B", "PDEFAULT.PAR", {}, {}, false, false, {}}, 2, "holds a double quote"},
      {{"A.B", "PDEFAULT.PAR", {}, {}, false, false, {}}, 2, "holds a '.'"},
      {{"A/B", "PDEFAULT.PAR", {}, {}, false, false, {}}, 2, "is not a file name"},
      {{"", "PDEFAULT.PAR", {}, {}, false, false, {}}, 2, "is empty"},
      {{"N", "PDEFAULT.PAR", {"Volts=1"}, {}, false, false, {}}, 2, "unknown parameter 'Volts'"},
      {{"N", "PDEFAULT.PAR", {"VBank=high"}, {}, false, false, {}}, 2, "the value is not a number"},
      {{"N", "PDEFAULT.PAR", {"VBank=5kW"}, {}, false, false, {}},
       2,
       "VBank takes a voltage: V, kV"},
      {{"N", "PDEFAULT.PAR", {"VBank=1", "vbank=2"}, {}, false, false, {}},
       2,
       "VBank is given twice"},
      {{"N", "PDEFAULT.PAR", {"VBank=50001"}, {}, false, false, {}},
       2,
       "VBank=50001 is outside the limits of Capacitor Charging Voltage (Upper Limit: 50,000 "
       "volts, Lower Limit: 100 volts); --outside-limits takes it"},
      {{"N", "PDEFAULT.PAR", {"ODC=.048"}, {}, false, true, {}},
       2,
       "its outside diameter ODC of 48 mm is not less than the tube's inside diameter ODT - 2 x "
       "Thickness of 48 mm"},
      {{"N", "PDEFAULT.PAR", {"TimeStep=.05"}, {}, false, true, {}},
       2,
       "TimeSpan=100 and TimeStep=.05 give 2000 data points, more than 1000"},
      {{"N", "PDEFAULT.PAR", {}, std::string(51, 'x'), false, false, {}},
       2,
       "longer than 50 characters"},
      {{"N", "NOPE.PAR", {}, {}, false, false, {}}, 1, "File not found: NOPE.PAR\n"},
      {{"N", "PDEFAULT.PAR", {}, "two\nlines", false, false, {}},
       2,
       "the description holds a control character (U+000A)"},
      {{"N", "PDEFAULT.PAR", {}, "bell\a", false, false, {}}, 2, "a control character (U+0007)"},
      {{"N", "PDEFAULT.PAR", {}, "\x1b[31mred", false, false, {}},
       2,
       "a control character (U+001B)"},
      {{"N", "PDEFAULT.PAR", {}, "5 \u20ac", false, false, {}},
       2,
       "the description holds '\u20ac' (U+20AC), which the program's character set (code page "
       "437) does not have"},
      {{"N", "PDEFAULT.PAR", {}, "note \u266a", false, false, {}},
       2,
       "'\u266a' (U+266A), which a parameter file cannot hold"},
      {{"N", "PDEFAULT.PAR", {}, "bad \xff byte", false, false, {}},
       2,
       "the description is not UTF-8 text (at byte 5)"},
      {{"N", "PDEFAULT.PAR", {}, std::string(25, 'x') + std::string(13, '\x22'), false, false, {}},
       2,
       "holds a double quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Set(c.request), c.status);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
  }
  // The one file is the base from SetUp: no refused case may leave a set behind.
  EXPECT_TRUE(workspace.List("*.PAR").size() == 1);
  EXPECT_EQ(Set({"N", "PDEFAULT.PAR", {"VBank=60000"}, {}, false, true, {}}), 0) << err.str();
}

// A library material sets the five material values and writes its card beside the set; a set
// made from one with a card takes the card along; a set replaced by one without a card loses it.
TEST_F(StudyFiles, SetWithAMaterialWritesItsValuesAndItsCard) {
  ASSERT_EQ(Set({"T6", "PDEFAULT.PAR", {}, {}, false, false, "aa6061-t6"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "AA6061-T6: changed RHOT 2.8E-08 -> 4.01E-08, Strength 2E+08 -> 3.8E+08, "
            "InitialCond 0 -> .002, HardeningExponent .25 -> .052\n"
            "wrote T6.PAR\nwrote T6.MAT\n");
  ParameterSet expected = WithMaterial(DefaultParameterSet(), *FindMaterial("AA6061-T6"));
  expected.SetName = "T6";
  EXPECT_EQ(workspace.Read("T6.PAR"), ParameterFileLine(expected));
  const MaterialCard t6 = MaterialCardOf(*FindMaterial("AA6061-T6"));
  EXPECT_EQ(ReadMaterialCard(workspace, "T6"), t6);

  // No material is named here, so the card can only come from the base T6.
  ASSERT_EQ(Set({"T7", "T6.PAR", {"VBank=7000"}, {}, false, false, {}}), 0) << err.str();
  EXPECT_EQ(out.str(), "wrote T7.PAR\nwrote T7.MAT\n");
  EXPECT_EQ(ReadMaterialCard(workspace, "T7"), t6);

  // The assignments come after the material's values.
  ASSERT_EQ(Set({"T6", "T6.PAR", {"Strength=1E+08"}, {}, true, false, "AA6061-O"}), 0) << err.str();
  // Strength is the assignment's, not the material's; the exponent checked next, which no
  // assignment touches, comes from AA6061-O.
  EXPECT_EQ(ReadParameterFile(workspace, "T6.PAR").Strength, 1e8f);
  EXPECT_EQ(ReadParameterFile(workspace, "T6.PAR").HardeningExponent, 0.221f);
  EXPECT_EQ(ReadMaterialCard(workspace, "T6")->material, "AA6061-O");

  ASSERT_EQ(Set({"T6", "PDEFAULT.PAR", {}, {}, true, false, {}}), 0) << err.str();
  EXPECT_EQ(out.str(), "wrote T6.PAR\nremoved T6.MAT (the replaced set's material card)\n");
  EXPECT_FALSE(ReadMaterialCard(workspace, "T6"));

  EXPECT_EQ(Set({"S", "PDEFAULT.PAR", {}, {}, false, false, "AA7075"}), 2);
  EXPECT_EQ(err.str(), "no material 'AA7075' in the library (it has " + MaterialNameList() + ")\n");
  // AISI-304 is in the library, but its resistivity breaks a limit: a material's values are held
  // to the limits as typed ones are, and the same request passes below with the flag.
  EXPECT_EQ(Set({"S", "PDEFAULT.PAR", {}, {}, false, false, "AISI-304"}), 2);
  EXPECT_NE(err.str().find("RHOT=7.2E-07 is outside the limits of Tube Resistivity"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(workspace.Exists("S.PAR") || workspace.Exists("S.MAT"));
  ASSERT_EQ(Set({"S", "PDEFAULT.PAR", {}, {}, false, true, "AISI-304"}), 0) << err.str();
  EXPECT_EQ(ReadMaterialCard(workspace, "S")->rateD, 100);
}

// A typed description is stored in the program's code page; its limit counts characters.
TEST_F(StudyFiles, SetStoresTheDescriptionInTheProgramsCharacterSet) {
  // 17 characters and 33 x make exactly 50. Six of them take two bytes in UTF-8, so the typed text
  // is 56 bytes and a limit on bytes would refuse it.
  const std::string typed =
      "M\u00fcller \u00e9t\u00e9 \u00b5F \u00bd\u00b2 " + std::string(33, 'x');
  ASSERT_EQ(Set({"U", "PDEFAULT.PAR", {}, typed, false, false, {}}), 0) << err.str();
  const ParameterSet stored = ReadParameterFile(workspace, "U.PAR");
  // The literal is split before F because a hex escape takes in every hex digit that follows:
  // unsplit, F would become part of the escape.
  EXPECT_EQ(stored.Description,
            "M\x81ller \x82t\x82 \xe6"
            "F \xab\xfd " +
                std::string(33, 'x'));
  EXPECT_EQ(stored.Description.size(), 50u);
  // One x more makes 51 characters. Force is on, so the existing U.PAR cannot be the reason for
  // the refusal.
  EXPECT_EQ(Set({"U", "PDEFAULT.PAR", {}, typed + "x", true, false, {}}), 2);
  EXPECT_NE(err.str().find("longer than 50 characters"), std::string::npos) << err.str();
}

TEST_F(StudyFiles, ExportGivesTheStoredSeriesInThePlotsUnits) {
  RunSettings settings;
  settings.DisplayOption = 2;
  test::RecordingOutput output;
  RunData data;
  const RunResult run = RunSimulation(workspace, "PDEFAULT.PAR", settings, output, data);
  const std::vector<std::string> dx = test::CrLfLines(workspace.Read("PDEFAULT.DDX"));

  const std::string si = ExportRunCsv(workspace, "PDEFAULT.PAR", UnitSystem::kSI);
  std::istringstream lines(si);
  std::string header, first;
  std::getline(lines, header);
  std::getline(lines, first);
  EXPECT_EQ(header,
            "time_us,voltage_kV,current_kA,pressure_MPa,velocity_m_s,deformation_mm,inductance_uH");
  EXPECT_EQ(std::count(si.begin(), si.end(), '\n'), run.NPTS + 1);
  EXPECT_TRUE(first.starts_with(".5,") || first.starts_with("0.5,")) << first;
  // The last row's deformation is the last DX of the file in millimetres.
  const std::string last = si.substr(si.rfind('\n', si.size() - 2) + 1);
  const float lastDx = std::stof(dx[run.NPTS - 1]);
  char mm[32];
  // Scales in double and rounds to float once, then takes the shortest text that reads back as
  // that float; the export must arrive at the same digits.
  const std::string expected(mm, std::to_chars(mm, mm + 32, float(double(lastDx) * 1000)).ptr);
  // The commas on both sides make the match a whole field, not a part of a longer number.
  EXPECT_NE(last.find("," + expected + ","), std::string::npos) << last << " " << expected;

  const std::string english = ExportRunCsv(workspace, "PDEFAULT.PAR", UnitSystem::kEnglish);
  EXPECT_TRUE(english.starts_with(
      "time_us,voltage_kV,current_kA,pressure_psi,velocity_ft_s,deformation_mils,inductance_uH\n"));

  // Damaged or missing files are one line and status 1.
  std::ostringstream out, err;
  workspace.Write("PDEFAULT.DIC", "1\r\n2\r\n");
  EXPECT_EQ(
      test::CommandStatus(
          [&] { return ExportCommand(workspace, "PDEFAULT.PAR", UnitSystem::kSI, "", out, err); },
          err),
      1);
  const std::string message = err.str();
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find("PDEFAULT.DIC"), std::string::npos) << message;
  std::filesystem::remove(workspace.PathOf("PDEFAULT.DLX"));
  err.str("");
  EXPECT_EQ(
      test::CommandStatus(
          [&] { return ExportCommand(workspace, "PDEFAULT.PAR", UnitSystem::kSI, "", out, err); },
          err),
      1);
  // PDEFAULT.DIC is still damaged here, so the message may name either file; the prefix fits both.
  EXPECT_NE(err.str().find("PDEFAULT.D"), std::string::npos) << err.str();
  // The stream is not cleared between the two exports, so this covers both: a failed export prints
  // no part of a CSV.
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace vortanx
