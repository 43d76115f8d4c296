#include "platform/workspace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <set>

#include "platform/folder_names.h"
#include "platform/program_error.h"

namespace vortanx {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempPrefix = ".vortanx-";
constexpr std::size_t kMaxNameLength = NAME_MAX;
// How old (seconds since its last change) a temporary of a writer that is gone must be before
// it is removed.
constexpr long kStaleTemporaryAge = 60;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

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

Workspace::Workspace(fs::path dir, const FileOps& files) : dir_(std::move(dir)), files_(&files) {}

Workspace Workspace::Open(fs::path dir, const FileOps& files) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    throw ProgramError(kPathNotFound, "the workspace folder " + dir.string() + " does not exist");
  return Workspace(std::move(dir), files);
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
  const std::string actual = FolderNames::Find(dir_, name);
  return dir_ / (actual.empty() ? Upper(name) : actual);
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

bool Workspace::LeadsOutside(const fs::path& path) const {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return false;
  const fs::path target = fs::canonical(path, ec);
  if (ec) return false;  // a link that leads nowhere: not found when opened
  const fs::path folder = fs::canonical(dir_.empty() ? fs::path(".") : dir_, ec);
  if (ec) return true;
  const auto [end, rest] =
      std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  return end != folder.end() || rest == target.end();
}

std::string Workspace::Read(std::string_view name) const {
  const fs::path path = PathOf(name);
  auto notFound = [&] { return ProgramError::FileNotFound(std::string(name)); };
  // A name of the workspace never reads a file outside it, through a link planted there.
  if (LeadsOutside(path))
    throw ProgramError::FileFault(
        kBadFileName, path.filename().string() + ": a link that leads outside the workspace");
  // Not blocking: a FIFO in a file's place is refused below instead of waited on.
  int fd = -1;
  if (const int err = files_->OpenForReading(path, fd)) {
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

fs::path Workspace::WritablePath(std::string_view name) const {
  fs::path path = PathOf(name);
  // The program's own files are plain files: a device or a FIFO under one of their names is
  // neither replaced nor written into.
  if (IsStreamTarget(path))
    throw ProgramError::FileFault(
        kPathAccessError, "Cannot write " + path.filename().string() + ": not a plain file");
  return path;
}

void Workspace::Write(std::string_view name, std::string_view content) const {
  WriteFileAtomically(WritablePath(name), content, *files_);
}

std::vector<std::string> Workspace::List(std::string_view pattern) const {
  std::vector<std::string> names = FolderNames::Files(dir_, pattern, [&](std::string_view name) {
    return MatchesPattern(pattern, name) && IsFileName(name);
  });
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  // The folder's names were just read (or are known current): its stale temporaries are found
  // among them at no further cost.
  RemoveStaleTemporariesOnce(dir_, *files_);
  return names;
}

int Workspace::RemoveStaleTemporaries() const {
  return vortanx::RemoveStaleTemporaries(dir_, *files_);
}

int RemoveStaleTemporaries(const fs::path& folder, const FileOps& files) {
  int removed = 0;
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  for (const std::string& name : FolderNames::Starting(dir, kTempPrefix)) {
    const pid_t writer = TemporaryWriter(name);
    if (writer <= 0 || writer == ::getpid()) continue;
    // EPERM: the process runs under another user; only "no such process" means it is gone.
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    // A process id says nothing of a writer in another PID namespace (a container sharing the
    // folder): a temporary goes only when it is also older than a minute and no writer holds
    // its lock (CreateTemporary locks it for as long as the writer keeps it open).
    const fs::path path = dir / name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::time(nullptr) - st.st_mtime < kStaleTemporaryAge)
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && files.Remove(path) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

std::string TemporaryPattern(const fs::path& path) {
  return (path.parent_path() / (std::string(kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
      .string();
}

void ThrowWriteError(int err, const fs::path& path) {
  const std::string name = path.filename().string();
  if (err == ENOSPC || err == EDQUOT)
    throw ProgramError::FileFault(kDiskFull, "Cannot write " + name + ": Disk full");
  if (IsNameRefusal(err)) throw ProgramError(kBadFileName, "Bad file name: " + name);
  throw ProgramError::FileFault(kPathAccessError,
                                "Cannot write " + name + ": " + std::strerror(err));
}

void RemoveStaleTemporariesOnce(const fs::path& folder, const FileOps& files) {
  static std::mutex mutex;
  static std::set<fs::path> cleaned;
  {
    const std::lock_guard lock(mutex);
    if (!cleaned.insert(folder.empty() ? fs::path(".") : folder).second) return;
  }
  RemoveStaleTemporaries(folder, files);
}

// Looking for stale temporaries means reading all the folder's names, which a command that only
// replaces files it already has need not do (a folder may hold thousands of files): creating a
// name reads them anyway, to match it without regard to case.
void RemoveStaleTemporariesForNewFile(const fs::path& target, const FileOps& files) {
  if (IsStreamTarget(target)) return;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return;
  RemoveStaleTemporariesOnce(target.parent_path(), files);
}

namespace {

// One file of a set on its way: the target, and its temporary while it is written. A target
// that is a device or a FIFO (IsStreamTarget) has no temporary: its content waits in `stream`
// and is written into it when the set is put in place.
struct Temporary {
  fs::path target;
  std::string path;  // "" until created
  int fd = -1;       // open while written and synced
  bool isStream = false;
  std::string stream;
  bool appended = false;  // given piece by piece (SetWriter::Begin): open until Finish
  std::string pending;    // of an appended file: written once it holds kAppendBuffer bytes
};

// What an appended file's pieces gather to before they are written.
constexpr std::size_t kAppendBuffer = std::size_t{1} << 16;

// How a target was replaced, for putting it back.
struct Replaced {
  enum Kind { kCreated, kExchanged, kKept, kUnkept, kStreamed } kind = kCreated;
  std::string old;  // kExchanged, kKept: the name that holds the old file
};

class SetWriter {
 public:
  explicit SetWriter(const FileOps& files) : files_(files) {}
  ~SetWriter() { Discard(); }

  // Creates and writes every temporary, then syncs them together; throws on a failure.
  void WriteAll(const std::vector<std::pair<fs::path, std::string_view>>& set) {
    for (const auto& [target, content] : set) Stage(target, content);
    SyncAll();
    for (Temporary& t : temps_) CloseOne(t);
  }

  // Creates, writes, syncs and closes the temporary of one more file; throws on a failure.
  void WriteOne(const fs::path& target, std::string_view content) {
    Stage(target, content);
    Temporary& t = temps_.back();
    if (t.isStream) return;
    if (const int err = files_.Sync(t.fd)) Fail(err, t.target);
    CloseOne(t);
  }

  // Creates the temporary of one more file whose content comes piece by piece (Append); it
  // stays open until Finish. Returns its place in the set. Throws on a failure.
  std::size_t Begin(const fs::path& target) {
    Stage(target, "");
    temps_.back().appended = true;
    return temps_.size() - 1;
  }

  // One more piece of an appended file: gathered, and written in pieces of kAppendBuffer
  // (a stream target holds it all until the set is put in place). Throws on a failure.
  void Append(std::size_t file, std::string_view text) {
    Temporary& t = temps_.at(file);
    if (!t.appended || (t.fd < 0 && !t.isStream))
      throw ProgramError(kPathAccessError, "Cannot write " + t.target.filename().string());
    if (t.isStream) {
      t.stream += text;
      return;
    }
    if (text.size() >= kAppendBuffer) {  // a large piece goes as it is, not copied first
      if (!t.pending.empty()) WritePending(t);
      if (const int err = files_.Write(t.fd, text)) Fail(err, t.target);
      return;
    }
    t.pending += text;
    if (t.pending.size() >= kAppendBuffer) WritePending(t);
  }

  // Writes what the appended files still hold, then syncs and closes them together.
  void Finish() {
    for (Temporary& t : temps_)
      if (t.appended && t.fd >= 0) WritePending(t);
    SyncAll();
    for (Temporary& t : temps_)
      if (t.appended) CloseOne(t);
  }

  // Writes the streams, then renames every temporary to its target in order; a failure puts
  // back the files already replaced and throws (what went into a stream cannot be taken back,
  // so the streams go first: a stream that fails leaves every file as it was). Then syncs the
  // folders, and removes the old files.
  void ReplaceAll() {
    WriteStreams();
    std::vector<Replaced> done;
    for (Temporary& t : temps_) {
      Replaced r;
      if (t.isStream) {
        done.push_back({Replaced::kStreamed, ""});
        continue;
      }
      if (const int err = Replace(t, r)) {
        if (r.kind == Replaced::kKept) files_.Remove(r.old);  // the target is still the old file
        PutBack(done);
        Fail(err, t.target);
      }
      t.path = r.old;  // the old file, removed below
      done.push_back(r);
    }
    int syncError = 0;
    for (const fs::path& folder : Folders())
      if (const int err = files_.SyncFolder(folder); err && !syncError) syncError = err;
    Discard();
    if (syncError) Fail(syncError, temps_.front().target);
  }

  // The file of a set of one: a plain rename (nothing to put back), then its folder synced.
  void ReplaceOne() {
    Temporary& t = temps_.front();
    if (t.isStream) return WriteStreams();
    if (const int err = files_.Rename(t.path, t.target)) Fail(err, t.target);
    t.path.clear();
    if (const int err = files_.SyncFolder(t.target.parent_path())) Fail(err, t.target);
  }

 private:
  void Stage(const fs::path& target, std::string_view content) {
    if (IsStreamTarget(target)) {
      Temporary& t = temps_.emplace_back();
      t.target = target;
      t.isStream = true;
      t.stream = std::string(content);
      return;
    }
    Temporary& t = temps_.emplace_back();
    t.target = target;
    t.path = TemporaryPattern(target);
    if (const int err = files_.CreateTemporary(t.path, t.fd)) {
      t.path.clear();
      Fail(err, t.target);
    }
    if (const int err = files_.Write(t.fd, content)) Fail(err, t.target);
  }

  void WritePending(Temporary& t) {
    if (const int err = files_.Write(t.fd, t.pending)) Fail(err, t.target);
    t.pending.clear();
  }

  // Opens each stream target, writes its content and closes it, each step checked.
  void WriteStreams() {
    for (Temporary& t : temps_) {
      if (!t.isStream) continue;
      if (const int err = files_.OpenForWriting(t.target, t.fd)) {
        t.fd = -1;
        Fail(err, t.target);
      }
      if (const int err = files_.Write(t.fd, t.stream)) Fail(err, t.target);
      CloseOne(t);
    }
  }

  void CloseOne(Temporary& t) {
    if (t.fd < 0) return;
    const int err = files_.Close(t.fd);
    t.fd = -1;
    if (err) Fail(err, t.target);
  }

  // Syncs the open temporaries: the writes of all are started first, so that they overlap,
  // and the first sync commits what the file system keeps of all of them; the later syncs
  // find their writes done.
  void SyncAll() {
    for (const Temporary& t : temps_)
      if (t.fd >= 0)
        if (const int err = files_.StartSync(t.fd)) Fail(err, t.target);
    for (const Temporary& t : temps_)
      if (t.fd >= 0)
        if (const int err = files_.Sync(t.fd)) Fail(err, t.target);
  }

  // Moves one temporary into place. An existing file swaps names with its temporary, so the
  // old file stays whole under the temporary's name until the set is in place; where the file
  // system cannot swap, a second name (a hard link) keeps it.
  int Replace(const Temporary& t, Replaced& r) {
    struct stat st {};
    if (::lstat(t.target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
      r.kind = Replaced::kCreated;
      return files_.Rename(t.path, t.target);
    }
    const int err = files_.Exchange(t.path, t.target);
    if (err == 0) {
      r = {Replaced::kExchanged, t.path};
      return 0;
    }
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
    r = {Replaced::kUnkept, ""};
    for (int attempt = 0; attempt < 100 && r.kind == Replaced::kUnkept; ++attempt) {
      std::string name = TemporaryPattern(t.target);
      name.replace(name.size() - 6, 6, RandomSuffix());
      const int linkError = files_.Link(t.target, name);
      if (linkError == 0) r = {Replaced::kKept, name};
      if (linkError != EEXIST) break;
    }
    return files_.Rename(t.path, t.target);
  }

  // Puts the files of `done` back as they were before the set was written.
  void PutBack(const std::vector<Replaced>& done) {
    for (std::size_t j = done.size(); j-- > 0;) {
      const Replaced& r = done[j];
      const fs::path& target = temps_[j].target;
      if (r.kind == Replaced::kCreated) {
        files_.Remove(target);
      } else if (r.kind == Replaced::kExchanged) {
        if (files_.Exchange(r.old, target) == 0) files_.Remove(r.old);
      } else if (r.kind == Replaced::kKept) {
        files_.Rename(r.old, target);
      }
      temps_[j].path.clear();
    }
    for (const fs::path& folder : Folders()) files_.SyncFolder(folder);
  }

  std::vector<fs::path> Folders() const {
    std::vector<fs::path> folders;
    for (const Temporary& t : temps_)
      if (!t.isStream &&
          std::find(folders.begin(), folders.end(), t.target.parent_path()) == folders.end())
        folders.push_back(t.target.parent_path());
    return folders;
  }

  static std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::string suffix(6, 'a');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
  }

  // Closes and removes every temporary still open or named.
  void Discard() {
    for (Temporary& t : temps_) {
      if (t.fd >= 0) files_.Close(t.fd);
      if (!t.path.empty()) files_.Remove(t.path);
      t.fd = -1;
      t.path.clear();
    }
  }

  [[noreturn]] void Fail(int err, const fs::path& target) {
    Discard();
    ThrowWriteError(err, target);
  }

  const FileOps& files_;
  std::vector<Temporary> temps_;
};

}  // namespace

void WriteFileAtomically(const fs::path& path, std::string_view content, const FileOps& files) {
  RemoveStaleTemporariesForNewFile(path, files);
  const std::vector<std::pair<fs::path, std::string_view>> set = {{path, content}};
  SetWriter writer(files);
  writer.WriteAll(set);
  writer.ReplaceOne();
}

void WriteFilesAtomically(const std::vector<std::pair<fs::path, std::string_view>>& set,
                          const FileOps& files) {
  for (const auto& file : set) RemoveStaleTemporariesForNewFile(file.first, files);
  SetWriter writer(files);
  writer.WriteAll(set);
  writer.ReplaceAll();
}

class FileSet::Writer : public SetWriter {
 public:
  using SetWriter::SetWriter;
};

FileSet::FileSet(const FileOps& files) : files_(&files), writer_(std::make_unique<Writer>(files)) {}

FileSet::~FileSet() = default;

void FileSet::Add(const fs::path& path, std::string_view content) {
  RemoveStaleTemporariesForNewFile(path, *files_);
  writer_->WriteOne(path, content);
}

std::size_t FileSet::Begin(const fs::path& path) {
  RemoveStaleTemporariesForNewFile(path, *files_);
  return writer_->Begin(path);
}

void FileSet::Append(std::size_t file, std::string_view text) { writer_->Append(file, text); }

void FileSet::Commit() {
  writer_->Finish();
  writer_->ReplaceAll();
}

void Workspace::WriteSet(const std::vector<std::pair<std::string, std::string>>& files) const {
  std::vector<std::pair<fs::path, std::string_view>> paths;
  for (const auto& [name, content] : files) paths.emplace_back(WritablePath(name), content);
  WriteFilesAtomically(paths, *files_);
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  // "*.PAR" and the like: the name's ending, compared at once.
  if (pattern[0] == '*' && pattern.find_first_of("*?", 1) == std::string_view::npos) {
    const std::string_view ending = pattern.substr(1);
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(ending[i])) !=
          std::toupper(static_cast<unsigned char>(tail[i])))
        return false;
    return true;
  }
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
