// New parameter sets from a base set: the `vortanx set` command, and the rules any command
// that writes a set follows.
//
//   vortanx set NEW --from BASE [--material NAME] [PARAM=VALUE ...] [--description TEXT]
//               [--force] [--outside-limits] [--dir DIR]
//
// A material of the library (params/materials.h) sets the set's five material values before the
// assignments are made, and its card is written as NEW.MAT beside NEW.PAR. Without one, BASE's
// card (if it has one) goes with the new set, and an older NEW.MAT that would no longer belong
// to it is removed.
//
// The rules are the entry form's: a name of 1 to 8 characters a file name can hold and no
// double quote, a description of at most 50 characters, every value inside its limits unless
// overridden, at most 1000 data points; and an existing file is never replaced without force.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "params/materials.h"
#include "params/parameter_set.h"
#include "platform/workspace.h"

namespace vortanx {

// Throws StudyUsageError unless `name` may be a SetName of a new parameter file.
void CheckNewSetName(const std::string& name);

// Throws CommandFailure unless the files of new set `name` (NAME.PAR and its material card
// NAME.MAT) can be put in the workspace: a folder, a device or a FIFO under either name, or a
// workspace folder that cannot be written, is said before any work.
void CheckNewSetPlace(const Workspace& workspace, const std::string& name);
// Throws StudyUsageError unless `description` (program text, CP437) may be stored: at most 50
// characters, no double quote, no control character.
void CheckDescription(const std::string& description);
// The description a user typed (UTF-8) as the parameter file stores it (CP437). Throws
// StudyUsageError for text that is not UTF-8, a control character, a character that code page
// 437 does not have or a parameter file cannot hold (each named), and as CheckDescription does;
// the 50 characters are counted as characters, not bytes.
std::string StoredDescription(std::string_view typed);
// Throws StudyUsageError for the first value outside its limits (unless `outsideLimits`) and
// for more than 1000 data points, with the texts the limits alert shows.
void CheckSetValues(const ParameterSet& set, bool outsideLimits);

// `base` with the "PARAM=VALUE" assignments made (values stored as the file holds them).
// Throws StudyUsageError for an unknown name, a value that is not a number or does not fit a
// single, a value assigned twice.
ParameterSet WithAssignments(const ParameterSet& base, const std::vector<std::string>& assignments);

// Writes `set` as SetName + ".PAR". Throws StudyUsageError when that file exists and not
// `force`; ProgramError when it cannot be written.
std::string WriteNewSet(const Workspace& workspace, const ParameterSet& set, bool force);

// Writes `set` as SetName + ".PAR" and, with a card, SetName + ".MAT", as one set; without a
// card an older SetName + ".MAT" is removed (it would be read with the new set). Returns what
// was done, one line each ("wrote T6.PAR", "wrote T6.MAT", "removed T6.MAT (...)"). Throws
// StudyUsageError when the parameter file exists and not `force`; ProgramError when a file
// cannot be written (nothing is then written), CommandFailure when the old card cannot be
// removed.
std::vector<std::string> WriteNewSetFiles(const Workspace& workspace, const ParameterSet& set,
                                          const std::optional<MaterialCard>& card, bool force);

struct NewSetRequest {
  std::string name;                        // NEW
  std::string baseFile;                    // BASE's parameter file, extension included
  std::vector<std::string> assignments;    // PARAM=VALUE, in order
  std::optional<std::string> description;  // the base's description when not given
  bool force = false;
  bool outsideLimits = false;
  std::optional<std::string> material;  // a library entry's name
};

// Writes the new set and prints "wrote FILE" on `out` for each file once all are in place (the
// parameter file and its material card are replaced as one set); with a material, first the
// values it changed. Returns 0. Throws StudyUsageError for bad usage (an unknown material, with
// the library's names); CommandFailure when the base or its card cannot be read, the new file
// exists (without force) or cannot be written. Nothing is written on a failure.
int NewSetCommand(const Workspace& workspace, const NewSetRequest& request, std::ostream& out,
                  std::ostream& err);

}  // namespace vortanx
