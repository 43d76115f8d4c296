/*
 * Checks the tornado chart by drawing a hand-built study and searching the resulting bytes, so no
 * simulation is run. The helpers nest: Result makes a run's outcome, Side wraps it as one moved
 * value, and SmallStudy assembles sides into the rows that both tests draw. The first test reads
 * the SVG as text, the second looks only at file signatures and the refused extension.
 */
#include "report/tornado_chart.h"

#include <gtest/gtest.h>

#include "params/value_names.h"

namespace vortanx {
namespace {

VariantResult Result(const char* ending, float deformation) {
  VariantResult r;
  r.ending = ending;
  r.deformationMm = deformation;
  return r;
}

SensitivitySide Side(float value, const char* ending, float deformation) {
  return {true, value, Result(ending, deformation)};
}

// Three rows as a study sorts them: a central one, one whose high run did not converge, and a
// value of 0 that cannot move.
SensitivityStudy SmallStudy() {
  SensitivityStudy s;
  s.setName = "PDEFAULT";
  s.columns = {"deformation_mm"};
  s.base = Result("end-of-span", 3);
  SensitivityRow volts{
      *ValueNumberOf("VBank"),         5000,  Side(4750, "deformation-complete", 2.2f),
      Side(5250, "end-of-span", 3.9f), {2.8}, {true}};
  SensitivityRow tube{*ValueNumberOf("ODT"),
                      .05f,
                      Side(.0475f, "end-of-span", 4),
                      Side(.0525f, "no-convergence", 0),
                      {-6.7},
                      {false}};
  // The empty sides and the nullopt stand for a value that has no runs at all, unlike a side that
  // ran and failed.
  SensitivityRow initial{*ValueNumberOf("InitialCond"), 0, {}, {}, {std::nullopt}, {false}};
  s.rows = {volts, tube, initial};
  // The base run plus two each for VBank and ODT; InitialCond adds none.
  s.runs = 5;
  return s;
}

TEST(TornadoChart, OneBarPerValueInTheStudysOrderWithFailuresNoted) {
  const std::string svg = DrawTornadoChart(SmallStudy(), ImageFormat::kSvg, {});
  for (const char* text :
       {">Sensitivity of PDEFAULT<", ">Final radial growth (mm)<", ">value \u2212 5 %<",
        ">value + 5 %<", ">ODT: high run: no convergence", "; base run: end of time span<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  const std::size_t volts = svg.find(">VBank<");
  const std::size_t tube = svg.find(">ODT (high: no convergence)<");
  const std::size_t initial = svg.find(">InitialCond (0 cannot move)<");
  // npos is the largest size_t, so without these stops a missing label could pass the order checks
  // below.
  ASSERT_NE(volts, std::string::npos);
  ASSERT_NE(tube, std::string::npos);
  ASSERT_NE(initial, std::string::npos);
  EXPECT_LT(volts, tube);
  EXPECT_LT(tube, initial);
}

TEST(TornadoChart, FormatByTheFileNamesExtension) {
  EXPECT_EQ(DrawSensitivityChartFile(SmallStudy(), "t.png").substr(0, 4), "\x89PNG");
  EXPECT_EQ(DrawSensitivityChartFile(SmallStudy(), "T.PDF").substr(0, 4), "%PDF");
  EXPECT_THROW(DrawSensitivityChartFile(SmallStudy(), "t.gif"), DrawingError);
}

}  // namespace
}  // namespace vortanx
