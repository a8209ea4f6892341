// Application: the pairs of a batch with their -n replicates run side by
// side. What reaches the output, and the draws from the library's shared
// generator, are those of a run that takes the pairs one at a time: the
// seeds are read in pair order, the sorts run in pair order and, within a
// pair, in replicate order, and a failure is reported at its pair's turn.

#include <cmath>
#include <limits>
#include <mutex>

#include "KESTO/InternalError.h"
#include "kinora/run/Application.h"

namespace {

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

}  // namespace

void Application::inferSideBySide(std::vector<PendingPair>& batch, int simulationCount) {
  size_t started = startPairs(batch);
  simulatePairs(batch, started, simulationCount);
  for (PendingPair& pair : batch) {
    if (pair.failure) KESTO::rethrowFailure(pair.failure);
    finishPair(pair, simulationCount);
  }
}

// The real candidates are scored with every thread, one pair after another.
size_t Application::startPairs(std::vector<PendingPair>& batch) {
  for (size_t b = 0; b < batch.size(); ++b) {
    PendingPair& pair = batch[b];
    try {
      KESTO::InternalErrorDeferral deferral;
      collectPairHits(*pair.mother, *pair.child, population, pair.result);
      if (pair.result.hits.size() >= 2) pair.generator = seededGenerator(seedSource());
    } catch (...) {
      pair.failure = std::current_exception();
      return b + 1;
    }
  }
  return batch.size();
}

void Application::simulatePairs(std::vector<PendingPair>& batch, size_t started, int simulationCount) {
  int simulated = 0;
  for (size_t b = 0; b < started; ++b) simulated += batch[b].generator ? 1 : 0;
  std::mutex progressLock;
  int replicatesDone = 0;
  workers().forEach(static_cast<int>(started), [&](int b) {
    PendingPair& pair = batch[b];
    if (!pair.generator || pair.failure) return;
    try {
      KESTO::InternalErrorDeferral deferral;
      std::unique_ptr<SimulationSetup> setup(new SimulationSetup);
      if (!prepareSimulation(*pair.mother, *pair.child, population, *setup)) return;
      ReplicatePipeline pipeline(scorer, population, setup->candidates, pair.mother->getGenotype().data(),
                                 pair.child->getGenotype().data(), pair.mother->getGenotype().getNumLoci(),
                                 options.useMotherMissing, setup->average, setup->scale);
      pair.replicates.reserve(simulationCount);
      pipeline.runInOrder(simulationCount, pair.generator.get(), [&](int, const ReplicatePipeline::Result& result) {
        pair.replicates.push_back(result);
        std::lock_guard<std::mutex> lock(progressLock);
        showProgress(++replicatesDone, simulated * simulationCount, static_cast<int>(batch.size()));
      });
      pair.setup = std::move(setup);
    } catch (...) {
      pair.failure = std::current_exception();
    }
  });
}

void Application::finishPair(PendingPair& pair, int simulationCount) {
  PairResult& result = pair.result;
  rankPairHits(result);
  result.significance = NOT_A_NUMBER;
  if (pair.setup && !std::isnan(result.margin)) {
    float exceedances = 0.0f;
    for (const ReplicatePipeline::Result& replicate : pair.replicates)
      if (rankReplicate(pair.setup->candidates, replicate) > result.margin) exceedances += 1.0f;
    result.significance = exceedances / static_cast<float>(simulationCount);
  }
  reportPair(*pair.mother, *pair.child, population, simulationCount, result);
  pair.replicates.clear();
}
