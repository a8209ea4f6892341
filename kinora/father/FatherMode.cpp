/*
 * Drives father inference over a pairs file. inferFather reads the pairs in batches. A full batch
 * of several pairs goes through inferSideBySide, which scores each pair's real candidates in order
 * with all threads, then draws each pair's replicates on its own thread, then ranks and prints the
 * pairs in order. Any other batch sends each pair through inferAlone. Seeds are taken from
 * seedSource in pair order on both paths, and the progress line is cleared before each output
 * line.
 */
#include "kinora/father/FatherMode.h"

#include <cmath>
#include <exception>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>

#include "KESTO/InternalError.h"

FatherMode::FatherMode(RunContext& context)
    : context(context),
      scoring(context),
      significance(context, scoring, [this](int done, int replicates) { showProgress(done, replicates); }),
      seedSource(&Significance::clockSeed) {}

void FatherMode::inferFather(const KESTO::String& pairsFile, KinReader& reader, int first, int last,
                             int simulationCount) {
  PairRecordReader pairs(pairsFile, reader);
  // Fewer pairs than threads (the last ones, or a file of one pair) run one
  // after another, each with the threads drawing and scoring its replicates.
  size_t batchSize = pairsSideBySide(simulationCount, context.getPopulation().size(), context.workers().size());
  std::vector<FatherPair> batch;
  bool more = true;
  while (more) {
    batch.clear();
    // A record that cannot be read is reported after the pairs before it.
    std::exception_ptr readFailure;
    try {
      // readPairs may have added pairs to batch before throwing. Those pairs are still inferred
      // and printed below, and only then is the failure rethrown.
      more = readPairs(pairs, first, last, batchSize, batch);
    } catch (...) {
      readFailure = std::current_exception();
      more = false;
    }
    // A short batch (the file's or window's last pairs), or a batch size of 1, runs pair by pair
    // with every thread on each pair.
    if (batchSize > 1 && batch.size() == batchSize)
      inferSideBySide(batch, simulationCount);
    else
      for (FatherPair& pair : batch) inferAlone(pair, context.getPopulation(), simulationCount);
    if (readFailure) std::rethrow_exception(readFailure);
  }
  progress.clear();
  pairs.reportIfEmpty(std::cerr);
  context.writeRunEnd(std::cout, true);
  reportMissingSignificance();
}

// Side by side, each pair keeps every replicate's scores until its turn; when
// they would pass the budget the pairs run one at a time, which gives the
// same output (a huge -n failed at once with several threads).
size_t FatherMode::pairsSideBySide(int simulationCount, int populationSize, int threads) {
  if (simulationCount <= 0 || threads <= 1) return 1;
  // Example with 4-byte float and int: 1000 candidates, 8 threads and 10000 replicates give 8 *
  // 10000 * (8000 + sizeof(Result)) bytes, about 640 MB, so 8 pairs run side by side. With 100000
  // replicates it is about 6.4 GB, over the budget, so the result is 1.
  double bytesPerReplicate = static_cast<double>(sizeof(ReplicatePipeline::Result)) +
                             static_cast<double>(populationSize) * static_cast<double>(sizeof(float) + sizeof(int));
  double bytes = static_cast<double>(threads) * static_cast<double>(simulationCount) * bytesPerReplicate;
  return bytes > SIDE_BY_SIDE_BUDGET ? 1 : static_cast<size_t>(threads);
}

bool FatherMode::readPairs(PairRecordReader& pairs, int first, int last, size_t capacity,
                           std::vector<FatherPair>& batch) {
  std::unique_ptr<Individual> mother, child;
  while (batch.size() < capacity) {
    if (!pairs.nextInWindow(first, last, mother, child)) return false;
    context.checkPairLoci(*mother, "mother", pairs.getRecordIndex());
    context.checkPairLoci(*child, "child", pairs.getRecordIndex());
    // Such a pair is reported here but still kept: scorePair gives it no hits, and its line prints
    // NA.
    if (PairRecordReader::isOwnMother(*mother, *child)) {
      progress.clear();
      PairRecordReader::reportOwnMother(std::cerr, *child, pairs.getRecordIndex());
    }
    // Conversion to the log scale happens after the loci checks, and before any scoring, which
    // expects log-scale loci.
    mother->logify();
    child->logify();
    batch.emplace_back(std::move(mother), std::move(child));
  }
  return true;
}

void FatherMode::infer(Individual& mother, Individual& child, Population& population, int simulationCount) {
  FatherPair pair(mother, child);
  inferAlone(pair, population, simulationCount);
}

void FatherMode::inferAlone(FatherPair& pair, Population& population, int simulationCount) {
  scorePair(pair, population);
  pair.rank();
  // Without a runner-up no seed is drawn, and the pair's significance stays the NaN set by rank.
  if (simulationCount != 0 && pair.hasRunnerUp()) {
    Significance::GeneratorHandle generator = Significance::seededGenerator(seedSource());
    significance.runReplicates(pair, population, simulationCount, generator.get());
  }
  reportPair(pair, population, simulationCount);
}

