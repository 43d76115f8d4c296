#include "platform/workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/printer.h"
#include "platform/program_error.h"
#include "platform/temp_dir.h"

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
      {"MISSING.PAR", 53},
      {"ok name.par", 53},
      {"Lower.par", 53},
  };
  Workspace ws(dir_);
  for (const auto& c : cases) EXPECT_EQ(CodeOf([&] { ws.Read(c.name); }), c.code) << c.name;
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

TEST_F(WorkspaceTest, AFailedWriteLeavesTheOldFileWhole) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Workspace ws(dir_);
  ws.Write("KEEP.PAR", "old content");
  ::chmod(dir_.c_str(), 0555);
  EXPECT_EQ(CodeOf([&] { ws.Write("KEEP.PAR", "new"); }), kPathAccessError);
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(ws.Read("KEEP.PAR"), "old content");
  EXPECT_EQ(ws.List(".vortanx-*").size(), 0u);
}

class PrinterTest : public WorkspaceTest {
 protected:
  void TearDown() override {
    ::unsetenv("VORTANX_LPT1");
    WorkspaceTest::TearDown();
  }
};

TEST_F(PrinterTest, SinksFilePipeAndDefault) {
  Workspace ws(dir_);
  {
    LinePrinter printer(ws);
    printer.PrintLine("first");
    printer.PrintLine("second");
  }
  EXPECT_EQ(ws.Read("LPT1.PRN"), "first\r\nsecond\r\n");

  ::setenv("VORTANX_LPT1", (dir_ / "out.txt").c_str(), 1);
  {
    LinePrinter printer(ws);
    printer.PrintLine("to a file");
  }
  EXPECT_EQ(ws.Read("out.txt"), "to a file\r\n");

  const std::string command = "|cat > '" + (dir_ / "piped.txt").string() + "'";
  ::setenv("VORTANX_LPT1", command.c_str(), 1);
  {
    LinePrinter printer(ws);
    printer.PrintLine("through a pipe");
    printer.Close();
  }
  EXPECT_EQ(ws.Read("piped.txt"), "through a pipe\r\n");
}

TEST_F(PrinterTest, FaultsRaisePrinterCodes) {
  Workspace ws(dir_);
  ::setenv("VORTANX_LPT1", (dir_ / "no" / "such" / "dir").c_str(), 1);
  LinePrinter unavailable(ws);
  EXPECT_EQ(CodeOf([&] { unavailable.PrintLine("x"); }), kDeviceUnavailable);

  // A command that reads nothing and ends: the write fails.
  ::setenv("VORTANX_LPT1", "|exit 0", 1);
  LinePrinter gone(ws);
  EXPECT_EQ(CodeOf([&] {
              for (int i = 0; i < 2000; ++i) gone.PrintLine(std::string(200, 'x'));
            }),
            kDeviceFault);

  // A command that never reads: the pipe fills up and times out.
  ::setenv("VORTANX_LPT1", "|sleep 30", 1);
  LinePrinter stuck(ws, 0.2);
  EXPECT_EQ(CodeOf([&] {
              for (int i = 0; i < 2000; ++i) stuck.PrintLine(std::string(200, 'x'));
            }),
            kDeviceTimeout);
}

}  // namespace
}  // namespace vortanx
