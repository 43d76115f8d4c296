/*
 * Runs small tolerance studies from a plan to their CSV and checks that a row depends on the plan
 * and its row number, not on threads or shards. ShippedPlan and Csv build the input and the whole
 * text; the tests then compare that text, read it back as a table, or ask SampleOfRow for one row
 * without running it. The last test checks that faulty plans are refused by CheckTolerancePlan.
 * Several tests run the real model, so their figures depend on the default parameter set.
 */
#include "study/tolerance.h"

#include <gtest/gtest.h>

#include "params/default_set.h"
#include "study/grid.h"
#include "study/shards.h"
#include "study/tolerance_summary.h"

namespace vortanx {
namespace {

// Seed and values are fixed, so two calls with the same count give equal plans. The order of the
// sampled values is the order of their CSV columns.
TolerancePlan ShippedPlan(std::uint64_t samples) {
  TolerancePlan plan;
  plan.base = DefaultParameterSet();
  plan.sampled = {ParseSampledValue("VBank=normal:5000:1%"),
                  ParseSampledValue("Thickness=triangular:.001:3%"),
                  ParseSampledValue("Strength=uniform:2e8:8%")};
  plan.samples = samples;
  plan.seed = 42;
  return plan;
}

// RunTolerance hands over rows without header or line end, so both are added here. The check is a
// non-fatal one because fatal gtest checks cannot be used in a function that returns a value.
std::string Csv(const TolerancePlan& plan, ToleranceRunOptions options) {
  std::string csv = ToleranceCsvHeader(plan) + "\n";
  EXPECT_TRUE(RunTolerance(plan, options, [&](std::string_view l) { (csv += l) += '\n'; }));
  return csv;
}

TEST(Tolerance, SameRowsForAnyThreadsAndShards) {
  // 45 rows do not divide evenly by 4, so the shards differ in size.
  const TolerancePlan plan = ShippedPlan(45);
  ToleranceRunOptions one;
  const std::string whole = Csv(plan, one);
  ToleranceRunOptions many;
  // Four threads may finish rows in any order; the text must still be the same byte for byte.
  many.jobs = 4;
  EXPECT_EQ(Csv(plan, many), whole);

  std::vector<ShardFile> shards;
  for (std::uint64_t k = 1; k <= 4; ++k) {
    ToleranceRunOptions shard;
    shard.jobs = 2;
    shard.shardK = k;
    shard.shardN = 4;
    // A shard file is its shard line, then a CSV with its own header.
    shards.push_back({"s" + std::to_string(k),
                      ShardLine(k, 4, plan.samples, ToleranceIdentity(plan), "tolerance") + "\n" +
                          Csv(plan, shard)});
  }
  // Handed over as shards 3, 1, 4, 2: the merge has to order them itself and keep one header and
  // no shard lines.
  EXPECT_EQ(MergeShards({shards[2], shards[0], shards[3], shards[1]}, "tolerance"), whole);
  // A row made again alone is the row of the study.
  RunData scratch;
  // The leading line break keeps the search from matching 17 or a 7 inside another field; + 1 then
  // steps over it.
  const std::size_t row7 = whole.find("\n7,") + 1;
  EXPECT_EQ(whole.substr(row7, whole.find('\n', row7) - row7), ToleranceRowLine(plan, 7, scratch));

  const ToleranceTable table = ToleranceTable::FromCsv(whole);
  EXPECT_EQ(table.rows(), 45u);
  EXPECT_EQ(table.sampledNames(), (std::vector<std::string>{"VBank", "Thickness", "Strength"}));
  const ToleranceSummary summary = SummariseTolerance(table, std::nullopt);
  EXPECT_EQ(summary.normal, 45u);
  const ColumnSummary& d = summary.columns[*table.ColumnOf("deformation_mm")];
  // Wide bounds that catch a wrong unit or a wrong column without fixing the model's exact
  // figures.
  EXPECT_GT(d.p5, 2.5);
  EXPECT_LT(d.p95, 5.0);
  EXPECT_LT(d.p5, d.p50);
  EXPECT_LT(d.p50, d.p95);
}

TEST(Tolerance, IdentityFollowsWhatChangesTheRows) {
  const TolerancePlan plan = ShippedPlan(10);
  // The copy is set back to the plan before each change, so exactly one thing differs in each
  // comparison.
  TolerancePlan other = plan;
  other.seed = 43;
  EXPECT_NE(ToleranceIdentity(other), ToleranceIdentity(plan));
  other = plan;
  other.samples = 11;
  EXPECT_NE(ToleranceIdentity(other), ToleranceIdentity(plan));
  other = plan;
  other.sampled[0] = ParseSampledValue("VBank=normal:5000:2%");
  EXPECT_NE(ToleranceIdentity(other), ToleranceIdentity(plan));
  other = plan;
  other.autoStart = true;
  EXPECT_NE(ToleranceIdentity(other), ToleranceIdentity(plan));
  // A plan built anew has the same identity: it comes from the plan's contents, not from the
  // object.
  EXPECT_EQ(ToleranceIdentity(ShippedPlan(10)), ToleranceIdentity(plan));
}

TEST(Tolerance, RowsOutsideTheLimitsAreCountedNotRun) {
  // InitialCond is 0 at its lower limit: about half of the rows fall below it.
  TolerancePlan plan;
  plan.base = DefaultParameterSet();
  plan.sampled = {ParseSampledValue("InitialCond=uniform:-.1:.1")};
  plan.samples = 20;
  const ToleranceTable table = ToleranceTable::FromCsv(Csv(plan, {}));
  std::size_t outside = 0;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    // The sampled value is kept even for a row that was not run, which makes this check possible.
    const bool below = table.sampled(0, r) < 0;
    EXPECT_EQ(table.ending(r) == kOutsideLimitsEnding, below) << r;
    if (below) {
      ++outside;
      // An empty CSV field reads back as NaN, not as 0.
      EXPECT_TRUE(std::isnan(table.result(*table.ColumnOf("deformation_mm"), r)));
    }
  }
  // About 10 of 20 are expected; 4 to 16 leaves room for chance.
  EXPECT_GT(outside, 3u);
  EXPECT_LT(outside, 17u);
  // Table rows count from 0 and study rows from 1, hence the 1 added to the first row below 0.
  const ToleranceSample sample = SampleOfRow(
      plan, 1 + [&] {
        for (std::size_t r = 0;; ++r)
          if (table.sampled(0, r) < 0) return r;
      }());
  // rfind from position 0 tests how the text begins: the message opens with the name and the
  // negative value.
  EXPECT_EQ(sample.notRun.rfind("InitialCond=-", 0), 0u) << sample.notRun;
  EXPECT_NE(sample.notRun.find("is outside the limits of Material Initial State (Upper Limit: "
                               ".4, Lower Limit: 0)"),
            std::string::npos)
      << sample.notRun;

