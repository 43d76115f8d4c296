// Tolerance charts: how the results of a tolerance study scatter.
//
// On the left a histogram of the chart column (the target's, else the final radial growth) over
// the rows that ended normally, with the 5, 50 and 95 % percentiles and the target marked; on
// the right that column against each of the (at most) two sampled values with the largest
// rank correlation with it, one point per row (a regular pick of at most kMostScatterPoints
// rows where there are more). Every axis carries its unit. Rows that did not end normally are
// counted under the title.
#pragma once

#include <string>

#include "report/canvas.h"
#include "report/run_report.h"
#include "study/tolerance_summary.h"

namespace vortanx {

inline constexpr std::size_t kMostScatterPoints = 5000;

// The chart as the bytes of a file in `format`, `title` over it. Throws DrawingError when
// cairo or the font fails.
std::string DrawToleranceChart(const ToleranceTable& table, const ToleranceSummary& summary,
                               const std::string& title, ImageFormat format, FigureSize size);

// The chart in the format of `fileName`'s extension (.png, .svg, .pdf) at the default size.
// Throws DrawingError for another extension.
std::string DrawToleranceChartFile(const ToleranceTable& table, const ToleranceSummary& summary,
                                   const std::string& title, const std::string& fileName);

}  // namespace vortanx
