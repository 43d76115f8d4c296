#include "platform/streamed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/program_error.h"

namespace vortanx {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;

[[noreturn]] void ThrowFault(int err, const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (err == ENOSPC || err == EDQUOT) throw ProgramError(kDiskFull, "Disk full");
  if (err == ENAMETOOLONG || err == EINVAL || err == EILSEQ)
    throw ProgramError(kBadFileName, "Bad file name: " + name);
  throw ProgramError::FileFault(kPathAccessError,
                                "Cannot write " + name + ": " + std::strerror(err));
}

}  // namespace

StreamedFile::StreamedFile(std::filesystem::path path) : path_(std::move(path)) {
  temporary_ =
      (path_.parent_path() / (".vortanx-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    temporary_.clear();
    ThrowFault(errno, path_);
  }
  buffer_.reserve(kBufferSize);
}

StreamedFile::~StreamedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void StreamedFile::Fail(int err) {
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  ThrowFault(err, path_);
}

void StreamedFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void StreamedFile::Append(std::string_view text) {
  if (fd_ < 0) throw ProgramError(kPathAccessError, "Cannot write " + path_.filename().string());
  if (buffer_.size() + text.size() > kBufferSize) Flush();
  if (text.size() >= kBufferSize) {
    buffer_.assign(text);
    Flush();
  } else {
    buffer_ += text;
  }
}

void StreamedFile::Commit() {
  if (fd_ < 0) throw ProgramError(kPathAccessError, "Cannot write " + path_.filename().string());
  Flush();
  if (::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
  ::fchmod(fd_, 0644);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    ThrowFault(err, path_);
  }
  temporary_.clear();
}

}  // namespace vortanx
