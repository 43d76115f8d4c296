#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/program_error.h"

namespace vortanx {
namespace {

// The exit statuses of /bin/sh for a command it could not find or could not run.
constexpr int kShellNotFound = 127;
constexpr int kShellCannotRun = 126;
constexpr auto kReapInterval = std::chrono::milliseconds(5);

[[noreturn]] void ThrowPrinterError(int code, const std::string& why) {
  const char* what = code == kDeviceTimeout ? "Device timeout"
                     : code == kDeviceFault ? "Device fault"
                                            : "Device unavailable";
  throw ProgramError(code, std::string(what) + (why.empty() ? "" : ": " + why));
}

}  // namespace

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
  const std::string sink = env ? env : "";
  if (!sink.empty() && sink[0] == '|') return OpenCommand(sink.substr(1));
  if (!sink.empty()) {
    fd_ = ::open(sink.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) ThrowPrinterError(kDeviceUnavailable, std::strerror(errno));
    return;
  }
  // The workspace's own file: a symbolic link planted in its place is not followed, and
  // anything but a plain file (a FIFO with no reader would block) is refused.
  const std::string path = workspace_.PrinterFilePath().string();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
               0644);
  if (fd_ < 0) {
    const int err = errno;
    ThrowPrinterError(
        kDeviceUnavailable,
        err == ELOOP ? std::string(kPrinterFileName) + " is a symbolic link" : std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    ThrowPrinterError(kDeviceUnavailable, std::string(kPrinterFileName) + " is not a plain file");
  }
}

void LinePrinter::OpenCommand(const std::string& command) {
  // The command comes from the user's own environment, like a shell's PRINTER variable; it
  // is run by /bin/sh with the printer bytes on its standard input, in a process group of its
  // own so that a command that hangs can be ended with everything it started.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) ThrowPrinterError(kDeviceUnavailable, std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    ThrowPrinterError(kDeviceUnavailable, std::strerror(err));
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the batch command prints while its
    // worker threads still run.
    ::setpgid(0, 0);
    ::dup2(fds[0], 0);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(kShellNotFound);
  }
  ::setpgid(pid, pid);  // also here, so the group exists whichever process runs first
  ::close(fds[0]);
  fd_ = fds[1];
  childPid_ = pid;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

LinePrinter::Ending LinePrinter::ReapCommand() {
  const pid_t pid = childPid_;
  childPid_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return {kDeviceFault, std::strerror(errno)};
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return {kDeviceTimeout, "the printer command did not end"};
    }
    std::this_thread::sleep_for(kReapInterval);
  }
  if (WIFSIGNALED(status))
    return {kDeviceFault,
            "the printer command was ended by signal " + std::to_string(WTERMSIG(status))};
  const int exit = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  if (exit == kShellNotFound || exit == kShellCannotRun)
    return {kDeviceUnavailable, "the printer command cannot be run"};
  if (exit != 0)
    return {kDeviceFault, "the printer command ended with status " + std::to_string(exit)};
  return {};
}

void LinePrinter::Write(std::string_view bytes) {
  Open();
  // A reader that went away must give an error code, not end the program.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::size_t done = 0;
  int error = 0, err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN && childPid_ > 0) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, timeoutMs_) == 0) {
        error = kDeviceTimeout;
        break;
      }
      continue;
    }
    err = errno;
    error = kDeviceFault;
    break;
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  if (!error) return;
  ::close(fd_);
  fd_ = -1;
  if (childPid_ > 0) {
    if (error == kDeviceTimeout) {
      ::kill(-childPid_, SIGKILL);
      ReapCommand();
      ThrowPrinterError(error, "the printer command took nothing");
    }
    // A command that stopped reading has usually ended: its status tells a command that was
    // never found from one that failed.
    const Ending ending = ReapCommand();
    if (ending.code != 0) ThrowPrinterError(ending.code, ending.why);
    ThrowPrinterError(error, "the printer command did not take the whole report");
  }
  ThrowPrinterError(error, std::strerror(err));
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
    const Ending ending = ReapCommand();
    if (ending.code != 0) ThrowPrinterError(ending.code, ending.why);
  }
}

}  // namespace vortanx
