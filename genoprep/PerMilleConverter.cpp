#include "genoprep/PerMilleConverter.h"

#include <cmath>

#include "genoprep/NumberText.h"

namespace genoprep {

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

// std::trunc without a library call where the value fits an integer.
double truncate(double value) {
  if (value > -1e15 && value < 1e15) return static_cast<double>(static_cast<long long>(value));
  return std::trunc(value);
}

constexpr unsigned long BEYOND_TABLE = 1000000000UL;

}  // namespace

PerMilleConverter::PerMilleConverter(float pseudocount)
    : pseudocount(pseudocount), pseudocountDivisor(pseudocount * 3.0f + 1.0f) {}

float PerMilleConverter::likelihoodOfPhred(float phred) {
  return static_cast<float>(std::pow(10.0, -phred / 10.0));
}

float PerMilleConverter::likelihoodOfText(const char* begin, const char* end) const {
  unsigned long value = 0;
  const char* p = begin;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    // Saturate far beyond the table rather than overflow.
    if (value < BEYOND_TABLE) value = value * 10 + static_cast<unsigned long>(*p - '0');
  }
  if (p == end && p != begin) return PHRED_TABLE.lookup(value);
  // Signs, decimals, exponents, blanks, inf, nan and trailing text: strtod's rules.
  return likelihoodOfPhred(static_cast<float>(readDouble(begin, end)));
}

Triple PerMilleConverter::toPerMille(float l0, float l1, float l2) const {
  float sum = l0 + l1;
  sum = sum + l2;
  if (!(sum > 0.0f) || std::isinf(sum)) return Triple::missing();
  Triple triple{{l0 / sum, l1 / sum, l2 / sum}};
  for (float& value : triple.p) {
    if (pseudocount > 0.0f) value = (pseudocount + value) / pseudocountDivisor;
    double perMille = static_cast<double>(1000.0f * value);
    // 5/9 rather than 1/2: the rounding the population files have always had.
    value = static_cast<float>(truncate(perMille + 0.5555555555555556));
  }
  return triple;
}

}  // namespace genoprep
