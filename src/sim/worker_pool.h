// The worker pool for work over many runs: batch runs, sweeps, target searches, sensitivity and
// tolerance studies. A call runs `count` jobs, numbered 0 to count - 1, on up to `threads`
// threads and returns when every thread has ended; nothing outlives the call and nothing is
// shared between calls.
//
// What a caller may rely on:
// - Jobs start in the order of their numbers; a job's work is visible to the caller's thread
//   once the call returns (RunJobs) or its delivery is called (RunInOrder).
// - An exception thrown by a job stops the hand-out of further jobs; the call rethrows, on the
//   caller's thread, the exception of the lowest-numbered job that threw, after every thread
//   has ended.
// - When the system refuses a thread, the jobs run on the threads it gave (the caller's own
//   thread at the least); a job count never aborts the program.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace vortanx {

// The job count of every command that runs many runs when the user names none: one thread per
// core.
int DefaultJobs();

// The most threads one call starts, whatever it is asked for.
constexpr std::size_t kMostPoolThreads = 1024;

// The threads a call of `count` jobs asked for `threads` uses at most: `threads` cut to the
// range 1 to min(`count`, kMostPoolThreads) (1 when there are no jobs).
std::size_t PoolThreads(std::size_t count, int threads);

// Runs work(job, worker) for every job on up to PoolThreads(count, threads) threads, the
// caller's among them. `worker` is the number, below PoolThreads(count, threads), of the thread
// running the job: a caller keeps per-thread scratch space in a vector indexed by it.
void RunJobs(std::size_t count, int threads,
             const std::function<void(std::size_t job, std::size_t worker)>& work);

// Jobs whose results are taken on the caller's thread in job order.
struct OrderedJobs {
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  std::size_t count = 0;
  int threads = 1;
  // Runs on a worker thread (never the caller's, unless the system gives no thread at all).
  std::function<void(std::size_t job, std::size_t worker)> work;
  // Called on the caller's thread for each job in order, as soon as it and every job before it
  // are done; false stops the call: no further job starts and none is delivered.
  std::function<bool(std::size_t job)> deliver;
  // Called on the caller's thread about every `waitingSeconds` while the next job to deliver
  // is not done; false stops the call. May be empty.
  std::function<bool()> waiting;
  double waitingSeconds = 0.1;
  // May be empty; else after[job] is kNone or an earlier job that must be done before `job`
  // starts (runs that write the same files keep their order).
  std::vector<std::size_t> after;
};

// Runs the jobs and delivers them in order. Returns true when every job was delivered, false
// when `deliver` or `waiting` stopped it.
bool RunInOrder(const OrderedJobs& jobs);

}  // namespace vortanx
