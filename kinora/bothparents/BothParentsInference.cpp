/*
 * Runs both-parents inference child by child. Each child record read is converted to the log
 * scale. ParentPairScan then fills a score total and a usable-site count for every candidate pair.
 * collectHits turns these into mean scores and keeps the finite ones of pairs that do not involve
 * the child, and writeResult prints the best pair with its posterior and margin. totals, counts,
 * isChild and hits are reused from child to child.
 */
#include "kinora/bothparents/BothParentsInference.h"

#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>

#include "KESTO/InternalError.h"
#include "KESTO/SumLogProbs.h"
#include "kinora/scoring/HitRanking.h"
#include "kinora/run/ResultColumn.h"
#include "kinora/run/ResultLines.h"
#include "popfile/LineBlockReader.h"

BothParentsInference::BothParentsInference(const Population& population, const JointScorer& scorer,
                                           const SiteValueCodes& codes, CandidatePairs candidatePairs,
                                           KESTO::WorkerPool& pool, const Settings& settings, std::ostream& out)
    : population(population),
      pairs(std::move(candidatePairs)),
      settings(settings),
      out(out),
      pool(pool),
      scan(scorer, population, codes, pairs, settings.useMissingParent),
      numSites(scorer.getNumSites()) {
  // Pair numbers index totals and counts, and pair members index the population, so both must
  // cover the same individuals.
  if (pairs.numIndividuals() != population.size()) INTERNAL_ERROR("kinora");
  totals.resize(pairs.size());
  counts.resize(pairs.size());
}

long long BothParentsInference::inferChildren(std::istream& in, KinReader& reader, long long first, long long last,
                                              SampleSizeTally& sampleSizes, const KESTO::String& sourceName) {
  LineBlockReader lines(in, sourceName, reader.maxIndividualLineLength());
  long long childrenDone = 0;
  long long recordsRead = forEachChild(lines, first, last, numSites, [&](Individual& child, long long) {
    // The child's entries must be in the log scale, as the population's are, before they are
    // scored.
    child.logify();
    inferChild(child, sampleSizes);
    showProgress(++childrenDone);
  });
  if (settings.progress) settings.progress->clear();
  return recordsRead;
}

void BothParentsInference::showProgress(long long childrenDone) {
  if (!settings.progress || !settings.progress->isEnabled()) return;
  double seconds = settings.progress->elapsedSeconds();
  std::ostringstream text;
  text << "kinora: " << childrenDone << " child(ren) done";
  // The rate is left out while no time has elapsed, since it would divide by zero.
  if (seconds > 0) text << ", " << std::setprecision(3) << static_cast<double>(childrenDone) / seconds << " children/s";
  settings.progress->show(text.str());
}

void BothParentsInference::checkChildLoci(const Individual& child, long long recordIndex, int numSites) {
  int numLoci = child.getGenotype().getNumLoci();
  if (numLoci != numSites)
    throw KESTO::String("Child record ") + static_cast<long>(recordIndex) + ": " + child.getID() + " has " + numLoci +
        " loci, but the population has " + numSites;
}

void BothParentsInference::inferChild(const Individual& child, SampleSizeTally& sampleSizes) {
  scan.scan(child.getGenotype().data(), totals.data(), counts.data(), pool);
  collectHits(child, sampleSizes);
  // collectHits packed the finite scores into the front of totals, so the log-sum runs over
  // exactly the hits, taken before they are sorted.
  float logSum = KESTO::sumLogProbs(totals.data(), static_cast<int>(hits.size()));
  sortHitsDescending(hits);
  writeResult(child, logSum);
}

// The finite scores are packed to the front of totals, in pair order, for the posterior's log-sum.
void BothParentsInference::collectHits(const Individual& child, SampleSizeTally& sampleSizes) {
  int n = population.size();
  isChild.assign(n, 0);
  // Every individual that shares the child's ID is excluded, not only one.
  for (int i = 0; i < n; ++i) isChild[i] = population[i]->getID() == child.getID();
  hits.clear();
  for (int i = 0; i < n; ++i) {
    if (isChild[i]) continue;
    for (long p = pairs.rowBegin(i); p < pairs.rowBegin(i + 1); ++p) {
      if (isChild[pairs.second(p)]) continue;
      // Every pair that does not involve the child adds its site count, even one whose score turns
      // out not to be finite.
      sampleSizes.add(counts[p]);
      float score = totals[p] / static_cast<float>(counts[p]);
      // A pair with no usable site gives 0/0 and is dropped here.
      if (!std::isfinite(score)) continue;
      // hits.size() never exceeds p, so packing overwrites only totals that were already read.
      totals[hits.size()] = score;
      hits.push_back(Hit{score, static_cast<int>(p), counts[p]});
    }
  }
}

void BothParentsInference::writeResult(const Individual& child, float logSum) {
  if (settings.progress) settings.progress->clear();
  ResultLines::IdWriter writePairIds = [this](std::ostream& out, int pair) {
    out << population[pairs.first(pair)]->getID() << '\t' << population[pairs.second(pair)]->getID();
  };
  out << child.getID() << '\t';
  ResultLines::writeBest(out, hits, logSum, 2, writePairIds);
  // With fewer than two hits, the margin is left as NaN.
  float margin = hits.size() >= 2 ? hits[0].score - hits[1].score : NOT_A_NUMBER;
  out << '\t' << NumberOrNA{margin} << std::endl;
  ResultLines::writePosteriorLines(out, hits, logSum, settings.posteriorLines, writePairIds);
}
