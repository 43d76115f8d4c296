/*
 * Exercises the sweep chart from CSV text to finished image, mostly on one small six-row sweep.
 * Drawings are checked by counting strings in the SVG output, both texts and stroke colours.
 * Refusals are checked by their messages, first for bad requests and bad files, then for single
 * damaged fields.
 */
#include "report/sweep_chart.h"

#include <gtest/gtest.h>

namespace vortanx {
namespace {

// Fifteen columns: the parameters at 1 and 2, `ending` at 3, `message` at 4 and `deformation_mm`
// at 7. The tests below rely on these positions and on the total.
constexpr const char* kHeader =
    "row,VBank,CBank,ending,message,points,end_time_us,deformation_mm,current_peak_kA,"
    "pressure_peak_MPa,velocity_peak_m_s,bank_energy_J,plastic_work_J,efficiency_pct,"
    "init_factor\r\n";

// Two bank voltages times two capacitances; one row did not converge, one faulted.
std::string SmallSweep() {
  // Rows 3 and 5 cover both kinds of failed row: row 3 has numbers, with a deformation of 0 that
  // can be drawn, while row 5 leaves its deformation empty. Row 4's message has a comma inside the
  // quotes.
  return std::string(kHeader) +
         "1,3000,50,end-of-span,\"END OF TIME SPAN\",200,100,1.5,20,5,30,225,20,8.9,1E-20\r\n"
         "2,3000,100,end-of-span,\"END OF TIME SPAN\",200,100,2.5,28,9,41,450,40,8.9,1E-20\r\n"
         "3,6000,50,no-convergence,\"NO CONVERGENCE\",2,1,0,0,0,0,900,0,0,1E-20\r\n"
         "4,6000,100,deformation-complete,\"DEFORMATION COMPLETE, 99%\",120,60,4.5,55,30,90,1800,"
         "150,8.3,1E-20\r\n"
         "5,8000,50,fault,\"Overflow in PR\",,,,,,,1600,,,1E-20\r\n"
         "6,8000,100,end-of-span,\"END OF TIME SPAN\",200,100,6,70,45,120,3200,290,9.1,1E-20\r\n";
}

// Callers put ">" and "<" around a text to match a whole SVG text element, so an axis title is not
// counted again inside the chart title that contains it.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SweepChart, ParsesTheHeaderAndQuotedFields) {
  const SweepTable t = ParseSweepCsv(SmallSweep(), "s.csv");
  EXPECT_EQ(t.parameters, (std::vector<std::string>{"VBank", "CBank"}));
  ASSERT_EQ(t.rows.size(), 6u);
  // Index 3 is row 4 of the CSV; the comma in its quoted message must not split the field.
  EXPECT_EQ(t.rows[3][4], "DEFORMATION COMPLETE, 99%");
  EXPECT_EQ(t.ColumnOf("DEFORMATION_MM"), 7u);
}

TEST(SweepChart, DrawsOneLinePerGroupWithHollowMarkersAndANote) {
  const SweepTable t = ParseSweepCsv(SmallSweep(), "s.csv");
  // Asks for "vbank" in lower case, while the titles expected below use the header's spelling.
  const std::string svg =
      DrawSweepChart(t, {"vbank", "deformation_mm", "CBank", "s.csv"}, ImageFormat::kSvg, {});
  EXPECT_EQ(DrawSweepChart(t, {"VBank", "deformation_mm", "CBank", "s.csv"}, ImageFormat::kPng, {})
                .substr(0, 8),
            "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Count(svg, ">VBank (V)<"), 1);
  EXPECT_EQ(Count(svg, ">Final radial growth (mm)<"), 1);
  EXPECT_EQ(Count(svg, ">Final radial growth (mm) against VBank (V)<"), 1);
  EXPECT_EQ(Count(svg, ">CBank = 50 µF<"), 1);
  EXPECT_EQ(Count(svg, ">CBank = 100 µF<"), 1);
  // The ending code is put into words and the row's own message follows it.
  EXPECT_EQ(Count(svg, ">Row 3 (VBank = 6000 V, CBank = 50 µF): no convergence, NO CONVERGENCE<"),
            1);
  EXPECT_EQ(
      Count(svg, ">Row 5 (VBank = 8000 V, CBank = 50 µF): stopped by a fault, Overflow in PR<"), 1);
  // CBank=100: a line through three markers; CBank=50: one good marker, no line to draw, and
  // one hollow marker (row 5 has no number to place). Each also has a legend line and marker.
  const std::string first = "stroke:rgb(0%,44.705882%,69.803922%)";
  // Looks follow the numeric order of the keys, so CBank = 50 has the first colour and CBank = 100
  // the second; text order would swap them.
  const std::string second = "stroke:rgb(83.529412%,36.862745%,0%)";
  // In each sum the legend's two strokes come last: one line, three markers and two give 6 for
  // CBank = 100, and one filled marker, one hollow marker and two give 4 for CBank = 50.
  EXPECT_EQ(Count(svg, second), 1 + 3 + 2);
  EXPECT_EQ(Count(svg, first), 1 + 1 + 2);
  EXPECT_EQ(Count(svg, "fill:rgb(100%,100%,100%)"), 1 + 1);  // the background and one hollow
}

TEST(SweepChart, RefusesWhatItCannotChart) {
  const SweepTable t = ParseSweepCsv(SmallSweep(), "s.csv");
  // The requests cover an unknown parameter, a partial column name, a column that exists but is no
  // result, a result used as group, and x repeated as group in another case.
  const struct {
    SweepChartRequest request;
    const char* message;
  } cases[] = {
      {{"LCoil", "deformation_mm", "", "s.csv"},
       "--x LCoil: not a varied parameter of s.csv (it varies VBank, CBank)"},
      {{"VBank", "deformation", "", "s.csv"}, "--y deformation: not a result column of s.csv"},
      {{"VBank", "message", "", "s.csv"}, "--y message: not a result column of s.csv"},
      {{"VBank", "points", "points", "s.csv"}, "--group points: not a varied parameter"},
      {{"VBank", "points", "vbank", "s.csv"}, "--group vbank: the same parameter as --x"},
  };
  for (const auto& c : cases) {
    try {
      DrawSweepChart(t, c.request, ImageFormat::kSvg, {});
      // Reached only if nothing was thrown; an exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << c.message;
    } catch (const SweepRefused& e) {
      // rfind from position 0 tests for a prefix, so the expected text may leave out the end of
      // the message, such as the list of result columns.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // One text for each of the five refusals in ParseSweepCsv.
  const struct {
    std::string csv;
    const char* message;
  } files[] = {
      {"", "f.csv: no header line"},
      {"row,VBank,points\n1,3000,200\n", "f.csv: not a sweep CSV"},
      {std::string(kHeader) + "1,3000,50,end-of-span,x,200\n",
       "f.csv: line 2 has 6 fields, the header 15"},
      {std::string(kHeader) + "1,3000,50,end-of-span,\"x,200\n",
       "f.csv: a quoted field is not closed"},
      {kHeader, "f.csv: no rows under the header"},
  };
  for (const auto& c : files) {
    try {
      ParseSweepCsv(c.csv, "f.csv");
      ADD_FAILURE() << c.message;
    } catch (const SweepRefused& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// A hand-edited file: a field of the chart that is no finite number is refused, naming its line,
// row and column.
TEST(SweepChart, RefusesFieldsThatAreNoNumbers) {
  // The start of row 2 up to and including its deformation field. It must match SmallSweep
  // character for character: if it is not found, the replace below throws std::out_of_range.
  const std::string row2 = "2,3000,100,end-of-span,\"END OF TIME SPAN\",200,100,2.5,";
  const struct {
    std::string from, to, message;
  } cases[] = {
      {row2, "2,3000,100,end-of-span,\"END OF TIME SPAN\",200,100,abc,",
       "s.csv: line 3 (row '2'), column deformation_mm: 'abc' is not a number"},
      {row2, "2,3000,100,end-of-span,\"END OF TIME SPAN\",200,100,nan,",
       "s.csv: line 3 (row '2'), column deformation_mm: 'nan' is not a number"},
      {row2, "2,3000,100,end-of-span,\"END OF TIME SPAN\",200,100,-inf,",
       "s.csv: line 3 (row '2'), column deformation_mm: '-inf' is not a number"},
      {row2, "2,3000,100,end-of-span,\"END OF TIME SPAN\",200,100,,",
       "s.csv: line 3 (row '2'), column deformation_mm: no number"},
      {row2, "2,3000,hundred,end-of-span,\"END OF TIME SPAN\",200,100,2.5,",
       "s.csv: line 3 (row '2'), column CBank: 'hundred' is not a number"},
      {row2, "2,3e,100,end-of-span,\"END OF TIME SPAN\",200,100,2.5,",
       "s.csv: line 3 (row '2'), column VBank: '3e' is not a number"},
  };
  for (const auto& c : cases) {
    std::string csv = SmallSweep();
    csv.replace(csv.find(c.from), c.from.size(), c.to);
    try {
      // CBank is checked as part of the line's key and VBank as x, so a bad parameter value is
      // refused just like a bad result.
      DrawSweepChart(ParseSweepCsv(csv, "s.csv"), {"VBank", "deformation_mm", "CBank", "s.csv"},
                     ImageFormat::kSvg, {});
      ADD_FAILURE() << c.message;
    } catch (const SweepRefused& e) {
      // Compares the whole message, not just its start as in the test above.
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vortanx
