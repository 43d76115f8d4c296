/*
 * Runs the settings readers and writers against real files in a temporary directory. The tests
 * write a line by hand, read it into a struct, and often write it back to compare the bytes, which
 * fixes both the item order and the quoting. Fault tests check the error code and, where a file is
 * malformed, the full message. The last test covers filling a workspace that already holds one of
 * the files.
 */
#include "params/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/program_error.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  TempDir temp_;
  // dir_ is built from temp_, so it must be declared after it.
  fs::path dir_ = temp_.path();
};

TEST_F(SettingsTest, StartUpSetReadsAndWritesItsSevenItems) {
  Workspace ws(dir_);
  const struct {
    const char* line;
    const char* units;
    int mode;
    const char* printer;
    const char* title;
    int present;
  } cases[] = {
      {"\"SI\",9,640,350,\"LPT1\",\"\",\"128K\"\r\n", "SI", 9, "LPT1", "", -1},
      {"\"English\",12,640,480,\"None\",\"Skip\",\"64K\"\r\n", "English", 12, "None", "Skip", 0},
      {"MKS\r\n10\r\n640\r\n350\r\nnone\r\nskip\r\n256K\r\n", "MKS", 10, "none", "skip", -1},
  };
  for (const auto& c : cases) {
    ws.Write(kStartUpFile, c.line);
    const StartupSettings s = ReadStartupSettings(ws);
    EXPECT_EQ(s.Units.Text(), c.units);
    EXPECT_EQ(s.ScreenMode, c.mode);
    EXPECT_EQ(s.LinePrinterName, c.printer);
    EXPECT_EQ(s.TitleSetting, c.title);
    EXPECT_EQ(s.PrinterPresent(), c.present) << c.line;
    WriteStartupSettings(ws, s);
    // The second read goes through the file just rewritten. VideoMemory is the last item, so a
    // lost or extra item before it would show here.
    EXPECT_EQ(ReadStartupSettings(ws).VideoMemory, s.VideoMemory);
  }
  // The file now holds the last case, which went in unquoted with one item per line and comes out
  // as one line with quoted texts.
  EXPECT_EQ(ws.Read(kStartUpFile), "\"MKS\",10,640,350,\"none\",\"skip\",\"256K\"\r\n");
}

TEST_F(SettingsTest, UnitsAreReadAsAUnitSystemAndAForeignTextIsWrittenBackAsRead) {
  Workspace ws(dir_);
  const struct {
    const char* item;
    std::optional<UnitSystem> units;
  } cases[] = {
      {"SI", UnitSystem::kSI},   {"MKS", UnitSystem::kMKS}, {"English", UnitSystem::kEnglish},
      {"ENGLISH", std::nullopt},  // names no unit system: matched exactly
      {"metric", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The numbers after the units are the printer flag 0, display option 3, plot flags -1, -1, 0,
    // -1 and printout flag 0.
    const std::string line = "\"" + std::string(c.item) + "\",0,3,-1,-1,0,-1,0\r\n";
    ws.Write(kDefaultSetFile, line);
    const StoredSetup stored = ReadStoredSetup(ws);
    EXPECT_EQ(stored.Units.system(), c.units) << c.item;
    // "metric" names no system but is not empty; the empty text alone counts as nothing chosen.
    EXPECT_EQ(stored.Units.empty(), std::string(c.item).empty()) << c.item;
    WriteStoredSetup(ws, stored);
    // Comparing the whole line shows that an unmatched text survives reading and writing byte for
    // byte.
    EXPECT_EQ(ws.Read(kDefaultSetFile), line);
  }
  EXPECT_EQ(UnitsSetting().Text(), "");
  EXPECT_EQ(UnitsSetting(UnitSystem::kMKS), UnitsSetting::FromText("MKS"));
  // Neither text names a system, so the two settings differ through the kept text alone.
  EXPECT_NE(UnitsSetting::FromText("metric"), UnitsSetting::FromText("imperial"));
}

TEST_F(SettingsTest, StoredSetupAndParameterFileName) {
  Workspace ws(dir_);
  StoredSetup s;
  s.Units = UnitSystem::kEnglish;
  s.DisplayOption = 2;
  // Mixed flags make a shift by one place visible, which four equal flags would hide.
  s.PlotSetOn = {-1, 0, -1, 0};
  s.GraphicsPrintoutOn = -1;
  WriteStoredSetup(ws, s);
  EXPECT_EQ(ws.Read(kDefaultSetFile), "\"English\",0,2,-1,0,-1,0,-1\r\n");
  const StoredSetup back = ReadStoredSetup(ws);
  EXPECT_EQ(back.PlotSetOn, s.PlotSetOn);
  EXPECT_EQ(back.DisplayOption, 2);

  ws.Write(kPNamDflt, "\"PDEFAULT.PAR\"\r\n");
  EXPECT_EQ(ReadParameterFileName(ws), "PDEFAULT.PAR");
}

TEST_F(SettingsTest, TooFewItemsAndMissingFiles) {
  Workspace ws(dir_);
  // Three of seven items: the units, mode and width are read, and the height runs past the end.
  ws.Write(kStartUpFile, "\"SI\",9,640\r\n");
  try {
    ReadStartupSettings(ws);
    // FAIL leaves the test at once, while ADD_FAILURE in the loop below goes on with the next
    // case.
    FAIL();
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kInputPastEnd);
    EXPECT_EQ(e.detail(), "StartUp.set has too few items (input past end of file)");
  }
  // A DEFAULT.SET short of an item and one with a flag beyond a 16-bit integer name the file.
  const struct {
    const char* content;
    int code;
    const char* detail;
  } stored[] = {
      {"\"SI\",0,3,-1,-1,-1,-1\r\n", kInputPastEnd,
       "DEFAULT.SET has too few items (input past end of file)"},
      {"\"SI\",0,70000,-1,-1,-1,-1,-1\r\n", kOverflow,
       "Display option 70000 in DEFAULT.SET is out of range"},
  };
  for (const auto& c : stored) {
    ws.Write(kDefaultSetFile, c.content);
    try {
      ReadStoredSetup(ws);
      ADD_FAILURE() << c.content;
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.detail(), c.detail);
    }
  }
  try {
    // PNamDflt was not written in this workspace, so the error is the one for a missing file, not
    // for too few items.
    ReadParameterFileName(ws);
    FAIL();
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST_F(SettingsTest, InitNeverOverwrites) {
  Workspace ws(dir_);
  // This is no valid parameter line, which shows that an existing file is kept whatever it holds.
  ws.Write("PDEFAULT.PAR", "mine");
  const auto written = InitWorkspace(ws);
  // The two files written are StartUp.set and PNamDflt.
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(ws.Read("PDEFAULT.PAR"), "mine");
  EXPECT_EQ(ReadParameterFileName(ws), "PDEFAULT.PAR");
  EXPECT_EQ(ReadStartupSettings(ws).ScreenMode, 9);
  // A second run finds all three files in place and writes nothing.
  EXPECT_TRUE(InitWorkspace(ws).empty());
}

}  // namespace
}  // namespace vortanx
