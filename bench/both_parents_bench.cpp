// Both-parents inference: seconds per child for ranking every candidate pair
// of parents, with one and with two threads, next to the plain evaluation
// (pair by pair, site by site) timed on a sample of the pairs and scaled to
// all of them. The scan must give the plain evaluation's bits on the sample;
// a difference stops the benchmark with an error.
//   bench_both_parents <population.kin> [children] [threads...]

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "KESTO/Vector.h"
#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/BothParentsInference.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/bothparents/ParentPairScan.h"
#include "kinora/bothparents/ParentPairScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "popfile/KinReader.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double meanValuesPerSite(const SiteValueCodes& codes) {
  double sum = 0;
  for (int j = 0; j < codes.getNumSites(); ++j) sum += codes.getNumValues(j);
  return sum / codes.getNumSites();
}

/** Times the plain evaluation of every stride-th pair for child 0 and checks the scan's bits on them. */
double plainSecondsPerChild(const JointScorer& scorer, const Population& population, const CandidatePairs& pairs,
                            const std::vector<float>& totals, const std::vector<int>& counts, long stride) {
  const Locus* child = population[0]->getGenotype().data();
  int numSites = scorer.getNumSites();
  long evaluated = 0;
  auto start = std::chrono::steady_clock::now();
  for (long p = stride / 2; p < pairs.size(); p += stride, ++evaluated) {
    int used = 0;
    float plain =
        ParentPairScorer::score(scorer, population[pairs.first(p)]->getGenotype().data(),
                                population[pairs.second(p)]->getGenotype().data(), child, numSites, false, used);
    float fast = totals[p] / static_cast<float>(counts[p]);
    if (used != counts[p] ||
        (std::memcmp(&plain, &fast, sizeof plain) != 0 && !(std::isnan(plain) && std::isnan(fast)))) {
      std::cerr << "scan and plain evaluation differ at pair " << p << ": " << fast << " vs " << plain << "\n";
      std::exit(1);
    }
  }
  return secondsSince(start) / static_cast<double>(evaluated) * static_cast<double>(pairs.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_both_parents <population.kin> [children] [threads...]\n";
    return 1;
  }
  int children = argc > 2 ? std::atoi(argv[2]) : 3;
  std::vector<int> threadCounts;
  for (int a = 3; a < argc; ++a) threadCounts.push_back(std::atoi(argv[a]));
  if (threadCounts.empty()) threadCounts = {1, 2};

  auto start = std::chrono::steady_clock::now();
  KinReader reader;
  std::unique_ptr<Population> population(reader.loadPopulation(KESTO::String(argv[1])));
  population->logify();
  JointScorer scorer;
  scorer.setRefFreqs(reader.getRefFreqs());
  int n = population->size();
  std::printf("population: %d individuals x %d sites, loaded in %.2f s\n", n, scorer.getNumSites(),
              secondsSince(start));

  // Children from outside the candidates: the last individuals of the file, so
  // that every pair of the others is a candidate.
  int numChildren = std::min(children, n - 2);
  Population candidates;
  for (int i = 0; i < n - numChildren; ++i) candidates.add((*population)[i]);
  CandidatePairs pairs(candidates.size(), [](int, int) { return true; });
  start = std::chrono::steady_clock::now();
  KESTO::WorkerPool codingPool(threadCounts.back());
  SiteValueCodes codes(candidates, scorer.getNumSites(), codingPool);
  std::printf("candidate pairs: %ld; %.1f values per site (missing included), coded in %.2f s\n", pairs.size(),
              meanValuesPerSite(codes), secondsSince(start));

  std::vector<float> totals(pairs.size());
  std::vector<int> counts(pairs.size());
  double oneThread = 0;
  for (int threads : threadCounts) {
    ParentPairScan scan(scorer, candidates, codes, pairs, false);
    KESTO::WorkerPool pool(threads);
    start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    for (int c = 0; c < numChildren; ++c)
      scan.scan((*population)[n - 1 - c]->getGenotype().data(), totals.data(), counts.data(), pool);
    double perChild = secondsSince(start) / numChildren;
    double cpuPerChild = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / numChildren;
    if (threads == 1) oneThread = perChild;
    std::printf("scan, %d thread(s): %.3f s per child, %.3f s CPU (%.2f ns per pair-site)\n", threads, perChild,
                cpuPerChild, perChild / (static_cast<double>(pairs.size()) * scorer.getNumSites()) * 1e9);
  }

  // The whole inference of one child, ranking and result line included, with the last thread count.
  BothParentsInference::Settings settings;
  std::ostringstream lines;
  CandidatePairs allPairs(candidates.size(), [](int, int) { return true; });
  BothParentsInference inference(candidates, scorer, codes, allPairs, codingPool, settings, lines);
  SampleSizeTally sampleSizes;
  start = std::chrono::steady_clock::now();
  inference.inferChild(*(*population)[n - 1], sampleSizes);
  std::printf("inference of one child, %d thread(s), ranking included: %.3f s\n", codingPool.size(),
              secondsSince(start));

  ParentPairScan scan(scorer, candidates, codes, pairs, false);
  scan.scan(candidates[0]->getGenotype().data(), totals.data(), counts.data(), codingPool);
  long stride = std::max(1L, pairs.size() / 200);
  double plain = plainSecondsPerChild(scorer, candidates, pairs, totals, counts, stride);
  std::printf(
      "plain evaluation, 1 thread: %.2f s per child (from %ld pairs; same bits as the scan); scan 1 thread is %.1fx "
      "faster\n",
      plain, (pairs.size() + stride - 1) / stride, oneThread > 0 ? plain / oneThread : 0.0);
  return 0;
}
