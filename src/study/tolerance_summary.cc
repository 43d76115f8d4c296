#include "study/tolerance_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "platform/number_text.h"
#include "sim/worker_pool.h"
#include "study/csv_records.h"
#include "study/grid.h"
#include "study/text_table.h"
#include "study/tolerance.h"
#include "study/variant.h"

namespace vortanx {
namespace {

constexpr double kZ95 = 1.959963984540054;  // the normal quantile of 0.975

// Result columns ranked at once (see SummariseTolerance): as many as kRankingBytes hold, and
// at least kRankedAtOnce.
constexpr std::size_t kRankedAtOnce = 4;
constexpr std::size_t kRankingBytes = std::size_t{4} << 20;

// The fields of one CSV line (RFC 4180 quoting).
std::vector<std::string> Fields(std::string_view line) {
  std::optional<std::vector<std::vector<std::string>>> records = CsvRecords(line);
  if (!records) throw ToleranceCsvError("a row holds a quoted field that is not closed");
  // An empty line counts as one empty field, so callers can rely on at least one field being
  // there.
  if (records->empty()) return {std::string()};
  return std::move(records->front());
}

// Ranks from 1, with equal values sharing the mean of the places they fill. For {3, 1, 3} the
// order is {1, 0, 2}; the two 3s fill places 2 and 3, so the ranks are {2.5, 1, 2.5}. The values
// must hold no NaN, which would break the ordering the sort needs; CorrelateColumn drops such rows
// first.
std::vector<double> Ranks(const std::vector<double>& x) {
  std::vector<std::size_t> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  std::vector<double> ranks(x.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j + 1 < order.size() && x[order[j + 1]] == x[order[i]]) ++j;
    const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
    for (std::size_t k = i; k <= j; ++k) ranks[order[k]] = mean;
    i = j + 1;
  }
  return ranks;
}

std::string Number(double v) { return ShortestText(v); }

std::string Correlation(double rho) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.3f", rho);
  return text;
}

// The double a number text reads as (ParseNumberArgument's), NaN for no number. A float's text
// has at most 9 digits: a whole number of them, exact in a double, times or over an exact power
// of ten up to 10^22 is one correctly rounded operation, the nearest double to the text.
double ReadNumberText(std::string_view text) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  int count = 0, scale = 0;
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
      if (digits != 0 || c != '0') ++count;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) --scale;
    } else {
      break;
    }
  }
  if (any && count <= 15 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    const bool below = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    int exponent = 0;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9' && exponent < 1000; ++j)
      exponent = exponent * 10 + (text[j] - '0');
    if (j == text.size() && j > i + 1 && text[j - 1] >= '0' && text[j - 1] <= '9') {
      scale += below ? -exponent : exponent;
      i = j;
    }
  }
  if (!any || count > 15 || i != text.size() || scale < -22 || scale > 22) {
    return ParseNumberArgument(text).value_or(NAN);
  }
  const double whole = static_cast<double>(digits);
  const double v = scale >= 0 ? whole * kTens[scale] : whole / kTens[-scale];
  return negative ? -v : v;
}

}  // namespace

void ToleranceColumn::Reserve(std::size_t rows) {
  if (doubles_.empty())
    floats_.reserve(rows);
  else
    doubles_.reserve(rows);
}

double ToleranceColumn::ReadBack(float written) const {
  if (std::isnan(written)) return NAN;
  char text[kNumberTextCapacity];
  const std::size_t length =
      text_ == Text::kShortest
          ? static_cast<std::size_t>(std::to_chars(text, text + sizeof text, written).ptr - text)
          : WriteNumberItem(written, text);
  return ReadNumberText(std::string_view(text, length));
}

void ToleranceColumn::Add(float written) {
  if (doubles_.empty())
    floats_.push_back(written);
  else
    doubles_.push_back(ReadBack(written));
}

void ToleranceColumn::Add(double read) {
  if (floats_.capacity() != 0) {
    doubles_.reserve(floats_.capacity());
    for (float w : floats_) doubles_.push_back(ReadBack(w));
    std::vector<float>().swap(floats_);
  }
  doubles_.push_back(read);
}

double ToleranceColumn::operator[](std::size_t row) const {
  return doubles_.empty() ? ReadBack(floats_[row]) : doubles_[row];
}

