/*
 * Turns a RunComparison into one line of items and back. Writer and reader walk the same order,
 * name, step, span and text for each run and then the variable, so a change to one side needs the
 * same change to the other.
 */
#include "plot/run_comparison_file.h"

#include "platform/item_file.h"
#include "platform/program_error.h"

namespace vortanx {

ComparedRun AbsentComparedRun() { return {"DUMMY.PAR", 100, 100, ""}; }

// A name shorter than five characters is compared whole, so "DUMM" or an empty name is not absent.
bool IsAbsentRunName(std::string_view name) { return name.substr(0, 5) == "DUMMY"; }

std::string RunComparisonLine(const RunComparison& c) {
  ItemWriter w;
  for (const ComparedRun& run : c.runs)
    w.Text(run.CompareName).Number(run.CompareStep).Number(run.CompareSpan).Text(run.CompareText);
  w.Integer(c.CompareVariable);
  return w.Line();
}

void WriteRunComparison(const Workspace& workspace, const RunComparison& comparison) {
  workspace.Write(kRunComparisonFile, RunComparisonLine(comparison));
}

RunComparison ReadRunComparison(const Workspace& workspace) {
  // The read stands outside the try, so a missing file's fault passes through unchanged, naming
  // the file as spelled here.
  ItemReader r(workspace.Read("RunComp.SET"));
  RunComparison c;
  try {
    for (ComparedRun& run : c.runs) {
      run.CompareName = r.ReadText();
      run.CompareStep = r.ReadSingle();
      run.CompareSpan = r.ReadSingle();
      run.CompareText = r.ReadText();
    }
    c.CompareVariable = r.ReadInteger();
  } catch (const ProgramError& e) {
    // Too few items or a number out of range: the words name the file.
    throw ProgramError::FileFault(e.code(), std::string(kRunComparisonFile) + ": " + e.detail());
  }
  if (c.CompareVariable < 1 || c.CompareVariable > kCompareVariables)
    throw ProgramError(kBadFileName, std::string(kRunComparisonFile) + ": compared variable " +
                                         std::to_string(c.CompareVariable) + " is not 1 to 6");
  return c;
}

}  // namespace vortanx
