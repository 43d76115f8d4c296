// Run data files: the six text files in which a run leaves its series for the plots.
//
// A run writes one file per recorded variable, named SetName + extension, holding NPTS + 5
// lines of one number each (free number format, CR LF): the samples of steps 1 to NPTS, then
// a five-item trailer whose first item is NPTS. Everything that writes or reads these files
// goes through this module: the engine, the plots and the file lists.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "sim/run_data.h"

namespace vortanx {

// The six recorded variables, in the order of the run data files.
enum RunVariable : int { kVT = 0, kIC, kPR, kVL, kDX, kLX, kVariableCount };

// The run data file extensions, in variable order.
inline constexpr std::array<const char*, kVariableCount> kRunDataExtensions = {
    ".DVT", ".DIC", ".DPR", ".DVL", ".DDX", ".DLX"};

// The trailer follows the last sample: series[NPTS + kTrailerCount] holds NPTS,
// series[NPTS + kTrailerFirst] the first extreme (the bank voltage for VT, the last sample for
// DX and LX), series[NPTS + kTrailerZero] the series' "Zero" value. A file of n items thus
// holds its count at item n - kTrailerLength + kTrailerCount (1-based).
inline constexpr int kTrailerLength = 5;
inline constexpr int kTrailerCount = 1;
inline constexpr int kTrailerFirst = 2;
inline constexpr int kTrailerZero = 5;

// The series of one variable in `data`.
RunData::Series& SeriesOf(RunData& data, int variable);
const RunData::Series& SeriesOf(const RunData& data, int variable);

// Stores the trailer of a series at NPTS + 1 to NPTS + 5: NPTS, then v2 to v5.
void WriteTrailer(RunData::Series& s, int NPTS, float v2, float v3, float v4, float v5);

// The trailers of all six series of `data` for data.NPTS recorded steps: the extremes of VT
// (searched for a minimum first), IC, PR and VL (a maximum first), the last samples of DX and
// LX, the bank voltage and LX's first sample.
void CompleteTrailers(RunData& data, float VBank);

// The text of one run data file: items 1 to NPTS + 5 of `s`, one per line, each ended by CR LF.
std::string RunDataFileText(const RunData::Series& s, int NPTS);

// Throws ProgramError(52), naming the set, when `SetName` followed by a run data extension is
// no file name of a workspace (Workspace::IsFileName): a run that saves checks it first, so it
// never calculates files it cannot write.
void CheckRunDataName(const std::string& SetName);

// The identity of a run's set: a small companion file, SetName + ".RUN", that a run writes with
// its six files. It holds the identity of the run and, for each of the six files, its size
// in bytes and a 64-bit fingerprint of its content (FNV-1a), one line each; the identity is the
// fingerprint of those six lines:
//   vortanx run set 5f1c2a9e03b7d416
//   .DVT 9012 3af2c3d4e5f60718
//   ...
// The six files keep their own format; a reader that finds the companion refuses a file that
// is not the one it records (files of two runs, or a file changed since).
inline constexpr const char* kRunSetIdentityExtension = ".RUN";

// The companion's text for the six files' texts. With `ofSet`, an eighth line records the
// fingerprint of the values of the set that ran (RunSetValuesLine), outside the identity, so
// that a plot of another parameter file of the same set name can tell the run is not its own.
std::string RunSetIdentityText(const std::array<std::string, kVariableCount>& texts,
                               const ParameterSet* ofSet = nullptr);

// "values FINGERPRINT": the fingerprint (FNV-1a) of the set's value texts but InitFactor's (the
// start-factor finder runs a set with a factor of its own).
std::string RunSetValuesLine(const ParameterSet& set);

// The values line that run `runName`'s companion records; "" when it records none (or there is
// no companion).
std::string RecordedValuesLine(const Workspace& workspace, const std::string& runName);

// Throws RunFileRefused, naming the file and the companion, when run `runName` has a companion
// and a file of `present` is not the one it records (`contents`: the files' texts), or when the
// companion is no identity of a run set. Without a companion (files written by other tools)
// nothing is checked.
void CheckRunSetIdentity(const Workspace& workspace, const std::string& runName,
                         const std::array<std::string, kVariableCount>& contents,
                         const std::array<bool, kVariableCount>& present);

// Writes the six run data files of `SetName` from `data` (samples and trailers in place) and
// their identity, as a set (Workspace::WriteSet, the identity first): a failure leaves the old
// files whole, and a crash among the renames leaves either set whole or a mix that readers
// refuse. The set's lock (platform/set_lock.h) is held while they are written, so two writers
// of one set name write one after the other. Throws ProgramError 61/75 as Workspace::WriteSet
// does, 75 when the lock is held and SetLockOptions say not to wait.
void WriteRunDataFiles(const Workspace& workspace, const std::string& SetName, const RunData& data,
                       const ParameterSet* ofSet = nullptr);

// A run data file that cannot be read: too few items, an item that is not a number, more
// items than the series hold, fewer items than the first file of its set, or a trailer count
// that is not the first file's (files of two runs). what() starts with the file's name and a
// colon.
class RunFileRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The numbers of a run data file, one item after another (line ends and commas separate
// items; blank lines are skipped; a Ctrl-Z ends the file), read in one pass. Throws RunFileRefused
// naming `fileName` for an item that is not a number or does not fit a single-precision value.
std::vector<double> ReadRunDataItems(std::string_view content, std::string_view fileName);

}  // namespace vortanx
