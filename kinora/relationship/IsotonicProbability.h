#ifndef KINORA_ISOTONICPROBABILITY_H
#define KINORA_ISOTONICPROBABILITY_H

#include <vector>

/**
 * The probability of being right as a non-decreasing function of a
 * statistic, fitted to simulated (statistic, right) outcomes: ties merged,
 * pool-adjacent-violators, every block shrunk to (right + 1/2) / (n + 1) so
 * that no block says 0 or 1 on a handful of outcomes, and pooled again
 * (weighted by n) where the shrinking broke the order. A statistic takes the
 * value of the first block whose upper edge is at or above it; above every
 * block, the top block's value.
 */
class IsotonicProbability {
public:
  /** Outcomes with equal statistics, or pooled ones: [lower, upper], weight n, total the sum of their values. */
  struct Block {
    double lower;
    double upper;
    double total;
    double weight;
    double value() const { return total / weight; }
  };

  /** Outcomes whose statistic is NaN are left out. */
  IsotonicProbability(const std::vector<double>& stats, const std::vector<bool>& right);
  /** A fit written out before: blocks in ascending order. */
  explicit IsotonicProbability(const std::vector<Block>& blocks) : blocks(blocks) {}
  IsotonicProbability() = default;

  /** @return the probability at stat; NaN for a NaN statistic or without blocks. */
  double probability(double stat) const;
  /** @return the smallest of stats above 0 whose probability reaches level; NaN when none does. */
  double smallestPositiveReaching(const std::vector<double>& stats, double level) const;
  const std::vector<Block>& getBlocks() const { return blocks; }

  /**
   * Pools adjacent blocks (given in ascending order) until their values
   * rise strictly; equal neighbours are pooled too.
   */
  static std::vector<Block> poolAdjacentViolators(const std::vector<Block>& ascending);

private:
  std::vector<Block> blocks;
};

#endif
