// Tornado charts of sensitivity studies: for each output column, one horizontal bar per value
// of the set-up, from the base run's result to the results of the value moved down and up,
// the values that move the result most on top.
#pragma once

#include <string>

#include "report/canvas.h"
#include "report/run_report.h"
#include "study/sensitivity.h"

namespace vortanx {

// The chart of `study` (one panel per output column) as the bytes of a file in `format`.
// A side that did not run normally has no bar; its row's label says why, and a note under the
// panels lists such rows. Throws DrawingError when cairo or the font fails.
std::string DrawTornadoChart(const SensitivityStudy& study, ImageFormat format, FigureSize size);

// The chart in the format of `fileName`'s extension (.png, .svg, .pdf) at the default size.
// Throws DrawingError for another extension.
std::string DrawSensitivityChartFile(const SensitivityStudy& study, const std::string& fileName);

}  // namespace vortanx
