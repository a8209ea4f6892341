/*
 * Reports the CPUs in the process's affinity mask, falling back to the hardware thread count, and
 * runs batches of numbered tasks. forEach publishes the task and count under the mutex and
 * advances batch. Waiting workers and the caller then claim task numbers in runTasks, which
 * releases the lock while a task body runs. The caller waits on batchDone until running drops to
 * zero. stopping, set by the destructor, ends every worker loop.
 */
#include "KESTO/WorkerPool.h"

#include <sched.h>

namespace KESTO {

int availableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) {
    unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
  }
  int count = CPU_COUNT(&mask);
  return count > 0 ? count : 1;
}

WorkerPool::WorkerPool(int numThreads)
    : task(nullptr), numTasks(0), nextTask(0), running(0), batch(0), stopping(false) {
  // Numbering starts at 1 because the calling thread is counted as one of numThreads.
  for (int i = 1; i < numThreads; ++i) workers.emplace_back(&WorkerPool::workerLoop, this);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  batchReady.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void WorkerPool::forEach(int count, const std::function<void(int)>& body) {
  if (workers.empty()) {
    for (int t = 0; t < count; ++t) body(t);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex);
  task = &body;
  numTasks = count;
  nextTask = 0;
  failure = nullptr;
  ++batch;
  batchReady.notify_all();
  runTasks(lock);
  batchDone.wait(lock, [this] { return running == 0; });
  // Clearing task keeps a worker that wakes after the batch ended from entering it; that worker's
  // seen stays behind, so it joins the next batch.
  task = nullptr;
  std::exception_ptr thrown = failure;
  failure = nullptr;
  if (thrown) std::rethrow_exception(thrown);
}

void WorkerPool::runTasks(std::unique_lock<std::mutex>& lock) {
  while (nextTask < numTasks) {
    int t = nextTask++;
    ++running;
    const std::function<void(int)>& body = *task;
    lock.unlock();
    try {
      body(t);
    } catch (...) {
      lock.lock();
      if (!failure) failure = std::current_exception();
      // Only the first exception is kept, and jumping nextTask to the end stops every thread from
      // claiming further numbers.
      nextTask = numTasks;
      lock.unlock();
    }
    lock.lock();
    if (--running == 0 && nextTask >= numTasks) batchDone.notify_all();
  }
}

void WorkerPool::workerLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  long seen = 0;
  while (true) {
    batchReady.wait(lock, [&] { return stopping || (batch != seen && task != nullptr); });
    if (stopping) return;
    seen = batch;
    runTasks(lock);
  }
}

}  // namespace KESTO
