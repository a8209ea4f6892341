/*
 * For one child, adds every candidate parent pair's site scores into a total per pair, and counts
 * the sites each pair may use from per-individual presence bitsets. Sites where the child has data
 * are taken in blocks of 256. A coded site with at most 64 values gets a table of scores over
 * every pair of value codes, filled once and split by site across the threads, and each pair then
 * adds the entry of its two codes. Any other site is scored pair by pair. Rows of pairs are split
 * among the threads for counting and adding.
 */
#include "kinora/bothparents/ParentPairScan.h"

#include <algorithm>

#include "kinora/bothparents/ParentPairScorer.h"
#include "kinora/scoring/SiteScoreBatch.h"

namespace {

/** Sites per block: the block's tables stay small while the pair loop runs over them. */
const int BLOCK_SITES = 256;
/** Largest table of a site (64 values); a site with more values is scored pair by pair. */
const int TABLE_CAP = 64 * 64;

// Bit words per individual: for example, 130 sites need 3 words of 64.
int wordsFor(int numSites) { return (numSites + 63) / 64; }

}  // namespace

const float* ParentPairScan::valueOf(int site, int code) const {
  return codes.getValue(site, static_cast<SiteValueCodes::Code>(code));
}

ParentPairScan::ParentPairScan(const JointScorer& scorer, const Population& population, const SiteValueCodes& codes,
                               const CandidatePairs& pairs, bool useMissingParent)
    : scorer(scorer), codes(codes), pairs(pairs), useMissingParent(useMissingParent), numSites(codes.getNumSites()) {
  for (int i = 0; i < population.size(); ++i) loci.push_back(population[i]->getGenotype().data());
  buildPresence();
  std::vector<char> isSecond(population.size(), 0);
  for (int i = 0; i < pairs.numIndividuals(); ++i) {
    // Only the individuals that open at least one pair, and those that close one, are kept, so
    // that markCodes sees just the codes some pair can read.
    if (pairs.rowBegin(i) < pairs.rowBegin(i + 1)) firstMembers.push_back(i);
    for (long p = pairs.rowBegin(i); p < pairs.rowBegin(i + 1); ++p) isSecond[pairs.second(p)] = 1;
  }
  for (int i = 0; i < population.size(); ++i)
    if (isSecond[i]) secondMembers.push_back(i);
}

void ParentPairScan::buildPresence() {
  int words = wordsFor(numSites);
  // One bit per site, set where the individual's locus is present.
  presence.assign(loci.size() * static_cast<size_t>(words), 0);
  for (size_t i = 0; i < loci.size(); ++i)
    for (int j = 0; j < numSites; ++j)
      if (!loci[i][j].isMissing()) presence[i * words + j / 64] |= std::uint64_t(1) << (j % 64);
}

// Rows are handed out whole, in runs of about the same number of pairs.
void ParentPairScan::shareRows(int numShares) {
  // The shares are computed once per pool size and then reused.
  if (static_cast<int>(rowShares.size()) == numShares + 1) return;
  int numRows = pairs.numIndividuals();
  rowShares.assign(1, 0);
  for (int t = 1; t < numShares; ++t) {
    // Example: 1,000 pairs in 4 shares aim at 250 pairs each. The boundary moves past every row
    // that ends at or before pair 250, so each share holds whole rows and about that many pairs.
    long target = pairs.size() * t / numShares;
    int row = rowShares.back();
    while (row < numRows && pairs.rowBegin(row + 1) <= target) ++row;
    rowShares.push_back(row);
  }
  rowShares.push_back(numRows);
}

void ParentPairScan::scan(const Locus* child, float* totals, int* counts, KESTO::WorkerPool& pool) {
  int numShares = pool.size();
  shareRows(numShares);
  // Both paths add into totals, so the totals start at 0 for each child.
  std::fill(totals, totals + pairs.size(), 0.0f);
  pool.forEach(numShares, [&](int t) { countUsableSites(child, counts, rowShares[t], rowShares[t + 1]); });
  for (int begin = 0; begin < numSites; begin += BLOCK_SITES) {
    // Planned on the calling thread, because the site list and table layout are shared by the two
    // loops that follow.
    planBlock(child, begin, std::min(numSites, begin + BLOCK_SITES));
    size_t numBlockSites = blockSites.size();
    pool.forEach(numShares,
                 [&](int t) { fillTables(child, numBlockSites * t / numShares, numBlockSites * (t + 1) / numShares); });
    pool.forEach(numShares, [&](int t) { addBlock(child, totals, rowShares[t], rowShares[t + 1]); });
  }
}

void ParentPairScan::countUsableSites(const Locus* child, int* counts, int firstRow, int endRow) const {
  int words = wordsFor(numSites);
  std::vector<std::uint64_t> childBits(words, 0);
  for (int j = 0; j < numSites; ++j)
    if (!child[j].isMissing()) childBits[j / 64] |= std::uint64_t(1) << (j % 64);
  for (int i = firstRow; i < endRow; ++i) {
    const std::uint64_t* first = &presence[static_cast<size_t>(i) * words];
    for (long p = pairs.rowBegin(i); p < pairs.rowBegin(i + 1); ++p) {
      const std::uint64_t* second = &presence[static_cast<size_t>(pairs.second(p)) * words];
      int count = 0;
      for (int w = 0; w < words; ++w) {
        // With -m, a site counts when the child and at least one parent have data; otherwise the
        // child and both parents must have data.
        std::uint64_t parents = useMissingParent ? (first[w] | second[w]) : (first[w] & second[w]);
        count += __builtin_popcountll(childBits[w] & parents);
      }
      counts[p] = count;
    }
  }
}

