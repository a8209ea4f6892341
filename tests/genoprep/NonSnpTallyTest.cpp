#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "genoprep/NonSnpTally.h"

using genoprep::NonSnpTally;

namespace {

KESTO::TextSpan span(const char* text) { return KESTO::TextSpan{text, text + std::strlen(text)}; }

const std::string ADVICE =
    "); only the first base of REF and ALT and the first three PL values are read. Keep only biallelic SNPs with: "
    "bcftools view -m2 -M2 -v snps <in.vcf> | genoprep - ...";

TEST(NonSnpTally, BiallelicSnpsWithPlGiveNoWarning) {
  NonSnpTally tally;
  tally.count(span("A"), span("G"), true, false);
  tally.count(span("C"), span("."), true, false);  // a monomorphic site
  EXPECT_EQ(tally.warning(), "");
}

TEST(NonSnpTally, EachSiteCountsOnceAndEachKindAsOften) {
  struct Site {
    const char* ref;
    const char* alt;
    bool hasPl;
    bool morePl;
  };
  // Six PL values on a site with one ALT allele used to pass as a biallelic SNP; with two ALT alleles they are
  // expected and the site is counted once, as multiallelic.
  const Site sites[] = {{"A", "G", true, false},    {"A", "G,T", true, false},   {"AT", "A", true, false},
                        {"A", "G,TT", true, false}, {"A", "<DEL>", true, false}, {"A", "G", false, false},
                        {"A", "G,T", false, false}, {"C", "T", true, false},     {"C", "T", true, true},
                        {"C", "T,G", true, true}};
  NonSnpTally tally;
  for (const Site& site : sites) tally.count(span(site.ref), span(site.alt), site.hasPl, site.morePl);
  EXPECT_EQ(tally.warning(),
            "genoprep: 8 of the 10 sites written are not biallelic SNPs with PL (4 with several ALT alleles, 3 with "
            "a REF or ALT longer than one base, 2 without PL, 1 with one ALT allele but more than three PL values" +
                ADVICE);
}

}  // namespace
