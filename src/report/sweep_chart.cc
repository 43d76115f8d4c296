/*
 * Turns the text of a sweep CSV into a checked table and draws one result column of it against one
 * varied parameter. ParseSweepCsv fixes the table's shape, and the later steps index its rows by
 * header position without checking widths again. DrawSweepChart then resolves the requested names
 * to column indices, gathers the rows into lines keyed by the other parameters, builds the series
 * and legend from those lines, and lays out the page. Data that cannot be charted is refused with
 * SweepRefused in the first two of these steps, before a canvas exists.
 */
#include "report/sweep_chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "report/chart.h"
#include "study/csv_records.h"
#include "study/variant.h"

namespace vortanx {
namespace {

// Axis titles of the sweep's result columns and the base units of the parameters.
struct Label {
  const char* column;
  // A whole axis title in kResultTitles, but a bare unit in kParameterUnits.
  const char* title;
};
constexpr Label kResultTitles[] = {
    {"points", "Points"},
    {"end_time_us", "End time (µs)"},
    {"deformation_mm", "Final radial growth (mm)"},
    {"current_peak_kA", "Current peak (kA)"},
    {"pressure_peak_MPa", "Pressure peak (MPa)"},
    {"velocity_peak_m_s", "Velocity peak (m/s)"},
    {"bank_energy_J", "Bank energy (J)"},
    {"plastic_work_J", "Plastic work (J)"},
    {"efficiency_pct", "Efficiency (%)"},
    {"init_factor", "InitFactor"},
};
// A parameter without an entry here is shown as a plain number, with no unit in titles, legend or
// note.
constexpr Label kParameterUnits[] = {
    {"VBank", "V"},       {"CBank", "µF"},     {"RBank", "ohm"},     {"LBank", "µH"},
    {"ODC", "m"},         {"Pitch", "m"},      {"RHOC", "ohm-m"},    {"RCoil", "ohm"},
    {"LCoil", "µH"},      {"TubeLength", "m"}, {"ODT", "m"},         {"Thickness", "m"},
    {"Density", "kg/m³"}, {"RHOT", "ohm-m"},   {"Strength", "N/m²"}, {"TimeStep", "µs"},
    {"TimeSpan", "µs"},
};
// Limits the lines for single rows only; the heading and the "more rows" line come on top, so a
// note has at most 12 lines.
constexpr std::size_t kMostNoteLines = 10;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char can hold for
           // non-ASCII bytes, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The base unit of a parameter of the parameter file, or "" for a plain number.
std::string UnitOf(const std::string& name) {
  for (const Label& l : kParameterUnits)
    if (SameName(l.column, name)) return l.title;
  return "";
}

// A parameter's value as a legend or a note says it: "CBank = 50 µF".
std::string ParameterValue(const std::string& name, const std::string& value) {
  const std::string unit = UnitOf(name);
  return name + " = " + value + (unit.empty() ? "" : " " + unit);
}

// The number of a field, or NaN for an empty field or one that is not a number.
double NumberOf(const std::string& field) {
  const char* begin = field.c_str();
  while (*begin == ' ') ++begin;
  if (*begin == '\0') return NAN;
  char* end = nullptr;
  // strtod stops at the first character that does not fit, so "3e" yields 3 with "e" left over;
  // the check on `end` below turns that into NaN.
  const double v = std::strtod(begin, &end);
  while (*end == ' ') ++end;
  // strtod also reads "nan" and "inf", and returns infinity on overflow; isfinite rejects all of
  // these, so a result other than NaN is a finite number.
  return *end == '\0' && std::isfinite(v) ? v : NAN;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  // The separator is added only once `out` holds text, so empty items at the front leave no
  // separator behind.
  for (const std::string& s : items) out += (out.empty() ? "" : separator) + s;
  return out;
}

// `x` is a finite number; `y` may be NaN, but only where `failed` is set.
struct ChartPoint {
  double x, y;
  bool failed;
};

}  // namespace

// Keeps the spelling it is given. The chart passes the name from the CSV's header, so a request
// for "vbank" is still titled "VBank (V)".
std::string ParameterTitle(const std::string& name) {
  const std::string unit = UnitOf(name);
  return unit.empty() ? name : name + " (" + unit + ")";
}

// With duplicate names the first column wins.
std::optional<std::size_t> SweepTable::ColumnOf(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (SameName(columns[i], name)) return i;
  return std::nullopt;
}

SweepTable ParseSweepCsv(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  std::optional<std::vector<std::vector<std::string>>> parsed = CsvRecords(text);
  if (!parsed) throw SweepRefused(file + ": a quoted field is not closed");
  std::vector<std::vector<std::string>> records = std::move(*parsed);
  if (records.empty()) throw SweepRefused(file + ": no header line (it is empty)");
  SweepTable table;
  table.columns = records[0];
  const auto ending = table.ColumnOf("ending");
  // The tests run in order: once column 0 is known to be `row`, `ending` stands at index 1 or
  // later, which keeps the parameter range below valid, and the bounds test guards the read of the
  // column after it.
  if (!SameName(table.columns[0], "row") || !ending || *ending + 1 >= table.columns.size() ||
      !SameName(table.columns[*ending + 1], "message"))
    throw SweepRefused(file + ": not a sweep CSV (its header does not start with row, " +
                       "the varied parameters, ending, message)");
  // The parameters are what stands between `row` and `ending`: in
  // "row,VBank,CBank,ending,message", `ending` is 3 and columns 1 and 2 are taken. An empty range
  // passes here, but ResolveColumns then refuses whatever x is asked for.
  table.parameters.assign(table.columns.begin() + 1, table.columns.begin() + *ending);
  for (std::size_t r = 1; r < records.size(); ++r) {
    // Later code reads each row at indices taken from the header, so a shorter row would be read
    // past its end.
    if (records[r].size() != table.columns.size())
      throw SweepRefused(file + ": line " + std::to_string(r + 1) + " has " +
                         std::to_string(records[r].size()) + " fields, the header " +
                         std::to_string(table.columns.size()));
    table.rows.push_back(std::move(records[r]));
    table.lines.push_back(r + 1);
  }
  if (table.rows.empty()) throw SweepRefused(file + ": no rows under the header");
  return table;
}

namespace {

// Where the chart's values stand in a row.
struct SweepColumns {
  std::size_t x = 0, y = 0, ending = 0, message = 0;
  std::vector<std::size_t> key;  // a row's line: the group first, then the other parameters
};

SweepColumns ResolveColumns(const SweepTable& table, const SweepChartRequest& request) {
  const std::string varied = Joined(table.parameters, ", ");
  // Finds a varied parameter's column or refuses, with the option's name in the message.
  // Parameters stand at 1 to parameters.size(): index 0 is `row`, and anything higher is `ending`,
  // `message` or a result, so "points" is refused although the column exists.
  auto parameter = [&](const std::string& name, const char* option) {
    const auto i = table.ColumnOf(name);
    if (!i || *i == 0 || *i > table.parameters.size())
      throw SweepRefused(std::string(option) + " " + name + ": not a varied parameter of " +
                         request.source + " (it varies " + varied + ")");
    return *i;
  };
  SweepColumns c;
  c.x = parameter(request.x, "--x");
  // Follows from the header check in ParseSweepCsv: with two parameters, `ending` is 3 and
  // `message` is 4.
  c.ending = table.parameters.size() + 1;
  c.message = c.ending + 1;
  const auto y = table.ColumnOf(request.y);
  // Results are the columns after `message`; a name found at or before it, such as a parameter's,
  // is refused too.
  if (!y || *y <= c.message) {
    std::vector<std::string> results(table.columns.begin() + c.message + 1, table.columns.end());
    throw SweepRefused("--y " + request.y + ": not a result column of " + request.source +
                       " (it has " + Joined(results, ", ") + ")");
  }
  c.y = *y;
  if (!request.group.empty()) {
    const std::size_t group = parameter(request.group, "--group");
    // Compares indices, not names, so "vbank" and "VBank" count as the same parameter.
    if (group == c.x)
      throw SweepRefused("--group " + request.group + ": the same parameter as --x");
    c.key.push_back(group);
  }
  // The remaining parameters join the key in column order, skipping x and the group already
  // placed. With A, B and C varied, x = A and group = C, the key is C, B.
  for (std::size_t k = 1; k <= table.parameters.size(); ++k)
    if (k != c.x && std::find(c.key.begin(), c.key.end(), k) == c.key.end()) c.key.push_back(k);
  return c;
}

// Key values in numeric order where both are numbers.
struct KeyLess {
  // Both keys must have the same length, as keys built from one SweepColumns do. Numeric order
  // puts "50" before "100", which text order would reverse. "50" and "50.0" are equal as numbers,
  // so their text decides and they stay separate lines.
  bool operator()(const std::vector<std::string>& a, const std::vector<std::string>& b) const {
    for (std::size_t i = 0; i < a.size(); ++i) {
      const double x = NumberOf(a[i]), y = NumberOf(b[i]);
      if (x != y && !std::isnan(x) && !std::isnan(y)) return x < y;
      if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
  }
};

struct SweepLines {
  std::map<std::vector<std::string>, std::vector<ChartPoint>, KeyLess> lines;
  std::vector<std::string> note;  // the rows without a result, the first few of them
  // Counts every failed row, including those the note leaves out.
  std::size_t failedRows = 0;
};

// A field as a message quotes it: cut to a few dozen characters.
std::string Quoted(const std::string& field) {
  constexpr std::size_t kMostQuoted = 40;
  return "'" + (field.size() > kMostQuoted ? field.substr(0, kMostQuoted) + "..." : field) + "'";
}

// The number in column `column` of row `r`; NaN for an empty field where `emptyAllowed`.
// Throws SweepRefused naming the line, the row and the column for a field that is not a finite
// number (text, nan, inf).
double FieldNumber(const SweepTable& table, std::size_t r, std::size_t column, bool emptyAllowed,
                   const std::string& source) {
  const std::string& field = table.rows[r][column];
  const double v = NumberOf(field);
  // Only a blank field may pass as NaN. The text "nan" also gives NaN but is refused, even in a
  // row without a result.
  if (!std::isnan(v) || (emptyAllowed && field.find_first_not_of(' ') == std::string::npos))
    return v;
  throw SweepRefused(source + ": line " + std::to_string(table.lines[r]) + " (row " +
                     Quoted(table.rows[r][0]) + "), column " + table.columns[column] + ": " +
                     (field.empty() ? "no number" : Quoted(field) + " is not a number"));
}

SweepLines CollectLines(const SweepTable& table, const SweepColumns& c, const std::string& source) {
  SweepLines out;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    std::vector<std::string> key;
    for (std::size_t k : c.key) {
      // Called only for its refusal. The key keeps the field's text, so the legend shows the value
      // as the CSV writes it, and KeyLess gets nothing but numbers to order.
      FieldNumber(table, r, k, false, source);
      key.push_back(row[k]);
    }
    const double x = FieldNumber(table, r, c.x, false, source);
    const std::string& ending = row[c.ending];
    const bool failed = FailedEnding(ending);
    // A row without a result may leave its numbers empty; a row with one must give it.
    out.lines[key].push_back({x, FieldNumber(table, r, c.y, failed, source), failed});
    // Rows with a result stop at the first test and are not counted. Failed rows are all counted,
    // but from the eleventh on they add no line of their own.
    if (!failed || ++out.failedRows > kMostNoteLines) continue;
    std::vector<std::string> values;
    for (std::size_t k = 1; k <= table.parameters.size(); ++k)
      values.push_back(ParameterValue(table.columns[k], row[k]));
    out.note.push_back("Row " + row[0] + " (" + Joined(values, ", ") + "): " + EndingWords(ending) +
                       (row[c.message].empty() ? "" : ", " + row[c.message]));
  }
  if (out.failedRows > kMostNoteLines)
    out.note.push_back("and " + std::to_string(out.failedRows - kMostNoteLines) +
                       " more rows without a result");
  // Inserted last because the heading needs the final count. With 12 failed rows the note is the
  // heading, ten row lines and "and 2 more rows without a result".
  if (out.failedRows > 0)
    out.note.insert(out.note.begin(), "Hollow markers: rows that ended without a result (" +
                                          std::to_string(out.failedRows) + ")");
  return out;
}

// One line with filled markers per key and the key's failed rows as hollow markers beside it;
// `legend` gets an entry per key.
XYChart ChartOf(const SweepTable& table, const SweepColumns& c, SweepLines& sweep,
                std::vector<LegendEntry>& legend) {
  // The map's order sets the looks: the lowest key gets RunLook(0). Points are sorted in place,
  // which is why `sweep` is not const.
  XYChart chart;
  chart.xTitle = ParameterTitle(table.columns[c.x]);
  chart.yTitle = ResultTitle(table.columns[c.y]);
  // The varied values with a small margin, the ticks inside them: a sweep's first and last
  // values are its own ends, not round numbers to stretch the axis to.
  double xMin = INFINITY, xMax = -INFINITY;
  int index = 0;
  for (auto& [key, points] : sweep.lines) {
    // Rows arrive in file order; without the sort the line would run back and forth across the
    // chart.
    std::sort(points.begin(), points.end(),
              [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
    // Failed points go into a series of their own without a line, so they share the key's look but
    // do not bend its curve.
    XYSeries good, bad;
    good.look = bad.look = RunLook(index);
    good.markers = bad.markers = true;
    bad.line = false;
    for (const ChartPoint& p : points) {
      XYSeries& s = p.failed ? bad : good;
      s.x.push_back(p.x);
      s.y.push_back(p.y);
      s.hollow.push_back(p.failed);
      // Failed points count as well, so a row without a y value still widens the x axis.
      xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
    }
    chart.series.push_back(std::move(good));
    chart.series.push_back(std::move(bad));
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < key.size(); ++i)
      parts.push_back(ParameterValue(table.columns[c.key[i]], key[i]));
    // The key is empty when x is the only varied parameter; the single line then gets no legend
    // entry.
    if (!parts.empty()) legend.push_back({Joined(parts, ", "), RunLook(index), true});
    ++index;
  }
  // Without points xMin stays above xMax, and the range is left unset.
  if (xMin <= xMax) chart.xRange = RangeWithMargin(xMin, xMax, 0.04);
  return chart;
}

}  // namespace

// A column without an entry keeps its own name, so a new result column can be charted before it is
// listed in kResultTitles.
std::string ResultTitle(const std::string& column) {
  for (const Label& l : kResultTitles)
    if (SameName(l.column, column)) return l.title;
  return column;
}

std::string DrawSweepChart(const SweepTable& table, const SweepChartRequest& request,
                           ImageFormat format, FigureSize size) {
  const SweepColumns columns = ResolveColumns(table, request);
  SweepLines sweep = CollectLines(table, columns, request.source);
  std::vector<LegendEntry> legend;
  const XYChart chart = ChartOf(table, columns, sweep, legend);

  Canvas canvas(format, size.width, size.height);
  ChartStyle style;
  // The tighter of width and height sets the font: 1000 by 700 gives 12.5, 2000 by 1400 gives 25,
  // and 5000 by 3500 would give 62.5 but is held at 48. Margins, bands and line heights are
  // multiples of it, so the layout scales along.
  style.font = std::clamp(std::min(size.width / 1000, size.height / 700) * 12.5, 6.0, 48.0);
  const double f = style.font;
  Rect page = Inset({0, 0, size.width, size.height}, 1.5 * f, 1.2 * f, 1.5 * f, 1.2 * f);
  canvas.Text(page.x, page.y, chart.yTitle + " against " + chart.xTitle, style.Title(),
              HAlign::kLeft, VAlign::kTop);
  canvas.Text(page.x, page.y + 2.1 * f,
              request.source + " \u00b7 " + std::to_string(table.rows.size()) + " rows",
              style.Small(), HAlign::kLeft, VAlign::kTop);
  page = BelowBand(page, 3.2 * f, 0.6 * f);
  // A single entry has nothing to be told apart from, so its legend is left out and the chart
  // keeps the space.
  if (legend.size() > 1)
    page = BelowBand(page, DrawLegend(canvas, page.x, page.y, page.w, legend, style), 0.6 * f);
  const double lineHeight = 1.35 * f;
  // The note is anchored to the page's bottom edge and grows upwards: at font 12.5 a line takes
  // 16.875, so three lines start 50.625 above the edge.
  const double noteHeight = lineHeight * sweep.note.size();
  for (std::size_t i = 0; i < sweep.note.size(); ++i)
    canvas.Text(page.x, page.bottom() - noteHeight + lineHeight * i, sweep.note[i], style.Small(),
                HAlign::kLeft, VAlign::kTop);
  // The chart gives up the note's height plus a gap of 0.8 f; without a note it reaches the bottom
  // of the page.
  DrawXYChart(canvas, Inset(page, 0, 0, 0, noteHeight + (sweep.note.empty() ? 0 : 0.8 * f)), chart,
              style);
  return canvas.Finish();
}

}  // namespace vortanx
