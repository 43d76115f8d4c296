// A streamed file: in place only once committed, whole after many pieces, and a file that is
// never committed leaves the old one and no temporary behind.
#include "platform/streamed_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/program_error.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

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
    for (int row = 0; row < 20000; ++row) {  // well past the buffer
      const std::string line = "row " + std::to_string(row) + ",1.5,2.5\n";
      file.Append(line);
      expected += line;
    }
    file.Append(std::string(100000, 'x'));  // one piece larger than the buffer
    expected += std::string(100000, 'x');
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
    file.Append(std::string(200000, 'y'));
  }
  EXPECT_EQ(test::ReadFile(path), "old\n");
  EXPECT_EQ(Temporaries(dir.path()), 0);
}

TEST(StreamedFile, AFolderThatIsNotThereIsAFileFault) {
  TempDir dir;
  try {
    StreamedFile file(dir.path() / "no" / "OUT.CSV");
    FAIL() << "a temporary was made in a missing folder";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kPathAccessError);
    EXPECT_NE(e.detail().find("OUT.CSV"), std::string::npos) << e.detail();
  }
}

}  // namespace
}  // namespace vortanx
