/*
 * Converts a genotype to its copies of allele 0 and of allele 1, to its frequency under
 * Hardy-Weinberg at allele frequency one half, and to text. The three numeric maps reject MISSING;
 * the writer names it.
 */
#include "model/Allele.h"

#include "KESTO/InternalError.h"

int num0(Allele a) {
  switch (a) {
    case HOM_REF:
      return 2;
    case HET:
      return 1;
    case HOM_ALT:
      return 0;
    default:
      INTERNAL_ERROR("Allele");
  }
}

int num1(Allele a) {
  switch (a) {
    case HOM_REF:
      return 0;
    case HET:
      return 1;
    case HOM_ALT:
      return 2;
    default:
      INTERNAL_ERROR("Allele");
  }
}

float uniform(Allele a) {
  switch (a) {
    case HOM_REF:
      return 0.25f;
    case HET:
      return 0.5f;
    case HOM_ALT:
      return 0.25f;
    default:
      throw "missing allele";
  }
}

std::ostream& operator<<(std::ostream& out, Allele a) {
  switch (a) {
    case HOM_REF:
      return out << "0/0";
    case HET:
      return out << "0/1";
    case HOM_ALT:
      return out << "1/1";
    case MISSING:
      return out << "missing";
  }
  // A value outside the four enumerators writes nothing.
  return out;
}
