// What the study commands that run many rows share while they run: Ctrl+C caught as a request
// to stop, and a progress line for a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ostream>

#include "study/sweep.h"

namespace vortanx {

// SIGINT, while an object of this class lives, sets a flag instead of ending the program; the
// study sees it through CancelWatch, stops starting rows and says it was interrupted. One at a
// time (the flag is the program's one).
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  struct sigaction previous_ {};
};

// The cancel flag a study watches: SIGINT's (under an InterruptCatcher) or the caller's.
class CancelWatch {
 public:
  explicit CancelWatch(const std::atomic<bool>* other) : other_(other) {}
  bool Cancelled() const;

 private:
  const std::atomic<bool>* other_;
};

// The progress line: rows done of total, runs per second, time left; at most five a second,
// each over the last ("\r"). End() ends its line when one was shown.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err), start_(Clock::now()) {}
  void Show(std::uint64_t done, std::uint64_t total);
  void End();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  Clock::time_point start_, last_{};
  bool shown_ = false;
};

// While a study command runs its rows: Ctrl+C caught, the caller's cancel watched, and the
// progress line shown when asked, all wired into the rows' options (their cancel and progress).
// `options` must not outlive this object.
class StudyRunWatch {
 public:
  StudyRunWatch(const std::atomic<bool>* callerCancel, bool showProgress, std::ostream& err,
                ShardRunOptions& options);
  StudyRunWatch(const StudyRunWatch&) = delete;
  StudyRunWatch& operator=(const StudyRunWatch&) = delete;

  // True once Ctrl+C or the caller asked to stop.
  bool Cancelled() const { return watch_.Cancelled(); }
  // Stops the rows: no row is started after it.
  void Stop() { cancel_ = true; }
  // Ends the progress line.
  void End() { progress_.End(); }

 private:
  InterruptCatcher catcher_;
  CancelWatch watch_;
  std::atomic<bool> cancel_{false};
  ProgressLine progress_;
};

}  // namespace vortanx
