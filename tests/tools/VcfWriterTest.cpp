/*
 * Tests VcfWriter's exact text output: the header's format, source, contig, INFO, FORMAT and
 * column lines, and one record whose genotypes are derived from PL and depth.
 */
#include "tools/VcfWriter.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

TEST(VcfWriter, HeaderDeclaresContigsFieldsAndSamples) {
  std::ostringstream text;
  // Lengths pair with contig names by position, and sample names become the columns after FORMAT.
  VcfWriter(text).writeHeader("simpedigree --seed=3", {"chr1", "chr2"}, {5000, 700}, {"mother1", "child1"});
  EXPECT_EQ(text.str(),
            "##fileformat=VCFv4.2\n"
            "##source=simpedigree --seed=3\n"
            "##contig=<ID=chr1,length=5000>\n"
            "##contig=<ID=chr2,length=700>\n"
            "##INFO=<ID=AF,Number=A,Type=Float,"
            "Description=\"Alternate allele frequency among the sampled individuals\">\n"
            "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
            "##FORMAT=<ID=PL,Number=G,Type=Integer,"
            "Description=\"Phred-scaled genotype likelihoods\">\n"
            "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n"
            "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tmother1\tchild1\n");
}

TEST(VcfWriter, RecordCallsTheZeroPlGenotypeAndWritesDepthZeroAsMissing) {
  SimulatedSite site;
  site.position = 1234;
  site.ref = 'G';
  site.alt = 'T';
  site.sampleAltFreq = 1.0 / 3.0;
  site.quality = 34;
  site.depths = {2, 0, 1, 3};
  // PL holds three values per sample. The GT called is the index of the zero PL: 0,6,40 gives 0/0,
  // 20,3,0 gives 1/1 and 14,0,14 gives 0/1. The second sample has depth 0 and is written as "./."
  // even though its PL is all zeros. AF is printed with six significant digits.
  site.pl = {0, 6, 40, 0, 0, 0, 20, 3, 0, 14, 0, 14};
  std::ostringstream text;
  VcfWriter(text).writeRecord("chr2", site);
  EXPECT_EQ(text.str(),
            "chr2\t1234\t.\tG\tT\t34\tPASS\tAF=0.333333\tGT:PL:DP\t"
            "0/0:0,6,40:2\t./.\t1/1:20,3,0:1\t0/1:14,0,14:3\n");
}

}  // namespace
