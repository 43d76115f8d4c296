#include "platform/workspace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/program_error.h"

namespace vortanx {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempPrefix = ".vortanx-";
constexpr std::size_t kMaxNameLength = NAME_MAX;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// CON, NUL, PRN, AUX, COM1 to COM9, LPT1 to LPT9: on DOS these name devices, whatever the
// extension, so no file of the program could have them.
bool IsDeviceName(std::string_view name) {
  std::string base = Upper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "NUL" || base == "PRN" || base == "AUX") return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// The file system's refusals of a name itself, as against the place or the disk.
bool IsNameRefusal(int err) { return err == ENAMETOOLONG || err == EINVAL || err == EILSEQ; }

[[noreturn]] void ThrowWriteError(int err, const fs::path& path) {
  const std::string name = path.filename().string();
  if (err == ENOSPC || err == EDQUOT) throw ProgramError(kDiskFull, "Disk full");
  if (IsNameRefusal(err)) throw ProgramError(kBadFileName, "Bad file name: " + name);
  throw ProgramError::FileFault(kPathAccessError,
                                "Cannot write " + name + ": " + std::strerror(err));
}

// The pid in a temporary's name ".vortanx-PID-XXXXXX", or 0 when the name is not one.
pid_t TemporaryWriter(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return 0;
  name.remove_prefix(kTempPrefix.size());
  const auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (char c : name.substr(0, dash)) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || pid > 99999999) return 0;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<pid_t>(pid);
}

}  // namespace

Workspace::Workspace(fs::path dir) : dir_(std::move(dir)) {}

Workspace Workspace::Open(fs::path dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    throw ProgramError(kPathNotFound, "the workspace folder " + dir.string() + " does not exist");
  Workspace workspace(std::move(dir));
  workspace.RemoveStaleTemporaries();
  return workspace;
}

bool Workspace::IsFileName(std::string_view name) {
  static constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]|";
  if (name.empty() || name.size() > kMaxNameLength || name[0] == '.' ||
      name.find("..") != std::string_view::npos)
    return false;
  for (unsigned char c : name)
    if (c < 32 || c >= 127 || kRefused.find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return !IsDeviceName(name);
}

void Workspace::CheckName(std::string_view name) {
  if (!IsFileName(name)) throw ProgramError(kBadFileName, "Bad file name");
}

fs::path Workspace::Locate(std::string_view name) const {
  std::error_code ec;
  const fs::path exact = dir_ / fs::path(std::string(name));
  if (fs::exists(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string candidate = entry.path().filename().string();
    if (SameName(candidate, name)) return entry.path();
  }
  return dir_ / Upper(name);
}

fs::path Workspace::PathOf(std::string_view name) const {
  CheckName(name);
  return Locate(name);
}

fs::path Workspace::PrinterFilePath() const { return Locate(kPrinterFileName); }

bool Workspace::Exists(std::string_view name) const {
  std::error_code ec;
  return fs::is_regular_file(PathOf(name), ec);
}

std::string Workspace::Read(std::string_view name) const {
  const fs::path path = PathOf(name);
  auto notFound = [&] { return ProgramError::FileNotFound(std::string(name)); };
  // Not blocking: a FIFO in a file's place is refused below instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    if (IsNameRefusal(err)) throw ProgramError(kBadFileName, "Bad file name: " + std::string(name));
    if (err == ENOENT || err == ENOTDIR) throw notFound();
    throw ProgramError::FileFault(
        kPathAccessError, "Cannot read " + path.filename().string() + ": " + std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw notFound();
  }
  std::string content;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw ProgramError::FileFault(
          kPathAccessError, "Cannot read " + path.filename().string() + ": " + std::strerror(err));
    }
    content.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

void Workspace::Write(std::string_view name, std::string_view content) const {
  WriteFileAtomically(PathOf(name), content);
}

std::vector<std::string> Workspace::List(std::string_view pattern) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (IsFileName(name) && MatchesPattern(pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  return names;
}

int Workspace::RemoveStaleTemporaries() const {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const pid_t writer = TemporaryWriter(entry.path().filename().string());
    if (writer <= 0 || writer == ::getpid()) continue;
    // EPERM: the process runs under another user; only "no such process" means it is gone.
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

namespace {

// A temporary file name beside `path`, named after this process (see RemoveStaleTemporaries).
std::string TemporaryTemplate(const fs::path& path) {
  return (path.parent_path() / (std::string(kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
      .string();
}

// Writes `content` to a new temporary file beside `path`, synced to the disk. Returns its path;
// on a failure removes it and throws as ThrowWriteError does.
std::string WriteTemporary(const fs::path& path, std::string_view content) {
  std::string tmpl = TemporaryTemplate(path);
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
  return tmpl;
}

// A second name for the existing file at `path` (a hard link, named as a temporary), so that
// it can be put back after a failed set of renames; "" when the file system cannot link it.
std::string KeepOldFile(const fs::path& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tmpl = TemporaryTemplate(path);
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return "";
    ::close(fd);
    ::unlink(tmpl.c_str());
    if (::link(path.c_str(), tmpl.c_str()) == 0) return tmpl;
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace

void WriteFileAtomically(const fs::path& path, std::string_view content) {
  const std::string tmp = WriteTemporary(path, content);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    ThrowWriteError(err, path);
  }
}

void WriteFilesAtomically(const std::vector<std::pair<fs::path, std::string_view>>& files) {
  std::vector<std::string> temps;
  auto removeTemps = [&] {
    for (const std::string& t : temps) ::unlink(t.c_str());
  };
  try {
    for (const auto& [path, content] : files) temps.push_back(WriteTemporary(path, content));
  } catch (...) {
    removeTemps();
    throw;
  }
  std::vector<std::string> kept;
  std::vector<bool> existed;
  for (const auto& file : files) {
    std::error_code ec;
    existed.push_back(fs::exists(file.first, ec));
    kept.push_back(existed.back() ? KeepOldFile(file.first) : "");
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (::rename(temps[i].c_str(), files[i].first.c_str()) == 0) continue;
    const int err = errno;
    // Put the files already replaced back as they were, so the set stays whole.
    for (std::size_t j = 0; j < i; ++j) {
      if (!kept[j].empty()) {
        ::rename(kept[j].c_str(), files[j].first.c_str());
      } else if (!existed[j]) {
        ::unlink(files[j].first.c_str());
      }
    }
    for (std::size_t j = i; j < files.size(); ++j) ::unlink(temps[j].c_str());
    for (const std::string& k : kept)
      if (!k.empty()) ::unlink(k.c_str());
    ThrowWriteError(err, files[i].first);
  }
  for (const std::string& k : kept)
    if (!k.empty()) ::unlink(k.c_str());
}

void Workspace::WriteSet(const std::vector<std::pair<std::string, std::string>>& files) const {
  std::vector<std::pair<fs::path, std::string_view>> paths;
  for (const auto& [name, content] : files) paths.emplace_back(PathOf(name), content);
  WriteFilesAtomically(paths);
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
