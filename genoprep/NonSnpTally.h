#ifndef GENOPREP_NONSNPTALLY_H
#define GENOPREP_NONSNPTALLY_H

#include "KESTO/String.h"
#include "KESTO/TextSpan.h"

namespace genoprep {

/**
 * Counts the kept sites that are not what the population file can hold, a
 * biallelic SNP with PL: they are converted all the same (from the first
 * base of REF and ALT and the first three PL values), and the user is told
 * once, at the end of the run.
 */
class NonSnpTally {
public:
  NonSnpTally() : sites(0), multiAllelic(0), longAlleles(0), withoutPl(0), morePlValues(0), notBiallelicSnpWithPl(0) {}

  /**
   * Counts one kept site with its REF and ALT columns; hasPl: its FORMAT names PL; morePl: a sample's PL holds
   * more than three values, which on a site with one ALT allele counts as a kind of its own.
   */
  void count(KESTO::TextSpan ref, KESTO::TextSpan alt, bool hasPl, bool morePl);

  /** @return the one warning line (without newline), or "" when every site was a biallelic SNP with PL. */
  KESTO::String warning() const;

private:
  long sites;
  long multiAllelic;  // ALT lists more than one allele
  long longAlleles;   // REF or one of the ALT alleles is longer than one base
  long withoutPl;
  long morePlValues;           // one ALT allele, but more than three PL values
  long notBiallelicSnpWithPl;  // sites of any of the kinds above
};

}  // namespace genoprep

#endif