ToleranceTable::ToleranceTable(std::string_view header) {
  if (header.ends_with('\r')) header.remove_suffix(1);
  std::vector<std::string> fields = Fields(header);
  // A study of the coupled model ends its rows with the model's name and the largest hoop
  // strain, which the summary takes as one more result.
  coupled_ = fields.size() >= kCoupledColumns.size() &&
             std::equal(kCoupledColumns.begin(), kCoupledColumns.end(),
                        fields.end() - static_cast<std::ptrdiff_t>(kCoupledColumns.size()));
  if (coupled_) fields.resize(fields.size() - kCoupledColumns.size());
  const std::size_t results = kResultColumns.size();
  const bool shaped = fields.size() >= results + 1 && fields[0] == "row" &&
                      std::equal(kResultColumns.begin(), kResultColumns.end(),
                                 fields.end() - static_cast<std::ptrdiff_t>(results));
  if (!shaped)
    throw ToleranceCsvError(
        "not the CSV of a tolerance study (its first line is not "
        "row, the sampled values, ending, message, points, ...)");
  sampledNames_.assign(fields.begin() + 1, fields.end() - static_cast<std::ptrdiff_t>(results));
  resultColumns_.assign(NumericResultColumns().begin(), NumericResultColumns().end());
  resultFields_.clear();
  for (std::size_t c = 0; c < resultColumns_.size(); ++c) resultFields_.push_back(2 + c);
  if (coupled_) {
    resultColumns_.push_back(std::string(kStrainMaxColumn));
    resultFields_.push_back(2 + NumericResultColumns().size() + 1);  // after "model"
  }
  sampled_.assign(sampledNames_.size(), ToleranceColumn(ToleranceColumn::Text::kItem));
  results_.assign(resultColumns_.size(), ToleranceColumn(ToleranceColumn::Text::kShortest));
}

ToleranceTable ToleranceTable::FromCsv(std::string_view text) {
  ToleranceTable table;
  bool header = true;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a last line end, end is npos and end + 1 would wrap to 0, leaving the text as it was
    // and the loop without an end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank and '#' lines are skipped, so that the number in an error is the line's
    // place in the whole text.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    if (header) {
      table = ToleranceTable(line);
      header = false;
      continue;
    }
    try {
      table.AddRow(line);
    } catch (const ToleranceCsvError& e) {
      throw ToleranceCsvError("line " + std::to_string(number) + ": " + e.what());
    }
  }
  if (header) throw ToleranceCsvError("not the CSV of a tolerance study (no header line)");
  return table;
}

void ToleranceTable::AddRow(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::vector<std::string> fields = Fields(line);
  const std::size_t expected =
      1 + sampledNames_.size() + kResultColumns.size() + (coupled_ ? kCoupledColumns.size() : 0);
  if (fields.size() != expected)
    throw ToleranceCsvError("a row of " + std::to_string(fields.size()) + " fields, not " +
                            std::to_string(expected));
  auto number = [](const std::string& field) -> double {
    if (field.empty()) return NAN;
    const std::optional<double> v = ParseNumberArgument(field);
    if (!v) throw ToleranceCsvError("'" + field + "' is not a number");
    return *v;
  };
  for (std::size_t v = 0; v < sampledNames_.size(); ++v) sampled_[v].Add(number(fields[1 + v]));
  const std::size_t at = 1 + sampledNames_.size();
  AddEnding(fields[at]);
  for (std::size_t c = 0; c < resultColumns_.size(); ++c)
    results_[c].Add(number(fields[at + resultFields_[c]]));
}

void ToleranceTable::AddRow(std::string_view ending, const std::vector<float>& numbers) {
  for (std::size_t v = 0; v < sampled_.size(); ++v) sampled_[v].Add(numbers[v]);
  AddEnding(ending);
  for (std::size_t c = 0; c < results_.size(); ++c) results_[c].Add(numbers[sampled_.size() + c]);
}

void ToleranceTable::AddEnding(std::string_view ending) {
  auto known = std::find(endingNames_.begin(), endingNames_.end(), ending);
  if (known == endingNames_.end())
    known = endingNames_.insert(endingNames_.end(), std::string(ending));
  endingOf_.push_back(static_cast<std::uint32_t>(known - endingNames_.begin()));
  normal_.push_back(NormalEnding(ending));
}