  // The same plan with the limits lifted: rows below 0 are now run, so none may carry the
  // outside-limits code.
  plan.outsideLimits = true;
  const ToleranceTable all = ToleranceTable::FromCsv(Csv(plan, {}));
  for (std::size_t r = 0; r < all.rows(); ++r) EXPECT_NE(all.ending(r), kOutsideLimitsEnding);
}

TEST(Tolerance, TooManyDataPointsIsNotRunEvenOutsideTheLimits) {
  TolerancePlan plan;
  plan.base = DefaultParameterSet();
  plan.sampled = {ParseSampledValue("TimeStep=uniform:.05:.15")};  // 100 us over .1 us: 1000
  plan.samples = 12;
  // With the limits lifted, only the number of data points can still keep a row from being run. A
  // step of .05 us would need 2000.
  plan.outsideLimits = true;
  std::size_t notRun = 0;
  for (std::uint64_t r = 1; r <= plan.samples; ++r) {
    const ToleranceSample s = SampleOfRow(plan, r);
    EXPECT_EQ(s.notRun.empty(), s.set.TimeStep >= 0.1f) << s.set.TimeStep;
    if (!s.notRun.empty()) {
      ++notRun;
      EXPECT_NE(s.notRun.find("more than 1000 data points"), std::string::npos) << s.notRun;
    }
  }
  // Makes sure the draw held at least one step below .1, or the refusal would go untested.
  EXPECT_GT(notRun, 0u);
}

TEST(Tolerance, PlansAreCheckedBeforeAnythingRuns) {
  // The unchanged plan must pass, so each refusal below is due to the one thing its case alters.
  TolerancePlan plan = ShippedPlan(10);
  EXPECT_NO_THROW(CheckTolerancePlan(plan));
  struct Case {
    TolerancePlan plan;
    const char* words;
  };
  std::vector<Case> cases;
  cases.push_back({ShippedPlan(0), "--samples needs a number from 1 to 1000000"});
  cases.push_back({ShippedPlan(kMostToleranceSamples + 1), "--samples needs"});
  cases.push_back({ShippedPlan(10), "VBank is varied twice"});
  // The plan already samples VBank; the lower-case spelling must count as the same value.
  cases.back().plan.sampled.push_back(ParseSampledValue("vbank=uniform:1:2"));
  cases.push_back({ShippedPlan(10), "no --vary PARAM=DIST given"});
  cases.back().plan.sampled.clear();
  for (const Case& c : cases) {
    try {
      CheckTolerancePlan(c.plan);
      ADD_FAILURE() << c.words;
    } catch (const StudyUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vortanx
