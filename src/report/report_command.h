// The report command: report figures of stored runs and sweep charts as PNG, SVG or PDF.
//
//   vortanx report NAME[,NAME...] [--units SI|MKS|English] [--out FILE] [--size WxH] [--dir DIR]
//   vortanx report --sweep FILE.csv --x PARAM --y COLUMN [--group PARAM] [--out FILE]
//                  [--size WxH] [--dir DIR]
//
// NAME is a parameter file of workspace DIR (".PAR" added to a name without an extension);
// 1 to 8 runs give one figure. --units defaults to the Units of the workspace's "StartUp.set"
// (SI without one). The format follows the extension of --out; a plain file name
// (for --out and --sweep) is a file of the workspace, a path is taken as it is. The default
// --out is NAME-report.png (names joined by "-") or the CSV's name with "-COLUMN.png", in the
// workspace. The figure is written atomically: a failed command leaves no partial file.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "report/run_report.h"

namespace vortanx {

// The words of one report command, as the command line gives them.
struct ReportRequest {
  std::vector<std::string> names;  // the runs; empty with a sweep
  std::string units;               // "" for the workspace's
  std::string out;                 // "" for the default name
  std::string size;                // WxH; "" for the default size
  std::string dir = ".";
  std::string sweep, x, y, group;  // a sweep chart: its CSV and columns
  bool force = false;              // draw runs whose parameter file is newer than their data
};

// "WxH" with each side from 200 to 10000; empty for any other text.
std::optional<FigureSize> ParseFigureSize(const std::string& text);
// "A,B,C" as its names, in order (an empty name where two commas meet).
std::vector<std::string> SplitRunNames(const std::string& list);

// Draws the figure and prints "wrote FILE" on `out` once it is in place. Returns 0. Throws
// UsageError for bad usage, before anything is read; for a file that is missing, damaged or
// cannot be written, a column that is unknown, the error that says so.
int ReportCommand(const ReportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace vortanx
