#include "app/error_handler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "params/settings.h"
#include "testing/files.h"
#include "testing/headless_session.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

std::string ReadSnap(const std::filesystem::path& dir, const std::string& name) {
  return test::ReadFile(dir / (name + ".txt"));
}

// A fault at start-up is no calculation: an unusable StartUp.set ends the program with the
// fatal alert of its code, whatever words the fault carries.
TEST(ErrorHandler, StartUpFaultsFollowTheTableNotTheCalculation) {
  const struct {
    const char* startup;
    const char* first;
  } cases[] = {
      // Screen mode 3 has no graphics: the graphic title's mode switch is an illegal call.
      {"\"SI\",3,640,350,\"LPT1\",\"\",\"128K\"\r\n",
       "An unexpected FATAL error has occurred.  Error Code = 5"},
      // A width beyond a 16-bit integer overflows when it is read.
      {"\"SI\",9,70000,350,\"LPT1\",\"Skip\",\"128K\"\r\n",
       "An unexpected FATAL error has occurred.  Error Code = 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startup);
    TempDir dir;
    InitWorkspace(Workspace(dir.path()));
    Workspace(dir.path()).Write("StartUp.set", c.startup);
    EXPECT_EQ(RunProgramHeadless(dir.path(), "snap alert\nEnter\n"), 1);
    const std::string alert = ReadSnap(dir.path(), "alert");
    EXPECT_NE(alert.find(c.first), std::string::npos) << alert;
    EXPECT_EQ(alert.find("The calculation stopped"), std::string::npos) << alert;
  }
}

// The handler's alerts say "Press any key": any key ends them, not only Enter or Space.
TEST(ErrorHandler, AnyKeyEndsTheAlert) {
  for (const int code : {kBadFileName, kFileNotFound, kDeviceUnavailable, kDiskFull}) {
    SCOPED_TRACE(code);
    TempDir dir;
    HeadlessBackend backend("snap alert\ntype q\ntype z\n", dir.path());
    Platform platform(backend, Workspace(dir.path()));
    Program program(platform);
    const std::string before = platform.text().ToUtf8();
    HandleError(program, ProgramError(code));
    EXPECT_NE(ReadSnap(dir.path(), "alert").find("< OK >"), std::string::npos);
    EXPECT_EQ(backend.StepsLeft(), 1u);  // "q" ended the alert; "z" is left
    EXPECT_EQ(platform.text().ToUtf8(), before);
  }
}

}  // namespace
}  // namespace vortanx