void ToleranceTable::Reserve(std::size_t rows) {
  endingOf_.reserve(rows);
  normal_.reserve(rows);
  for (auto& column : sampled_) column.Reserve(rows);
  for (auto& column : results_) column.Reserve(rows);
}

std::optional<std::size_t> ToleranceTable::ColumnOf(std::string_view name) const {
  for (std::size_t c = 0; c < resultColumns_.size(); ++c)
    if (resultColumns_[c] == name) return c;
  return std::nullopt;
}

// Both ends are included, so 3 meets between:2:3. A NaN fails each of these comparisons.
bool ToleranceTarget::Meets(double value) const {
  switch (kind) {
    case Kind::kAtLeast:
      return value >= low;
    case Kind::kAtMost:
      return value <= high;
    case Kind::kBetween:
      return value >= low && value <= high;
  }
  return false;
}

std::string ToleranceTarget::Text() const {
  switch (kind) {
    case Kind::kAtLeast:
      return column + ">=" + Number(low);
    case Kind::kAtMost:
      return column + "<=" + Number(high);
    case Kind::kBetween:
      return column + "=between:" + Number(low) + ":" + Number(high);
  }
  return column;
}

ToleranceTarget ParseToleranceTarget(std::string_view text) {
  const std::string given(text);
  const std::string malformed =
      "--target needs COLUMN>=VALUE, COLUMN<=VALUE or COLUMN=between:LO:HI, not '" + given + "'";
  ToleranceTarget target;
  std::size_t at = text.find_first_of("<>=");
  if (at == std::string_view::npos || at == 0) throw StudyUsageError(malformed);
  target.column = std::string(text.substr(0, at));
  if (!KnownResultColumn(target.column))
    throw StudyUsageError("unknown result column '" + target.column +
                          "' (valid: " + NumericResultColumnList() + ")");
  const std::string_view rest = text.substr(at);
  auto number = [&](std::string_view t) {
    const std::optional<double> v = ParseNumberArgument(t);
    if (!v || !std::isfinite(*v)) throw StudyUsageError(malformed);
    return *v;
  };
  if (rest.starts_with(">=")) {
    target.kind = ToleranceTarget::Kind::kAtLeast;
    target.low = number(rest.substr(2));
  } else if (rest.starts_with("<=")) {
    target.kind = ToleranceTarget::Kind::kAtMost;
    target.high = number(rest.substr(2));
  } else if (rest.starts_with("=between:")) {
    const std::string_view range = rest.substr(9);
    const std::size_t colon = range.find(':');
    if (colon == std::string_view::npos) throw StudyUsageError(malformed);
    target.kind = ToleranceTarget::Kind::kBetween;
    target.low = number(range.substr(0, colon));
    target.high = number(range.substr(colon + 1));
    if (!(target.low < target.high))
      throw StudyUsageError("LO must be below HI in --target " + given);
  } else {
    throw StudyUsageError(malformed);
  }
  return target;
}

// The score interval stays useful for shares near 0 and 1, where one built on p (1 - p) / n alone
// would shrink to nothing. For k = 5 of n = 10 the centre is 0.5 and the half-width 0.263, giving
// 0.237 to 0.763; for k = 0 of 10 it gives 0 to 0.278.
std::pair<double, double> WilsonInterval(std::uint64_t k, std::uint64_t n) {
  const double nn = static_cast<double>(n);
  const double p = static_cast<double>(k) / nn;
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
  const double half = kZ95 / (1 + z2 / nn) * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn));
  // At k = 0 and k = n an end is 0 or 1 exactly; the rounding would miss it by an ulp.
  return {k == 0 ? 0.0 : std::max(0.0, centre - half), k == n ? 1.0 : std::min(1.0, centre + half)};
}

namespace {

// Percentile of the `n` values at(0) <= at(1) <= ...
template <typename At>
double PercentileOf(std::size_t n, At at, double p) {
  const double h = static_cast<double>(n - 1) * p;
  const std::size_t i = static_cast<std::size_t>(std::floor(h));
  if (i + 1 >= n) return at(n - 1);
  return at(i) + (h - static_cast<double>(i)) * (at(i + 1) - at(i));
}

}  // namespace

