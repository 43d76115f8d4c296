#include "sim/run_data_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace vortanx {
namespace {

TEST(RunDataItems, OneNumberPerLineOrSeparatedByCommasAndBlanks) {
  EXPECT_EQ(ReadRunDataItems("1.5\r\n-.25\r\n\r\n2E+03\n 7 , 8\t9\r4D-1", "F"),
            (std::vector<double>{1.5, -0.25, 2000, 7, 8, 9, 0.4}));
  for (const char* bad : {"1,,2", "1,", "0x10", "1e", ".", "+", "1.2.3", "nan", "inf", "5 apples"})
    EXPECT_THROW(ReadRunDataItems(bad, "F"), RunFileRefused) << bad;
}

TEST(RunDataFileText, SamplesThenTrailerOneNumberPerCrLfLine) {
  RunData::Series s{};
  s[1] = 0.5f;
  s[2] = -250;
  s[3] = 1.5e-7f;
  WriteTrailer(s, 3, 7, 0, 0, 8);
  EXPECT_EQ(RunDataFileText(s, 3), ".5\r\n-250\r\n1.5E-07\r\n3\r\n7\r\n0\r\n0\r\n8\r\n");
}

}  // namespace
}  // namespace vortanx
