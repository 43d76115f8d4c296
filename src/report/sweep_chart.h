// Sweep charts: a result column of a sweep CSV against one varied parameter, one line per
// value of the other varied parameters (the grouping parameter first), with markers.
//
// The CSV is the sweep command's: a header line naming `row`, the varied parameters, then
// `ending`, `message` and the result columns (`points`, `end_time_us`, `deformation_mm`, ...),
// one row per variant. Fields may be quoted as in RFC 4180. Rows whose ending is `fault` or
// `noconv` are drawn as hollow markers off the lines and listed in a note under the chart.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/canvas.h"
#include "report/run_report.h"

namespace vortanx {

// A sweep CSV that cannot be charted, or a column it does not have. what() is one line.
class SweepRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SweepTable {
  std::vector<std::string> columns;
  std::vector<std::string> parameters;  // the varied parameters, in column order
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> lines;  // the line of each row in the file, for messages
  // The index of a column named `name` (any case); none if there is none.
  std::optional<std::size_t> ColumnOf(std::string_view name) const;
};

// Parses a sweep CSV. Throws SweepRefused naming `fileName` for a text without a header line
// holding `row`, `ending` and `message` in that order, a row with another number of fields
// than the header, or a header without rows.
SweepTable ParseSweepCsv(std::string_view text, std::string_view fileName);

struct SweepChartRequest {
  std::string x;       // a varied parameter
  std::string y;       // a result column
  std::string group;   // a varied parameter other than x, or empty
  std::string source;  // the CSV's name, shown under the title
};

// The axis title of a result column of the sweep CSV with its unit ("Final radial growth (mm)");
// the column's name for a column it does not know.
std::string ResultTitle(const std::string& column);

// The axis title of a parameter with its base unit ("VBank (V)"); the name alone for a value
// without a unit.
std::string ParameterTitle(const std::string& name);

// The chart as the bytes of a file in `format`. Throws SweepRefused when x or group is not a
// varied parameter of the table, y is not a result column, or x and group are the same, and,
// naming the line, row and column, for a field of x, y or a varied parameter that is not a
// finite number (y may be empty in a row without a result); DrawingError when cairo fails.
std::string DrawSweepChart(const SweepTable& table, const SweepChartRequest& request,
                           ImageFormat format, FigureSize size);

}  // namespace vortanx
