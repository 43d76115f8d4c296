#include "report/tolerance_chart.h"

#include <gtest/gtest.h>

#include "study/tolerance.h"
#include "study/variant.h"

namespace vortanx {
namespace {

// Five rows that ended normally, their deformation rising with VBank and falling with
// Thickness less strictly, one without convergence and one outside the limits.
ToleranceTable SmallTable() {
  std::string csv = CsvHeader({1, 13}) + "\n";
  const char* rows[] = {
      "1,4800,.0011,deformation-complete,M,200,100,0.5,1,1,1,1,1,1,1e-20",
      "2,4900,.0010,deformation-complete,M,200,100,1,1,1,1,1,1,1,1e-20",
      "3,5000,.0009,deformation-complete,M,200,100,3,1,1,1,1,1,1,1e-20",
      "4,5100,.0008,deformation-complete,M,200,100,2,1,1,1,1,1,1,1e-20",
      "5,5200,.0010,deformation-complete,M,200,100,4,1,1,1,1,1,1,1e-20",
      "6,5300,.0010,no-convergence,M,20,10,9,1,1,1,1,1,1,1e-20",
  };
  for (const char* r : rows) (csv += r) += '\n';
  csv += "7,25000,.001," + std::string(kOutsideLimitsEnding) + ",M,,,,,,,1,,,1e-20\n";
  return ToleranceTable::FromCsv(csv);
}

TEST(ToleranceChart, HistogramWithMarksAndTheTwoDrivingValues) {
  const ToleranceTable table = SmallTable();
  const ToleranceSummary summary =
      SummariseTolerance(table, ParseToleranceTarget("deformation_mm>=2"));
  const std::string svg =
      DrawToleranceChart(table, summary, "PDEFAULT: 7 samples, seed 1", ImageFormat::kSvg, {});
  for (const char* text : {">PDEFAULT: 7 samples, seed 1<",
                           ">5 of 7 samples ended normally and are drawn; no convergence: 1; "
                           "outside limits: 1; target met by 42.9 % (95 % interval 15.8 % to "
                           "75.0 %)<",
                           ">Samples (count)<", ">5 %<", ">50 %<", ">95 %<",
                           ">target deformation_mm&gt;=2: 42.9 % meet it<", ">VBank (V)<",
                           ">Thickness (m)<", ">VBank: rank correlation +0.900<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  // The histogram's axis and both scatter plots' value axes name the column with its unit.
  std::size_t titles = 0;
  for (std::size_t at = svg.find(">Final radial growth (mm)<"); at != std::string::npos;
       at = svg.find(">Final radial growth (mm)<", at + 1))
    ++titles;
  EXPECT_EQ(titles, 3u);
  // VBank drives the deformation most, so its plot comes first.
  EXPECT_LT(svg.find(">VBank (V)<"), svg.find(">Thickness (m)<"));
}

TEST(ToleranceChart, FormatByTheFileNamesExtension) {
  const ToleranceTable table = SmallTable();
  const ToleranceSummary summary = SummariseTolerance(table, std::nullopt);
  EXPECT_EQ(DrawToleranceChartFile(table, summary, "T", "t.png").substr(0, 4), "\x89PNG");
  EXPECT_EQ(DrawToleranceChartFile(table, summary, "T", "t.PDF").substr(0, 4), "%PDF");
  EXPECT_THROW(DrawToleranceChartFile(table, summary, "T", "t.jpg"), DrawingError);
}

}  // namespace
}  // namespace vortanx
