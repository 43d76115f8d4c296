#include "sim/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace vortanx {
namespace {

constexpr std::size_t kNoJob = OrderedJobs::kNone;

// The threads of one call; the destructor joins whatever was started, so that no path out of
// a call (an exception included) leaves a joinable thread behind.
class Threads {
 public:
  Threads() = default;
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
  ~Threads() { Join(); }

  // Starts up to `wanted` threads running body(worker) with worker = first, first + 1, …;
  // stops at the first thread the system refuses. Returns how many started.
  template <class Body>
  std::size_t Start(std::size_t first, std::size_t wanted, const Body& body) {
    for (std::size_t w = first; w < first + wanted; ++w) {
      try {
        threads_.emplace_back(body, w);
      } catch (const std::system_error&) {
        break;
      }
    }
    return threads_.size();
  }

  void Join() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

// The first failure of a call by job number.
struct Failure {
  std::size_t job = kNoJob;
  std::exception_ptr error;

  void Keep(std::size_t failedJob, std::exception_ptr e) {
    if (failedJob < job) {
      job = failedJob;
      error = std::move(e);
    }
  }
};

}  // namespace

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::size_t PoolThreads(std::size_t count, int threads) {
  return std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), 1,
                                 std::clamp<std::size_t>(count, 1, kMostPoolThreads));
}

void RunJobs(std::size_t count, int threads,
             const std::function<void(std::size_t job, std::size_t worker)>& work) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> handOut{true};
  std::mutex mutex;
  Failure failure;
  auto body = [&](std::size_t worker) {
    for (std::size_t job; handOut.load(std::memory_order_relaxed) && (job = next++) < count;) {
      try {
        work(job, worker);
      } catch (...) {
        std::lock_guard lock(mutex);
        failure.Keep(job, std::current_exception());
        handOut = false;
      }
    }
  };
  {
    Threads helpers;
    helpers.Start(1, PoolThreads(count, threads) - 1, body);
    body(0);
  }
  if (failure.error) std::rethrow_exception(failure.error);
}

namespace {

// The state an ordered call shares between its workers and the caller's thread.
class OrderedBoard {
 public:
  explicit OrderedBoard(const OrderedJobs& jobs) : jobs_(jobs), done_(jobs.count, 0) {}

  // A worker's loop: take the next job, wait for the job it must follow, run it, mark it done.
  void Work(std::size_t worker) {
    for (;;) {
      std::size_t job;
      {
        std::unique_lock lock(mutex_);
        if (!handOut_ || next_ >= jobs_.count) return;
        job = next_++;
        const std::size_t before = jobs_.after.empty() ? kNoJob : jobs_.after[job];
        if (before < job) changed_.wait(lock, [&] { return abandoned_ || done_[before] != 0; });
        if (abandoned_) return;
      }
      std::exception_ptr error;
      try {
        jobs_.work(job, worker);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      if (error) {
        failure_.Keep(job, std::move(error));
        handOut_ = false;
      }
      done_[job] = 1;
      changed_.notify_all();
    }
  }

  // Waits on the caller's thread until `job` is done. Returns false when `waiting` said stop.
  bool WaitFor(std::size_t job) {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(jobs_.waitingSeconds));
    std::unique_lock lock(mutex_);
    auto deadline = Clock::now() + interval;
    while (done_[job] == 0) {
      if (!jobs_.waiting) {
        changed_.wait(lock);
        continue;
      }
      changed_.wait_until(lock, deadline);
      if (done_[job] != 0 || Clock::now() < deadline) continue;
      lock.unlock();
      const bool go = jobs_.waiting();
      lock.lock();
      if (!go) return false;
      deadline = Clock::now() + interval;
    }
    return true;
  }

  // The exception of `job`, if it threw.
  std::exception_ptr FailureOf(std::size_t job) {
    std::lock_guard lock(mutex_);
    return failure_.job == job ? failure_.error : nullptr;
  }

  // No job starts after this; workers waiting for an earlier job give up.
  void Abandon() {
    std::lock_guard lock(mutex_);
    handOut_ = false;
    abandoned_ = true;
    changed_.notify_all();
  }

 private:
  const OrderedJobs& jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> done_;
  std::size_t next_ = 0;
  bool handOut_ = true;
  bool abandoned_ = false;
  Failure failure_;
};

// Runs the jobs on the caller's thread alone, for when the system gives no thread.
bool RunInline(const OrderedJobs& jobs) {
  for (std::size_t job = 0; job < jobs.count; ++job) {
    jobs.work(job, 0);
    if (!jobs.deliver(job)) return false;
  }
  return true;
}

}  // namespace

bool RunInOrder(const OrderedJobs& jobs) {
  if (jobs.count == 0) return true;
  OrderedBoard board(jobs);
  Threads workers;
  // Declared after `workers`, so that it runs first on every way out: the workers stop taking
  // jobs before they are joined.
  struct Abandoner {
    OrderedBoard& board;
    ~Abandoner() { board.Abandon(); }
  } abandoner{board};
  if (workers.Start(0, PoolThreads(jobs.count, jobs.threads),
                    [&board](std::size_t worker) { board.Work(worker); }) == 0)
    return RunInline(jobs);
  for (std::size_t job = 0; job < jobs.count; ++job) {
    if (!board.WaitFor(job)) return false;
    if (std::exception_ptr error = board.FailureOf(job)) {
      board.Abandon();
      workers.Join();
      std::rethrow_exception(error);
    }
    if (!jobs.deliver(job)) return false;
  }
  return true;
}

}  // namespace vortanx
