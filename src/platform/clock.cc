/*
 * Date text goes through strftime; elapsed time comes from the steady clock.
 */
#include "platform/clock.h"

#include <chrono>

namespace vortanx {

std::string DateText(const std::tm& local) {
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

std::string TodayDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct, so threads share no result buffer.
  localtime_r(&now, &local);
  return DateText(local);
}

double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace vortanx
