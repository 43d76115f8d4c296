/*
 * Measures how strongly chosen results depend on each input value. A base set is run together with
 * copies in which one value is moved down or up by a relative step, and the changes in the results
 * become elasticities, relative change of result over relative change of value. The command checks
 * the request, base file and outputs first, runs all sets as one batch, prints the table and then
 * writes the CSV and chart. A side that could not move or did not end normally counts as missing,
 * not as zero, through sorting, text and CSV alike.
 */
#include "study/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "params/limits.h"
#include "params/value_names.h"
#include "platform/command_error.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/output_file.h"
#include "sim/worker_pool.h"
#include "study/grid.h"
#include "study/study_outputs.h"
#include "study/sweep.h"
#include "study/text_table.h"

namespace vortanx {
namespace {

// Empty parts are kept, so CheckStudy gets to see them: "a,,b" gives "a", "" and "b", and an empty
// list gives one empty part.
std::vector<std::string> SplitColumns(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    // With no comma left npos is passed as the length, and substr takes the rest.
    parts.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// The elasticity from the base point (x0, y0) and the points the sides give.
std::optional<double> Elasticity(double x0, double y0, std::optional<std::pair<double, double>> lo,
                                 std::optional<std::pair<double, double>> hi) {
  // Both are divisors below, and a relative change from 0 has no meaning.
  if (y0 == 0 || x0 == 0) return std::nullopt;
  // The base point stands in for a missing side, which makes the difference one-sided; with both
  // missing the points coincide and the next test returns nothing.
  const auto a = lo ? *lo : std::make_pair(x0, y0);
  const auto b = hi ? *hi : std::make_pair(x0, y0);
  if (b.first == a.first) return std::nullopt;
  // With x0=100, y0=50, low (95, 48) and high (105, 53) this is (5/50) / (10/100) = 1: the result
  // moves in proportion to the value.
  return ((b.second - a.second) / y0) / ((b.first - a.first) / x0);
}

// Empty for a side that ran normally, which Note() takes as nothing to say.
std::string SideText(const SensitivitySide& side, const std::string& direction) {
  if (!side.ran) return direction + ": at a limit";
  if (side.result.Normal()) return "";
  return direction + " run: " + EndingWords(side.result.ending) +
         (side.result.message.empty() ? "" : " (" + side.result.message + ")");
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  // Inner quotes are doubled and line breaks become blanks, so a row stays on one line of the
  // file: x "y", z is written as "x ""y"", z".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return quoted + '"';
}

std::string Optional(const std::optional<double>& v) { return v ? ShortestText(*v) : ""; }

}  // namespace

std::optional<double> SensitivityRow::Result(const SensitivitySide& side,
                                             const std::string& column) const {
  // An abnormal ending gives no result, whatever numbers the run left behind.
  if (!side.ran || !side.result.Normal()) return std::nullopt;
  return ResultColumn(side.result, column);
}

std::string SensitivityRow::Note() const {
  std::string note;
  for (const std::string& part : {SideText(low, "low"), SideText(high, "high")})
    if (!part.empty()) note += (note.empty() ? "" : "; ") + part;
  // Replaces the two "at a limit" texts: for a base of 0 the step is 0 as well, so no limit held
  // the sides back.
  if (!low.ran && !high.ran && base == 0) note = "0 cannot move by a relative step";
  return note;
}

std::pair<std::optional<float>, std::optional<float>> MovedValues(const ParameterSet& base, int k,
                                                                  double step) {
  const double v = base.Value(k);
  const ParameterLimits& limits = LimitsOfField(k + 1);
  // fabs keeps "down" the smaller one for negative values too: -2 with a step of 0.05 has a delta
  // of 0.1 and gives -2.1 and -1.9.
  const double delta = step * std::fabs(v);
  // Each side is cut at its limit, then rounded to what the file stores. With an upper limit of
  // 100 and a step of 0.05, a base of 98 moves up to 100 instead of 102.9.
  std::optional<float> down = StoredValue(std::max(v - delta, double(limits.lower)));
  std::optional<float> up = StoredValue(std::min(v + delta, double(limits.upper)));
  // After cutting and rounding a side may lie on the base or past it, as for a base already at its
  // limit. Such a side is dropped, so a side that runs always differs from the base.
  if (down && !(*down < base.Value(k))) down.reset();
  if (up && !(*up > base.Value(k))) up.reset();
  return {down, up};
}

// Throws for a step that vanishes in the stored precision; returns a warning, or "", for one that
// does change the values but is small against the tolerance.
std::string CheckSensitivityStep(const ParameterSet& base, double step) {
  const std::string pct = ShortestText(step * 100) + " %";
  for (int k = 1; k <= kSensitivityValues; ++k) {
    const double v = base.Value(k);
    if (v == 0) continue;
    const ParameterLimits& limits = LimitsOfField(k + 1);
    const double delta = step * std::fabs(v);
    // A side that a limit stops is not the step's doing; a side that stays on its value
    // without one is.
    for (const double moved : {v - delta, v + delta}) {
      if (moved < double(limits.lower) || moved > double(limits.upper)) continue;
      // Compared after rounding to single precision: a step of 1E-9 moves 100 to 100.0000001,
      // which is stored as 100 again.
      const std::optional<float> stored = StoredValue(moved);
      if (stored && double(*stored) == v)
        throw StudyUsageError("a step of " + pct + " does not change " + kValueNames[k - 1] + "=" +
                              NumberItem(base.Value(k)) +
                              " as a parameter file stores it (7 significant digits)");
    }
  }
  // For a Tolerance of 0.01 the bound is 0.001, so a step of 0.0005 (0.05 %) brings the warning.
  if (step < double(base.Tolerance) / 10)
    return "a step of " + pct + " is below a tenth of the set's energy balance tolerance " +
           "(Tolerance=" + NumberItem(base.Tolerance) +
           "): the runs do not resolve results that finely, so the elasticities may be noise";
  return "";
}

SensitivityStudy RunSensitivity(const ParameterSet& base, const std::vector<std::string>& columns,
                                double step, const RunMethod& method, int jobs,
                                const std::atomic<bool>* cancel) {
  SensitivityStudy study;
  study.setName = base.SetName;
  study.columns = columns;
  study.step = step;
  // The base run takes index 0, and results[0] below relies on it.
  std::vector<ParameterSet> sets = {base};
  std::vector<SensitivityRow> rows;
  std::vector<std::pair<std::size_t, SensitivitySide*>> where;  // set index -> side
  // Sized before any address is taken: `where` holds pointers into these rows, and growing the
  // vector later would leave them dangling.
  rows.resize(kSensitivityValues);
  for (int k = 1; k <= kSensitivityValues; ++k) {
    SensitivityRow& row = rows[k - 1];
    row.value = k;
    row.base = base.Value(k);
    const auto [down, up] = MovedValues(base, k, step);
    for (auto [moved, side] : {std::make_pair(down, &row.low), std::make_pair(up, &row.high)}) {
      // A dropped side adds no set, so the place of a run cannot be worked out from k and is noted
      // in `where`.
      if (!moved) continue;
      side->ran = true;
      side->value = *moved;
      ParameterSet set = base;
      set.Value(k) = *moved;
      where.emplace_back(sets.size(), side);
      sets.push_back(set);
    }
  }
  std::vector<VariantResult> results = RunVariants(sets, method, jobs, cancel);
  study.runs = static_cast<int>(sets.size());
  study.base = results[0];
  // Has to come before the sort below, which moves rows and would leave these pointers on the
  // wrong values.
  for (auto& [index, side] : where) side->result = std::move(results[index]);

  for (SensitivityRow& row : rows) {
    for (const std::string& column : columns) {
      // Without a normal base run all elasticities stay empty; the study is still returned, and
      // SensitivityCommand refuses it.
      const std::optional<double> y0 =
          study.base.Normal() ? ResultColumn(study.base, column) : std::nullopt;
      // The points use the values as stored, so a side cut by a limit or rounded is measured over
      // the distance it really moved.
      std::optional<std::pair<double, double>> lo, hi;
      if (const auto y = row.Result(row.low, column))
        lo = std::make_pair(double(row.low.value), *y);
      if (const auto y = row.Result(row.high, column))
        hi = std::make_pair(double(row.high.value), *y);
      row.elasticity.push_back(y0 ? Elasticity(row.base, *y0, lo, hi) : std::nullopt);
      // False when a side is missing; SensitivityText marks such an elasticity with "*".
      row.central.push_back(lo && hi);
    }
  }
  // Largest magnitude of the first column first, missing ones last: 0.3, none, -1.2 become -1.2,
  // 0.3, none. Two missing ones compare as equal, which a strict ordering needs, and the stable
  // sort then keeps them in value order. At least one column is required, as elasticity[0] is
  // read.
  std::stable_sort(rows.begin(), rows.end(), [](const SensitivityRow& a, const SensitivityRow& b) {
    const std::optional<double>& ea = a.elasticity[0];
    const std::optional<double>& eb = b.elasticity[0];
    if (!eb) return ea.has_value();
    if (!ea) return false;
    return std::fabs(*ea) > std::fabs(*eb);
  });
  study.rows = std::move(rows);
  return study;
}

std::string SensitivityCsv(const SensitivityStudy& study) {
  std::string text = "value,base,low,high,low_ending,high_ending";
  for (const std::string& c : study.columns)
    text += "," + c + "_elasticity," + c + "_low," + c + "_high";
  text += ",note\n";
  // Says "limit" for a base of 0 as well; the note column tells the two cases apart.
  auto ending = [](const SensitivitySide& s) { return s.ran ? s.result.ending : "limit"; };
  for (const SensitivityRow& row : study.rows) {
    text += std::string(kValueNames[row.value - 1]) + "," + NumberItem(row.base) + "," +
            (row.low.ran ? NumberItem(row.low.value) : "") + "," +
            (row.high.ran ? NumberItem(row.high.value) : "") + "," + ending(row.low) + "," +
            ending(row.high);
    // Three fields a column in the heading's order, blank where there is no number, so the note
    // stays under its heading.
    for (std::size_t c = 0; c < study.columns.size(); ++c)
      text += "," + Optional(row.elasticity[c]) + "," +
              Optional(row.Result(row.low, study.columns[c])) + "," +
              Optional(row.Result(row.high, study.columns[c]));
    // The note can carry a run's own message, hence the quoting.
    text += "," + CsvField(row.Note()) + "\n";
  }
  return text;
}

std::string SensitivityText(const SensitivityStudy& study) {
  std::string text = study.setName + ": each value moved by " + ShortestText(study.step * 100) +
                     " % down and up, " + std::to_string(study.runs) +
                     " runs; base run: " + EndingWords(study.base.ending);
  for (const std::string& c : study.columns)
    if (study.base.Normal()) text += ", " + c + "=" + Optional(ResultColumn(study.base, c));
  text += "\n\n";
  // Two header lines: each output column's name over its three columns (elasticity, the low
  // and the high run's result), then the columns' own names.
  std::vector<std::vector<std::string>> table(2);
  table[0] = {"", "", "", ""};
  table[1] = {"value", "base", "low", "high"};
  for (const std::string& c : study.columns) {
    // The two empty cells keep the next column's name over its own three columns.
    table[0].insert(table[0].end(), {c, "", ""});
    table[1].insert(table[1].end(), {"elasticity", "low", "high"});
  }
  table[1].push_back("note");
  // A side that could not move says "limit" (a value of 0 has no step at all: "-").
  auto cell = [](const SensitivityRow& row, const SensitivitySide& side, std::optional<double> v) {
    if (!side.ran) return std::string(row.base == 0 ? "-" : "limit");
    // A side that ran without giving a result shows how its run ended in place of a number.
    return v ? ShortestText(*v) : EndingWords(side.result.ending);
  };
  // Elasticities to four significant digits: the CSV has them in full.
  auto elasticity = [](double e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", e);
    return std::string(buf);
  };
  for (const SensitivityRow& row : study.rows) {
    std::vector<std::string> line = {kValueNames[row.value - 1], NumberItem(row.base),
                                     row.low.ran ? NumberItem(row.low.value) : "-",
                                     row.high.ran ? NumberItem(row.high.value) : "-"};
    for (std::size_t c = 0; c < study.columns.size(); ++c) {
      const std::optional<double>& e = row.elasticity[c];
      // The star goes only on an elasticity that exists; a missing one is a plain "-".
      line.push_back(!e ? std::string("-") : elasticity(*e) + (row.central[c] ? "" : "*"));
      line.push_back(cell(row, row.low, row.Result(row.low, study.columns[c])));
      line.push_back(cell(row, row.high, row.Result(row.high, study.columns[c])));
    }
    line.push_back(row.Note());
    table.push_back(std::move(line));
  }
  text += TextTable(table);
  // Repeats the condition for the star, so the footnote appears exactly when a star was printed.
  bool oneSided = false;
  for (const SensitivityRow& row : study.rows)
    for (std::size_t c = 0; c < study.columns.size(); ++c)
      oneSided = oneSided || (row.elasticity[c] && !row.central[c]);
  if (oneSided) text += "* one-sided: from the base run and the one side that ran normally\n";
  return text;
}

namespace {

// What a study runs on, checked before the first run.
struct CheckedStudy {
  std::vector<std::string> columns;
  // A fraction, not a percentage; 5 % stands when the request names no step.
  double step = 0.05;
  ParameterSet base;
  std::string stepWarning;  // "" when the step suits the set
  StudyOutputs outputs;
};

CheckedStudy CheckStudy(const Workspace& workspace, const SensitivityRequest& request) {
  CheckedStudy study;
  if (request.output.empty()) throw StudyUsageError("no --output COLUMN[,COLUMN...] given");
  study.columns = SplitColumns(request.output);
  for (const std::string& c : study.columns) {
    if (KnownResultColumn(c)) continue;
    throw StudyUsageError("unknown result column '" + c + "' (valid: " + NumericResultColumnList() +
                          ")");
  }
  if (!request.step.empty()) {
    const std::optional<double> pct = ParseNumberArgument(request.step);
    // Written as a negated range so that a NaN is refused too. At 100 the low side would be 0; an
    // accepted 5 becomes 0.05 below.
    if (!pct || !(*pct > 0 && *pct < 100))
      throw StudyUsageError("--step needs a percentage above 0 and below 100, not '" +
                            request.step + "'");
    study.step = *pct / 100;
  }
  study.outputs = CheckStudyOutputs(workspace, request.csv, request.chart);
  try {
    study.base = ReadParameterFile(workspace, request.parameterFile);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(request.parameterFile, e));
  }
  study.stepWarning = CheckSensitivityStep(study.base, study.step);
  return study;
}

// Writes the CSV and the chart, both or neither. The chart is drawn before any file is
// written, so a chart that cannot be drawn leaves no CSV behind either.
void WriteStudyFiles(const SensitivityRequest& request, const CheckedStudy& checked,
                     const SensitivityStudy& study, std::ostream& out) {
  std::vector<OutputFile> files;
  if (!checked.outputs.csv.empty()) files.push_back({checked.outputs.csv, SensitivityCsv(study)});
  if (!checked.outputs.chart.empty()) {
    try {
      // The caller supplies the drawing function and may leave it empty. Throwing inside the try
      // gives that case the same CommandFailure as a drawing that fails.
      if (!request.drawChart) throw std::runtime_error("no chart drawing in this program");
      files.push_back({checked.outputs.chart, request.drawChart(study, request.chart)});
    } catch (const std::exception& e) {
      throw CommandFailure(FileFailure(request.chart, e));
    }
  }
  WriteOutputs(files);
  // Reported after WriteOutputs has returned, so a failed write prints no "wrote" line.
  for (const OutputFile& file : files) out << "wrote " << file.path.string() << '\n';
}

}  // namespace

int SensitivityCommand(const Workspace& workspace, const SensitivityRequest& request,
                       std::ostream& out, std::ostream& err) {
  const CheckedStudy checked = CheckStudy(workspace, request);
  if (!checked.stepWarning.empty()) err << "warning: " << checked.stepWarning << '\n';
  // Zero or less asks for the program's default number of threads.
  const int jobs = request.jobs > 0 ? request.jobs : DefaultJobs();
  const SensitivityStudy study = RunSensitivity(checked.base, checked.columns, checked.step,
                                                RunMethod(request.autoStart, request.model), jobs);
  // Known only now, because the base runs in the same batch as the moved sets. Thrown before the
  // table is printed or a file written, since without a base result no elasticity exists.
  if (!study.base.Normal())
    throw CommandFailure("the base set's own run gives no result (" +
                         EndingWords(study.base.ending) +
                         (study.base.message.empty() ? "" : ": " + study.base.message) +
                         "), so no change can be measured against it");
  // Printed before the files are written, so the results are on `out` even if writing them fails.
  out << SensitivityText(study);
  WriteStudyFiles(request, checked, study, out);
  return 0;
}

}  // namespace vortanx
