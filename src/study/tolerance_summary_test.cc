#include "study/tolerance_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "platform/number_text.h"
#include "sim/simulation.h"
#include "study/grid.h"
#include "study/tolerance.h"
#include "study/variant.h"

namespace vortanx {
namespace {

// A small study's CSV: five rows that ended normally (deformations 0.5, 1, 3, 2, 4 mm for
// VBank 4800 to 5200), one that did not converge (its 9 mm is no result) and one outside the
// limits (no numbers). Every other result column holds the same numbers.
std::string SmallCsv() {
  // The codes come from EndingName, as in a real row, so a renamed code changes this CSV with it.
  const std::string complete = EndingName(RunEnding::kDeformationComplete);
  const std::string noconv = EndingName(RunEnding::kNoConvergence);
  std::string csv = "# a comment line, skipped\n";
  csv += CsvHeader({1}) + "\n";
  const struct {
    int vBank;
    std::string ending;
    const char* deformation;
  } rows[] = {{4800, complete, "0.5"}, {4900, complete, "1"}, {5000, complete, "3"},
              {5100, complete, "2"},   {5200, complete, "4"}, {5300, noconv, "9"}};
  int row = 0;
  for (const auto& r : rows) {
    // The fields follow CsvHeader: row, VBank, ending, message, then ten numbers, 14 in all. The
    // bank energy field repeats the deformation. The quoted message has a comma inside, and these
    // rows end in CR LF while the header ends in LF, so the reader must cope with both.
    csv += std::to_string(++row) + "," + std::to_string(r.vBank) + "," + r.ending +
           ",\"A MESSAGE, WITH A COMMA\",200,100," + r.deformation + ",1,1,1," + r.deformation +
           ",1,1,1e-20\r\n";
  }
  // Laid out as CsvRow writes a row not run: the seven commas after the message leave points to
  // velocity peak empty, then come the bank energy 1, two more empty fields and the start factor.
  csv +=
      "7,25000," + std::string(kOutsideLimitsEnding) + ",VBank=25000 is outside,,,,,,,1,,,1e-20\n";
  return csv;
}

TEST(ToleranceSummary, FiguresAreThoseOfTheCsvRows) {
  const ToleranceTable table = ToleranceTable::FromCsv(SmallCsv());
  // Fatal checks, because the lines below index into the table and the summary.
  ASSERT_EQ(table.rows(), 7u);
  ASSERT_EQ(table.sampledNames(), std::vector<std::string>{"VBank"});
  const ToleranceSummary s = SummariseTolerance(table, ParseToleranceTarget("deformation_mm>=2"));
  EXPECT_EQ(s.rows, 7u);
  EXPECT_EQ(s.normal, 5u);
  ASSERT_EQ(s.otherEndings.size(), 2u);
  EXPECT_EQ(s.otherEndings[1], std::make_pair(std::string(kOutsideLimitsEnding), std::size_t{1}));

  // The index from ColumnOf serves both s.columns and s.correlations.
  const ColumnSummary& d = s.columns[*table.ColumnOf("deformation_mm")];
  // Sorted: 0.5 1 2 3 4; percentile p at h = 4 p between neighbours.
  EXPECT_EQ(d.count, 5u);
  // The sum is 10.5 over 5 rows. The squared deviations 2.56, 1.21, 0.01, 0.81 and 3.61 add up to
  // 8.2, and the SD divides them by n - 1 = 4.
  EXPECT_DOUBLE_EQ(d.mean, 2.1);
  EXPECT_DOUBLE_EQ(d.sd, std::sqrt(8.2 / 4));
  // h = 0.04, so the value lies 4 % of the way from 0.5 to 1: 0.52. For p95, h = 3.8 lies between
  // 3 and 4 and gives 3.8.
  EXPECT_DOUBLE_EQ(d.p1, 0.52);
  EXPECT_DOUBLE_EQ(d.p5, 0.6);
  EXPECT_DOUBLE_EQ(d.p50, 2);
  EXPECT_DOUBLE_EQ(d.p95, 3.8);
  EXPECT_DOUBLE_EQ(d.p99, 3.96);
  // The bank energy column holds a number in the row outside the limits too; it is no result.
  EXPECT_EQ(s.columns[*table.ColumnOf("bank_energy_J")].count, 5u);
  // A constant column has its value as mean and every percentile, and an SD of 0.
  const ColumnSummary& f = s.columns[*table.ColumnOf("init_factor")];
  // Compared exactly: a mean that picked up rounding error from the sum, or a tiny SD left over
  // from it, would fail.
  EXPECT_EQ(f.mean, 1e-20);
  EXPECT_EQ(f.sd, 0);
  EXPECT_EQ(f.p99, 1e-20);

  // 3 of 7 samples reach 2 mm: the row that did not converge (9 mm) and the row outside the
  // limits count as not reaching it. Wilson's interval for 3 of 7 at 95 %.
  EXPECT_EQ(s.meeting, 3u);
  EXPECT_DOUBLE_EQ(s.share, 3.0 / 7);
  EXPECT_NEAR(s.shareLow, 0.15822, 1e-4);
  EXPECT_NEAR(s.shareHigh, 0.74954, 1e-4);

  // Ranks of the deformations 1 2 4 3 5 against VBank 1 2 3 4 5: 1 - 6 * 2 / (5 * 24).
  const ColumnCorrelations& rho = s.correlations[*table.ColumnOf("deformation_mm")];
  // One entry for each sampled value, here VBank alone.
  ASSERT_EQ(rho.values.size(), 1u);
  EXPECT_NEAR(*rho.values[0].second, 0.9, 1e-12);
  // The points column is 200 in each normal row. Ranks without spread have no correlation, so the
  // value is empty, and the text below says "constant".
  EXPECT_FALSE(s.correlations[*table.ColumnOf("points")].values[0].second);

  // The heading is taken as it stands, with its own line end; the first expected piece spans the
  // heading and the line after it.
  const std::string text = ToleranceSummaryText(s, "HEADING\n");
  for (const std::string& words : std::vector<std::string>{
           std::string("HEADING\nended normally: 5 of 7, ") +
               "no convergence: 1, outside limits: 1\n",
           std::string("target deformation_mm>=2: 3 of 7 samples meet it, 42.9 % (95 % interval "
                       "15.8 % to 75.0 %); the 2 rows that did not end normally count as not "
                       "meeting it\n"),
           std::string("VBank +0.900"), std::string("constant")})
    EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
}

TEST(ToleranceSummary, TheSameOnAnyNumberOfThreads) {
  const ToleranceTable table = ToleranceTable::FromCsv(SmallCsv());
  const auto target = ParseToleranceTarget("deformation_mm>=2");
  const ToleranceSummary one = SummariseTolerance(table, target, 1);
  for (int jobs : {2, 5, 64}) {
    const ToleranceSummary many = SummariseTolerance(table, target, jobs);
    EXPECT_EQ(ToleranceSummaryJson(many), ToleranceSummaryJson(one)) << jobs;
    EXPECT_EQ(ToleranceSummaryText(many, "H\n"), ToleranceSummaryText(one, "H\n")) << jobs;
  }
}

// The correlations and the figures are those of their definitions (RankCorrelation over the
// rows that ended normally with both numbers, percentiles of the sorted values), with ties,
// with a -0 beside a 0, and with a row that ended normally without one of its numbers.
TEST(ToleranceSummary, CorrelationsAndFiguresAreThoseOfTheirDefinitions) {
  std::mt19937 random(5);
  for (bool gap : {false, true}) {
    const std::string complete = EndingName(RunEnding::kDeformationComplete);
    std::string csv = CsvHeader({1, 2}) + "\n";
    for (int row = 1; row <= 400; ++row) {
      auto number = [&](int ties) { return std::to_string(int(random() % ties) - ties / 4); };
      std::string results;
      for (std::size_t c = 0; c < NumericResultColumns().size(); ++c) {
        std::string field = number(c == 0 ? 7 : 1000);
        if (c == 1 && row % 9 == 0) field = "-0";
        if (gap && c == 2 && row == 17) field = "";
        results += "," + field;
      }
      csv += std::to_string(row) + "," + number(5) + "," + number(300) + "," +
             (row % 13 == 0 ? EndingName(RunEnding::kNoConvergence) : complete) + ",M" + results +
             "\n";
    }
    const ToleranceTable table = ToleranceTable::FromCsv(csv);
    const ToleranceSummary s = SummariseTolerance(table, std::nullopt, 4);
    for (std::size_t c = 0; c < table.resultColumns().size(); ++c) {
      std::vector<double> sorted;
      for (std::size_t r = 0; r < table.rows(); ++r)
        if (table.normal(r) && !std::isnan(table.result(c, r)))
          sorted.push_back(table.result(c, r));
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(s.columns[c].count, sorted.size());
      EXPECT_EQ(s.columns[c].p5, Percentile(sorted, 0.05)) << c;
      EXPECT_EQ(s.columns[c].p50, Percentile(sorted, 0.5)) << c;
      for (const auto& [name, rho] : s.correlations[c].values) {
        const std::size_t v = name == table.sampledNames()[0] ? 0 : 1;
        std::vector<double> x, y;
        for (std::size_t r = 0; r < table.rows(); ++r)
          if (table.normal(r) && !std::isnan(table.result(c, r))) {
            x.push_back(table.sampled(v, r));
            y.push_back(table.result(c, r));
          }
        EXPECT_EQ(rho, RankCorrelation(x, y)) << c << " " << name << " gap " << gap;
      }
    }
  }
}

TEST(ToleranceSummary, JsonForScripts) {
  const ToleranceTable table = ToleranceTable::FromCsv(SmallCsv());
  const std::string json =
      ToleranceSummaryJson(SummariseTolerance(table, ParseToleranceTarget("deformation_mm>=2")));
  // The pieces are compared as text, so they also fix key order and spacing. The SD stops before
  // its last digits and the correlation at 0.9, which leaves room for rounding in the final
  // places.
  for (const char* part :
       {"{\"samples\": 7, \"normal\": 5, \"endings\": {\"no-convergence\": 1, \"outside-limits\": "
        "1}",
        "\"deformation_mm\": {\"rows\": 5, \"mean\": 2.1, \"sd\": 1.43178210632763",
        "\"p1\": 0.52, \"p5\": 0.6, \"p50\": 2, \"p95\": 3.8, \"p99\": 3.96}",
        "\"target\": {\"text\": \"deformation_mm>=2\", \"meeting\": 3, \"share\": "
        "0.42857142857142855, ",
        "\"deformation_mm\": [[\"VBank\", 0.9", "\"points\": [[\"VBank\", null]]"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " in\n" << json;
  EXPECT_EQ(json.back(), '\n');
  // A table with a header and no rows: figures that do not exist must come out as null, since JSON
  // has no NaN.
  const ToleranceSummary none = SummariseTolerance(ToleranceTable(CsvHeader({1})), std::nullopt);
  const std::string empty = ToleranceSummaryJson(none);
  EXPECT_NE(empty.find("\"mean\": null"), std::string::npos) << empty;
  EXPECT_NE(empty.find("\"target\": null"), std::string::npos) << empty;
}

TEST(ToleranceSummary, TargetsAndTheirRefusals) {
  const ToleranceTarget between = ParseToleranceTarget("current_peak_kA=between:40:50");
  // Both ends of a between target belong to it.
  EXPECT_TRUE(between.Meets(40));
  EXPECT_TRUE(between.Meets(50));
  EXPECT_FALSE(between.Meets(50.001));
  EXPECT_EQ(between.Text(), "current_peak_kA=between:40:50");
  const ToleranceTarget most = ParseToleranceTarget("efficiency_pct<=12.5");
  EXPECT_TRUE(most.Meets(12.5));
  EXPECT_FALSE(most.Meets(13));
  EXPECT_EQ(ParseToleranceTarget("deformation_mm>=2").Text(), "deformation_mm>=2");
  // Each text is paired with words its message must hold. "ending" is a real column but holds
  // text, so it is refused like an unknown one.
  const char* refused[][2] = {
      {"deformation_mm", "--target needs COLUMN>=VALUE"},
      {"deformation_mm>2", "--target needs"},
      {"deformation_mm>=x", "--target needs"},
      {"deformation_mm=2", "--target needs"},
      {"depth>=2", "unknown result column 'depth'"},
      {"ending>=2", "unknown result column"},
      {"deformation_mm=between:3:2", "LO must be below HI"},
      {"deformation_mm=between:3", "--target needs"},
  };
  for (const auto& [text, words] : refused) {
    try {
      ParseToleranceTarget(text);
      // Reached only when the parser did not throw. The failure is recorded and the loop goes on
      // to the next text.
      ADD_FAILURE() << text << " was taken";
    } catch (const StudyUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << text << ": " << e.what();
    }
  }
}

TEST(ToleranceSummary, WilsonIntervalAtTheEnds) {
  // With no hits the upper end is z^2 / (n + z^2) = 3.8415 / 13.8415 = 0.27753, and ten hits of
  // ten mirror it. The outer ends are compared exactly, so no rounding residue may remain at 0 or
  // 1.
  const auto [low0, high0] = WilsonInterval(0, 10);
  EXPECT_EQ(low0, 0);
  EXPECT_NEAR(high0, 0.27753, 1e-4);
  const auto [low10, high10] = WilsonInterval(10, 10);
  EXPECT_NEAR(low10, 1 - 0.27753, 1e-4);
  EXPECT_EQ(high10, 1);
}

TEST(ToleranceSummary, RankCorrelationSharesRanksOfTies) {
  // Ranks of x: 1.5 1.5 3 4; of y: 1 2 3 4.
  const double r = *RankCorrelation({1, 1, 2, 3}, {10, 20, 30, 40});
  EXPECT_NEAR(r, 4.5 / std::sqrt(4.5 * 5), 1e-12);
  // The y values fall by unequal steps, but their ranks fall evenly, hence exactly -1.
  EXPECT_NEAR(*RankCorrelation({1, 2, 3}, {9, 4, 1}), -1, 1e-12);
  // No correlation exists when one side is constant or when there is a single pair.
  EXPECT_FALSE(RankCorrelation({1, 1, 1}, {1, 2, 3}));
  EXPECT_FALSE(RankCorrelation({1}, {1}));
}

// A column that holds a study's floats gives the number its field's text reads as: the
// shortest text of the float for results, the number item for sampled values (which may read
// as another double than the float's), across magnitudes and signs.
TEST(ToleranceSummary, ColumnsOfFloatsReadAsTheirTexts) {
  std::mt19937 random(7);
  std::vector<float> floats = {0.0f, -0.0f, 1.0f, 0.1f, 5000.0f, 1e-20f, 3.4e38f, 1e-40f, -2.5e-7f};
  for (int i = 0; i < 3000; ++i) {
    const float mantissa = std::uniform_real_distribution<float>(-10, 10)(random);
    floats.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-130, 127)(random)));
  }
  for (ToleranceColumn::Text text :
       {ToleranceColumn::Text::kShortest, ToleranceColumn::Text::kItem}) {
    ToleranceColumn column(text);
    for (float f : floats) column.Add(f);
    column.Add(std::numeric_limits<float>::quiet_NaN());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < floats.size(); ++i) {
      char buf[kNumberTextCapacity];
      const std::string written =
          text == ToleranceColumn::Text::kShortest
              ? std::string(buf, std::to_chars(buf, buf + sizeof buf, floats[i]).ptr)
              : NumberItem(floats[i]);
      const double read = *ParseNumberArgument(written);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(column[i]), std::bit_cast<std::uint64_t>(read))
          << written;
      differ += read != static_cast<double>(floats[i]);
    }
    EXPECT_GT(differ, floats.size() / 2);  // the texts are not the floats' own values
    EXPECT_TRUE(column.Empty(floats.size()));
    // Read from a CSV, the column holds the doubles as they read.
    column.Add(0.1);
    EXPECT_EQ(column[floats.size() + 1], 0.1);
    EXPECT_EQ(column[2], 1.0);
  }
}

