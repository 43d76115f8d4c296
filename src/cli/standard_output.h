// Standard output as the commands write it: buffered, written with write(2), the first failure
// kept (a full disk, a closed pipe) so that the command can say it.
#pragma once

#include <streambuf>
#include <string>

namespace vortanx::cli {

class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  ~StandardOutput() override { Drain(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes what is buffered and closes standard output: "" when all went out, else the line
  // that says why not.
  std::string Close();

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  bool Drain();

  char buffer_[1 << 16];
  int error_ = 0;
  bool closed_ = false;
};

}  // namespace vortanx::cli
