/*
 * Checks the run comparison settings through files in a temporary directory: the exact text
 * written, the values read back, the code and wording of each refusal, and the name test for
 * absent runs. The tests that touch the disk make their own directory and workspace, so no file
 * passes between them.
 */
#include "plot/run_comparison_file.h"

#include <gtest/gtest.h>

#include "platform/program_error.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

TEST(RunComparisonFile, WrittenAndReadBackUnderAnyCaseOfItsName) {
  TempDir dir;
  const Workspace ws(dir.path());
  RunComparison c;
  c.runs = {ComparedRun{"A1", .5f, 100, "first"}, ComparedRun{"B2", 1E-3f, 50, ""},
            AbsentComparedRun()};
  c.CompareVariable = 6;
  WriteRunComparison(ws, c);
  EXPECT_EQ(ws.Read("RUNCOMP.SET"),
            "\"A1\",.5,100,\"first\",\"B2\",.001,50,\"\",\"DUMMY.PAR\",100,100,\"\",6\r\n");
  // On a file system that heeds case only the lower-case name is left, so the read has to find it
  // by a name of different case.
  std::filesystem::rename(dir.path() / "RUNCOMP.SET", dir.path() / "runcomp.set");
  const RunComparison back = ReadRunComparison(ws);
  EXPECT_EQ(back.runs[0].CompareName, "A1");
  EXPECT_EQ(back.runs[1].CompareStep, 1E-3f);
  EXPECT_EQ(back.runs[1].CompareSpan, 50.0f);
  EXPECT_EQ(back.runs[0].CompareText, "first");
  EXPECT_EQ(back.runs[2].CompareName, "DUMMY.PAR");
  EXPECT_EQ(back.CompareVariable, 6);
}

TEST(RunComparisonFile, RefusesAMissingShortOrForeignFile) {
  TempDir dir;
  const Workspace ws(dir.path());
  // The short file stops after 12 items, so only the variable is missing. 1E+39 exceeds the
  // largest float, about 3.4E+38, and 7 and 0 lie just outside the range 1 to 6.
  const struct {
    const char* content;  // nullptr: no file
    int code;
    const char* detail;
  } cases[] = {
      {nullptr, kFileNotFound, "File not found: RunComp.SET"},
      {"\"A\",1,10,\"\",\"B\",1,10,\"\",\"C\",1,10,\"\"\r\n", kInputPastEnd,
       "RUNCOMP.SET: Input past end of file"},
      {"\"A\",1E+39,10,\"\",\"B\",1,10,\"\",\"C\",1,10,\"\",5\r\n", kOverflow,
       "RUNCOMP.SET: Overflow: item 2 is too large for a single-precision number"},
      {"\"A\",1,10,\"\",\"B\",1,10,\"\",\"C\",1,10,\"\",7\r\n", kBadFileName,
       "RUNCOMP.SET: compared variable 7 is not 1 to 6"},
      {"\"A\",1,10,\"\",\"B\",1,10,\"\",\"C\",1,10,\"\",0\r\n", kBadFileName,
       "RUNCOMP.SET: compared variable 0 is not 1 to 6"},
  };
  for (const auto& c : cases) {
    // Clears what the previous case wrote, so a case without content finds no file; removing a
    // file that does not exist is no error.
    std::filesystem::remove(dir.path() / kRunComparisonFile);
    if (c.content) ws.Write(kRunComparisonFile, c.content);
    try {
      ReadRunComparison(ws);
      ADD_FAILURE() << "read " << (c.content ? c.content : "no file");
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code) << (c.content ? c.content : "no file");
      EXPECT_EQ(e.detail(), c.detail);
    }
  }
}

TEST(RunComparisonFile, ANameBeginningWithDummyIsAnAbsentRun) {
  EXPECT_TRUE(IsAbsentRunName("DUMMY.PAR"));
  EXPECT_TRUE(IsAbsentRunName("DUMMYX"));
  EXPECT_FALSE(IsAbsentRunName("DUMM"));
  EXPECT_FALSE(IsAbsentRunName("XDUMMY"));
}

}  // namespace
}  // namespace vortanx
