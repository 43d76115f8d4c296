/*
 * Collects output in a fixed buffer that Drain empties with write(2) when it is full, flushed,
 * closed or destroyed. The first error stays in error_, stops later writes and becomes the message
 * of Close.
 */
#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vortanx::cli {

std::string StandardOutput::Close() {
  Drain();
  if (error_ == 0 && ::close(STDOUT_FILENO) != 0 && errno != EINTR) error_ = errno;
  closed_ = true;
  return error_ == 0 ? "" : "cannot write standard output: " + std::string(std::strerror(error_));
}

int StandardOutput::overflow(int c) {
  if (!Drain()) return traits_type::eof();
  if (c != traits_type::eof()) sputc(static_cast<char>(c));
  return traits_type::not_eof(c);
}

int StandardOutput::sync() { return Drain() ? 0 : -1; }

bool StandardOutput::Drain() {
  const char* at = pbase();
  while (error_ == 0 && !closed_ && at < pptr()) {
    const ssize_t n = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so EIO stands in and the loop ends.
      error_ = n < 0 ? errno : EIO;
      break;
    }
    at += n;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ == 0;
}

}  // namespace vortanx::cli
