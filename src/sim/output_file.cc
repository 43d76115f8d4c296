#include "sim/output_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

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

// The comparison settings file (its home is the plot layer's run_comparison_file.h).
constexpr const char* kComparisonFile = "RUNCOMP.SET";

// The folder `path` is in, as the file system names it (for comparing folders).
fs::path FolderOf(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  return ec ? folder : canonical;
}

}  // namespace

bool IsProgramFileName(const std::string& fileName) {
  const std::string name = Upper(fileName);
  for (const char* own : {kStartUpFile, kDefaultSetFile, kComparisonFile, kPNamDflt})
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
  const fs::path path =
      name.find('/') == std::string::npos ? workspace.dir() / name : fs::path(name);
  const std::string fileName = path.filename().string();
  try {
    Workspace::CheckName(fileName);
  } catch (const ProgramError&) {
    throw UsageError(option + " '" + name +
                     "': not a name a file may have (printable ASCII, no DOS device name)");
  }
  if (IsProgramFileName(fileName) && FolderOf(path) == FolderOf(workspace.dir() / "x"))
    throw CommandFailure(option + " " + name + ": " + fileName +
                         " would replace a file of the program's own in the workspace; "
                         "give another name");
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    throw CommandFailure(option + " " + name + ": the folder " + folder.string() +
                         " does not exist");
  if (::access(folder.c_str(), W_OK) != 0)
    throw CommandFailure(option + " " + name + ": the folder " + folder.string() +
                         " cannot be written: " + std::strerror(errno));
  if (fs::is_directory(path, ec))
    throw CommandFailure(option + " " + name + ": " + path.string() + " is a folder");
  // The temporaries that killed writers left in the folder (of this program's naming, their
  // process ended) go, as they do in the workspace.
  Workspace(folder).RemoveStaleTemporaries();
  return path;
}

void WriteOutputs(const std::vector<OutputFile>& files) {
  struct Old {
    bool existed = false;
    std::string content;
  };
  std::vector<Old> old;
  for (const OutputFile& file : files) {
    Old o;
    std::error_code ec;
    o.existed = fs::is_regular_file(file.path, ec);
    if (o.existed) {
      std::ifstream in(file.path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      o.content = text.str();
    }
    old.push_back(std::move(o));
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    try {
      WriteFileAtomically(files[k].path, files[k].content);
    } catch (const std::exception& e) {
      for (std::size_t j = 0; j < k; ++j) {
        std::error_code ec;
        try {
          if (old[j].existed)
            WriteFileAtomically(files[j].path, old[j].content);
          else
            fs::remove(files[j].path, ec);
        } catch (const std::exception&) {
          // The first error is the one said; a file that cannot be given back stays new.
        }
      }
      const std::string what = e.what(), name = files[k].path.filename().string();
      throw CommandFailure(what.find(name) == std::string::npos ? name + ": " + what : what);
    }
  }
}

}  // namespace vortanx
