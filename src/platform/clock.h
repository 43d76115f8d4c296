// The PC's clock as the program reads it: today's date as month-day-year text and a clock for
// elapsed seconds.
//
// Backends and the command-line run output take their date and time from here; the headless
// backend keeps its own virtual clock and may set the date its script names. Safe to call from
// any thread.
#pragma once

#include <ctime>
#include <string>

namespace vortanx {

// The date `local` names as "mm-dd-yyyy" (month and day with two digits, the year with four).
std::string DateText(const std::tm& local);

// Today's local date as "mm-dd-yyyy".
std::string TodayDateText();

// Seconds from a monotonic clock: differences are elapsed seconds, even across midnight or a
// change of the wall clock. The origin is arbitrary.
double MonotonicSeconds();

}  // namespace vortanx
