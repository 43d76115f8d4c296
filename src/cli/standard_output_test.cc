// Standard output as the commands write it: all of it written, and a failed write kept and
// said when it is closed.
#include "cli/standard_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>

#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx::cli {
namespace {

// Standard output sent to `fd` while it lives, put back after.
class StdoutTo {
 public:
  explicit StdoutTo(int fd) : saved_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    ::dup2(fd, STDOUT_FILENO);
  }
  ~StdoutTo() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(StandardOutput, WritesAllOfItAndClosesCleanly) {
  TempDir dir;
  const std::string path = (dir.path() / "out.txt").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "row " + std::to_string(i) + "\n";  // > the buffer
  std::string fault = "not closed";
  {
    StdoutTo redirect(fd);
    StandardOutput output;
    std::ostream out(&output);
    out << text;
    fault = output.Close();
  }
  ::close(fd);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(test::ReadFile(path), text);
}

TEST(StandardOutput, AFailedWriteIsKeptAndSaid) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);  // nobody reads: every write fails with EPIPE
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::string fault;
  bool good = true;
  {
    StdoutTo redirect(pipe[1]);
    StandardOutput output;
    std::ostream out(&output);
    out << std::string(100000, 'x') << std::flush;
    good = out.good();
    fault = output.Close();
  }
  std::signal(SIGPIPE, previous);
  ::close(pipe[1]);
  EXPECT_FALSE(good);
  EXPECT_EQ(fault, "cannot write standard output: Broken pipe");
}

}  // namespace
}  // namespace vortanx::cli
