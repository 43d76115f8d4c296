// The "TEXT FOR PLOT" dialogs, in which the user accepts or edits the text rows of the plot
// screens before they are drawn.
//
// The plot text dialog (window 6) offers three lines: the bank line prepared in PlotText line
// 1, the run's description, and an empty line 3; the run's name stands beside line 2. The
// comparison text dialog (window 7) offers the comparison's title line and the three compared
// runs' descriptions, their names beside them. Both start their result from the fields' first
// texts, so leaving with Escape keeps those.
#pragma once

#include <array>
#include <string>

#include "app/program.h"

namespace vortanx {

// Reads PlotText lines 1 and 3 and the current set's Description and SetName; sets PlotText
// lines 1 to 3.
void PlotTextDialog(Program& program);

// Shows the comparison's title line (ComparisonTitle) and `compareText` 1 to 3 with `compareName` 1
// to 3 beside them; sets PlotTitle and PlotText lines 1 to 3.
void ComparisonTextDialog(Program& program, int compareVariable,
                          const std::array<std::string, 3>& compareName,
                          const std::array<std::string, 3>& compareText);

}  // namespace vortanx