// A table fed a study's numbers holds what their lines read as, and so gives their summary:
// here with sampled values that differ as floats but share their number items (tied ranks),
// others a little farther apart, and whole numbers with ties.
TEST(ToleranceSummary, RowsOfNumbersAreThoseOfTheirLines) {
  std::mt19937 random(3);
  const std::string complete = EndingName(RunEnding::kDeformationComplete);
  std::vector<std::vector<float>> rows;
  float vBank = 5000;
  for (int r = 0; r < 400; ++r) {
    // Floats near 5000 are 1/2048 apart, their items' last digit 1/1000.
    for (int steps = std::uniform_int_distribution<int>(1, 30)(random); steps > 0; --steps)
      vBank = std::nextafter(vBank, 6000.0f);
    std::vector<float> row = {vBank, static_cast<float>(200 + r % 7)};
    for (int c = 1; c < 10; ++c)
      row.push_back(std::uniform_real_distribution<float>(0, 10)(random));
    rows.push_back(row);
  }
  std::shuffle(rows.begin(), rows.end(), random);
  ToleranceTable numbers(CsvHeader({1})), lines(CsvHeader({1}));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line = std::to_string(r + 1) + "," + NumberItem(rows[r][0]) + "," + complete +
                       ",," + std::to_string(static_cast<int>(rows[r][1]));
    for (std::size_t c = 2; c < rows[r].size(); ++c) {
      char text[32];
      (line += ',').append(text, std::to_chars(text, text + sizeof text, rows[r][c]).ptr);
    }
    numbers.AddRow(complete, rows[r]);
    lines.AddRow(line);
  }
  const auto target = ParseToleranceTarget("deformation_mm>=5");
  EXPECT_EQ(ToleranceSummaryJson(SummariseTolerance(numbers, target, 3)),
            ToleranceSummaryJson(SummariseTolerance(lines, target, 3)));
}

TEST(ToleranceSummary, DamagedCsvIsRefused) {
  const std::string header = CsvHeader({1});
  const char* damaged[][2] = {
      {"", "no header line"},
      {"row,VBank,deformation_mm\n", "not the CSV of a tolerance study"},
  };
  for (const auto& [text, words] : damaged) {
    try {
      ToleranceTable::FromCsv(text);
      ADD_FAILURE() << text;
    } catch (const ToleranceCsvError& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
  }
  try {
    ToleranceTable::FromCsv(header + "\n1,5000,span,x,200\n");
    ADD_FAILURE();
  } catch (const ToleranceCsvError& e) {
    EXPECT_EQ(std::string(e.what()), "line 2: a row of 5 fields, not 14");
  }
  try {
    // The nine commas bring this row to 14 fields, so it passes the field count and fails on the
    // letters in "2oo".
    ToleranceTable::FromCsv(header + "\n1,5000,span,x,2oo,,,,,,,,,\n");
    ADD_FAILURE();
  } catch (const ToleranceCsvError& e) {
    EXPECT_EQ(std::string(e.what()), "line 2: '2oo' is not a number");
  }
}

}  // namespace
}  // namespace vortanx
