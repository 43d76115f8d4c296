/*
 * Lets a long study be stopped and shows how far it is. The signal handler just sets a flag; the
 * rows' progress callback polls it together with the caller's flag and passes a stop on to the
 * cancel flag the rows watch.
 */
#include "study/study_progress.h"

#include <sstream>

namespace vortanx {
namespace {

std::atomic<bool> interrupted{false};
// A signal handler may use an atomic only when it is lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

InterruptCatcher::InterruptCatcher() {
  interrupted = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_);
}

InterruptCatcher::~InterruptCatcher() { sigaction(SIGINT, &previous_, nullptr); }

bool CancelWatch::Cancelled() const {
  return interrupted.load(std::memory_order_relaxed) ||
         (other_ && other_->load(std::memory_order_relaxed));
}

void ProgressLine::Show(std::uint64_t done, std::uint64_t total) {
  const auto now = Clock::now();
  // The last count is shown even within 200 ms of the one before.
  if (now - last_ < std::chrono::milliseconds(200) && done != total) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::ostringstream line;
  line << "\r" << done << " of " << total << " rows, " << static_cast<long long>(rate + 0.5)
       << " runs/s";
  // 10 of 30 rows in 5 s is 2 runs/s and 10 s left; a rate of 0 would divide by zero.
  if (rate > 0)
    line << ", " << static_cast<long long>(static_cast<double>(total - done) / rate + 0.5)
         << " s left";
  // The spaces cover the end of a slightly longer line before.
  line << "   ";
  err_ << line.str() << std::flush;
  shown_ = true;
}

void ProgressLine::End() {
  if (shown_) err_ << '\n';
}

StudyRunWatch::StudyRunWatch(const std::atomic<bool>* callerCancel, bool showProgress,
                             std::ostream& err, ShardRunOptions& options)
    : watch_(callerCancel), progress_(err) {
  options.cancel = &cancel_;
  options.progress = [this, showProgress](std::uint64_t done, std::uint64_t total) {
    if (watch_.Cancelled()) cancel_ = true;
    if (showProgress) progress_.Show(done, total);
  };
}

}  // namespace vortanx
