#include "platform/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/program_error.h"

namespace vortanx {
namespace fs = std::filesystem;
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

[[noreturn]] void ThrowWriteError(int err, const fs::path& path) {
  if (err == ENOSPC || err == EDQUOT) throw ProgramError(kDiskFull, "Disk full");
  throw ProgramError(kPathAccessError,
                     "Cannot write " + path.filename().string() + ": " + std::strerror(err));
}

}  // namespace

Workspace::Workspace(fs::path dir) : dir_(std::move(dir)) {}

void Workspace::CheckName(std::string_view name) {
  static constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]|";
  const auto dot = name.find('.');
  bool bad = name.empty() || dot == 0 || name.find("..") != std::string_view::npos;
  for (unsigned char c : name)
    if (c < 32 || c == 127 || kRefused.find(static_cast<char>(c)) != std::string_view::npos)
      bad = true;
  if (bad) throw ProgramError(kBadFileName, "Bad file name");
}

fs::path Workspace::PathOf(std::string_view name) const {
  CheckName(name);
  std::error_code ec;
  if (fs::exists(dir_ / fs::path(std::string(name)), ec)) return dir_ / fs::path(std::string(name));
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string candidate = entry.path().filename().string();
    if (SameName(candidate, name)) return entry.path();
  }
  return dir_ / Upper(name);
}

bool Workspace::Exists(std::string_view name) const {
  std::error_code ec;
  return fs::is_regular_file(PathOf(name), ec);
}

std::string Workspace::Read(std::string_view name) const {
  const fs::path path = PathOf(name);
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  if (!in || !fs::is_regular_file(path, ec))
    throw ProgramError(kFileNotFound, "File not found: " + std::string(name));
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Workspace::Write(std::string_view name, std::string_view content) const {
  WriteFileAtomically(PathOf(name), content);
}

void Workspace::Append(std::string_view name, std::string_view content) const {
  const fs::path path = PathOf(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) ThrowWriteError(errno, path);
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ThrowWriteError(err, path);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::vector<std::string> Workspace::List(std::string_view pattern) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (MatchesPattern(pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  return names;
}

void WriteFileAtomically(const fs::path& path, std::string_view content) {
  std::string tmpl = (path.parent_path() / ".vortanx-XXXXXX").string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) ThrowWriteError(errno, path);
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    ThrowWriteError(err, path);
  };
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    ThrowWriteError(err, path);
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    ThrowWriteError(err, path);
  }
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i)
      if (MatchesPattern(pattern.substr(1), name.substr(i))) return true;
    return false;
  }
  if (name.empty()) return false;
  const bool same = pattern[0] == '?' || std::toupper(static_cast<unsigned char>(pattern[0])) ==
                                             std::toupper(static_cast<unsigned char>(name[0]));
  return same && MatchesPattern(pattern.substr(1), name.substr(1));
}

}  // namespace vortanx
