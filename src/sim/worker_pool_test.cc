/*
 * Checks the worker pool through what its jobs leave behind: first RunJobs, for coverage, worker
 * numbers and failures, then RunInOrder, for delivery order, early stops, failures, job
 * dependencies and the waiting callback. Counters that several jobs change are atomic, while data
 * touched only by deliver stays plain because it runs on the caller's thread. Totals are checked
 * after the call returns, when every thread has ended.
 */
#include "sim/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vortanx {
namespace {

// The standard library may report 0 cores when it cannot tell, so the lower bound matters.
TEST(WorkerPool, DefaultJobsIsAtLeastOne) { EXPECT_GE(DefaultJobs(), 1); }

TEST(WorkerPool, ThreadsAreCutToTheJobsAndTheBound) {
  EXPECT_EQ(PoolThreads(10, 0), 1u);
  EXPECT_EQ(PoolThreads(10, -3), 1u);
  EXPECT_EQ(PoolThreads(10, 4), 4u);
  EXPECT_EQ(PoolThreads(3, 8), 3u);
  // No jobs still gives one, so scratch space sized by this result is never empty.
  EXPECT_EQ(PoolThreads(0, 8), 1u);
  EXPECT_EQ(PoolThreads(1'000'000, 100'000), kMostPoolThreads);
}

TEST(WorkerPool, EveryJobRunsOnceWhateverTheThreads) {
  for (int threads : {1, 3, 64}) {
    for (std::size_t count : {0u, 1u, 200u}) {
      // Sized once here, because atomics cannot be moved by a growing vector.
      std::vector<std::atomic<int>> runs(count);
      RunJobs(count, threads, [&](std::size_t i, std::size_t) { ++runs[i]; });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << i;
    }
  }
}

TEST(WorkerPool, WorkersAreNumberedBelowTheThreadsUsed) {
  std::vector<std::atomic<int>> seen(PoolThreads(100, 4));
  std::atomic<bool> outside{false};
  RunJobs(100, 4, [&](std::size_t, std::size_t worker) {
    // Tested before indexing, so that a wrong number sets the flag and does not write past the
    // vector.
    if (worker >= seen.size())
      outside = true;
    else
      ++seen[worker];
  });
  EXPECT_FALSE(outside);
  int total = 0;
  for (const auto& s : seen) total += s;
  // Only the sum is fixed: one quick worker may take many jobs and another none.
  EXPECT_EQ(total, 100);
}

TEST(WorkerPool, TheLowestFailedJobsExceptionComesBack) {
  for (int threads : {1, 4}) {
    std::atomic<int> ran{0};
    try {
      RunJobs(1000, threads, [&](std::size_t i, std::size_t) {
        ++ran;
        // Job 5 is handed out before job 7, so it runs and throws even when 7 fails first; the
        // lower number then replaces the higher.
        if (i == 5 || i == 7) throw std::runtime_error("job " + std::to_string(i));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 5");
    }
    // On one thread nothing is handed out after the failure; on several, jobs taken before it
    // was seen may still run.
    if (threads == 1) {
      // Jobs 0 to 5 ran, the failing one included.
      EXPECT_EQ(ran, 6);
    }
  }
}

TEST(WorkerPool, OrderedJobsAreDeliveredInOrder) {
  std::vector<int> squares(300);
  std::vector<std::size_t> delivered;
  OrderedJobs jobs;
  jobs.count = squares.size();
  jobs.threads = 6;
  // Each job writes only its own element, so no lock is needed here.
  jobs.work = [&](std::size_t i, std::size_t) { squares[i] = static_cast<int>(i * i); };
  jobs.deliver = [&](std::size_t i) {
    EXPECT_EQ(squares[i], static_cast<int>(i * i));
    delivered.push_back(i);
    return true;
  };
  EXPECT_TRUE(RunInOrder(jobs));
  ASSERT_EQ(delivered.size(), squares.size());
  for (std::size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], i);
}

TEST(WorkerPool, DeliveryCanStopTheJobs) {
  std::vector<std::size_t> delivered;
  OrderedJobs jobs;
  jobs.count = 10000;
  jobs.threads = 3;
  jobs.work = [](std::size_t, std::size_t) {};
  jobs.deliver = [&](std::size_t i) {
    delivered.push_back(i);
    // The delivery that answers false has already been recorded, so job 4 ends the list.
    return i < 4;
  };
  EXPECT_FALSE(RunInOrder(jobs));
  EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(WorkerPool, AnOrderedJobsExceptionComesBackAfterTheJobsBeforeIt) {
  std::vector<std::size_t> delivered;
  OrderedJobs jobs;
  jobs.count = 50;
  jobs.threads = 4;
  jobs.work = [](std::size_t i, std::size_t) {
    if (i == 9) throw std::runtime_error("nine");
  };
  jobs.deliver = [&](std::size_t i) {
    delivered.push_back(i);
    return true;
  };
  EXPECT_THROW(RunInOrder(jobs), std::runtime_error);
  // Jobs 0 to 8 were delivered; later jobs may have run, but their results are dropped.
  EXPECT_EQ(delivered.size(), 9u);
}

// A job waits for the one it must follow: the chain 0 -> 2 -> 4 -> ... runs one after another
// (never two of it at once), whatever the threads.
TEST(WorkerPool, AJobStartsAfterTheJobItFollows) {
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> chainRunning{0};
  std::atomic<bool> overlapped{false};
  OrderedJobs jobs;
  jobs.count = 40;
  jobs.threads = 8;
  jobs.after.assign(jobs.count, OrderedJobs::kNone);
  // Job 0 and the odd jobs keep kNone and wait for nothing.
  for (std::size_t i = 2; i < jobs.count; i += 2) jobs.after[i] = i - 2;
  jobs.work = [&](std::size_t i, std::size_t) {
    // The old count is nonzero only when another even job is still between this line and its
    // decrement.
    if (i % 2 == 0 && chainRunning++ != 0) overlapped = true;
    {
      std::lock_guard lock(mutex);
      order.push_back(static_cast<int>(i));
    }
    if (i % 2 == 0) --chainRunning;
  };
  jobs.deliver = [](std::size_t) { return true; };
  EXPECT_TRUE(RunInOrder(jobs));
  EXPECT_FALSE(overlapped);
  std::vector<int> chain;
  for (int i : order)
    if (i % 2 == 0) chain.push_back(i);
  ASSERT_EQ(chain.size(), 20u);
  for (std::size_t k = 0; k < chain.size(); ++k) EXPECT_EQ(chain[k], static_cast<int>(2 * k));
}

// The caller's thread is asked while a job runs; the job here ends only once it was asked, and
// a second call that says stop ends the call undelivered.
TEST(WorkerPool, TheCallerIsAskedWhileAJobRuns) {
  for (bool go : {true, false}) {
    std::atomic<bool> asked{false};
    int deliveries = 0;
    OrderedJobs jobs;
    jobs.count = 1;
    jobs.waitingSeconds = 0.001;
    jobs.work = [&](std::size_t, std::size_t) {
      while (!asked) std::this_thread::yield();
    };
    jobs.deliver = [&](std::size_t) { return ++deliveries > 0; };
    jobs.waiting = [&] {
      // Set before answering: even after a stop the call joins its worker, which would otherwise
      // spin forever.
      asked = true;
      return go;
    };
    EXPECT_EQ(RunInOrder(jobs), go);
    EXPECT_EQ(deliveries, go ? 1 : 0);
  }
}

}  // namespace
}  // namespace vortanx
