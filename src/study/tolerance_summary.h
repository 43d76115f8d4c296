// The summary of a tolerance study, worked out from the rows of its CSV alone, so that the
// study, the merge of its shards and a reader of the CSV all see the same figures.
//
// - For each result column: the mean, the standard deviation (n - 1 in the denominator) and
//   the 1st, 5th, 50th, 95th and 99th percentiles of the rows that ended normally, with their
//   count. A percentile p of n sorted values x[0..n-1] is x[h] interpolated linearly at
//   h = (n - 1) p (the common "linear" definition).
// - For a target (COLUMN>=V, COLUMN<=V, COLUMN=between:LO:HI, ends included): the share of
//   all samples that meet it, rows that did not end normally counting as not meeting it, with
//   its 95 % Wilson score interval.
// - The rank correlation (Spearman; tied values share their mean rank) of each sampled value
//   with each result column over the rows that ended normally; for each column the sampled
//   values in order of the size of their correlation, largest first. A constant column or
//   value has no correlation.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx {

// A CSV that is not one of a tolerance study, or a damaged row. what() is one line.
class ToleranceCsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A column of a tolerance study's numbers, each the double its CSV field reads as. A running
// study's field is written from a float (as the shortest text that reads back to it, or as a
// parameter file's number item), and the column holds that float: its number is what the text
// reads back as, in half the memory. A column read from text holds doubles.
class ToleranceColumn {
 public:
  enum class Text : std::uint8_t { kShortest, kItem };
  explicit ToleranceColumn(Text text = Text::kShortest) : text_(text) {}

  void Reserve(std::size_t rows);
  // A study's number: the float its field is written from, NaN for an empty field.
  void Add(float written);
  // A number as a field reads (NaN for an empty one); the column holds doubles from then on.
  void Add(double read);

  std::size_t size() const { return doubles_.empty() ? floats_.size() : doubles_.size(); }
  bool Empty(std::size_t row) const { return std::isnan(Key(row)); }
  // The number of the field (NaN where it is empty).
  double operator[](std::size_t row) const;
  // A key for sorting, cheaper than the number: it orders the numbers as they order, and equal
  // numbers have equal keys; unless KeysAreNumbers(), equal numbers may have different keys.
  double Key(std::size_t row) const {
    return doubles_.empty() ? static_cast<double>(floats_[row]) : doubles_[row];
  }
  bool KeysAreNumbers() const { return !doubles_.empty() || text_ == Text::kShortest; }
  // The floats the column holds its numbers as (null where it holds doubles), the number of
  // one of them, and the doubles it holds (null where it holds floats).
  const float* Floats() const { return doubles_.empty() ? floats_.data() : nullptr; }
  double NumberOf(float written) const { return ReadBack(written); }
  double NumberOf(double read) const { return read; }
  const double* Doubles() const { return doubles_.empty() ? nullptr : doubles_.data(); }

 private:
  double ReadBack(float written) const;

  Text text_;
  std::vector<float> floats_;
  std::vector<double> doubles_;
};

// The rows of a tolerance study's CSV.
class ToleranceTable {
 public:
  ToleranceTable() = default;
  // From the header line: "row", the sampled values, then the sweep's result columns.
  // Throws ToleranceCsvError.
  explicit ToleranceTable(std::string_view header);
  // The whole CSV (header and rows; blank lines and lines starting with '#' are skipped).
  static ToleranceTable FromCsv(std::string_view text);

  // Adds one row line (no line end). Throws ToleranceCsvError for a row with another number
  // of fields than the header or a number that does not read.
  void AddRow(std::string_view line);
  // Adds a running study's row without its text: its ending code and the floats its line is
  // written from, the sampled values then the result columns (resultColumns()), NaN for an
  // empty field. The table holds what AddRow of the row's line would.
  void AddRow(std::string_view ending, const std::vector<float>& numbers);

  const std::vector<std::string>& sampledNames() const { return sampledNames_; }
  const std::vector<std::string>& resultColumns() const { return resultColumns_; }
  // Room for `rows` rows in all, so that a study of known size holds no more than its rows.
  void Reserve(std::size_t rows);

