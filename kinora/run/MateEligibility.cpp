/*
 * Builds the triangular bit list of mate pairs an eligibility list allows.
 */
#include "kinora/run/MateEligibility.h"

#include <stdexcept>

MateEligibility::MateEligibility() : listed(false), anyPairAllowed(false), dimension(0) {}

void MateEligibility::startList(int numIndividuals) {
  // Bounds the bit count n(n+1)/2. For example, n = 4 gives 10 cells, which fit in one 64-bit
  // word.
  if (numIndividuals < 0 || numIndividuals > MAX_LISTED_INDIVIDUALS)
    throw std::length_error("MateEligibility: too many individuals");
  listed = true;
  dimension = numIndividuals;
  uint64_t n = static_cast<uint64_t>(numIndividuals);
  uint64_t cells = n * (n + 1) / 2;
  bits.assign((cells + 63) / 64, 0);
}

void MateEligibility::allow(int i, int j) {
  uint64_t cell = cellOf(i, j);
  bits[cell >> 6] |= uint64_t(1) << (cell & 63);
  // An index paired with itself does not count as a pair of two individuals.
  if (i != j) anyPairAllowed = true;
}