bool ParentPairScan::usesTable(int site) const {
  int k = codes.getNumValues(site);
  // k is at most 64 here, which the 64-flag arrays of markCodes and fillTables rely on.
  return codes.isCoded(site) && k * k <= TABLE_CAP;
}

void ParentPairScan::planBlock(const Locus* child, int begin, int end) {
  blockSites.clear();
  tableStart.clear();
  long size = 0;
  for (int j = begin; j < end; ++j) {
    // A site where the child lacks data is never used, so it gets no table and no direct pass.
    if (child[j].isMissing()) continue;
    blockSites.push_back(j);
    if (!usesTable(j)) {
      tableStart.push_back(-1);
      continue;
    }
    tableStart.push_back(size);
    size += static_cast<long>(codes.getNumValues(j)) * codes.getNumValues(j);
  }
  // tables only grows, so the largest block seen so far sets its size for later children.
  if (static_cast<long>(tables.size()) < size) tables.resize(size);
}

void ParentPairScan::markCodes(int site, const std::vector<int>& members, bool used[64]) const {
  std::fill(used, used + 64, false);
  const SiteValueCodes::Code* siteCodes = codes.getSiteCodes(site);
  for (int i : members) used[siteCodes[i]] = true;
}

// Entry (x, y) is the site score with value x in the mother's place and y in
// the father's; 0 where the pair would not use the site, which leaves a
// total unchanged (a running total is never -0). Combinations that no pair
// holds (a list may pair few individuals) are left at 0 and never read.
void ParentPairScan::fillTables(const Locus* child, size_t begin, size_t end) {
  SiteScoreBatch batch;
  bool firstHolds[64], secondHolds[64];
  for (size_t s = begin; s < end; ++s) {
    if (tableStart[s] < 0) continue;
    int j = blockSites[s];
    int k = codes.getNumValues(j);
    float* table = &tables[tableStart[s]];
    markCodes(j, firstMembers, firstHolds);
    markCodes(j, secondMembers, secondHolds);
    const float childEntries[3] = {child[j][0], child[j][1], child[j][2]};
    for (int x = 0; x < k; ++x) {
      const float* first = x == SiteValueCodes::MISSING ? nullptr : valueOf(j, x);
      for (int y = 0; y < k; ++y) {
        bool bothPresent = x != SiteValueCodes::MISSING && y != SiteValueCodes::MISSING;
        bool onePresent = x != SiteValueCodes::MISSING || y != SiteValueCodes::MISSING;
        // Combinations excluded by the missing rule, or held by no first or no second member, get
        // 0 without calling the scorer.
        if (!(bothPresent || (useMissingParent && onePresent)) || !firstHolds[x] || !secondHolds[y]) {
          table[x * k + y] = 0.0f;
          continue;
        }
        const float* second = y == SiteValueCodes::MISSING ? nullptr : valueOf(j, y);
        scorer.parentsTermsAt(j, first, second, childEntries, batch.nextTerms());
        // When add returns true, writeScores runs for the entries queued so far; the call after
        // the loop covers those left over.
        if (batch.add(&table[x * k + y])) batch.writeScores();
      }
    }
  }
  batch.writeScores();
}

void ParentPairScan::addBlock(const Locus* child, float* totals, int firstRow, int endRow) const {
  for (size_t s = 0; s < blockSites.size(); ++s) {
    int j = blockSites[s];
    if (tableStart[s] >= 0)
      addTableSite(j, &tables[tableStart[s]], totals, firstRow, endRow);
    else
      addDirectSite(j, child[j], totals, firstRow, endRow);
  }
}

void ParentPairScan::addTableSite(int site, const float* table, float* totals, int firstRow, int endRow) const {
  const SiteValueCodes::Code* siteCodes = codes.getSiteCodes(site);
  const int* second = pairs.secondMemberData();
  int k = codes.getNumValues(site);
  for (int i = firstRow; i < endRow; ++i) {
    // Without -m, a missing first member's table row is all 0, so its pairs are skipped.
    if (!useMissingParent && siteCodes[i] == SiteValueCodes::MISSING) continue;
    const float* row = table + siteCodes[i] * k;
    long end = pairs.rowBegin(i + 1);
    for (long p = pairs.rowBegin(i); p < end; ++p) totals[p] = totals[p] + row[siteCodes[second[p]]];
  }
}

void ParentPairScan::addDirectSite(int site, const Locus& child, float* totals, int firstRow, int endRow) const {
  float terms[27];
  for (int i = firstRow; i < endRow; ++i) {
    const Locus& first = loci[i][site];
    for (long p = pairs.rowBegin(i); p < pairs.rowBegin(i + 1); ++p) {
      const Locus& second = loci[pairs.second(p)][site];
      // Sites without a table, being uncoded or having more than 64 values, are scored pair by
      // pair.
      if (!ParentPairScorer::isUsableSite(first, second, child, useMissingParent)) continue;
      totals[p] = totals[p] + ParentPairScorer::scoreSite(scorer, first, second, child, site, terms);
    }
  }
}
