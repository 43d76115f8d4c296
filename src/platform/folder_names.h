// FolderNames: the names in a folder, read once and shared by the whole process for as long as
// the folder stays as it was.
//
// A workspace matches names without regard to case, lists files by pattern and looks for the
// temporaries that killed writers left; each of these needs the folder's names, and a workspace
// may hold thousands of files. The names are read once (getdents64) and kept with the folder's
// identity and modification time; a later look-up that finds the folder unchanged uses them, any
// change of the folder (a file created, removed or renamed, by this process or another) reads
// them again. File systems stamp a folder's time in coarse ticks, so a second change within the
// tick of the last one leaves the time as it was: names read within kSettleTime (50 ms) of the
// folder's last change serve only for kSettleTime after they were read, after which they are read
// again. A command's look-ups thus share one read, and no listing is older than 50 ms unless the
// folder is known to be unchanged since.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx {

class FolderNames {
 public:
  // The actual name of the first entry (in the folder's order) whose name equals `name` without
  // regard to ASCII case; "" when there is none or the folder cannot be read.
  static std::string Find(const std::filesystem::path& folder, std::string_view name);

  // The names that `keep` takes of the entries that are regular files (a symbolic link counts as
  // its target), in the folder's order. `key` names what `keep` takes (a file list's pattern):
  // the answer for a key is kept with the names and given again while they are current.
  static std::vector<std::string> Files(const std::filesystem::path& folder, std::string_view key,
                                        const std::function<bool(std::string_view)>& keep);

  // Every entry whose name starts with `prefix`, in the folder's order.
  static std::vector<std::string> Starting(const std::filesystem::path& folder,
                                           std::string_view prefix);

  // How many times a folder's names were read from the system, for the benchmarks and tests.
  static long Reads();
};

}  // namespace vortanx
