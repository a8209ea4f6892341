#ifndef KINORA_CANDIDATEPAIRS_H
#define KINORA_CANDIDATEPAIRS_H

#include <algorithm>
#include <vector>

/**
 * The unordered pairs {i, j}, i < j, of population indices that may be a
 * child's parents, numbered row by row: every pair of first member 0, in
 * increasing second member, then every pair of first member 1, and so on.
 * One int per pair (the second member) and one per individual (the row start).
 */
class CandidatePairs {
public:
  CandidatePairs() : rowStart(1, 0) {}

  /**
   * Collects every pair i < j < numIndividuals for which allows(i, j) holds.
   * @param allows  callable (int, int) -> bool, asked with i < j
   */
  template <class Allows>
  CandidatePairs(int numIndividuals, Allows allows) {
    rowStart.reserve(static_cast<size_t>(numIndividuals) + 1);
    for (int i = 0; i < numIndividuals; ++i) {
      rowStart.push_back(static_cast<long>(secondMembers.size()));
      for (int j = i + 1; j < numIndividuals; ++j)
        if (allows(i, j)) secondMembers.push_back(j);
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
  std::vector<long> rowStart;
  std::vector<int> secondMembers;
};

#endif
