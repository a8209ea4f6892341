#ifndef KINORA_CANDIDATEPAIRS_H
#define KINORA_CANDIDATEPAIRS_H

#include <algorithm>
#include <climits>
#include <vector>

#include "KESTO/String.h"

/**
 * The unordered pairs {i, j}, i < j, of population indices that may be a
 * child's parents, numbered row by row: every pair of first member 0, in
 * increasing second member, then every pair of first member 1, and so on.
 * One int per pair (the second member) and one per individual (the row start).
 */
class CandidatePairs {
public:
  /** The most pairs there may be: a ranked pair is named by an int. */
  static const long MAX_PAIRS = INT_MAX;

  CandidatePairs() : rowStart(1, 0) {}

  /**
   * Collects every pair i < j < numIndividuals for which allows(i, j) holds.
   * Throws the "Too many candidate pairs" message for more than maxPairs
   * pairs: before storing any when every pair is allowed (allowsAll), else
   * as soon as one pair too many is found.
   * @param allows  callable (int, int) -> bool, asked with i < j
   */
  template <class Allows>
  CandidatePairs(int numIndividuals, Allows allows, bool allowsAll = false, long maxPairs = MAX_PAIRS) {
    long long n = numIndividuals;
    if (allowsAll && n * (n - 1) / 2 > maxPairs) throw tooMany(KESTO::String() + static_cast<long>(n * (n - 1) / 2));
    rowStart.reserve(static_cast<size_t>(numIndividuals) + 1);
    for (int i = 0; i < numIndividuals; ++i) {
      rowStart.push_back(static_cast<long>(secondMembers.size()));
      for (int j = i + 1; j < numIndividuals; ++j) {
        if (!allows(i, j)) continue;
        if (static_cast<long>(secondMembers.size()) == maxPairs) throw tooMany(KESTO::String("more than ") + maxPairs);
        secondMembers.push_back(j);
      }
    }
    rowStart.push_back(static_cast<long>(secondMembers.size()));
  }

  long size() const { return static_cast<long>(secondMembers.size()); }
  int numIndividuals() const { return static_cast<int>(rowStart.size()) - 1; }
  /** @return the number of the first pair whose first member is i (rowBegin(i + 1) ends the row). */
  long rowBegin(int i) const { return rowStart[i]; }
  /** @return the first member of pair p (the smaller population index). */
  int first(long p) const {
    return static_cast<int>(std::upper_bound(rowStart.begin(), rowStart.end(), p) - rowStart.begin()) - 1;
  }
  /** @return the second member of pair p. */
  int second(long p) const { return secondMembers[p]; }
  const int* secondMemberData() const { return secondMembers.data(); }

private:
  static KESTO::String tooMany(const KESTO::String& count) {
    return KESTO::String("Too many candidate pairs of parents (") + count +
           "); restrict them with a mating eligibility list (-e)";
  }

  std::vector<long> rowStart;
  std::vector<int> secondMembers;
};

#endif
