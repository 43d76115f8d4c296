#include "study/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

#include "params/default_set.h"
#include "params/value_names.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/run_data_file.h"
#include "sim/simulation.h"
#include "sim/start_finder.h"
#include "study/shards.h"
#include "study/sweep_command.h"
#include "study/variant.h"
#include "testing/recording_output.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

std::vector<std::string> SweepLines(const Grid& grid, SweepOptions options,
                                    const ParameterSet& base = DefaultParameterSet()) {
  std::vector<std::string> lines;
  EXPECT_TRUE(RunSweep(base, grid, options, [&](std::string_view l) { lines.emplace_back(l); }));
  return lines;
}

// The comma-separated fields of a CSV row (a quoted field may hold commas).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The shortest text that reads back to the same single, as the CSV writes numbers.
std::string Shortest(double value) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<float>(value)).ptr);
}

// The parameter file of the base set with the varied values replaced by the texts of a CSV
// row, run as `vortanx run` without --display runs it; its results in the CSV's columns.
std::vector<std::string> RunOfRow(const std::vector<std::string>& row,
                                  const std::vector<int>& varied, const ParameterSet& base) {
  TempDir dir;
  const Workspace workspace(dir.path());
  std::string line = "\"ROW\",\"sweep row\"";
  for (int k = 1; k <= kValueCount; ++k) {
    std::string item = NumberItem(base.Value(k));
    for (std::size_t i = 0; i < varied.size(); ++i)
      if (varied[i] == k) item = row[1 + i];
    line += "," + item;
  }
  workspace.Write("ROW.PAR", line + "\r\n");
  RunSettings settings;
  settings.DisplayOption = 2;
  test::RecordingOutput output;
  RunData data;
  std::vector<std::string> result;
  try {
    const RunResult run = RunSimulation(workspace, "ROW.PAR", settings, output, data);
    const int n = run.NPTS;
    // The trailers as the run wrote them into its files (item NPTS + 2: the first maximum, or
    // the last deformation).
    auto trailer = [&](int variable) { return double(SeriesOf(data, variable)[n + 2]); };
    // The message: the last line the run shows before its run time.
    const std::string screen = output.screen;
    const std::size_t runTime = screen.find(" RUN TIME=");
    std::string message;
    std::istringstream before(screen.substr(0, runTime));
    for (std::string l; std::getline(before, l);) {
      const std::size_t first = l.find_first_not_of(' ');
      if (first != std::string::npos && l.find("Calculation Progress") == std::string::npos)
        message = l.substr(first, l.find_last_not_of(' ') - first + 1);
    }
    if (run.ending == RunEnding::kEndOfTimeSpan) message.clear();
    result = {EndingName(run.ending),
              message,
              std::to_string(n),
              Shortest(trailer(kDX) * 1000),
              Shortest(trailer(kIC) / 1000),
              Shortest(trailer(kPR) / 1e6),
              Shortest(trailer(kVL))};
  } catch (const ProgramError& e) {
    result = {"fault", ReportOf(e).line};
  }
  return result;
}

TEST(Sweep, EachRowIsWhatTheRunOfItsValuesGives) {
  // Voltages that end at the end of the span and with the deformation complete (2000 V barely
  // moves the thickest wall), and thin to thick walls; with --outside-limits a bank resistance
  // that makes the circuit overdamped (a fault row).
  const Grid grid({ParseVary("VBank=2000:8000:7"), ParseVary("Thickness=.0005,.001,.0027"),
                   ParseVary("RBank=.005,5")});
  const std::vector<int> varied = VariedValues(grid);
  SweepOptions options;
  options.jobs = 4;
  const std::vector<std::string> lines = SweepLines(grid, options);
  ASSERT_EQ(lines.size(), 42u);
  std::set<std::string> endings;
  for (std::size_t i = 0; i < lines.size(); i += 1) {
    const std::vector<std::string> row = Fields(lines[i]);
    SCOPED_TRACE(lines[i]);
    ASSERT_EQ(row.size(), 1 + varied.size() + kResultColumns.size());
    EXPECT_EQ(row[0], std::to_string(i + 1));
    const std::vector<std::string> run = RunOfRow(row, varied, DefaultParameterSet());
    const std::size_t r = 1 + varied.size();
    endings.insert(row[r]);
    EXPECT_EQ(row[r], run[0]);
    EXPECT_EQ(row[r + 1], run[1]);
    if (run[0] == "fault") continue;
    EXPECT_EQ(row[r + 2], run[2]);
    for (std::size_t c = 0; c < 4; ++c)  // deformation, current, pressure, velocity
      EXPECT_EQ(row[r + 4 + c], run[3 + c]) << kResultColumns[4 + c];
  }
  EXPECT_EQ(endings, (std::set<std::string>{"deformation-complete", "end-of-span", "fault"}));
}