  std::size_t rows() const { return endingOf_.size(); }
  const std::string& ending(std::size_t row) const { return endingNames_[endingOf_[row]]; }
  bool normal(std::size_t row) const { return normal_[row]; }
  // Sampled value `v` of row `row`; NaN where the field is empty.
  double sampled(std::size_t v, std::size_t row) const { return sampled_[v][row]; }
  // Result column `c` of row `row`; NaN where the field is empty.
  double result(std::size_t c, std::size_t row) const { return results_[c][row]; }
  const ToleranceColumn& sampledColumn(std::size_t v) const { return sampled_[v]; }
  const ToleranceColumn& resultColumn(std::size_t c) const { return results_[c]; }
  // The index of a result column by name; none for an unknown one.
  std::optional<std::size_t> ColumnOf(std::string_view name) const;

 private:
  void AddEnding(std::string_view ending);

  std::vector<std::string> sampledNames_, resultColumns_;
  std::vector<std::size_t> resultFields_;  // each result column's field after the ending's
  bool coupled_ = false;                   // the CSV of a study of the coupled model
  // A row holds its numbers and the index of its ending among the few distinct ones.
  std::vector<std::string> endingNames_;
  std::vector<std::uint32_t> endingOf_;
  std::vector<bool> normal_;
  std::vector<ToleranceColumn> sampled_, results_;
};

struct ToleranceTarget {
  enum class Kind { kAtLeast, kAtMost, kBetween };
  std::string column;
  Kind kind = Kind::kAtLeast;
  double low = 0, high = 0;  // kAtLeast: low; kAtMost: high; kBetween: both
  bool Meets(double value) const;
  std::string Text() const;  // "deformation_mm>=2"
};

// "COLUMN>=V", "COLUMN<=V" or "COLUMN=between:LO:HI" (LO below HI), COLUMN a numeric result
// column of the sweep CSV. Throws StudyUsageError.
ToleranceTarget ParseToleranceTarget(std::string_view text);

// The 95 % Wilson score interval of `k` successes in `n` trials (n >= 1).
std::pair<double, double> WilsonInterval(std::uint64_t k, std::uint64_t n);

// Percentile p (0 to 1) of sorted values, interpolated as above. REQUIRES: !sorted.empty().
double Percentile(const std::vector<double>& sorted, double p);

// Spearman's rank correlation of two series of equal length; none when either is constant or
// there are fewer than two pairs.
std::optional<double> RankCorrelation(const std::vector<double>& x, const std::vector<double>& y);

struct ColumnSummary {
  std::string column;
  std::size_t count = 0;  // rows that ended normally and hold the column
  double mean = 0, sd = 0;
  double p1 = 0, p5 = 0, p50 = 0, p95 = 0, p99 = 0;
};

struct ColumnCorrelations {
  std::string column;
  // (sampled value, correlation), largest magnitude first; values without one last.
  std::vector<std::pair<std::string, std::optional<double>>> values;
};

struct ToleranceSummary {
  std::size_t rows = 0, normal = 0;
  std::vector<std::pair<std::string, std::size_t>> otherEndings;  // the rest, by ending
  std::vector<ColumnSummary> columns;                             // in CSV order
  std::optional<ToleranceTarget> target;
  std::uint64_t meeting = 0;  // samples that meet the target
  double share = 0, shareLow = 0, shareHigh = 0;
  std::vector<ColumnCorrelations> correlations;  // in CSV order
  std::string chartColumn;                       // the target's column, else deformation_mm
};

// The summary of `table`, its sorts and ranks on up to `jobs` threads (the same summary on any
// number). REQUIRES: a target's column is one of the table's.
ToleranceSummary SummariseTolerance(const ToleranceTable& table,
                                    const std::optional<ToleranceTarget>& target, int jobs = 1);

// The summary as one JSON object (for scripts), ending in a line end: "samples", "normal",
// "endings" (the count of each other ending code), "columns" (per result column: "rows",
// "mean", "sd", "p1", "p5", "p50", "p95", "p99", null where no row ended normally), "target"
// (null, or "text", "meeting", "share", "low", "high") and "correlations" (per result column,
// [value, correlation] pairs in the summary's order, null where there is none). Numbers are
// the shortest texts that read back to the same doubles.
std::string ToleranceSummaryJson(const ToleranceSummary& summary);

// The summary as text for standard output, after the caller's `heading` line(s).
std::string ToleranceSummaryText(const ToleranceSummary& summary, const std::string& heading);

}  // namespace vortanx