double Percentile(const std::vector<double>& sorted, double p) {
  return PercentileOf(
      sorted.size(), [&](std::size_t i) { return sorted[i]; }, p);
}

namespace {

// Spearman's correlation of two rankings of the same rows (1-based, ties averaged).
template <typename RankingX, typename RankingY>
std::optional<double> CorrelationOf(const RankingX& rx, const RankingY& ry) {
  if (rx.size() < 2 || rx.size() != ry.size()) return std::nullopt;
  const double mean = (static_cast<double>(rx.size()) + 1) / 2;
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < rx.size(); ++i) {
    const double a = rx[i], b = ry[i];
    sxy += (a - mean) * (b - mean);
    sxx += (a - mean) * (a - mean);
    syy += (b - mean) * (b - mean);
  }
  if (sxx == 0 || syy == 0) return std::nullopt;
  return sxy / std::sqrt(sxx * syy);
}

// The rows that ended normally, in order; held as a list only where some row did not.
class NormalRows {
 public:
  explicit NormalRows(const ToleranceTable& table) : count_(table.rows()) {
    for (std::size_t r = 0; r < table.rows(); ++r)
      if (!table.normal(r)) count_ = 0;
    if (count_ != 0) return;
    for (std::size_t r = 0; r < table.rows(); ++r)
      if (table.normal(r)) list_.push_back(static_cast<std::uint32_t>(r));
    count_ = list_.size();
  }
  std::size_t size() const { return count_; }
  bool All() const { return list_.empty(); }  // row i is the table's row i
  std::uint32_t operator[](std::size_t i) const {
    return list_.empty() ? static_cast<std::uint32_t>(i) : list_[i];
  }

 private:
  std::size_t count_ = 0;
  std::vector<std::uint32_t> list_;
};

// A column's numbers ranked over the rows of `rows`, its keys of type Key (float or double).
// Made, it holds (key, position) entries sorted by key, which give the sorted numbers; Rank()
// then puts the rank of rows[i] (as Ranks gives them: a whole or half number below 2^22, as a
// study has at most a million rows, which a float holds exactly) in entry i, in place.
template <typename Key>
class ColumnRanking {
 public:
  ColumnRanking(const NormalRows& rows, const ToleranceColumn& column, const Key* keys)
      : column_(column), entries_(rows.size()) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      entries_[i] = {keys[rows[i]], static_cast<std::uint32_t>(i)};
    // Equal numbers are equal doubles (but for a -0 beside a 0, which the caller sees to), so
    // their order among themselves changes neither the ranks nor the sorted numbers.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
  }
  std::size_t size() const { return entries_.size(); }
  // Before Rank(): the i-th smallest number, and whether a -0 is among them.
  double Sorted(std::size_t i) const { return column_.NumberOf(entries_[i].key); }
  bool HoldsNegativeZero() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.key == 0 && std::signbit(e.key); });
  }

  void Rank() {
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i;
      while (j + 1 < n && Same(entries_[j].key, entries_[j + 1].key)) ++j;
      const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
      for (std::size_t k = i; k <= j; ++k) entries_[k].key = static_cast<Key>(mean);
      i = j + 1;
    }
    // Each rank to the entry of its position, one cycle of the permutation at a time.
    constexpr std::uint32_t kPlaced = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t start = 0; start < n; ++start) {
      if (entries_[start].position == kPlaced) continue;
      Entry moving = entries_[start];
      for (;;) {
        const std::size_t to = moving.position;
        const Entry next = entries_[to];
        entries_[to] = {moving.key, kPlaced};
        if (to == start) break;
        moving = next;
      }
    }
  }
  // After Rank(): the rank of rows[i].
  double operator[](std::size_t i) const { return entries_[i].key; }

 private:
  // Whether keys a <= b, neighbours in the sort, have the same number.
  bool Same(Key a, Key b) {
    if (a == b) return true;
    if (column_.KeysAreNumbers()) return false;
    // Number items have 7 significant digits: two floats farther apart than a millionth of
    // their size have two numbers.
    const double low = a, high = b;
    if (high - low > 2e-6 * std::max(std::fabs(low), std::fabs(high))) return false;
    if (!(a == last_)) {
      last_ = a;
      lastNumber_ = column_.NumberOf(a);
    }
    const double number = lastNumber_;
    last_ = b;
    lastNumber_ = column_.NumberOf(b);
    return number == lastNumber_;
  }

  struct Entry {
    Key key;
    std::uint32_t position;
  };
  const ToleranceColumn& column_;
  std::vector<Entry> entries_;
  Key last_ = std::numeric_limits<Key>::quiet_NaN();  // the last key read as a number
  double lastNumber_ = 0;
};

