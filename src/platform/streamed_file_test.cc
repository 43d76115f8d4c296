// A streamed file: in place only once committed, whole after many pieces, and a file that is
// never committed or fails leaves the old one and no temporary behind; its faults name the file.
#include "platform/streamed_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_error.h"
#include "testing/faulty_file_ops.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// Counts the entries directly in the folder whose name has the prefix of the writer's temporaries;
// each match adds one.
int Temporaries(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    n += entry.path().filename().string().starts_with(".vortanx-");
  return n;
}

TEST(StreamedFile, ReplacesTheFileOnlyWhenCommitted) {
  TempDir dir;
  const auto path = dir.path() / "OUT.CSV";
  test::WriteFile(path, "old\n");
  std::string expected;
  {
    StreamedFile file(path);
    // The rows come to about 349,000 bytes, more than five buffers of 65,536, so Append flushes
    // several times and a lost or swapped piece would show in the final comparison.
    for (int row = 0; row < 20000; ++row) {  // well past the buffer
      const std::string line = "row " + std::to_string(row) + ",1.5,2.5\n";
      file.Append(line);
      expected += line;
    }
    // Takes the other path through Append: the rows still buffered are flushed, then this piece is
    // written by itself.
    file.Append(std::string(100000, 'x'));  // one piece larger than the buffer
    expected += std::string(100000, 'x');
    // Checked while the writer is open and much of the output is already written: the target must
    // be untouched and the one temporary present.
    EXPECT_EQ(test::ReadFile(path), "old\n");
    EXPECT_EQ(Temporaries(dir.path()), 1);
    file.Commit();
  }
  EXPECT_EQ(test::ReadFile(path), expected);
  EXPECT_EQ(Temporaries(dir.path()), 0);
}

TEST(StreamedFile, WithoutCommitTheOldFileStaysWhole) {
  TempDir dir;
  const auto path = dir.path() / "OUT.CSV";
  test::WriteFile(path, "old\n");
  {
    StreamedFile file(path);
    // Larger than the buffer, so the text has already been handed to the temporary when the scope
    // ends and the destructor has to discard it.
    file.Append(std::string(200000, 'y'));
  }
  EXPECT_EQ(test::ReadFile(path), "old\n");
  EXPECT_EQ(Temporaries(dir.path()), 0);
}

TEST(StreamedFile, AFolderThatIsNotThereIsAFileFault) {
  TempDir dir;
  try {
    // The temporary is created beside the target, so the missing folder is noticed in the
    // constructor, before any text is appended.
    StreamedFile file(dir.path() / "no" / "OUT.CSV");
    FAIL() << "a temporary was made in a missing folder";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kPathAccessError);
    // Only the file name is looked for, which leaves the wording of the reason open.
    EXPECT_NE(e.detail().find("OUT.CSV"), std::string::npos) << e.detail();
  }
}

TEST(StreamedFile, AFailedWriteNamesTheFileAndKeepsTheOldOne) {
  using Op = test::FaultyFileOps::Op;
  struct Case {
    Op op;  // kOpCount: the disk fills up instead
    int err;
    int code;
    std::string detail;
  };
  for (const Case& c : std::vector<Case>{
           {Op::kOpCount, ENOSPC, kDiskFull, "Cannot write OUT.CSV: Disk full"},
           {Op::kSync, EIO, kPathAccessError, "Cannot write OUT.CSV: Input/output error"},
           {Op::kRename, EACCES, kPathAccessError, "Cannot write OUT.CSV: Permission denied"},
       }) {
    SCOPED_TRACE(c.detail);
    TempDir dir;
    const auto path = dir.path() / "OUT.CSV";
    test::WriteFile(path, "old\n");
    // Declared outside the try block so that it outlives the StreamedFile, which keeps a reference
    // and still uses it while the exception unwinds.
    test::FaultyFileOps files;
    if (c.op == Op::kOpCount)
      files.SetRoom(1000);
    else
      files.Fail(c.op, c.err);
    try {
      StreamedFile file(path, files);
      // A piece this large is written at once, so a full disk stops the test here, while the sync
      // and rename faults come up in Commit.
      file.Append(std::string(200000, 'z'));
      file.Commit();
      FAIL() << "the write did not fail";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.detail(), c.detail);
    }
    // By now the StreamedFile is destroyed, so these checks cover the cleanup of Fail and the
    // destructor together, in a fresh folder for each case.
    EXPECT_EQ(test::ReadFile(path), "old\n");
    EXPECT_EQ(Temporaries(dir.path()), 0);
  }
}

}  // namespace
}  // namespace vortanx
