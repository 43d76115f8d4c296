// RUNCOMP.SET: the run comparison settings. The comparison dialog writes the file on
// "GOTO PLOT"; the comparison plot reads it back (opening it as "RunComp.SET", the workspace
// matches names without regard to case). This module is the only place that knows its layout.
//
// The file is one item line (platform/item_file.h) of 13 items: for runs 1, 2 and 3 the base
// name of the run's parameter file, its time step and time span in microseconds and its
// description; then the compared variable, 1 to 6. A third run that is not compared is stored
// as "DUMMY.PAR", 100, 100, "": a name beginning with "DUMMY" marks an absent run.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "params/settings.h"
#include "platform/workspace.h"

namespace vortanx {

inline constexpr int kComparedRuns = 3;

// One compared run as the file holds it.
struct ComparedRun {
  std::string CompareName;  // base name of the run's files (no extension)
  float CompareStep = 0;    // time step, us
  float CompareSpan = 0;    // time span, us
  std::string CompareText;  // the run's description
};

// The record stored for a third run when its name field is empty or blank.
ComparedRun AbsentComparedRun();
// True when `name` marks an absent run: its first five characters are "DUMMY".
bool IsAbsentRunName(std::string_view name);

// The compared variables, in the order of the file's last item (1 to 6): VT, IC, PR, VL, DX,
// LX. The comparison dialog starts with deformation.
inline constexpr int kCompareVariables = 6;
inline constexpr int kDefaultCompareVariable = 5;

struct RunComparison {
  std::array<ComparedRun, kComparedRuns> runs;
  int CompareVariable = kDefaultCompareVariable;
};

// The file's one line, ended by CR LF. REQUIRES: names and descriptions hold no double quote.
std::string RunComparisonLine(const RunComparison& comparison);
// Creates RUNCOMP.SET anew (atomically). Throws ProgramError 61/75 as Workspace::Write does.
void WriteRunComparison(const Workspace& workspace, const RunComparison& comparison);
// Reads the 13 items. Throws ProgramError 53 when the file is missing, 62 when it holds too
// few items, and 52 ("Bad filename or number") when the compared variable is not 1 to 6.
RunComparison ReadRunComparison(const Workspace& workspace);

}  // namespace vortanx
