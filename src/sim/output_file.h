// Where an output a command names goes (--csv, --out, --png, --chart), and what it may never
// replace. One rule for every command:
//
// - A plain name (no '/') is a file of the workspace folder; a path is taken as it is (relative
//   to the current folder). The name is kept as it was typed.
// - Its file name must be one the program takes (printable ASCII, no DOS device name such as
//   CON or LPT1): else UsageError.
// - It never replaces a file of the program in the workspace folder, whatever the case of its
//   name: a parameter file (.PAR), a run data file (.DVT, .DIC, .DPR, .DVL, .DDX, .DLX) or its
//   set's identity (.RUN), the settings files StartUp.set and DEFAULT.SET, the comparison file
//   RUNCOMP.SET or the current-file-name file PNamDflt. Such an output is refused with
//   CommandFailure, also with
//   --force.
// - A device or a FIFO (/dev/null, /dev/stdout, a named pipe), named or reached through a
//   symbolic link, is written into as a stream: never renamed over or removed, its write and
//   close checked, nothing else in its folder touched.
// - A symbolic link is followed: the file it leads to is replaced atomically in its own folder
//   and the link stays. The path returned is that file's. The rule above on the program's own
//   files holds for it too.
// - It is checked before any work: a folder that does not exist or cannot be written, or a
//   folder in the file's place, is refused with CommandFailure.
// - The temporaries that killed writers of this program left in its folder are removed (those
//   whose process has ended), as every command does in the workspace.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/command_error.h"
#include "platform/workspace.h"

namespace vortanx {

// The path of output `name` of option `option` ("--csv"), checked as above.
std::filesystem::path OutputPath(const Workspace& workspace, const std::string& name,
                                 const std::string& option);

// True when the two output paths (as OutputPath gives them) name one file: the same file where
// it exists, else the same place once the folders are resolved.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

struct OutputFile {
  std::filesystem::path path;
  std::string content;
};

// Writes the outputs of one command all or none, as a set (WriteFilesAtomically): when one
// cannot be written, every old file stays (or no new one appears) and CommandFailure says which
// file failed and why.
void WriteOutputs(const std::vector<OutputFile>& files);

// The CommandFailure of outputs at `paths` that could not be written, as WriteOutputs says it:
// the writer's fault where it names its file, else said of the first file.
CommandFailure OutputFailure(const std::vector<std::filesystem::path>& paths,
                             const std::exception& error);

// True when `fileName` is the name of one of the program's own files listed above.
bool IsProgramFileName(const std::string& fileName);

}  // namespace vortanx
