/*
 * Fits a non-decreasing probability of being right to (statistic, right) outcomes and gives it for
 * any statistic. The constructor merges ties into blocks, pools violators, shrinks each block and
 * pools again. probability finds a block by its upper edge, and smallestPositiveReaching scans
 * statistics through probability.
 */
#include "kinora/relationship/IsotonicProbability.h"

#include <algorithm>
#include <cmath>

namespace {

/** Each block's value becomes (total + 1/2) / (weight + 1), its weight unchanged. */
void shrink(std::vector<IsotonicProbability::Block>& blocks) {
  for (IsotonicProbability::Block& block : blocks)
    block.total = (block.total + 0.5) / (block.weight + 1.0) * block.weight;
}

}  // namespace

IsotonicProbability::IsotonicProbability(const std::vector<double>& stats, const std::vector<bool>& right) {
  std::vector<size_t> order;
  for (size_t i = 0; i < stats.size(); ++i)
    if (!std::isnan(stats[i])) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return stats[x] < stats[y]; });
  std::vector<Block> ties;
  for (size_t i : order) {
    // Sorting makes equal statistics adjacent, so comparing with the last block's edge is enough
    // to merge ties.
    if (ties.empty() || ties.back().upper != stats[i]) ties.push_back(Block{stats[i], stats[i], 0.0, 0.0});
    ties.back().total += right[i] ? 1.0 : 0.0;
    ties.back().weight += 1.0;
  }
  blocks = poolAdjacentViolators(ties);
  shrink(blocks);
  // Shrinking can reverse the order: 9 of 10 becomes about 0.864 and 1 of 1 becomes 0.75, so these
  // two pool to about 0.853.
  blocks = poolAdjacentViolators(blocks);
}

std::vector<IsotonicProbability::Block> IsotonicProbability::poolAdjacentViolators(
    const std::vector<Block>& ascending) {
  std::vector<Block> pooled;
  for (const Block& block : ascending) {
    pooled.push_back(block);
    while (pooled.size() >= 2) {
      Block& last = pooled.back();
      Block& before = pooled[pooled.size() - 2];
      // before.value() >= last.value(), without dividing.
      if (before.total * last.weight < last.total * before.weight) break;
      before.upper = last.upper;
      before.total += last.total;
      before.weight += last.weight;
      // Pooling continues backwards, since the merged block may now violate its own predecessor.
      pooled.pop_back();
    }
  }
  return pooled;
}

double IsotonicProbability::probability(double stat) const {
  if (std::isnan(stat) || blocks.empty()) return std::nan("");
  // Finds the first block whose upper edge is at or above stat; a stat below every block or in a
  // gap takes the next block's value.
  auto first = std::lower_bound(blocks.begin(), blocks.end(), stat,
                                [](const Block& block, double value) { return block.upper < value; });
  return first == blocks.end() ? blocks.back().value() : first->value();
}

double IsotonicProbability::smallestPositiveReaching(const std::vector<double>& stats, double level) const {
  double smallest = std::nan("");
  for (double stat : stats)
    if (stat > 0.0 && probability(stat) >= level && !(stat >= smallest)) smallest = stat;
  return smallest;
}
