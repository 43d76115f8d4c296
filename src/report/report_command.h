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

#include <ostream>
#include <string>
#include <vector>

namespace vortanx {

// `args` are the words after "report". Prints "wrote FILE" on `out`. Returns 0 on success;
// 1 when a file is missing, damaged or cannot be written, or a column is unknown (one line on
// `err`); 2 for bad usage.
int ReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vortanx
