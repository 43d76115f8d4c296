/*
 * Turns --vary options into axes of single-precision values, numbers the rows those axes span and
 * refuses a sweep that cannot run. An option goes from ParseVary to ParseAxisValues, which reads
 * each typed number through ParseValueArgument and passes each result through Stored before it
 * enters an axis. Grid then works only on the finished axes: Rows multiplies their lengths and
 * Variant turns a row number back into one value per axis. CheckGrid is the gate between the two
 * halves and reports the first problem it meets as a StudyUsageError.
 */
#include "study/grid.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "params/limits.h"
#include "params/value_names.h"
#include "params/value_units.h"
#include "platform/number_text.h"
#include "platform/program_error.h"

namespace vortanx {
namespace {

// Keeps empty parts, so "1,,2" gives three parts and the empty one is refused later as a number.
// The parts are views into `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// `text` is the whole VALUES text and serves the message only, so a range is reported as typed,
// not by the computed value that failed.
float Stored(double value, std::string_view name, std::string_view text) {
  const std::optional<float> stored = StoredValue(value);
  if (!stored)
    throw StudyUsageError("a value of " + std::string(name) + "=" + std::string(text) +
                          " does not fit a single-precision number");
  return *stored;
}

std::vector<float> ParseAxisValues(std::string_view name, std::string_view text) {
  const std::string what = std::string(name) + "=" + std::string(text);
  const std::string malformed =
      "malformed VALUES in --vary " + what + " (use a:b:n, a:b:n:log or v1,v2,...)";
  std::vector<float> values;
  // One colon anywhere selects the range form, so "1:2,3" is split at the colon and refused for
  // its two parts.
  if (text.find(':') == std::string_view::npos) {
    for (std::string_view item : Split(text, ',')) {
      const std::optional<double> v = ParseValueArgument(name, item);
      if (!v) throw StudyUsageError(malformed);
      values.push_back(Stored(*v, name, text));
    }
    return values;
  }
  const std::vector<std::string_view> parts = Split(text, ':');
  const bool log = parts.size() == 4 && parts[3] == "log";
  if (parts.size() != 3 && !log) throw StudyUsageError(malformed);
  const std::optional<double> a = ParseValueArgument(name, parts[0]);
  const std::optional<double> b = ParseValueArgument(name, parts[1]);
  long long n = 0;
  // from_chars stops at the first character that is no digit, so "2.5" ends early and fails the
  // end test. An n too large for long long gives result_out_of_range instead, which is let past
  // the malformed check to get the message about too many values.
  const auto [end, ec] = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), n);
  const bool nIsInteger = ec == std::errc() && end == parts[2].data() + parts[2].size();
  if (!a || !b || (!nIsInteger && ec != std::errc::result_out_of_range))
    throw StudyUsageError(malformed);
  if (!nIsInteger || n > kMostAxisValues)
    throw StudyUsageError("more than " + std::to_string(kMostAxisValues) + " values in --vary " +
                          what);
  if (n < 1) throw StudyUsageError("n must be at least 1 in --vary " + what);
  // The geometric formula divides by a and raises b / a to a fraction, so both ends must be
  // positive.
  if (log && !(*a > 0 && *b > 0))
    throw StudyUsageError("a log range needs a and b above 0 in --vary " + what);
  for (long long i = 0; i < n; ++i) {
    double v;
    // The last value is b itself, since the formula could miss it by a rounding error. The n == 1
    // case keeps n - 1 from being a zero divisor.
    if (i == n - 1 && n > 1) {
      v = *b;
    } else if (n == 1) {
      v = *a;
    } else {
      const double t = static_cast<double>(i) / static_cast<double>(n - 1);
      // For 3000:8000:11, i = 1 gives t = 0.1 and 3000 + 5000 * 0.1 = 3500. For 1e-22:1e-18:5:log,
      // i = 1 gives t = 0.25 and a factor of 10000^0.25 = 10, so 1e-21.
      v = log ? *a * std::pow(*b / *a, t) : *a + (*b - *a) * t;
    }
    values.push_back(Stored(v, name, text));
  }
  return values;
}

}  // namespace

std::string FileFailure(const std::string& fileName, const std::exception& error) {
  const auto* programError = dynamic_cast<const ProgramError*>(&error);
  const std::string words = programError ? ReportOf(*programError).line : error.what();
  return words.find(fileName) == std::string::npos ? fileName + ": " + words : words;
}

std::optional<double> ParseNumberArgument(std::string_view text) {
  // from_chars accepts a minus sign but no plus sign, so one plus is dropped here.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+' || text[0] == ' ') return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Tested before the range error, so that trailing characters make even an overflowing number
  // malformed.
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return OutOfRangeValue(text);
  // from_chars reads "nan" as a number, hence the separate test.
  if (ec != std::errc() || std::isnan(value)) return std::nullopt;
  return value;
}

