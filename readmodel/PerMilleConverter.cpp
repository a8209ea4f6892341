#include "readmodel/PerMilleConverter.h"

#include <cmath>

#include "KESTO/NumberText.h"

namespace {

// Integer PL values from 0 up to the first one whose likelihood is 0 in
// single precision; every larger integer gives 0 as well.
class PhredTable {
public:
  PhredTable() {
    size = 0;
    while (size < CAPACITY) {
      likelihoods[size] = PerMilleConverter::likelihoodOfPhred(static_cast<float>(size));
      if (likelihoods[size] == 0.0f) break;
      ++size;
    }
  }
  float lookup(unsigned long phred) const { return phred < size ? likelihoods[phred] : 0.0f; }

private:
  static constexpr unsigned CAPACITY = 2048;
  float likelihoods[CAPACITY];
  unsigned long size;
};

const PhredTable PHRED_TABLE;

// 1000 x probability, rounded up from a fraction of 4/9 on: 5/9 rather than
// 1/2 is added, the rounding the population files have always had.
float roundPerMille(float probability) {
  double perMille = static_cast<double>(1000.0f * probability) + 0.5555555555555556;
  // Truncation through int where it fits (no library call); whole numbers up to 2^24 are exact in float.
  if (perMille >= 0.0 && perMille < 16777216.0) return static_cast<float>(static_cast<int>(perMille));
  return static_cast<float>(std::trunc(perMille));
}

}  // namespace

PerMilleConverter::PerMilleConverter(float pseudocount)
    : pseudocount(pseudocount), pseudocountDivisor(pseudocount * 3.0f + 1.0f) {}

float PerMilleConverter::likelihoodOfPhred(float phred) { return static_cast<float>(std::pow(10.0, -phred / 10.0)); }

float PerMilleConverter::likelihoodOfText(const char* begin, const char* end) const {
  // A run that saturates lies far beyond the table, where every likelihood is 0.
  uint32_t value;
  const char* digitsEnd = KESTO::readDigitRun(begin, end, value);
  if (digitsEnd == end && digitsEnd != begin) return PHRED_TABLE.lookup(value);
  // Signs, decimals, exponents, blanks, inf, nan and trailing text: strtod's rules.
  return likelihoodOfPhred(static_cast<float>(KESTO::readDouble(begin, end)));
}

Triple PerMilleConverter::toPerMille(float l0, float l1, float l2) const {
  float sum = l0 + l1;
  sum = sum + l2;
  if (!(sum > 0.0f) || std::isinf(sum)) return Triple::missing();
  float p0 = l0 / sum;
  float p1 = l1 / sum;
  float p2 = l2 / sum;
  if (pseudocount > 0.0f) {
    p0 = (pseudocount + p0) / pseudocountDivisor;
    p1 = (pseudocount + p1) / pseudocountDivisor;
    p2 = (pseudocount + p2) / pseudocountDivisor;
  }
  return Triple{{roundPerMille(p0), roundPerMille(p1), roundPerMille(p2)}};
}
