#ifndef KINORA_MATEELIGIBILITY_H
#define KINORA_MATEELIGIBILITY_H

#include <cstdint>
#include <vector>

/**
 * Which pairs of population members may have mated. Without a list every
 * pair may, and nothing is stored. With a list, one bit per unordered pair
 * of indices, the diagonal included: n(n+1)/2 bits for n individuals.
 */
class MateEligibility {
public:
  /** Largest population an eligibility list can be loaded for (about 600 MB of bits). */
  static const int MAX_LISTED_INDIVIDUALS = 100000;

  /** Every pair may mate. */
  MateEligibility();

  /** No pair may mate until allow() is called; n must not exceed MAX_LISTED_INDIVIDUALS. */
  void startList(int numIndividuals);
  void allow(int i, int j);

  bool hasList() const { return listed; }
  /**
   * @return whether i and j may mate. An index of -1 (an individual outside
   *         the population) may mate with anyone only when there is no list.
   */
  bool allows(int i, int j) const {
    if (!listed) return true;
    if (i < 0 || j < 0) return false;
    uint64_t cell = cellOf(i, j);
    return (bits[cell >> 6] >> (cell & 63)) & 1u;
  }
  /** The list's bits, one per unordered pair of indices (empty without a list). */
  const std::vector<uint64_t>& listBits() const { return bits; }
  /** @return whether two different individuals may mate (always, without a list). */
  bool allowsAnyPair() const { return !listed || anyPairAllowed; }

private:
  uint64_t cellOf(int i, int j) const {
    if (i > j) {
      int t = i;
      i = j;
      j = t;
    }
    // Row i holds columns i..n-1; rows before it hold n + (n-1) + ... + (n-i+1) cells.
    uint64_t row = static_cast<uint64_t>(i);
    uint64_t n = static_cast<uint64_t>(dimension);
    return row * n - row * (row - 1) / 2 + (static_cast<uint64_t>(j) - row);
  }

  bool listed;
  bool anyPairAllowed;
  int dimension;
  std::vector<uint64_t> bits;
};

#endif