// A child that is its own mother has no father to find: its record gets NA
// (it was scored as any pair).
void FatherMode::scorePair(FatherPair& pair, Population& population) {
  if (PairRecordReader::isOwnMother(pair.mother, pair.child)) {
    pair.setHits(KESTO::Vector<Hit>());
    return;
  }
  KESTO::Vector<Hit> hits;
  hits.reserve(population.size());
  scoring.collectHits(pair.mother, pair.child, population, hits);
  pair.setHits(std::move(hits));
}

void FatherMode::inferSideBySide(std::vector<FatherPair>& batch, int simulationCount) {
  size_t started = startPairs(batch);
  simulatePairs(batch, started, simulationCount);
  for (FatherPair& pair : batch) {
    // Pairs before a failed one are printed first, as a pair-by-pair run would have printed them
    // before failing.
    if (pair.failure) KESTO::rethrowFailure(pair.failure);
    pair.rank();
    // Counting follows rank, because rank resets significance to NaN.
    significance.countKeptReplicates(pair, simulationCount);
    reportPair(pair, context.getPopulation(), simulationCount);
  }
}

// The real candidates are scored with every thread, one pair after another.
size_t FatherMode::startPairs(std::vector<FatherPair>& batch) {
  for (size_t b = 0; b < batch.size(); ++b) {
    FatherPair& pair = batch[b];
    try {
      KESTO::InternalErrorDeferral deferral;
      scorePair(pair, context.getPopulation());
      if (pair.hasRunnerUp()) pair.generator = Significance::seededGenerator(seedSource());
    } catch (...) {
      pair.failure = std::current_exception();
      // Returns the count including the failed pair, so inferSideBySide reaches it and rethrows.
      // Later pairs are left unscored and are skipped by simulatePairs.
      return b + 1;
    }
  }
  return batch.size();
}

void FatherMode::simulatePairs(std::vector<FatherPair>& batch, size_t started, int simulationCount) {
  int simulated = 0;
  // The progress total counts only the pairs that drew a generator, that is, those with a
  // runner-up.
  for (size_t b = 0; b < started; ++b) simulated += batch[b].generator ? 1 : 0;
  std::mutex progressLock;
  int replicatesDone = 0;
  // One task per started pair. progressLock serialises the shared counter and the redraws of the
  // progress line.
  context.workers().forEach(static_cast<int>(started), [&](int b) {
    FatherPair& pair = batch[b];
    if (!pair.generator || pair.failure) return;
    try {
      KESTO::InternalErrorDeferral deferral;
      significance.drawReplicates(pair, simulationCount, [&]() {
        std::lock_guard<std::mutex> lock(progressLock);
        showProgress(++replicatesDone, simulated * simulationCount, static_cast<int>(batch.size()));
      });
    } catch (...) {
      // The failure is kept on its pair instead of leaving the worker, so the other pairs finish.
      // inferSideBySide rethrows it in pair order.
      pair.failure = std::current_exception();
    }
  });
}

void FatherMode::reportPair(const FatherPair& pair, const Population& population, int simulationCount) {
  // NA significance is counted only when replicates were requested.
  if (simulationCount != 0 && std::isnan(pair.significance)) ++pairsWithoutSignificance;
  progress.clear();
  const RunOptions& options = context.getOptions();
  // Whether the significance column appears follows the run options, not this call's
  // simulationCount.
  pair.writeResultLine(std::cout, population, options.simulationCount != 0);
  if (options.emitPosteriors) pair.writePosteriorLines(std::cout, population, options.numContenders);
  ++pairsDone;
  showProgress(0, 0);
}

void FatherMode::reportMissingSignificance() {
  if (pairsWithoutSignificance == 0) return;
  std::cerr << "kinora: " << pairsWithoutSignificance
            << " pair(s) got NA as significance: no runner-up candidate, or no simulated population "
               "could be drawn for them"
            << std::endl;
}

void FatherMode::showProgress(int replicatesDone, int replicates, int pairsRunning) {
  if (!progress.isEnabled()) return;
  double seconds = progress.elapsedSeconds();
  std::ostringstream text;
  text << "kinora: " << pairsDone << " pair(s) done";
  // The rate is shown only after some time has passed, which avoids dividing by zero.
  if (pairsDone > 0 && seconds > 0)
    text << ", " << std::setprecision(3) << static_cast<double>(pairsDone) / seconds << " pairs/s";
  // For example, with 10 pairs done and 4 running, the text reads "pairs 11-14".
  if (replicates > 0 && pairsRunning > 1)
    text << "; pairs " << pairsDone + 1 << "-" << pairsDone + pairsRunning << ": " << replicatesDone << " of "
         << replicates << " replicates";
  else if (replicates > 0)
    text << "; pair " << pairsDone + 1 << ": " << replicatesDone << " of " << replicates << " replicates";
  progress.show(text.str());
}
