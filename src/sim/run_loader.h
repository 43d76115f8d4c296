// Loading a stored run: its six run data files, each read once and checked across each other
// once, for every command and screen that shows runs (the plots, the comparison, export, the
// report).
//
// A load refuses files of two runs: files whose trailers count different points, and, where
// the run left the identity of its set (RunSetIdentityName), a file that is not the one the
// run wrote. Run data files without an identity (written by other tools) are read as they are.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "sim/coupled/coupled_run.h"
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

// A stored run read back whole, for the report and the Python module: its set, the samples and
// trailers of its six series, and for a run of the coupled model its bulge profile.
struct StoredRun {
  ParameterSet set;  // the parameter file's values
  int points = 0;    // samples per series (NPTS)
  // Samples 1 to NPTS of each series in SI units as recorded (index 0 is step 1).
  std::array<std::vector<float>, kVariableCount> samples;
  // The trailer of each series: its first extreme record and its "Zero" value.
  std::array<float, kVariableCount> firstExtreme{}, zeroValue{};
  std::string note;  // "" or what a figure says of the run (its run data are stale)
  // A run of the coupled model: its bulge profile and energy ledger at the end (NAME.PRF).
  std::optional<ProfileFile> profile;
};

// Reads run `name` (a set name, or a parameter file name: ParameterFileNameOf) of `workspace`:
// the parameter file names the run data files through its SetName. Throws ProgramError (53 for
// a missing file, 52 for a refused name, 62 for a short parameter file) and RunFileRefused for
// a damaged run data file: too few numbers, a trailer whose sample count is not what the file
// holds, series of different lengths, files of two runs. Run data files older than the
// parameter file are refused (StaleRun) unless `force`, which loads them with the note.
// The bulge profile is FreshProfile's.
StoredRun LoadStoredRun(const Workspace& workspace, std::string_view name, bool force = false);

// The bulge profile of run `runName` (SetName + ".PRF") when its file is there and not older
// than the run: the run's identity file (written with the six files), else its first run data
// file. A later quasi-static run of the same set leaves the profile of the coupled run before
// it, which is not this run's. Throws RunFileRefused for a damaged profile file.
std::optional<ProfileFile> FreshProfile(const Workspace& workspace, const std::string& runName);

}  // namespace vortanx
