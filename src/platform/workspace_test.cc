#include "platform/workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/program_error.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

class WorkspaceTest : public ::testing::Test {
 protected:
  void TearDown() override { ::chmod(dir_.c_str(), 0755); }
  int CodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramError& e) {
      return e.code();
    }
    return 0;
  }
  TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(WorkspaceTest, NamesOutsideTheWorkspaceAreRefused) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"../ESCAPE.PAR", 52},
      {"a/b.PAR", 52},
      {"/etc/passwd", 52},
      {"..", 52},
      {"", 52},
      {".PAR", 52},
      {"BAD\x01.PAR", 52},
      {"A*.PAR", 52},
      {"A?B", 52},
      {"X|Y", 52},
      {"Q\"Q", 52},
      {"CON", 52},
      {"nul.par", 52},
      {"Prn.DVT", 52},
      {"aux", 52},
      {"COM1.PAR", 52},
      {"com9", 52},
      {"LPT1.PAR", 52},
      {"lpt9.dlx", 52},
      {"CON .PAR", 52},
      {"\x82T\x82.PAR", 52},          // typed non-ASCII (code page 437)
      {"\xC3\xA9T\xC3\xA9.PAR", 52},  // and UTF-8
      {"DEL\x7F.PAR", 52},
      {"COM0.PAR", 53},
      {"COM10.PAR", 53},
      {"CONSOLE.PAR", 53},
      {"LPT.PAR", 53},
      {"MISSING.PAR", 53},
      {"ok name.par", 53},
      {"Lower.par", 53},
  };
  const std::string longest = std::string(251, 'A') + ".PAR";
  Workspace ws(dir_);
  for (const auto& c : cases) EXPECT_EQ(CodeOf([&] { ws.Read(c.name); }), c.code) << c.name;
  EXPECT_EQ(CodeOf([&] { ws.Read(longest); }), 53);
  EXPECT_EQ(CodeOf([&] { ws.Read("A" + longest); }), 52);
  EXPECT_EQ(CodeOf([&] { ws.Write("CON.PAR", "y"); }), 52);
  EXPECT_EQ(CodeOf([&] { ws.Write("../x", "y"); }), 52);
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "x"));
}

TEST_F(WorkspaceTest, NamesMatchWithoutCaseAndNewFilesAreUpperCase) {
  Workspace ws(dir_);
  ws.Write("new.par", "one");
  EXPECT_TRUE(fs::exists(dir_ / "NEW.PAR"));
  { std::ofstream(dir_ / "pDefault.Par") << "old"; }
  EXPECT_EQ(ws.Read("PDEFAULT.PAR"), "old");
  ws.Write("PDEFAULT.PAR", "replaced");  // the existing file keeps its name
  EXPECT_EQ(ws.Read("pdefault.par"), "replaced");
  EXPECT_FALSE(fs::exists(dir_ / "PDEFAULT.PAR") && fs::exists(dir_ / "pDefault.Par") &&
               !fs::equivalent(dir_ / "PDEFAULT.PAR", dir_ / "pDefault.Par"));
}

TEST_F(WorkspaceTest, ListsByPatternInNameOrder) {
  Workspace ws(dir_);
  for (const char* n : {"b.par", "A.PAR", "C.DVT", "c.PAR", "TEMP.PARX"}) ws.Write(n, "x");
  EXPECT_EQ(ws.List("*.PAR"), (std::vector<std::string>{"A.PAR", "B.PAR", "C.PAR"}));
  EXPECT_EQ(ws.List("*.dvt"), (std::vector<std::string>{"C.DVT"}));
  EXPECT_EQ(ws.List("?.PAR").size(), 3u);
}

TEST_F(WorkspaceTest, FilesThatCannotBeOpenedAreNotListed) {
  Workspace ws(dir_);
  for (const char* n : {"GOOD.PAR", "CON.PAR", "\xC3\xA9.PAR", ".HIDDEN.PAR"})
    std::ofstream(dir_ / n) << "x";
  EXPECT_EQ(ws.List("*.PAR"), (std::vector<std::string>{"GOOD.PAR"}));
}

// The names of the temporaries in the folder (they are hidden from List).
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".vortanx-"))
      names.push_back(e.path().filename().string());
  return names;
}

TEST_F(WorkspaceTest, AFailedWriteLeavesTheOldFileWhole) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Workspace ws(dir_);
  ws.Write("KEEP.PAR", "old content");
  ::chmod(dir_.c_str(), 0555);
  try {
    ws.Write("KEEP.PAR", "new");
    ADD_FAILURE() << "a read-only folder was written";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kPathAccessError);
    EXPECT_EQ(e.detail(), "Cannot write KEEP.PAR: Permission denied");
  }
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(ws.Read("KEEP.PAR"), "old content");
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(WorkspaceTest, ANameTheFileSystemRefusesIsABadFileName) {
  EXPECT_EQ(CodeOf([&] { WriteFileAtomically(dir_ / std::string(300, 'A'), "x"); }), kBadFileName);
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(WorkspaceTest, AFileThatCannotBeReadSaysWhy) {
  Workspace ws(dir_);
  fs::create_directory(dir_ / "FOLDER.PAR");
  EXPECT_EQ(CodeOf([&] { ws.Read("FOLDER.PAR"); }), kFileNotFound);
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.PAR").c_str(), 0644), 0);
  EXPECT_EQ(CodeOf([&] { ws.Read("FIFO.PAR"); }), kFileNotFound);  // and does not wait for it
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ws.Write("SECRET.PAR", "x");
  ::chmod((dir_ / "SECRET.PAR").c_str(), 0);
  EXPECT_EQ(CodeOf([&] { ws.Read("SECRET.PAR"); }), kPathAccessError);
}

TEST_F(WorkspaceTest, StaleTemporariesOfWritersThatAreGoneAreRemoved) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string mine = ".vortanx-" + std::to_string(::getpid()) + "-abc123";
  const std::string stale = ".vortanx-" + std::to_string(gone) + "-abc123";
  for (const std::string& n : {mine, stale, std::string(".vortanx-1-abc123"),
                               std::string(".vortanx-abc123"), std::string("OTHER.TMP")})
    std::ofstream(dir_ / n) << "x";
  Workspace ws(dir_);
  EXPECT_EQ(ws.RemoveStaleTemporaries(), 1);
  EXPECT_FALSE(fs::exists(dir_ / stale));
  for (const std::string& n : {mine, std::string(".vortanx-1-abc123"),
                               std::string(".vortanx-abc123"), std::string("OTHER.TMP")})
    EXPECT_TRUE(fs::exists(dir_ / n)) << n;

  std::ofstream(dir_ / stale) << "x";
  Workspace::Open(dir_);
  EXPECT_FALSE(fs::exists(dir_ / stale));
}

TEST_F(WorkspaceTest, AWorkspaceThatDoesNotExistIsNamed) {
  try {
    Workspace::Open(dir_ / "nonexistent");
    ADD_FAILURE() << "opened a missing folder";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kPathNotFound);
    EXPECT_EQ(e.detail(),
              "the workspace folder " + (dir_ / "nonexistent").string() + " does not exist");
  }
}

}  // namespace
}  // namespace vortanx