std::optional<double> ParseValueArgument(std::string_view name, std::string_view text) {
  const std::optional<int> k = ValueNumberOf(name);
  if (!k) return ParseNumberArgument(text);
  // A refusal is thrown with its own words, so callers see an empty result only for text that is
  // no number.
  TypedValue typed = ParseTypedValue(*k, text);
  if (!typed.refusal.empty()) throw StudyUsageError(typed.refusal);
  return typed.value;
}

std::uint64_t Grid::Rows() const {
  // Starting at 1 gives a grid without axes one row, the base set itself.
  std::uint64_t rows = 1;
  for (const GridAxis& axis : axes_) {
    const std::uint64_t n = axis.values.size();
    // Dividing the maximum by n finds the overflow before the multiplication could wrap; n != 0
    // guards that division.
    if (n != 0 && rows > std::numeric_limits<std::uint64_t>::max() / n)
      return std::numeric_limits<std::uint64_t>::max();
    rows *= n;
  }
  return rows;
}

ParameterSet Grid::Variant(const ParameterSet& base, std::uint64_t row) const {
  ParameterSet set = base;
  // Reads row - 1 as a number whose digits are the axis positions, the last axis being the lowest
  // digit. With axes of 2 and 3 values, row 5 gives index 4: 4 % 3 = 1 picks the second value of
  // the last axis, then 4 / 3 = 1 picks the second of the first. Row 0 would wrap, and an empty
  // axis would divide by zero.
  std::uint64_t index = row - 1;
  for (auto axis = axes_.rbegin(); axis != axes_.rend(); ++axis) {
    const std::uint64_t n = axis->values.size();
    set.Value(axis->value) = axis->values[index % n];
    index /= n;
  }
  return set;
}

GridAxis ParseVary(std::string_view option) {
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == option.size())
    throw StudyUsageError("--vary needs PARAM=VALUES, not '" + std::string(option) + "'");
  const std::string_view name = option.substr(0, equals);
  const std::optional<int> number = ValueNumberOf(name);
  if (!number)
    throw StudyUsageError("unknown parameter '" + std::string(name) +
                          "' (valid: " + ValueNameList() + ")");
  GridAxis axis;
  axis.value = *number;
  // Passes the name as the table spells it, so messages for "vbank=..." say VBank. Value numbers
  // start at 1, the table at 0.
  axis.values = ParseAxisValues(kValueNames[*number - 1], option.substr(equals + 1));
  return axis;
}

void CheckGrid(const ParameterSet& base, const Grid& grid, std::uint64_t mostRows,
               bool outsideLimits) {
  // A time value that is not varied stands as a list of one, so the last loops need no special
  // case.
  std::vector<float> spans = {base.TimeSpan}, steps = {base.TimeStep};
  for (std::size_t i = 0; i < grid.axes().size(); ++i) {
    const GridAxis& axis = grid.axes()[i];
    const char* name = kValueNames[axis.value - 1];
    for (std::size_t j = 0; j < i; ++j)
      if (grid.axes()[j].value == axis.value)
        throw StudyUsageError(std::string(name) + " is varied twice");
    if (!outsideLimits) {
      // The limits are numbered one above the value numbers.
      const int field = axis.value + 1;
      for (float v : axis.values) {
        if (WithinLimits(field, v)) continue;
        const ParameterLimits& l = LimitsOfField(field);
        throw StudyUsageError(std::string(name) + "=" + NumberItem(v) +
                              " is outside the limits of " + l.name +
                              " (Upper Limit: " + l.upperText + ", Lower Limit: " + l.lowerText +
                              "); --outside-limits runs it");
      }
    }
    // Value numbers 21 and 20 are TimeSpan and TimeStep, the two values that the data point check
    // takes.
    if (axis.value == 21) spans = axis.values;
    if (axis.value == 20) steps = axis.values;
  }
  const std::uint64_t rows = grid.Rows();
  if (rows > mostRows)
    throw StudyUsageError("the sweep has " +
                          (rows == std::numeric_limits<std::uint64_t>::max()
                               ? std::string("too many")
                               : std::to_string(rows)) +
                          " rows, more than " + std::to_string(mostRows) + " (--max-rows N)");
  // Checking each span with each step covers every variant without walking the rows. The row check
  // comes first and so also bounds the number of these pairs.
  for (float span : spans) {
    for (float step : steps) {
      if (DataPointsAccepted(span, step)) continue;
      const std::optional<int> points = EntryDataPoints(span, step);
      throw StudyUsageError("a variant with TimeSpan=" + NumberItem(span) +
                            " and TimeStep=" + NumberItem(step) + " has " +
                            (points ? std::to_string(*points) : std::string("too many")) +
                            " data points, more than " + std::to_string(kMaxDataPoints));
    }
  }
}

}  // namespace vortanx
