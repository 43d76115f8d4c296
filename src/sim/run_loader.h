// Loading a stored run: its six run data files, each read once and checked across each other
// once, for every command and screen that shows runs (the plots, the comparison, export, the
// report).
//
// A load refuses files of two runs: files whose trailers count different points, and, where
// the run left the identity of its set (RunSetIdentityName), a file that is not the one the
// run wrote. Run data files without an identity (written by other tools) are read as they are.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "sim/run_data_file.h"

namespace vortanx {

// The run data files of one run as loaded.
struct RunFiles {
  std::string runName;
  // The items of each variable's file, in variable order; empty for a file that is not there.
  std::array<std::vector<double>, kVariableCount> items;
  std::array<bool, kVariableCount> present{};
  // What a figure of the run says beside it ("" for none): a stale run loaded with force.
  std::string note;

  // The items of the files of `variables`, in the order given: the first file decides how many
  // items are used, and the others must hold at least as many. Throws RunFileRefused for a
  // first file of more items than a series holds, or another file of fewer items.
  // REQUIRES: every variable's file is present (LoadRun with them required).
  std::vector<std::vector<double>> ItemsOf(const std::vector<int>& variables) const;
};

struct RunLoadOptions {
  // The files that must be there (the others are checked when they are). The first decides
  // the point count that the others must hold.
  std::vector<int> required = {kVT, kIC, kPR, kVL, kDX, kLX};
  // When set: the run's parameter file, which must not be newer than the run data files (the
  // set was changed after its run), nor another parameter file of the same set name than the
  // one whose values the run recorded (RecordedValuesLine). Throws StaleRun unless `force`,
  // which loads the run with a note saying so.
  std::string parameterFile;
  bool force = false;
};

// The files of a run older than its parameter file. what() names both.
class StaleRun : public RunFileRefused {
 public:
  using RunFileRefused::RunFileRefused;
};

// Loads the run data files of `runName`. Throws ProgramError 53 for a missing required file
// (and as Workspace::Read does), RunFileRefused for a damaged file or files of two runs,
// StaleRun as the options say. Files refused as damaged or of two runs are read once more
// after any writer of the set is done (WaitForSetWriters): a reader that meets a set while a
// run replaces it reads the new set.
RunFiles LoadRun(const Workspace& workspace, const std::string& runName,
                 const RunLoadOptions& options = {});

}  // namespace vortanx
