/*
 * Checks the date format against fixed dates and the shape of today's date, whose value cannot be
 * fixed in advance.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace vortanx {
namespace {

TEST(Clock, DateTextIsMonthDayYear) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  const Case cases[] = {
      {1999, 12, 31, "12-31-1999"}, {2026, 1, 2, "01-02-2026"},  // month and day keep two digits
  };
  for (const Case& c : cases) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0: 12-31-1999 is stored as 99, 11 and 31.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    EXPECT_EQ(DateText(local), c.text);
  }
}

TEST(Clock, TodayHasTheDateShape) {
  const std::string today = TodayDateText();
  ASSERT_EQ(today.size(), 10u) << today;
  EXPECT_EQ(today[2], '-');
  EXPECT_EQ(today[5], '-');
}

}  // namespace
}  // namespace vortanx
