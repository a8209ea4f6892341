#ifndef KINORA_BATCHEDLOGSUMS_H
#define KINORA_BATCHEDLOGSUMS_H

#include <algorithm>
#include <cmath>

/**
 * Sums the logarithms of COUNT ratios over the sites with one logarithm per
 * ratio every batch sites: the ratios of a batch are multiplied first (see
 * RelationshipScorer::logBatch for how many may be).
 */
template <int COUNT>
class BatchedLogSums {
public:
  explicit BatchedLogSums(int batch) : batch(batch) {
    std::fill(product, product + COUNT, 1.0);
    std::fill(sums, sums + COUNT, 0.0);
  }

  /** Adds one site's ratios. */
  void add(const double ratios[COUNT]) {
    for (int r = 0; r < COUNT; ++r) product[r] *= ratios[r];
    if (++batched == batch) {
      for (int r = 0; r < COUNT; ++r) {
        sums[r] += std::log(product[r]);
        product[r] = 1.0;
      }
      batched = 0;
    }
  }

  /** Writes the sums of every site added. */
  void finish(double out[COUNT]) const {
    for (int r = 0; r < COUNT; ++r) out[r] = sums[r] + std::log(product[r]);
  }

private:
  int batch;
  int batched = 0;
  double product[COUNT];
  double sums[COUNT];
};

#endif
