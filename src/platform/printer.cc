#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/program_error.h"

namespace vortanx {
LinePrinter::LinePrinter(const Workspace& workspace, double timeoutSeconds)
    : workspace_(workspace), timeoutMs_(static_cast<int>(timeoutSeconds * 1000)) {}

LinePrinter::~LinePrinter() {
  try {
    Close();
  } catch (...) {
  }
}

void LinePrinter::Open() {
  if (fd_ >= 0) return;
  const char* env = std::getenv("VORTANX_LPT1");
  sink_ = env ? env : "";
  if (!sink_.empty() && sink_[0] == '|') {
    // The command comes from the user's own environment, like a shell's PRINTER variable; it
    // is run by /bin/sh with the printer bytes on its standard input.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw ProgramError(kDeviceUnavailable, "LinePrinter not available");
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      throw ProgramError(kDeviceUnavailable, "LinePrinter not available");
    }
    if (pid == 0) {
      ::dup2(fds[0], 0);
      const int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execl("/bin/sh", "sh", "-c", sink_.c_str() + 1, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[0]);
    fd_ = fds[1];
    childPid_ = pid;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return;
  }
  const std::string path = sink_.empty() ? workspace_.PathOf("LPT1.PRN").string() : sink_;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0)
    throw ProgramError(kDeviceUnavailable,
                       "LinePrinter not available: " + std::string(std::strerror(errno)));
}

void LinePrinter::Write(std::string_view bytes) {
  Open();
  // A reader that went away must give an error code, not end the program.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, timeoutMs_) == 0) {
        error = kDeviceTimeout;
        break;
      }
      continue;
    }
    error = kDeviceFault;
    break;
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  if (error) {
    ::close(fd_);
    fd_ = -1;
    if (childPid_ > 0) {
      ::kill(childPid_, SIGTERM);
      ::waitpid(childPid_, nullptr, 0);
      childPid_ = -1;
    }
    throw ProgramError(error, error == kDeviceTimeout ? "Device timeout" : "Device fault");
  }
}

void LinePrinter::PrintLine(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  Write(bytes);
}

void LinePrinter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (childPid_ > 0) {
    ::waitpid(childPid_, nullptr, 0);
    childPid_ = -1;
  }
}

}  // namespace vortanx