TEST(Sweep, RowsAreTheSameBytesWhateverTheJobsAndShardsMergeToTheWhole) {
  const ParameterSet base = DefaultParameterSet();
  const Grid grid({ParseVary("VBank=3000:8000:11"), ParseVary("CBank=50,100,200")});
  SweepOptions one;
  const std::vector<std::string> whole = SweepLines(grid, one);
  ASSERT_EQ(whole.size(), 33u);
  SweepOptions eight;
  eight.jobs = 8;
  EXPECT_EQ(SweepLines(grid, eight), whole);

  const std::string header = CsvHeader(VariedValues(grid));
  const std::string id = SweepIdentity(base, grid, false);
  std::vector<ShardFile> shards;
  for (std::uint64_t k = 1; k <= 4; ++k) {
    SweepOptions shard;
    shard.jobs = 3;
    shard.shardK = k;
    shard.shardN = 4;
    std::string text = ShardLine(k, 4, grid.Rows(), id) + "\n" + header + "\n";
    for (const std::string& l : SweepLines(grid, shard)) text += l + "\n";
    shards.push_back({"shard" + std::to_string(k), text});
  }
  std::string expected = header + "\n";
  for (const std::string& l : whole) expected += l + "\n";
  EXPECT_EQ(MergeShards({shards[2], shards[0], shards[3], shards[1]}), expected);
  // Shards collected into one file (as GNU parallel collects their outputs) merge alike.
  EXPECT_EQ(MergeShards({{"all", shards[3].text + shards[1].text + shards[0].text}, shards[2]}),
            expected);

  auto refusal = [](const std::vector<ShardFile>& files) {
    try {
      MergeShards(files);
    } catch (const MergeRefused& e) {
      return std::string(e.what());
    }
    return std::string("merged");
  };
  EXPECT_EQ(refusal({shards[0], shards[1], shards[3]}),
            "8 of 33 rows missing (3, 7, 11, 15, 19, 23, 27, 31)");
  EXPECT_EQ(refusal({shards[0], shards[1], shards[1], shards[2], shards[3]}),
            "row 2 appears twice (shard2, shard2)");
  ShardFile other = shards[1];
  other.name = "other";
  other.text.replace(other.text.find(id), id.size(), SweepIdentity(base, grid, /*autoStart=*/true));
  EXPECT_EQ(refusal({shards[0], other}), "other and shard1 are shards of different sweeps");
  EXPECT_EQ(refusal({{"plain.csv", expected}}),
            "plain.csv: not a shard of a sweep (no shard line first; make shards with --shard "
            "K/N)");
  ShardFile moved = shards[0];
  moved.name = "moved";
  moved.text.replace(moved.text.find(" 1/4 "), 5, " 2/4 ");
  EXPECT_EQ(refusal({moved}), "moved: row 1 does not belong to shard 2/4");

  // Torn and widened rows, and a shard line that claims rows the shard does not hold (refused
  // at once, however many it claims).
  const std::string& last = shards[3].text;
  const std::size_t lastRow = last.rfind('\n', last.size() - 2) + 1;
  const std::size_t lines = std::count(last.begin(), last.end(), '\n');
  const std::string commas = std::to_string(std::count(header.begin(), header.end(), ',') + 1);
  const std::string absurd = "99999999999999";
  const struct {
    std::string text, message;
  } torn[] = {
      {last.substr(0, last.size() - 1), "t: the last line is not complete (no line end)"},
      {last.substr(0, last.size() - 6), "t: the last line is not complete (no line end)"},
      {last.substr(0, lastRow) + "32,\n",
       "t: line " + std::to_string(lines) + " has 2 fields, the header " + commas},
      {last.substr(0, last.size() - 1) + ",7\n", "t: line " + std::to_string(lines) + " has " +
                                                     std::to_string(std::stoi(commas) + 1) +
                                                     " fields, the header " + commas},
      {last.substr(0, lastRow) + "32,\"DEFORMATION\n",
       "t: line " + std::to_string(lines) + " is not complete (a quoted field is not closed)"},
      {std::string(last).replace(last.find(" 33 rows"), 8, " " + absurd + " rows"),
       "t: shard 4/4 holds 8 rows, its shard line says 24999999999999 (of " + absurd + ")"},
  };
  for (const auto& c : torn) EXPECT_EQ(refusal({{"t", c.text}}), c.message);
}

TEST(Sweep, ACancelledSweepStopsAndWritesNoFile) {
  TempDir dir;
  const Workspace workspace(dir.path());
  workspace.Write("PDEFAULT.PAR", kDefaultParameterLine);
  std::atomic<bool> cancel{true};
  SweepRequest request;
  request.parameterFile = "PDEFAULT.PAR";
  request.vary = {"VBank=3000:8000:1000"};
  request.csv = "OUT.CSV";
  request.jobs = 2;
  request.cancel = &cancel;
  std::ostringstream out, err;
  EXPECT_EQ(SweepCommand(workspace, request, out, err), 130);
  EXPECT_EQ(err.str(), "interrupted, OUT.CSV not written\n");
  EXPECT_FALSE(workspace.Exists("OUT.CSV"));

  cancel = false;
  request.vary = {"VBank=3000:8000:3"};
  EXPECT_EQ(SweepCommand(workspace, request, out, err), 0);
  const std::string csv = workspace.Read("OUT.CSV");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);  // the header and three rows
}

