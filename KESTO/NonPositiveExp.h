#ifndef KESTO_NONPOSITIVEEXP_H
#define KESTO_NONPOSITIVEEXP_H

#include <cstdint>
#include <cstring>

namespace KESTO {

/** The smallest argument nonPositiveExp is made for: above the results that are subnormal. */
const float NON_POSITIVE_EXP_MIN = -700.0f;

/**
 * The largest distance, in steps between adjacent doubles, between
 * nonPositiveExp(d) and the C library's exp(d) over every float d in
 * [NON_POSITIVE_EXP_MIN, 0] (1.14e9 of them), measured by
 * bench/ExpBoundCheck.cpp with glibc 2.36 on x86-64: 1 step for 12 million
 * of them, 0 for the rest. Against e^d in long double, nonPositiveExp is
 * within 1.06 ulp and that exp within 0.51 ulp.
 */
const int NON_POSITIVE_EXP_MEASURED_STEPS = 1;

/**
 * The distance the exact log-sum allows: the measured one plus 2, so that
 * any C library whose exp is within 1 ulp of e^d (glibc documents that for
 * every build, with or without fused multiply-adds) is covered: it is then
 * within 1.06 + 1 ulp of nonPositiveExp.
 */
const int NON_POSITIVE_EXP_STEPS = NON_POSITIVE_EXP_MEASURED_STEPS + 2;

/**
 * e^d in double for a float d in [NON_POSITIVE_EXP_MIN, 0], given as a
 * double, without a call or errno, so that a loop of them vectorises (it
 * takes a double so that a vector of them is as wide as the results).
 * d = k ln2 + r with
 * |r| <= ln2/2 (Cody and Waite's two-part ln2, the first product exact), then
 * 2^k (1 + r + r^2 g(r)) with g a degree-9 fit of (e^r - 1 - r) / r^2.
 * Other arguments (smaller, infinite, not a number) give an unspecified
 * value, without a trap or undefined behaviour.
 */
inline double nonPositiveExp(double d) {
  const double invLn2 = 0x1.71547652b82fep0;
  const double shifter = 0x1.8p52;  // adding it rounds to an integer kept in the low bits
  const double ln2Hi = 0x1.62e42fee00000p-1;
  const double ln2Lo = 0x1.a39ef35793c76p-33;
  double shifted = d * invLn2 + shifter;
  double k = shifted - shifter;
  double r = (d - k * ln2Hi) - k * ln2Lo;
  // Estrin's scheme: a shorter chain of dependent operations than Horner's
  double r2 = r * r;
  double r4 = r2 * r2;
  double c01 = 0x1.0000000000001p-1 + 0x1.5555555555556p-3 * r;
  double c23 = 0x1.5555555553d37p-5 + 0x1.11111111109a6p-7 * r;
  double c45 = 0x1.6c16c1789d1d7p-10 + 0x1.a01a01a7cebcdp-13 * r;
  double c67 = 0x1.a019b8ca26fcfp-16 + 0x1.71de0d85293b8p-19 * r;
  double c89 = 0x1.2891d4ffbb0f9p-22 + 0x1.af390ba7e6f47p-26 * r;
  double g = (c01 + c23 * r2) + r4 * ((c45 + c67 * r2) + r4 * c89);
  double mantissa = 1.0 + (r + r2 * g);
  std::uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  bits = (bits + 1023) << 52;  // the low bits of shifted hold k: 2^k
  double scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return mantissa * scale;
}

}  // namespace KESTO

#endif
