#include "model/Locus.h"

#include <climits>

#include "KESTO/Random.h"

// Memory is dominated by loci (thousands of individuals x millions of sites).
static_assert(sizeof(Locus) == 3 * sizeof(float), "a Locus must stay three floats");

namespace {

// Integer part of 1000 x entry (product in single precision). A value with no
// int form (infinite, not a number, out of range) gives INT_MIN, the result
// the hardware conversion produces, without undefined behaviour.
int perMille(float entry) {
  float scaled = 1000.0f * entry;
  if (!(scaled > -2147483904.0f && scaled < 2147483648.0f)) return INT_MIN;
  return static_cast<int>(scaled);
}

}  // namespace

Allele Locus::mostProbable() const {
  if (isMissing()) return MISSING;
  if (entries[0] == entries[1] && entries[1] == entries[2]) return static_cast<Allele>(KESTO::RandomNumber(3));
  int best = entries[1] > entries[0] ? 1 : 0;
  return entries[2] > entries[best] ? HOM_ALT : static_cast<Allele>(best);
}

Allele Locus::sample() const {
  if (isMissing()) return MISSING;
  float r = KESTO::Random0to1() - entries[0];
  if (r < 0) return HOM_REF;
  r = r - entries[1];
  if (r < 0) return HET;
  return HOM_ALT;
}

void Locus::printOn(std::ostream& out) const {
  if (isMissing()) {
    out << 'Z';
    return;
  }
  out << perMille(entries[0]) << ',' << perMille(entries[1]) << ',' << perMille(entries[2]);
}

std::ostream& operator<<(std::ostream& out, const Locus& locus) {
  locus.printOn(out);
  return out;
}
