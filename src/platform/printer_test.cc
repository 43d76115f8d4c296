#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/program_error.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

class PrinterTest : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("VORTANX_LPT1"); }
  void UseSink(const std::string& sink) { ::setenv("VORTANX_LPT1", sink.c_str(), 1); }
  // Prints `lines` lines of 200 characters and closes the job; the code of the first fault.
  static int PrintJob(LinePrinter& printer, int lines) {
    try {
      for (int i = 0; i < lines; ++i) printer.PrintLine(std::string(200, 'x'));
      printer.Close();
    } catch (const ProgramError& e) {
      return e.code();
    }
    return 0;
  }
  TempDir temp_;
  fs::path dir_ = temp_.path();
  Workspace ws_{dir_};
};

TEST_F(PrinterTest, SinksFilePipeAndDefault) {
  {
    LinePrinter printer(ws_);
    printer.PrintLine("first");
    printer.PrintLine("second");
  }
  EXPECT_EQ(ReadFile(dir_ / "LPT1.PRN"), "first\r\nsecond\r\n");

  UseSink((dir_ / "out.txt").string());
  {
    LinePrinter printer(ws_);
    printer.PrintLine("to a file");
  }
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "to a file\r\n");

  UseSink("|cat > '" + (dir_ / "piped.txt").string() + "'");
  {
    LinePrinter printer(ws_);
    printer.PrintLine("through a pipe");
    printer.Close();
  }
  EXPECT_EQ(ReadFile(dir_ / "piped.txt"), "through a pipe\r\n");
}

TEST_F(PrinterTest, ASinkThatCannotBeOpenedIsUnavailable) {
  UseSink((dir_ / "no" / "such" / "dir").string());
  LinePrinter printer(ws_);
  EXPECT_EQ(PrintJob(printer, 1), kDeviceUnavailable);
}

// Every way a printer command can fail gives its code, whether the report fits into the pipe
// (the fault shows when the job is closed) or not (it shows while writing).
TEST_F(PrinterTest, ACommandsEndingIsChecked) {
  const struct {
    const char* sink;
    int lines;
    int code;
  } cases[] = {
      {"|cat >/dev/null", 1, 0},
      {"|cat >/dev/null", 2000, 0},
      {"|false", 1, kDeviceFault},
      {"|false", 2000, kDeviceFault},
      {"|cat >/dev/null; exit 1", 1, kDeviceFault},
      {"|cat >/dev/null; exit 1", 2000, kDeviceFault},
      {"|exit 0", 2000, kDeviceFault},  // took none of the report
      {"|kill -9 $$", 1, kDeviceFault},
      {"|no_such_printer_command_", 1, kDeviceUnavailable},
      {"|no_such_printer_command_", 2000, kDeviceUnavailable},
      {"|sleep 100000", 1, kDeviceTimeout},     // never ends
      {"|sleep 100000", 2000, kDeviceTimeout},  // never reads
      {"|exec 0<&-; sleep 100000", 1, kDeviceTimeout},
  };
  for (const auto& c : cases) {
    UseSink(c.sink);
    LinePrinter printer(ws_, 0.3);
    EXPECT_EQ(PrintJob(printer, c.lines), c.code) << c.sink << ", " << c.lines << " lines";
  }
}

TEST_F(PrinterTest, AJobAfterAFaultStartsAfresh) {
  UseSink("|false");
  LinePrinter printer(ws_, 0.3);
  EXPECT_EQ(PrintJob(printer, 1), kDeviceFault);
  UseSink("|cat > '" + (dir_ / "again.txt").string() + "'");
  EXPECT_EQ(PrintJob(printer, 1), 0);
  EXPECT_EQ(ReadFile(dir_ / "again.txt"), std::string(200, 'x') + "\r\n");
}

TEST_F(PrinterTest, TheWorkspaceFileIsNotFollowedThroughALink) {
  { std::ofstream(dir_ / "target.txt") << "kept"; }
  fs::create_symlink(dir_ / "target.txt", dir_ / "LPT1.PRN");
  LinePrinter planted(ws_);
  EXPECT_EQ(PrintJob(planted, 1), kDeviceUnavailable);
  EXPECT_EQ(ReadFile(dir_ / "target.txt"), "kept");

  // A path the user names is the user's choice: a link there is followed.
  UseSink((dir_ / "LPT1.PRN").string());
  LinePrinter chosen(ws_);
  EXPECT_EQ(PrintJob(chosen, 1), 0);
  EXPECT_EQ(ReadFile(dir_ / "target.txt"), "kept" + std::string(200, 'x') + "\r\n");
}

TEST_F(PrinterTest, TheWorkspaceFileMustBeAPlainFile) {
  fs::create_directory(dir_ / "lpt1.prn");
  LinePrinter printer(ws_);
  EXPECT_EQ(PrintJob(printer, 1), kDeviceUnavailable);
}

}  // namespace
}  // namespace vortanx