// Calls use(ranking) with the ranking of `column` over `rows`, made on its floats or doubles.
template <typename Use>
void WithRanking(const NormalRows& rows, const ToleranceColumn& column, Use use) {
  if (const float* floats = column.Floats()) {
    ColumnRanking<float> ranking(rows, column, floats);
    use(ranking);
  } else {
    ColumnRanking<double> ranking(rows, column, column.Doubles());
    use(ranking);
  }
}

}  // namespace

std::optional<double> RankCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() < 2 || x.size() != y.size()) return std::nullopt;
  return CorrelationOf(Ranks(x), Ranks(y));
}

namespace {

// The summary of result column c from its `n` values in order, at(0) <= at(1) <= ...
template <typename At>
ColumnSummary SummariseSorted(const ToleranceTable& table, std::size_t c, std::size_t n, At at) {
  ColumnSummary s;
  s.column = table.resultColumns()[c];
  s.count = n;
  if (n == 0) return s;
  if (at(0) == at(n - 1)) {
    // A constant column: its mean is its value and its SD 0, without the sums' rounding.
    s.mean = at(0);
    s.p1 = s.p5 = s.p50 = s.p95 = s.p99 = at(0);
    return s;
  }
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += at(i);
  s.mean = sum / static_cast<double>(n);
  double squares = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = at(i) - s.mean;
    squares += d * d;
  }
  s.sd = std::sqrt(squares / static_cast<double>(n - 1));
  s.p1 = PercentileOf(n, at, 0.01);
  s.p5 = PercentileOf(n, at, 0.05);
  s.p50 = PercentileOf(n, at, 0.5);
  s.p95 = PercentileOf(n, at, 0.95);
  s.p99 = PercentileOf(n, at, 0.99);
  return s;
}

ColumnSummary SummariseColumn(const ToleranceTable& table, std::size_t c) {
  const ToleranceColumn& column = table.resultColumn(c);
  std::vector<double> values;
  for (std::size_t r = 0; r < table.rows(); ++r)
    if (table.normal(r) && !column.Empty(r)) values.push_back(column[r]);
  std::sort(values.begin(), values.end());
  return SummariseSorted(table, c, values.size(), [&](std::size_t i) { return values[i]; });
}

// The rank correlation of result column c with sampled value v over the rows that ended
// normally with both numbers.
std::optional<double> CorrelatePair(const ToleranceTable& table, std::size_t c, std::size_t v) {
  const ToleranceColumn &value = table.sampledColumn(v), &result = table.resultColumn(c);
  std::vector<double> x, y;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    if (!table.normal(r) || result.Empty(r) || value.Empty(r)) continue;
    x.push_back(value[r]);
    y.push_back(result[r]);
  }
  return RankCorrelation(x, y);
}

// Column c's correlations, strongest first, from correlations[v] of each sampled value v.
ColumnCorrelations Ordered(const ToleranceTable& table, std::size_t c,
                           const std::vector<std::optional<double>>& correlations) {
  ColumnCorrelations out;
  out.column = table.resultColumns()[c];
  for (std::size_t v = 0; v < table.sampledNames().size(); ++v)
    out.values.emplace_back(table.sampledNames()[v], correlations[v]);
  std::stable_sort(out.values.begin(), out.values.end(), [](const auto& a, const auto& b) {
    if (!b.second) return a.second.has_value();
    if (!a.second) return false;
    return std::fabs(*a.second) > std::fabs(*b.second);
  });
  return out;
}

}  // namespace

