// Plain text tables for the design-study commands' standard output: columns padded to their
// widest cell, two blanks apart, no trailing blanks.
#pragma once

#include <string>
#include <vector>

namespace vortanx {

// The rows (the first is the header) as lines, each ending in '\n'. A row may be shorter than
// the others. Widths count bytes, except that each UTF-8 sequence counts as one column.
std::string TextTable(const std::vector<std::vector<std::string>>& rows);

// A float as the shortest text that reads back to the same single-precision value (the
// sweep CSV's number form).
std::string ShortestText(double value);

// A share (0 to 1) as a percentage with one decimal: "12.5 %".
std::string PercentText(double share);

}  // namespace vortanx
