// Workspace: the folder that holds every file of the program (the PC's current directory).
//
// Names are matched without regard to case; files the program creates get upper-case names.
// A name holding a path separator, "..", a control character or a character a DOS name could
// not hold is refused with ProgramError(52), so no typed name reaches outside the workspace.
// Every write replaces the file atomically (temporary file, then rename): a full disk raises
// ProgramError(61) and leaves the old file whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx {

class Workspace {
 public:
  explicit Workspace(std::filesystem::path dir);

  const std::filesystem::path& dir() const { return dir_; }

  // Throws ProgramError(52) unless `name` is a plain file name of this workspace.
  static void CheckName(std::string_view name);

  // The path of `name`: the existing file matching it without regard to case, else the
  // upper-case name for a new file. Throws ProgramError(52) for a refused name.
  std::filesystem::path PathOf(std::string_view name) const;
  bool Exists(std::string_view name) const;

  // The whole content of a file. Throws 53 when it is missing, 52 for a refused name.
  std::string Read(std::string_view name) const;
  // Replaces (or creates) the file with `content`, atomically.
  void Write(std::string_view name, std::string_view content) const;
  // Appends to the file (the default printer sink).
  void Append(std::string_view name, std::string_view content) const;

  // Names of the files matching a pattern such as "*.PAR" ('*' and '?' wildcards, case
  // ignored), in name order.
  std::vector<std::string> List(std::string_view pattern) const;

 private:
  std::filesystem::path dir_;
};

// Writes `content` to `path` through a temporary file in the same folder and a rename.
// Throws ProgramError(61) on a full disk, ProgramError(75) when the folder cannot be written.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// Case-insensitive wildcard match of a DOS pattern ("*.PAR", "TEST?.DVT").
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace vortanx
