#include "platform/folder_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/workspace.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

class FolderNamesTest : public ::testing::Test {
 protected:
  void Make(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  // Dates the folder an hour back, as a folder nobody has changed for a while.
  void Age() {
    struct stat st {};
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    SetModified(st.st_mtim.tv_sec - 3600, st.st_mtim.tv_nsec);
  }
  void SetModified(time_t sec, long nsec) {
    const timespec times[2] = {{0, UTIME_OMIT}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir_.c_str(), times, 0), 0);
  }
  timespec Modified() {
    struct stat st {};
    ::stat(dir_.c_str(), &st);
    return st.st_mtim;
  }
  TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(FolderNamesTest, FindsNamesWithoutRegardToCaseAndListsFilesAndPrefixes) {
  Make("Pdefault.Par");
  Make(".vortanx-1-abcdef");
  fs::create_directory(dir_ / "SUB.PAR");
  fs::create_symlink(dir_ / "Pdefault.Par", dir_ / "LINK.PAR");
  fs::create_symlink(dir_ / "nowhere", dir_ / "DANGLING.PAR");
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {
      {"PDEFAULT.PAR", "Pdefault.Par"},
      {"pdefault.par", "Pdefault.Par"},
      {"sub.par", "SUB.PAR"},
      {"PDEFAULT.PA", ""},
      {"PDEFAULT.PARX", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderNames::Find(dir_, c.asked), c.found) << c.asked;

  std::vector<std::string> files =
      FolderNames::Files(dir_, "PAR", [](std::string_view name) { return name.ends_with(".PAR"); });
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"LINK.PAR"}));  // a folder, a dangling link: no
  EXPECT_EQ(FolderNames::Starting(dir_, ".vortanx-"),
            (std::vector<std::string>{".vortanx-1-abcdef"}));
  EXPECT_EQ(FolderNames::Find(dir_ / "missing", "A"), "");
}

TEST_F(FolderNamesTest, AnUnchangedFolderIsReadOnceAndAChangedOneAgain) {
  Make("A.PAR");
  Age();
  const long before = FolderNames::Reads();
  EXPECT_EQ(FolderNames::Find(dir_, "a.par"), "A.PAR");
  EXPECT_EQ(FolderNames::Find(dir_, "b.par"), "");
  Workspace ws(dir_);
  EXPECT_EQ(ws.List("*.PAR"), (std::vector<std::string>{"A.PAR"}));
  EXPECT_EQ(FolderNames::Reads() - before, 1);

  Make("b.par");  // the folder's time moves on
  EXPECT_EQ(FolderNames::Find(dir_, "B.PAR"), "b.par");
  EXPECT_EQ(ws.PathOf("B.PAR"), dir_ / "b.par");
  EXPECT_EQ(ws.List("*.PAR"), (std::vector<std::string>{"A.PAR", "b.par"}));
  EXPECT_EQ(FolderNames::Reads() - before, 2);
}

// A change within the file system's tick of the one before leaves the folder's time as it was:
// names read that soon after a change are read again once they are 50 ms old.
TEST_F(FolderNamesTest, NamesReadSoonAfterAChangeAreReadAgainLater) {
  Make("A.PAR");
  // Dated a little ahead, the folder counts as just changed however slow this machine is.
  const time_t changed = Modified().tv_sec + 5;
  SetModified(changed, 0);
  EXPECT_EQ(FolderNames::Find(dir_, "c.par"), "");
  Make("C.PAR");
  SetModified(changed, 0);  // the same tick
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(FolderNames::Find(dir_, "c.par"), "C.PAR");
}

}  // namespace
}  // namespace vortanx
