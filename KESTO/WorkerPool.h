#ifndef KESTO_WORKERPOOL_H
#define KESTO_WORKERPOOL_H

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace KESTO {

/** @return the number of CPUs this process may run on (its affinity mask), at least 1. */
int availableCores();

/**
 * A fixed set of threads that run numbered tasks: forEach hands out the task
 * numbers in increasing order to whichever thread is free, the calling
 * thread included, and returns when all are done. A pool of size 1 starts no
 * thread and runs every task on the caller, in order.
 */
class WorkerPool {
public:
  /** @param numThreads  threads that run tasks, the caller included (at least 1) */
  explicit WorkerPool(int numThreads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int size() const { return static_cast<int>(workers.size()) + 1; }

  /**
   * Runs task(t) for t = 0 .. numTasks - 1 and waits for all of them. The
   * first exception a task throws is rethrown here once every started task
   * has ended; tasks not yet started then are skipped. Not reentrant: a task
   * must not call forEach on the same pool.
   */
  void forEach(int numTasks, const std::function<void(int)>& task);

private:
  void workerLoop();
  /** Runs tasks of the current batch until none is left; called with lock held. */
  void runTasks(std::unique_lock<std::mutex>& lock);

  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable batchReady;
  std::condition_variable batchDone;
  const std::function<void(int)>* task;
  int numTasks;
  int nextTask;
  int running;
  long batch;
  bool stopping;
  std::exception_ptr failure;
};

}  // namespace KESTO

#endif
