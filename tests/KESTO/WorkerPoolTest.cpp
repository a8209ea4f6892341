/*
 * Checks that forEach(n, task) runs the task once for each index 0 to n-1 at any thread count, n
 * of 0 included. A task's exception reaches the caller and the pool still runs later batches.
 */
#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "KESTO/WorkerPool.h"

TEST(WorkerPool, RunsEveryTaskOnceForEverySize) {
  for (int threads : {1, 2, 5}) {
    KESTO::WorkerPool pool(threads);
    EXPECT_EQ(threads, pool.size());
    for (int numTasks : {0, 1, 3, 100}) {
      // The counters are atomic because tasks run on several threads at once.
      std::vector<std::atomic<int>> runs(numTasks);
      pool.forEach(numTasks, [&](int t) { ++runs[t]; });
      for (int t = 0; t < numTasks; ++t) EXPECT_EQ(1, runs[t].load()) << threads << " threads, task " << t;
    }
  }
}

TEST(WorkerPool, RethrowsATasksExceptionAndStaysUsable) {
  KESTO::WorkerPool pool(3);
  EXPECT_THROW(pool.forEach(50,
                            [](int t) {
                              if (t == 7) throw std::runtime_error("task 7");
                            }),
               std::runtime_error);
  std::atomic<int> runs(0);
  pool.forEach(10, [&](int) { ++runs; });
  EXPECT_EQ(10, runs.load());
}

TEST(WorkerPool, AvailableCoresIsPositive) { EXPECT_GE(KESTO::availableCores(), 1); }
