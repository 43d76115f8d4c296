// The grid of a parameter sweep: each --vary option gives one axis of values for one value of
// the parameter set; the rows are the product of the axes, the last axis varying fastest.
//
// VALUES: "a:b:n" (n values evenly spaced from a to b, both included; n = 1 gives a),
// "a:b:n:log" (geometric spacing, a and b above 0) or a list "v1,v2,...". Every value is
// rounded as a parameter file holds it (StoredValue), so a row runs exactly like the file
// written with that row's values.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/command_error.h"

namespace vortanx {

// Bad input of a design-study command: what() is the one-line message for the user.
class StudyUsageError : public UsageError {
 public:
  using UsageError::UsageError;
};

struct GridAxis {
  int value = 0;              // the value number, 1 to 22
  std::vector<float> values;  // stored values, in the order given
};

// The most rows a sweep runs unless told otherwise, and the most values of one axis.
inline constexpr std::uint64_t kDefaultMostRows = 1'000'000;
inline constexpr long long kMostAxisValues = 10'000'000;

class Grid {
 public:
  Grid() = default;
  explicit Grid(std::vector<GridAxis> axes) : axes_(std::move(axes)) {}

  const std::vector<GridAxis>& axes() const { return axes_; }
  // The number of rows, the product of the axis lengths (saturated at UINT64_MAX).
  std::uint64_t Rows() const;
  // `base` with the values of row `row` (1 to Rows()) put in.
  ParameterSet Variant(const ParameterSet& base, std::uint64_t row) const;

 private:
  std::vector<GridAxis> axes_;
};

// One --vary option, "PARAM=VALUES". Throws StudyUsageError naming what is wrong: an unknown
// name (listing the valid ones), malformed values, n below 1 or above kMostAxisValues, a log
// range through 0, a value that does not fit a single-precision number.
GridAxis ParseVary(std::string_view option);

// The checks of a whole sweep before anything runs. Throws StudyUsageError for a value twice
// varied, more than `mostRows` rows, a value outside the limits of the parameter entry (unless
// `outsideLimits`), or a variant of more than 1000 data points.
void CheckGrid(const ParameterSet& base, const Grid& grid, std::uint64_t mostRows,
               bool outsideLimits);

// What a design-study command says of a file that failed: "FILE: words", the file named once
// (not again when the words name it already). The words are the error handler's line.
std::string FileFailure(const std::string& fileName, const std::exception& error);

// A number of the command line: the whole text must be a decimal number (sign, point and
// exponent optional). Empty when it is not one.
std::optional<double> ParseNumberArgument(std::string_view text);

// A value of the parameter `name` as typed on the command line: a number in its entered unit,
// or a number with a unit of its kind ("50mm", "5kV": params/value_units.h), in the entered
// unit. Empty when it is not a number; throws StudyUsageError for a unit of another kind. A
// name that is no parameter takes a plain number.
std::optional<double> ParseValueArgument(std::string_view name, std::string_view text);

}  // namespace vortanx
