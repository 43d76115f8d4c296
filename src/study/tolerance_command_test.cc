/*
 * Tests the tolerance command and its merge by calling them directly on a workspace in a temporary
 * folder, with both streams caught as strings. Most checks compare two ways to one result: the
 * printed summary with one made from the CSV, and merged shards with the whole study. The rest
 * check that refused, failed or cancelled requests throw or return the right code and leave no
 * output files.
 */
#include "study/tolerance_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "params/default_set.h"
#include "platform/command_error.h"
#include "sim/engine.h"
#include "study/grid.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// Googletest makes a new fixture for each test, so no test sees another's files. dir must stay
// declared before workspace, which is built from its path.
class ToleranceCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { workspace.Write(kDefaultParameterFileName, kDefaultParameterLine); }

  // A small valid study that each test changes only where it needs to. It has no target, files or
  // chart writer.
  ToleranceRequest Request() const {
    ToleranceRequest r;
    r.parameterFile = kDefaultParameterFileName;
    r.vary = {"VBank=normal:5000:1%", "Thickness=normal:.001:3%"};
    r.samples = 30;
    r.seed = 5;
    r.jobs = 3;
    return r;
  }
  // Empties both streams first, so out and err hold the text of the latest run only.
  int Run(const ToleranceRequest& r) {
    out.str("");
    err.str("");
    return ToleranceCommand(workspace, r, out, err);
  }
  std::string Read(const std::string& name) const { return test::ReadFile(dir.path() / name); }

  TempDir dir;
  Workspace workspace{dir.path()};
  std::ostringstream out, err;
};