// A variant whose coil does not fit in its tube is a row that says so, naming both diameters.
TEST(Sweep, ACoilThatDoesNotFitInTheTubeIsAFaultRow) {
  ParameterSet set = DefaultParameterSet();
  set.ODC = .041f;
  set.ODT = .038f;
  RunData data;
  for (const bool autoStart : {false, true}) {
    const VariantResult row = RunVariant(set, autoStart, data);
    EXPECT_EQ(row.ending, "fault");
    EXPECT_NE(row.message.find("ODC of 41 mm is not less than the tube's inside diameter ODT - 2 "
                               "x Thickness of 36 mm"),
              std::string::npos)
        << row.message;
  }
}

TEST(Sweep, ACoupledRowNamesTheModelAndEndsWithTheLargestHoopStrain) {
  ModelChoice coupled;
  coupled.model = Model::kCoupled;
  coupled.coupled.segments = 6;  // a coarse tube: the row's form is what counts here
  ParameterSet set = DefaultParameterSet();
  set.TimeSpan = 20;
  RunData data;
  const VariantResult row = RunVariant(set, RunMethod(false, coupled), data);
  ASSERT_EQ(row.ending, "end-of-span") << row.message;
  EXPECT_GT(row.strainMax, 0);
  EXPECT_GT(row.deformationMm, 0);
  const std::string line = CsvRow(1, {1}, set, row);
  EXPECT_EQ(
      line.substr(line.rfind(",coupled,")), ",coupled," + [&] {
        char text[32];
        const auto end = std::to_chars(text, text + 32, static_cast<float>(row.strainMax)).ptr;
        return std::string(text, end);
      }());
  EXPECT_EQ(CsvHeader({1}, true), CsvHeader({1}) + ",model,strain_max");
  // A fault of the coupled model is a fault row: no numbers, the model still named.
  set.ODC = .041f;
  set.ODT = .038f;
  const VariantResult fault = RunVariant(set, RunMethod(false, coupled), data);
  EXPECT_EQ(fault.ending, "fault");
  const std::string faultLine = CsvRow(2, {1}, set, fault);
  EXPECT_TRUE(faultLine.ends_with(",coupled,")) << faultLine;
  // The quasi-static model's rows keep their columns.
  const std::string plain =
      CsvRow(1, {1}, DefaultParameterSet(), RunVariant(DefaultParameterSet(), false, data));
  EXPECT_EQ(plain.find("coupled"), std::string::npos);
}

TEST(StartFinder, StartsASetThatDoesNotStartWithItsFactor) {
  // A set with a very tight tolerance: with 1E-20 its first steps never converge.
  ParameterSet set = ParameterSetFromText(
      "\"TIGHT\",\"tight tolerance\",6609.314,793.8419,.01635825,.05913611,13,.05695673,"
      ".007032834,1.7E-08,.008774954,3.851054,.03002435,.06822456,.002201014,2700,2.8E-08,"
      "2.624862E+08,0,.4799333,1.250289E-07,.4188423,31.83202,1E-20");
  RunData data;
  const VariantResult plain = RunVariant(set, false, data);
  EXPECT_EQ(plain.ending, kNoConvergence);
  EXPECT_LT(plain.points, 3);
  const VariantResult found = RunVariant(set, true, data);
  EXPECT_GE(found.points, 3) << found.ending;  // it gets going
  EXPECT_NE(found.initFactor, set.InitFactor);
  // The run kept is the plain run of the set with the factor found.
  set.InitFactor = found.initFactor;
  const VariantResult again = RunVariant(set, false, data);
  EXPECT_EQ(CsvRow(1, {22}, set, again), CsvRow(1, {22}, set, found));
  // A set that starts is run once, as it is.
  EXPECT_EQ(RunWithStartFinder(DefaultParameterSet(), data).runs, 1);
}

TEST(StartFinder, TriesTheNearestDecadesFirstWhileTheFactorIsANormalSingle) {
  const std::vector<float> factors = StartFactorCandidates(1e-34f);
  ASSERT_EQ(factors.size(), 33u);  // 1E-35 to 1E-37 below (1E-38 is subnormal), 30 above
  const float first[] = {1e-35f, 1e-33f, 1e-36f, 1e-32f, 1e-37f, 1e-31f, 1e-30f};
  for (std::size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(factors[i], first[i]) << i;
  EXPECT_EQ(factors.back(), 1e-4f);
  EXPECT_EQ(StartFactorCandidates(1e-20f).size(), 47u);  // 1E-21 to 1E-37, 1E-19 to 1E+10
}

}  // namespace
}  // namespace vortanx