ToleranceSummary SummariseTolerance(const ToleranceTable& table,
                                    const std::optional<ToleranceTarget>& target, int jobs) {
  ToleranceSummary s;
  s.rows = table.rows();
  for (std::size_t r = 0; r < table.rows(); ++r) {
    if (table.normal(r)) {
      ++s.normal;
      continue;
    }
    auto it = std::find_if(s.otherEndings.begin(), s.otherEndings.end(),
                           [&](const auto& e) { return e.first == table.ending(r); });
    if (it == s.otherEndings.end())
      s.otherEndings.emplace_back(table.ending(r), 1);
    else
      ++it->second;
  }
  // The sorts of the columns and the ranks are independent jobs, each writing its own place, so
  // the summary is the same on any number of threads.
  const std::size_t columns = table.resultColumns().size();
  const std::size_t values = table.sampledNames().size();
  s.columns.resize(columns);
  std::vector<std::vector<std::optional<double>>> correlations(
      columns, std::vector<std::optional<double>>(values));
  // Where every row that ended normally holds every number (as a study's rows do), each pair
  // correlates over those rows: each column is ranked once, then each pair is one pass over two
  // rankings. Else each pair takes its own rows and ranks them.
  const NormalRows rows(table);
  bool complete = true;
  for (std::size_t i = 0; i < rows.size() && complete; ++i) {
    const std::uint32_t r = rows[i];
    for (std::size_t c = 0; c < columns && complete; ++c)
      complete = !table.resultColumn(c).Empty(r);
    for (std::size_t v = 0; v < values && complete; ++v)
      complete = !table.sampledColumn(v).Empty(r);
  }
  if (complete) {
    // The sampled values' rankings are kept, as floats, for every column's correlations.
    std::vector<std::vector<float>> ranks(values);
    RunJobs(values, jobs, [&](std::size_t v, std::size_t) {
      WithRanking(rows, table.sampledColumn(v), [&](auto& ranking) {
        ranking.Rank();
        ranks[v].resize(ranking.size());
        for (std::size_t i = 0; i < ranking.size(); ++i)
          ranks[v][i] = static_cast<float>(ranking[i]);
      });
    });
    // Each result column is ranked, summarised and correlated with every sampled value in one
    // job that lets its ranking go at its end. A ranking takes 8 bytes a row, so that a big
    // study ranks no more than kRankedAtOnce at a time: beside the sampled values' rankings the
    // summary then needs 8 * kRankedAtOnce bytes a row (or kRankingBytes in all).
    const std::size_t atOnce =
        std::max(kRankedAtOnce, kRankingBytes / std::max<std::size_t>(1, 8 * rows.size()));
    const int threads = static_cast<int>(std::min<std::size_t>(atOnce, std::max(jobs, 1)));
    RunJobs(columns, threads, [&](std::size_t c, std::size_t) {
      WithRanking(rows, table.resultColumn(c), [&](auto& ranking) {
        // A result column's sort gives its summary too, unless it holds a -0 beside a 0, whose
        // order among equals the sort of its own numbers decides.
        if (ranking.HoldsNegativeZero()) {
          s.columns[c] = SummariseColumn(table, c);
        } else {
          s.columns[c] = SummariseSorted(table, c, ranking.size(),
                                         [&](std::size_t i) { return ranking.Sorted(i); });
        }
        ranking.Rank();
        for (std::size_t v = 0; v < values; ++v)
          correlations[c][v] = CorrelationOf(ranks[v], ranking);
      });
    });
  } else {
    RunJobs(columns * (values + 1), jobs, [&](std::size_t job, std::size_t) {
      const std::size_t c = job / (values + 1), k = job % (values + 1);
      if (k == values) {
        s.columns[c] = SummariseColumn(table, c);
      } else {
        correlations[c][k] = CorrelatePair(table, c, k);
      }
    });
  }
  for (std::size_t c = 0; c < columns; ++c)
    s.correlations.push_back(Ordered(table, c, correlations[c]));
  s.target = target;
  s.chartColumn = target ? target->column : "deformation_mm";
  if (target && s.rows > 0) {
    const ToleranceColumn& column = table.resultColumn(*table.ColumnOf(target->column));
    for (std::size_t r = 0; r < table.rows(); ++r)
      if (table.normal(r) && !column.Empty(r) && target->Meets(column[r])) ++s.meeting;
    s.share = static_cast<double>(s.meeting) / static_cast<double>(s.rows);
    std::tie(s.shareLow, s.shareHigh) = WilsonInterval(s.meeting, s.rows);
  }
  return s;
}

namespace {

std::string JsonNumber(double v) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  (void)ec;  // 32 characters hold any double
  return std::string(text, end);
}

