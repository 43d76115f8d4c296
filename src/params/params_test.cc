/*
 * Checks the parameter set from three sides: values converted between stored, shown and typed
 * units, the number of data points, and the parameter file with its names and faults. The file
 * tests work in a Workspace on a temporary folder, while the overflow test hands altered copies of
 * kDefaultParameterLine straight to the parser. Values read from a file are compared exactly,
 * because a text has to come back as the same single. Faults are checked by code and, for damaged
 * items, by their wording too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "params/default_set.h"
#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

TEST(EntryUnits, ConversionsByUnitSystem) {
  ParameterSet set;
  set.ODT = 0.05f;
  set.Strength = 2e8f;
  set.CoilTurns = 10;
  set.Density = 2700;
  const auto english = EntryUnitsFor(UnitSystem::kEnglish);
  const auto mks = EntryUnitsFor(UnitSystem::kMKS);
  const auto si = EntryUnitsFor(UnitSystem::kSI);
  // 0.05 m times 39.370003 is 1.9685, and a positive number is shown with a blank in front.
  EXPECT_EQ(DisplayText(english, set, 12), " 1.9685");
  // Typing goes the other way, by dividing: 1.9685 / 39.370003 is about 0.05 m, worked out in
  // double and rounded to single once.
  EXPECT_EQ(ValueFromTyped(english, 12, "1.9685"),
            static_cast<float>(1.9685 / static_cast<double>(39.370003f)));
  EXPECT_EQ(DisplayText(mks, set, 16),
            ValueText(static_cast<float>(2e8 * static_cast<double>(0.101937f))));
  EXPECT_EQ(DisplayText(mks, set, 12), " .05");
  EXPECT_EQ(DisplayText(english, set, 5), " 10");  // turns are never converted
  EXPECT_EQ(DisplayText(si, set, 14), " 2700");
  EXPECT_EQ(english.DensityLabel, "lb/ft^3");
  EXPECT_EQ(si.LengthLabel, "m     ");
}

// Case counts, and a text that matches no system gives an empty result instead of a default.
TEST(EntryUnits, OnlyTheExactTextsNameAUnitSystem) {
  EXPECT_EQ(UnitSystemFromText("English"), UnitSystem::kEnglish);
  EXPECT_FALSE(UnitSystemFromText("english"));
  EXPECT_FALSE(UnitSystemFromText("ENGLISH"));
}

TEST(ParameterSet, DataPointsRoundHalfToEven) {
  // The ties are 5/2 = 2.5, which goes down to the even 2, and 7/2 = 3.5, which goes up to the
  // even 4. The rest round to the nearest: 100/0.3 is 333.33 and gives 333.
  const struct {
    float span, step;
    int points;
  } cases[] = {
      {100, 0.3f, 333},     {100, 0.4f, 250}, {2000, 2, 1000},
      {2000, 1.998f, 1001}, {5, 2, 2},        {7, 2, 4},
  };
  for (const auto& c : cases) {
    ParameterSet set;
    set.TimeSpan = c.span;
    set.TimeStep = c.step;
    EXPECT_EQ(DataPoints(set), c.points) << c.span << "/" << c.step;
  }
}

TEST(ParameterSet, FileNameRule) {
  // An added extension is upper case even after a lower-case name; one already there keeps its
  // case.
  const struct {
    const char *name, *fileName;
  } cases[] = {
      {"NOPE", "NOPE.PAR"},   {"pdefault", "pdefault.PAR"},
      {"FOO.BAK", "FOO.BAK"}, {"pdefault.par", "pdefault.par"},
      {"A.PAR", "A.PAR"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParameterFileNameOf(c.name), c.fileName) << c.name;
  EXPECT_EQ(WithoutParExtension("pdefault.par"), "pdefault");
  EXPECT_EQ(WithoutParExtension("FOO.BAK"), "FOO.BAK");
}

class ParameterFileTest : public ::testing::Test {
 protected:
  // Must be declared before dir_, which is initialized from it.
  TempDir temp_;
  std::filesystem::path dir_ = temp_.path();
};

TEST_F(ParameterFileTest, WritesAndReadsBackOneLine) {
  Workspace ws(dir_);
  ParameterSet set;
  set.SetName = "TEMP";
  set.Description = "Temporary parameter scratch file";
  // Eighths up to 22/8 = 2.75 are exact in binary and short in decimal, so the comparison below
  // needs no tolerance.
  for (int k = 1; k <= kValueCount; ++k) set.Value(k) = static_cast<float>(k) / 8;
  set.Strength = 5e8f;
  set.Tolerance = 0.01f;
  set.VBank = 5000;
  WriteParameterFile(ws, "TEMP.PAR", set);
  // Written as "TEMP.PAR" but read as "temp.par" and "Temp.Par": the workspace finds a file
  // without regard to case.
  const std::string line = ws.Read("temp.par");
  EXPECT_EQ(line.rfind("\"TEMP\",\"Temporary parameter scratch file\",5000,", 0), 0u) << line;
  EXPECT_NE(line.find(",5E+08,"), std::string::npos);
  EXPECT_NE(line.find(",.01,"), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  const ParameterSet back = ReadParameterFile(ws, "Temp.Par");
  for (int k = 1; k <= kValueCount; ++k) EXPECT_EQ(back.Value(k), set.Value(k)) << k;
  EXPECT_EQ(back.Description, set.Description);
}

TEST_F(ParameterFileTest, FaultsRaiseTheirCodes) {
  Workspace ws(dir_);
  // Two texts and 21 numbers make 23 items, one fewer than a parameter file needs.
  ws.Write("SHORT.PAR", "\"S\",\"d\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\r\n");
  // Only a well-formed name can be a missing file (53); a name with a folder in it, or with
  // nothing before the extension, is refused as a name (52).
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"SHORT.PAR", 62}, {"NONE.PAR", 53}, {"../x.PAR", 52}, {".PAR", 52}, {"a/b.PAR", 52},
  };
  for (const auto& c : cases) {
    try {
      ReadParameterFile(ws, c.name);
      ADD_FAILURE() << c.name;
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
    }
  }
  ParameterSet quoted;
  quoted.SetName = "Q";
  quoted.Description = "say \"hi\"";
  // A text item stands between double quotes in the file, so a quote inside it cannot be stored.
  // The refusal must also leave no file behind.
  EXPECT_THROW(WriteParameterFile(ws, "Q.PAR", quoted), ProgramError);
  EXPECT_FALSE(ws.Exists("Q.PAR"));
}

// One rule for every value: a number that does not fit a single is an overflow, wherever it
// stands, and the largest that does fit is read as it is.
TEST(ParameterSet, AValueTooLargeForASingleIsAnOverflowInEveryItem) {
  const std::string line = kDefaultParameterLine;
  for (int k = 1; k <= kValueCount; ++k) {
    // 1E+39 fits a double but not a single, 1E+400 fits neither, 1D+39 uses the other exponent
    // letter, and 3.402824E+38 is the first seven-digit number above the largest single.
    for (const char* big : {"1E+39", "-1E+39", "1E+400", "1D+39", "3.402824E+38"}) {
      // The line with item k + 2 (value k) replaced by `big`.
      std::size_t start = 0;
      // Value k stands after k + 1 commas: VBank (k = 1) after the two that close SetName and
      // Description. This holds only while those two texts contain no comma themselves.
      for (int comma = 0; comma < k + 1; ++comma) start = line.find(',', start) + 1;
      // The last value is ended by the carriage return, not by a comma.
      const std::size_t end = line.find_first_of(",\r", start);
      const std::string text = line.substr(0, start) + big + line.substr(end);
      try {
        ParameterSetFromText(text);
        ADD_FAILURE() << "value " << k << " read " << big;
      } catch (const ProgramError& e) {
        EXPECT_EQ(e.code(), kOverflow) << k << " " << big;
        EXPECT_NE(e.detail().find("item " + std::to_string(k + 2)), std::string::npos)
            << e.detail();
      }
    }
  }
  // The 7 characters replaced are ",2E+08,", the Strength item with both its commas, so no longer
  // number can be matched in part.
  const std::string largest =
      std::string(kDefaultParameterLine)
          .replace(std::string(kDefaultParameterLine).find(",2E+08,"), 7, ",3.402823E+38,");
  EXPECT_EQ(ParameterSetFromText(largest).Strength, 3.402823e38f);
}

// VBank (item 3) as a damaged file may hold it: a number wholly in the item file's form is
// read, anything else is refused naming the file, the item and its text; so is an item past
// the last value.
TEST_F(ParameterFileTest, ANumberItemMustBeWhollyANumber) {
  const Workspace ws(dir_);
  const std::string line = kDefaultParameterLine;
  const std::size_t vbank = line.find("5000");
  // Both E and D in either case may start an exponent, and a number too small for a double reads
  // as 0, not as a fault. "5O00" holds the letter O, and quotes around a number make it a text.
  const struct {
    const char* item;
    double value;  // NaN: refused
  } cases[] = {
      {"5000", 5000}, {"+5000", 5000}, {"-.5", -0.5},       {"5.", 5},
      {"5E3", 5000},  {"5d3", 5000},   {"1.5E-07", 1.5e-7}, {"1E-400", 0},
      {"5O00", NAN},  {"abc", NAN},    {"5000x", NAN},      {"5E", NAN},
      {".", NAN},     {"5000;", NAN},  {"--5", NAN},        {"\"5000\"", NAN},
  };
  for (const auto& c : cases) {
    ws.Write("P.PAR", std::string(line).replace(vbank, 4, c.item));
    try {
      // NaN equals nothing, so a refused case that was read after all fails here too; the next
      // check says why.
      EXPECT_EQ(ReadParameterFile(ws, "p.par").VBank, static_cast<float>(c.value)) << c.item;
      EXPECT_FALSE(std::isnan(c.value)) << c.item << " was read";
    } catch (const ProgramError& e) {
      EXPECT_TRUE(std::isnan(c.value)) << c.item << ": " << e.detail();
      EXPECT_EQ(e.code(), kBadFileName);
      // The file was asked for as "p.par", yet the fault names it "P.PAR".
      EXPECT_EQ(e.detail(),
                "P.PAR, item 3 (VBank): \"" + std::string(c.item) + "\" is not a number");
    }
  }
  // Cuts off the closing CR LF and adds a 25th item before a new one.
  ws.Write("P.PAR", line.substr(0, line.size() - 2) + ",7\r\n");
  try {
    ReadParameterFile(ws, "P.PAR");
    ADD_FAILURE() << "an item past the last value was read";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.detail(), "P.PAR, more than 24 items: a parameter file ends after InitFactor");
  }
  // Items split over lines and blanks around them are read as before.
  ws.Write("P.PAR", std::string(line).replace(vbank, 5, "  5000 \r\n "));
  // The five characters replaced above include the comma after 5000, so here the line break alone
  // separates VBank from CBank.
  EXPECT_EQ(ReadParameterFile(ws, "P.PAR").VBank, 5000);
}

TEST_F(ParameterFileTest, NoFileEverHoldsANonFiniteNumber) {
  Workspace ws(dir_);
  ParameterSet set = DefaultParameterSet();
  // Infinity and NaN have no text that a parameter file could give back, so writing must fail
  // before a file appears.
  set.Density = std::numeric_limits<float>::infinity();
  EXPECT_THROW(WriteParameterFile(ws, "INF.PAR", set), ProgramError);
  set.Density = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(WriteParameterFile(ws, "INF.PAR", set), ProgramError);
  EXPECT_FALSE(ws.Exists("INF.PAR"));
}

}  // namespace
}  // namespace vortanx
