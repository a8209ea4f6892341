/*
 * Tallies kept sites by the ways they differ from a biallelic SNP with PL, and builds one closing
 * warning from the tallies. count runs once per site; warning reads the totals afterwards and
 * lists only the kinds that occurred.
 */
#include "genoprep/NonSnpTally.h"

#include <cstring>

namespace genoprep {

namespace {

// The run length restarts at each comma, so "A,CG" gives true at the G while "A,C,T" never passes
// one; an empty span gives false.
bool hasAlleleLongerThanOneBase(KESTO::TextSpan alleles) {
  size_t length = 0;
  for (const char* p = alleles.begin; p != alleles.end; ++p) {
    length = *p == ',' ? 0 : length + 1;
    if (length > 1) return true;
  }
  return false;
}

}  // namespace

void NonSnpTally::count(KESTO::TextSpan ref, KESTO::TextSpan alt, bool hasPl, bool morePl) {
  ++sites;
  bool several = std::memchr(alt.begin, ',', alt.length()) != nullptr;
  bool longer = ref.length() > 1 || hasAlleleLongerThanOneBase(alt);
  // Several ALT alleles explain more PL values; with one ALT allele they are a site of another kind.
  bool unexpectedPl = morePl && !several;
  multiAllelic += several;
  longAlleles += longer;
  withoutPl += !hasPl;
  morePlValues += unexpectedPl;
  // A site of several kinds adds to several kind tallies but only once to this total, so the kinds
  // can sum to more than it.
  notBiallelicSnpWithPl += several || longer || !hasPl || unexpectedPl;
}

KESTO::String NonSnpTally::warning() const {
  // No site of any kind means no warning at all.
  if (notBiallelicSnpWithPl == 0) return "";
  KESTO::String kinds;
  auto addKind = [&kinds](long count, const char* kind) {
    if (count == 0) return;
    if (!kinds.empty()) kinds += ", ";
    kinds += KESTO::String() + count + " " + kind;
  };
  addKind(multiAllelic, "with several ALT alleles");
  addKind(longAlleles, "with a REF or ALT longer than one base");
  addKind(withoutPl, "without PL");
  addKind(morePlValues, "with one ALT allele but more than three PL values");
  return KESTO::String("genoprep: ") + notBiallelicSnpWithPl + " of the " + sites +
         " sites written are not biallelic SNPs with PL (" + kinds +
         "); only the first base of REF and ALT and the first three PL values are read. "
         "Keep only biallelic SNPs with: bcftools view -m2 -M2 -v snps <in.vcf> | genoprep - ...";
}

}  // namespace genoprep