// A JSON string of a text the study makes (names and codes: printable ASCII, no control
// characters), quotes and backslashes escaped.
std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

std::string ToleranceSummaryJson(const ToleranceSummary& s) {
  std::string j = "{\"samples\": " + std::to_string(s.rows) +
                  ", \"normal\": " + std::to_string(s.normal) + ", \"endings\": {";
  for (std::size_t i = 0; i < s.otherEndings.size(); ++i)
    j += (i ? ", " : "") + JsonText(s.otherEndings[i].first) + ": " +
         std::to_string(s.otherEndings[i].second);
  j += "}, \"columns\": {";
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const ColumnSummary& c = s.columns[i];
    j += (i ? ", " : "") + JsonText(c.column) + ": {\"rows\": " + std::to_string(c.count);
    const std::pair<const char*, double> figures[] = {
        {"mean", c.mean}, {"sd", c.sd},   {"p1", c.p1},  {"p5", c.p5},
        {"p50", c.p50},   {"p95", c.p95}, {"p99", c.p99}};
    for (const auto& [name, v] : figures)
      j += std::string(", \"") + name + "\": " + (c.count ? JsonNumber(v) : "null");
    j += "}";
  }
  j += "}, \"target\": ";
  if (s.target)
    j += "{\"text\": " + JsonText(s.target->Text()) +
         ", \"meeting\": " + std::to_string(s.meeting) + ", \"share\": " + JsonNumber(s.share) +
         ", \"low\": " + JsonNumber(s.shareLow) + ", \"high\": " + JsonNumber(s.shareHigh) + "}";
  else
    j += "null";
  j += ", \"correlations\": {";
  for (std::size_t i = 0; i < s.correlations.size(); ++i) {
    const ColumnCorrelations& c = s.correlations[i];
    j += (i ? ", " : "") + JsonText(c.column) + ": [";
    for (std::size_t k = 0; k < c.values.size(); ++k)
      j += (k ? ", [" : "[") + JsonText(c.values[k].first) + ", " +
           (c.values[k].second ? JsonNumber(*c.values[k].second) : "null") + "]";
    j += "]";
  }
  return j + "}}\n";
}

std::string ToleranceSummaryText(const ToleranceSummary& s, const std::string& heading) {
  std::string text = heading;
  text += "ended normally: " + std::to_string(s.normal) + " of " + std::to_string(s.rows);
  for (const auto& [ending, count] : s.otherEndings)
    text += ", " + EndingWords(ending) + ": " + std::to_string(count);
  text += "\n\n";
  std::vector<std::vector<std::string>> rows = {
      {"column", "rows", "mean", "SD", "1 %", "5 %", "50 %", "95 %", "99 %"}};
  for (const ColumnSummary& c : s.columns) {
    if (c.count == 0) {
      rows.push_back({c.column, "0", "-", "-", "-", "-", "-", "-", "-"});
      continue;
    }
    rows.push_back({c.column, std::to_string(c.count), Number(c.mean), Number(c.sd), Number(c.p1),
                    Number(c.p5), Number(c.p50), Number(c.p95), Number(c.p99)});
  }
  text += TextTable(rows);
  if (s.target) {
    text += "\ntarget " + s.target->Text() + ": " + std::to_string(s.meeting) + " of " +
            std::to_string(s.rows) + " samples meet it, " + PercentText(s.share) +
            " (95 % interval " + PercentText(s.shareLow) + " to " + PercentText(s.shareHigh) + ")";
    if (s.normal < s.rows)
      text += "; the " + std::to_string(s.rows - s.normal) +
              " rows that did not end normally count as not meeting it";
    text += "\n";
  }
  text += "\nrank correlation (Spearman) of the sampled values with each result, largest first:\n";
  rows.clear();
  for (const ColumnCorrelations& c : s.correlations) {
    std::vector<std::string> row = {c.column};
    for (const auto& [name, rho] : c.values)
      if (rho) row.push_back(name + " " + Correlation(*rho));
    // A row with only its column name found no correlation at all; with fewer than two normal rows
    // there were no pairs to compare, which is shown as a dash.
    if (row.size() == 1) row.push_back(s.normal < 2 ? "-" : "constant");
    rows.push_back(std::move(row));
  }
  text += TextTable(rows);
  return text;
}

}  // namespace vortanx
