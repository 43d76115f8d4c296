#include "sim/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "params/settings.h"
#include "platform/command_error.h"
#include "platform/program_error.h"
#include "sim/run_data_file.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A folder as the file system names it (for comparing folders).
fs::path Canonical(const fs::path& folder) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  return ec ? folder : canonical;
}

// Where the symbolic link `path` leads: its chain of links followed to a name that is not a
// link (which need not exist yet). Throws CommandFailure for a chain that does not end.
fs::path FollowLinks(fs::path path, const std::string& option, const std::string& name) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return fs::absolute(path, ec);
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  throw CommandFailure(option + " " + name + ": too many levels of symbolic links");
}

}  // namespace

bool IsProgramFileName(const std::string& fileName) {
  const std::string name = Upper(fileName);
  for (const char* own : {kStartUpFile, kDefaultSetFile, kRunComparisonFile, kPNamDflt})
    if (name == Upper(own)) return true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot);
  if (extension == ".PAR" || extension == kRunSetIdentityExtension) return true;
  return std::any_of(kRunDataExtensions.begin(), kRunDataExtensions.end(),
                     [&](const char* e) { return extension == Upper(e); });
}

fs::path OutputPath(const Workspace& workspace, const std::string& name,
                    const std::string& option) {
  const fs::path typed =
      name.find('/') == std::string::npos ? workspace.dir() / name : fs::path(name);
  try {
    Workspace::CheckName(typed.filename().string());
  } catch (const ProgramError&) {
    throw UsageError(option + " '" + name +
                     "': not a name a file may have (printable ASCII, no DOS device name)");
  }
  auto refuseProgramFile = [&](const fs::path& path) {
    const std::string fileName = path.filename().string();
    if (IsProgramFileName(fileName) && Canonical(path.parent_path()) == Canonical(workspace.dir()))
      throw CommandFailure(option + " " + name + ": " + fileName +
                           " would replace a file of the program's own in the workspace; "
                           "give another name");
  };
  refuseProgramFile(typed);
  // A device or a FIFO (through a link or not) is written into where it is: its folder need not
  // be writable, and nothing in it is touched.
  if (IsStreamTarget(typed)) return typed;
  std::error_code ec;
  const bool isLink = fs::is_symlink(fs::symlink_status(typed, ec));
  // A link is followed: its target is replaced, in the target's own folder, and the link stays.
  const fs::path path = isLink ? FollowLinks(typed, option, name) : typed;
  if (isLink) refuseProgramFile(path);
  // A plain name is in the workspace, a path names its folder: the path always has a parent.
  const fs::path folder = path.parent_path();
  const std::string leadsTo = isLink ? " links to " + path.string() + ", but" : "";
  if (!fs::is_directory(folder, ec))
    throw CommandFailure(option + " " + name + ":" + leadsTo + " the folder " + folder.string() +
                         " does not exist");
  if (::access(folder.c_str(), W_OK) != 0)
    throw CommandFailure(option + " " + name + ":" + leadsTo + " the folder " + folder.string() +
                         " cannot be written: " + std::strerror(errno));
  if (fs::is_directory(path, ec))
    throw CommandFailure(option + " " + name + ": " + path.string() + " is a folder");
  // A new file: the temporaries that killed writers left in the folder (of this program's
  // naming, their process ended) go, as they do in the workspace. Replacing a file that is
  // there does not read the folder's names for them.
  RemoveStaleTemporariesForNewFile(path);
  return path;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return Canonical(a) == Canonical(b);
}

void WriteOutputs(const std::vector<OutputFile>& files) {
  std::vector<std::pair<fs::path, std::string_view>> set;
  for (const OutputFile& file : files) set.emplace_back(file.path, file.content);
  try {
    WriteFilesAtomically(set);
  } catch (const std::exception& e) {
    std::vector<fs::path> paths;
    for (const OutputFile& file : files) paths.push_back(file.path);
    throw OutputFailure(paths, e);
  }
}

CommandFailure OutputFailure(const std::vector<fs::path>& paths, const std::exception& error) {
  // The writer's faults name the file that failed; one that names none is said of the first.
  const std::string what = error.what();
  for (const fs::path& path : paths)
    if (what.find(path.filename().string()) != std::string::npos) return CommandFailure(what);
  return CommandFailure(paths.front().filename().string() + ": " + what);
}

}  // namespace vortanx
