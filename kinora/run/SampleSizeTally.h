#ifndef KINORA_SAMPLESIZETALLY_H
#define KINORA_SAMPLESIZETALLY_H

#include <cstdint>

/**
 * The numbers of loci behind every candidate scoring of the run, kept as
 * their sum and count: the mean printed after "#mean sample size: " is
 * sum / count in double, which is exactly the mean of the list of counts
 * (integer sums below 2^53 are exact in double), and not a number when
 * nothing was scored.
 */
class SampleSizeTally {
public:
  SampleSizeTally() : sum(0), count(0) {}

  void add(int lociUsed) {
    sum += lociUsed;
    ++count;
  }
  void merge(const SampleSizeTally& other) {
    sum += other.sum;
    count += other.count;
  }
  void clear() { sum = count = 0; }

  int64_t getSum() const { return sum; }
  int64_t getCount() const { return count; }
  bool empty() const { return count == 0; }
  /** @return sum / count in double; 0 / 0 (printed "-nan") when empty. */
  double mean() const;

private:
  int64_t sum;
  int64_t count;
};

#endif
