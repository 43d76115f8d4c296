// CSV text as the study files hold it: records of fields, RFC 4180 quoting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx {

// Splits `text` into records of fields: commas separate fields, a line end (LF, CR or CR LF)
// ends a record, a field in double quotes may hold commas, line ends and doubled quotes.
// Blank lines are skipped. Empty when a quoted field is not closed.
std::optional<std::vector<std::vector<std::string>>> CsvRecords(std::string_view text);

}  // namespace vortanx
