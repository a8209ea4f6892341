#include "popfile/IndividualBlockLoader.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "popfile/IndividualLine.h"

namespace {

/** The individuals of one block's lines, and the error that ended the block, if one did. */
struct ParsedBlock {
  std::vector<std::unique_ptr<Individual>> individuals;
  std::exception_ptr error;
};

ParsedBlock parseBlock(const LineBlock& block) {
  ParsedBlock parsed;
  try {
    const char* const text = block.text.data();
    const char* line = text;
    for (size_t lineEnd : block.lineEnds) {
      if (IndividualLine::matches(line, text + lineEnd)) {
        std::unique_ptr<Individual> individual(IndividualLine::parse(line, text + lineEnd));
        parsed.individuals.push_back(std::move(individual));
      }
      line = text + lineEnd + 1;
    }
    if (block.error) std::rethrow_exception(block.error);
  } catch (...) {
    parsed.error = std::current_exception();
  }
  return parsed;
}

/** Adds the block's individuals in order, then throws its error if it has one. */
void addInOrder(ParsedBlock& parsed, Population& population) {
  for (std::unique_ptr<Individual>& individual : parsed.individuals) population.adopt(std::move(individual));
  parsed.individuals.clear();
  if (parsed.error) std::rethrow_exception(parsed.error);
}

/**
 * Blocks numbered in file order: read by one thread, parsed by the workers
 * in any order, handed back in number order. The destructor stops the
 * workers; whatever was parsed but not handed back is freed with it.
 */
class BlockPipeline {
public:
  BlockPipeline(int workers, long maxBlocksInFlight) : maxBlocksInFlight(maxBlocksInFlight) {
    try {
      for (int w = 0; w < workers; ++w) threads.emplace_back([this] { work(); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~BlockPipeline() { stop(); }

  /** @return whether another block may be read now: room is left and no error was found. */
  bool wantsBlock() {
    std::lock_guard<std::mutex> lock(mutex);
    return !errorFound && numbered - handedBack < maxBlocksInFlight;
  }

  void put(LineBlock&& block) {
    std::lock_guard<std::mutex> lock(mutex);
    waiting.emplace_back(numbered++, std::move(block));
    changed.notify_all();
  }

  /** @return false when every block put was handed back; else true with the next one in file order. */
  bool takeNext(ParsedBlock& parsed) {
    std::unique_lock<std::mutex> lock(mutex);
    if (handedBack == numbered) return false;
    changed.wait(lock, [this] { return parsedBlocks.count(handedBack) != 0; });
    auto next = parsedBlocks.find(handedBack++);
    parsed = std::move(next->second);
    parsedBlocks.erase(next);
    changed.notify_all();
    return true;
  }

private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !waiting.empty(); });
      if (stopping) return;
      std::pair<long, LineBlock> block = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      ParsedBlock parsed = parseBlock(block.second);
      block.second = LineBlock();
      lock.lock();
      if (parsed.error) errorFound = true;
      parsedBlocks.emplace(block.first, std::move(parsed));
      changed.notify_all();
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      changed.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
  }

  const long maxBlocksInFlight;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<long, LineBlock>> waiting;
  std::map<long, ParsedBlock> parsedBlocks;
  long numbered = 0;
  long handedBack = 0;
  bool errorFound = false;
  bool stopping = false;
  std::vector<std::thread> threads;
};

}  // namespace

void IndividualBlockLoader::load(LineBlockReader& blocks, Population& population) const {
  if (threads == 1) {
    loadInThisThread(blocks, population);
  } else {
    loadOnWorkers(blocks, population);
  }
}

void IndividualBlockLoader::loadInThisThread(LineBlockReader& blocks, Population& population) const {
  LineBlock block;
  while (blocks.nextBlock(block)) {
    ParsedBlock parsed = parseBlock(block);
    addInOrder(parsed, population);
  }
}

// This thread reads blocks while there is room and adds the parsed ones in
// file order; two blocks a worker keep every worker busy while one waits.
void IndividualBlockLoader::loadOnWorkers(LineBlockReader& blocks, Population& population) const {
  BlockPipeline pipeline(threads, 2L * threads);
  bool inputLeft = true;
  ParsedBlock parsed;
  for (;;) {
    while (inputLeft && pipeline.wantsBlock()) {
      LineBlock block;
      inputLeft = blocks.nextBlock(block);
      if (inputLeft) pipeline.put(std::move(block));
    }
    if (!pipeline.takeNext(parsed)) return;
    addInOrder(parsed, population);
  }
}