TEST_F(ToleranceCommandTest, WholeStudyWritesItsCsvAndSummary) {
  ToleranceRequest r = Request();
  r.csv = "TOL.CSV";
  r.target = "deformation_mm>=3.6";
  ASSERT_EQ(Run(r), 0) << err.str();
  const std::string csv = Read("TOL.CSV");
  // rfind from position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(csv.rfind("row,VBank,Thickness,ending,message,points,", 0), 0u);
  // One header line and 30 rows; the shard line belongs to shards only.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 31);
  const std::string text = out.str();
  // The per cents are printed worked out: 1% of 5000 is 50 and 3% of 0.001 is 3e-05.
  EXPECT_EQ(text.rfind("PDEFAULT: 30 samples, seed 5\nsampled: VBank normal:5000:50, Thickness "
                       "normal:0.001:3e-05\nended normally: 30 of 30\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("target deformation_mm>=3.6: "), std::string::npos) << text;
  EXPECT_NE(text.find("wrote " + (dir.path() / "TOL.CSV").string() + "\n"), std::string::npos)
      << text;
  // The summary is that of the file's rows.
  const ToleranceSummary s =
      SummariseTolerance(ToleranceTable::FromCsv(csv), ParseToleranceTarget("deformation_mm>=3.6"));
  // An empty heading leaves the figures alone, which must then appear as they are inside the
  // printed text.
  EXPECT_NE(text.find(ToleranceSummaryText(s, "")), std::string::npos);
}

// The study takes its rows' numbers without reading their text: its summary is that of its own
// CSV read back, double for double (the JSON's numbers are the shortest texts of the doubles),
// with sampled values whose texts are shorter than their floats', rows not run, and a coupled
// study's strain_max.
TEST_F(ToleranceCommandTest, StudySummaryIsThatOfItsCsvReadBack) {
  struct Case {
    std::vector<std::string> vary;
    std::uint64_t samples;
    bool coupled;
  };
  const Case cases[] = {
      {{"VBank=normal:5000:1%", "Thickness=normal:.001:3%", "CBank=uniform:95:105"}, 60, false},
      {{"InitialCond=uniform:-.1:.1", "Strength=normal:2e8:8%"}, 40, false},
      {{"VBank=normal:5000:2%"}, 4, true},
  };
  for (const Case& c : cases) {
    ToleranceRequest r = Request();
    r.vary = c.vary;
    r.samples = c.samples;
    if (c.coupled) r.model.model = Model::kCoupled;
    r.csv = "TOL.CSV";
    r.target = "deformation_mm<=3.5";
    // With JSON the "wrote FILE" line goes to err, so out can be compared as a whole.
    r.json = true;
    ASSERT_EQ(Run(r), 0) << err.str();
    // The expected summary starts from the file's text, while the command made its own from the
    // floats; a number that changed in writing or reading would show here.
    const ToleranceTable read = ToleranceTable::FromCsv(Read("TOL.CSV"));
    EXPECT_EQ(out.str(),
              ToleranceSummaryJson(SummariseTolerance(read, ParseToleranceTarget(r.target))))
        << c.vary[0];
  }
}

TEST_F(ToleranceCommandTest, MergedShardsAreTheWholeStudy) {
  ToleranceRequest whole = Request();
  whole.csv = "ALL.CSV";
  ASSERT_EQ(Run(whole), 0) << err.str();
  std::vector<std::string> files;
  // Shards count from 1.
  for (std::uint64_t k = 1; k <= 3; ++k) {
    ToleranceRequest shard = Request();
    // Each shard runs on a different number of threads, so the comparison with the whole study
    // also shows that threads do not change the bytes.
    shard.jobs = static_cast<int>(k);
    shard.shardK = k;
    shard.shardN = 3;
    ASSERT_EQ(Run(shard), 0) << err.str();
    EXPECT_EQ(out.str().rfind("# vortanx tolerance shard " + std::to_string(k) +
                                  "/3 of 30 rows, "
                                  "tolerance ",
                              0),
              0u)
        << out.str();
    files.push_back((dir.path() / ("S" + std::to_string(k) + ".CSV")).string());
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // merge reads it. Binary mode keeps the line ends as they were written.
    std::ofstream(files.back(), std::ios::binary) << out.str();
  }
  ToleranceMergeRequest merge;
  // Given out of order on purpose: the merge has to order the rows by shard, not by argument.
  merge.files = {files[2], files[0], files[1]};
  merge.csv = "MERGED.CSV";
  // The merge is called without Run, so the last shard's text must be cleared here.
  out.str("");
  ASSERT_EQ(ToleranceMergeCommand(workspace, merge, out, err), 0);
  EXPECT_EQ(Read("MERGED.CSV"), Read("ALL.CSV"));
  EXPECT_EQ(out.str().rfind("30 samples merged from 3 files\nended normally: 30 of 30\n", 0), 0u)
      << out.str();

  // Two shards only, or a shard of another study, are refused.
  merge.files = {files[0], files[1]};
  // Shards 1 and 2 of 3 leave the last rows missing.
  EXPECT_THROW(ToleranceMergeCommand(workspace, merge, out, err), CommandFailure);
  ToleranceRequest other = Request();
  // Only the seed differs: the shard number and the number of rows still fit, so nothing but the
  // identity can give the mismatch away.
  other.seed = 6;
  other.shardK = 3;
  other.shardN = 3;
  ASSERT_EQ(Run(other), 0);
  // Replaces the third shard's file, so the merge below has all three parts and cannot fail for a
  // missing one.
  std::ofstream(files[2], std::ios::binary) << out.str();
  merge.files = files;
  try {
    ToleranceMergeCommand(workspace, merge, out, err);
    ADD_FAILURE();
  } catch (const CommandFailure& e) {
    // An incomplete set throws the same type, so the words are checked to make sure of the reason.
    EXPECT_NE(std::string(e.what()).find("are shards of different tolerance studies"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(ToleranceCommandTest, AShardWithAnOverLongLineIsRefused) {
  // Shard 1 of 1 is the whole study in a shard's form, enough for a merge from one file.
  ToleranceRequest shard = Request();
  shard.shardK = 1;
  shard.shardN = 1;
  ASSERT_EQ(Run(shard), 0) << err.str();
  const std::string file = (dir.path() / "LONG.CSV").string();
  test::WriteFile(file, out.str() + std::string(70000, '1') + "\n");
  ToleranceMergeRequest merge;
  merge.files = {file};
  try {
    ToleranceMergeCommand(workspace, merge, out, err);
    ADD_FAILURE();
  } catch (const CommandFailure& e) {
    EXPECT_EQ(std::string(e.what()),
              file +
                  ": line 33 is longer than 65536 characters, longer than any line of a "
                  "tolerance study's CSV");
  }
}

// The changes are lambdas without captures, so they can be kept as plain function pointers beside
// the words expected in the message.
TEST_F(ToleranceCommandTest, BadUsageIsRefusedBeforeAnythingRuns) {
  struct Case {
    void (*change)(ToleranceRequest&);
    const char* words;
  } cases[] = {
      {[](ToleranceRequest& r) { r.vary = {"VBank=normal:5000:0"}; }, "the SD must be above 0"},
      {[](ToleranceRequest& r) { r.vary.clear(); }, "no --vary PARAM=DIST given"},
      {[](ToleranceRequest& r) { r.samples = 0; }, "--samples needs a number from 1"},
      {[](ToleranceRequest& r) { r.target = "depth>=2"; }, "unknown result column 'depth'"},
      {[](ToleranceRequest& r) { r.csv = "CON.csv"; },
       "--csv 'CON.csv': not a name a file may have"},
      {[](ToleranceRequest& r) { r.chart = "c.jpg"; }, "--chart must end in .png, .svg or .pdf"},
      {[](ToleranceRequest& r) {
         r.shardK = 1;
         r.shardN = 2;
         r.chart = "c.png";
       },
       "--target, --chart and --json go with the whole study"},
  };
  for (const Case& c : cases) {
    ToleranceRequest r = Request();
    // If the file were read first, a CommandFailure would come instead, which the handler below
    // does not take.
    r.parameterFile = "MISSING.PAR";  // a usage error comes before the file is read
    c.change(r);
    try {
      Run(r);
      ADD_FAILURE() << c.words;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  // An output that cannot be written is refused before anything runs, as a failure.
  ToleranceRequest noFolder = Request();
  // The folder does not exist in the workspace.
  noFolder.csv = "nowhere/T.CSV";
  EXPECT_THROW(Run(noFolder), CommandFailure);
  ToleranceRequest programFile = Request();
  programFile.csv = "pdefault.par";
  EXPECT_THROW(Run(programFile), CommandFailure);
  // The refused run must leave the stored set as SetUp wrote it.
  EXPECT_EQ(Read(kDefaultParameterFileName), kDefaultParameterLine);

  ToleranceRequest missing = Request();
  missing.parameterFile = "MISSING.PAR";
  try {
    Run(missing);
    ADD_FAILURE();
  } catch (const StudyUsageError&) {
    ADD_FAILURE() << "a missing file is no usage error";
  } catch (const CommandFailure& e) {
    EXPECT_NE(std::string(e.what()).find("MISSING.PAR"), std::string::npos) << e.what();
  }
}

// Pins the order in Report: the chart is drawn before any file is put in place, so a failed
// drawing leaves no CSV although every row has run.
TEST_F(ToleranceCommandTest, AChartThatCannotBeDrawnLeavesNoCsv) {
  ToleranceRequest r = Request();
  r.csv = "TOL.CSV";
  r.chart = "tol.png";
  r.drawChart = [](const ToleranceTable&, const ToleranceSummary&, const std::string&,
                   const std::string&) -> std::string { throw CommandFailure("no font"); };
  EXPECT_THROW(Run(r), CommandFailure);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TOL.CSV"));
  std::string title;
  r.drawChart = [&](const ToleranceTable& table, const ToleranceSummary& summary,
                    const std::string& t, const std::string&) {
    title = t;
    return std::to_string(table.rows()) + " " + summary.chartColumn;
  };
  ASSERT_EQ(Run(r), 0);
  // The heading's "sampled:" line must not be part of the title.
  EXPECT_EQ(title, "PDEFAULT: 30 samples, seed 5");
  EXPECT_EQ(Read("tol.png"), "30 deformation_mm");
}

TEST_F(ToleranceCommandTest, ACancelledStudyWritesNothing) {
  ToleranceRequest r = Request();
  r.csv = "TOL.CSV";
  // Set before the start, so the result does not depend on timing.
  std::atomic<bool> cancel{true};
  r.cancel = &cancel;
  EXPECT_EQ(Run(r), 130);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TOL.CSV"));
  // The second half of the message appears only because a CSV was asked for. No progress was asked
  // for, so err holds nothing else.
  EXPECT_EQ(err.str(), "interrupted, no file written\n");
}

}  // namespace
}  // namespace vortanx
