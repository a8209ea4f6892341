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
  tally.count(span("A"), span("G"), true);
  tally.count(span("C"), span("."), true);  // a monomorphic site
  EXPECT_EQ(tally.warning(), "");
}

TEST(NonSnpTally, EachSiteCountsOnceAndEachKindAsOften) {
  struct Site {
    const char* ref;
    const char* alt;
    bool hasPl;
  };
  const Site sites[] = {{"A", "G", true},     {"A", "G,T", true}, {"AT", "A", true},   {"A", "G,TT", true},
                        {"A", "<DEL>", true}, {"A", "G", false},  {"A", "G,T", false}, {"C", "T", true}};
  NonSnpTally tally;
  for (const Site& site : sites) tally.count(span(site.ref), span(site.alt), site.hasPl);
  EXPECT_EQ(tally.warning(),
            "genoprep: 6 of the 8 sites written are not biallelic SNPs with PL (3 with several ALT alleles, 3 with a "
            "REF or ALT longer than one base, 2 without PL" +
                ADVICE);
}

}  // namespace
