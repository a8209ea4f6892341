/*
 * Finds one child's best candidate pairs by key. computeBounds uses the shared-value scan to get
 * every pair's LOD_parents, site count and members' single-parent LODs. From these it builds an
 * upper bound on each pair's key and sorts the pairs by it. best then scores pairs in full in that
 * order, a chunk at a time, and stops once the next bound falls below the key of the last pair
 * kept. statistic reduces the ranked list to one number.
 */
#include "kinora/parentpairs/ParentPairSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/** Ranks by key, then by pair number. */
bool ranksBefore(const RankedPair& x, const RankedPair& y) {
  // Ties fall to the pair number, so equal keys come back in a fixed order.
  if (x.score.key != y.score.key) return x.score.key > y.score.key;
  return x.number < y.number;
}

}  // namespace

ParentPairSearch::ParentPairSearch(const SiteValueCodes& codes, const std::vector<LinearGenotype>& individuals,
                                   const CandidatePairs& pairs)
    : individuals(individuals), pairs(pairs), scan(codes, individuals, pairs) {}

// Keys 8 and 5 give min(8, 3) = 3, and keys 2 and -1 give min(2, 3) = 2. A single pair gives its
// own key.
double ParentPairSearch::statistic(const std::vector<RankedPair>& ranked) {
  if (ranked.empty()) return std::nan("");
  const double best = ranked[0].score.key;
  if (ranked.size() == 1) return best;
  return std::min(best, best - ranked[1].score.key);
}

void ParentPairSearch::computeBounds(const PairHypothesisScorer& scorer, const std::vector<char>& excluded,
                                     KESTO::WorkerPool& pool) {
  const int numIndividuals = static_cast<int>(individuals.size());
  single.resize(numIndividuals);
  lodParents.resize(pairs.size());
  sites.resize(pairs.size());
  scan.scan(scorer, lodParents.data(), sites.data(), single.data(), pool);
  bounds.resize(pairs.size());
  order.clear();
  for (int i = 0; i < numIndividuals; ++i) {
    // Visits the pairs whose first member is i.
    for (long p = pairs.rowBegin(i); p < pairs.rowBegin(i + 1); ++p) {
      const int j = pairs.second(p);
      // Skipped pairs get no place in order, so they are never scored.
      if (sites[p] == 0 || (!excluded.empty() && (excluded[i] || excluded[j]))) continue;
      // The full evaluation's single-parent LODs differ from these by rounding alone.
      const double largest = std::max(0.0, std::max(single[i], single[j]));
      // For LOD_parents 10, largest 4 and 1000 sites, the slack is 1e-6 + 1.4e-8 + 1e-9.
      const double slack = 1e-6 + 1e-9 * (std::fabs(lodParents[p]) + largest) + 1e-12 * sites[p];
      bounds[p] = lodParents[p] - largest + slack;
      order.push_back(p);
    }
  }
  // Highest bound first, with ties broken by pair number, so the scoring order is fixed.
  std::sort(order.begin(), order.end(), [this](long x, long y) {
    if (bounds[x] != bounds[y]) return bounds[x] > bounds[y];
    return x < y;
  });
}

RankedPair ParentPairSearch::scorePair(const PairHypothesisScorer& scorer, long number) const {
  RankedPair pair;
  pair.number = number;
  pair.first = pairs.first(number);
  pair.second = pairs.second(number);
  scorer.score(individuals[pair.first], individuals[pair.second], pair.score);
  return pair;
}

std::vector<RankedPair> ParentPairSearch::best(const PairHypothesisScorer& scorer, const std::vector<char>& excluded,
                                               int keep, KESTO::WorkerPool& pool) {
  computeBounds(scorer, excluded, pool);
  std::vector<RankedPair> ranked;
  evaluated = 0;
  const size_t kept = static_cast<size_t>(std::max(1, keep));
  // Pairs are scored a few at a time over the pool; scoring more than the
  // bound needs changes nothing, since each key is exact.
  const size_t chunk = static_cast<size_t>(pool.size()) * 2;
  std::vector<RankedPair> scored;
  size_t next = 0;
  while (next < order.size()) {
    // Until keep pairs are held, the floor is minus infinity, so the leading pairs are scored
    // whatever their bounds.
    const double floor = ranked.size() >= kept ? ranked[kept - 1].score.key : -std::numeric_limits<double>::infinity();
    size_t end = next;
    while (end < order.size() && end - next < chunk && bounds[order[end]] >= floor) ++end;
    if (end == next) break;
    scored.resize(end - next);
    pool.forEach(static_cast<int>(end - next), [&](int t) { scored[t] = scorePair(scorer, order[next + t]); });
    evaluated += static_cast<long>(end - next);
    for (const RankedPair& pair : scored) {
      // Inserts after any equal-ranked pair, then trims the list back to keep pairs.
      ranked.insert(std::upper_bound(ranked.begin(), ranked.end(), pair, ranksBefore), pair);
      if (ranked.size() > kept) ranked.pop_back();
    }
    next = end;
  }
  return ranked;
}
