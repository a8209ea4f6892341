/*
 * Drives VcfReader over small VCF texts written to a scratch file and checks the sites, sample
 * columns, distances, counters and error messages it produces. Every test goes through the
 * fixture's read, which builds a new reader from the current parameters. A test may therefore
 * change parameters between reads, and each read starts with no state from the one before. failure
 * wraps read and returns the std::string the reader throws; every stopping error is checked this
 * way. positions and distances flatten the reader's results into vectors for whole-value
 * comparisons, and they only make sense after a read.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ScratchDirectory.h"
#include "genoprep/VcfLineSource.h"
#include "genoprep/VcfReader.h"

using namespace genoprep;

namespace {

using testsupport::ScratchDirectory;

// Ten columns: the nine fixed VCF columns and one sample, S1. The column count of most records
// below is checked against this header.
const std::string HEADER = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n";

// Builds one ten-column record with REF A, ALT G, QUAL 50 and FILTER PASS. By default the sample
// is 0/0 with PL 0,30,300 and depth 12. Only the chromosome, position, INFO, sample and FORMAT
// vary between calls.
std::string record(const std::string& chromosome, int position, const std::string& info = ".",
                   const std::string& sample = "0/0:0,30,300:12", const std::string& format = "GT:PL:DP") {
  return chromosome + "\t" + std::to_string(position) + "\t.\tA\tG\t50\tPASS\t" + info + "\t" + format + "\t" + sample +
         "\n";
}

class VcfReaderTest : public ::testing::Test {
protected:
  // Starts from the default maximum distance and maximum site count, with the other numeric
  // settings at zero. Only those defaults apply unless a test sets its own values.
  VcfReaderTest()
      : parameters{
            "in.vcf", 0.0f, "out.txt", 0, RunParameters::DEFAULT_MAX_DISTANCE, RunParameters::DEFAULT_MAX_SITES} {}

  // Makes a fresh reader on each call, so nothing from an earlier read reaches the next one and a
  // loop can change parameters between iterations. The name passed to the reader is the one quoted
  // in error messages.
  const VcfReader& read(const std::string& vcf) {
    std::string path = directory.write("in.vcf", vcf);
    VcfLineSource source(path.c_str());
    reader = std::make_unique<VcfReader>(parameters, "in.vcf");
    reader->readAll(source);
    return *reader;
  }

  std::vector<int> positions() const {
    std::vector<int> result;
    for (const LocusInfo& site : reader->getSites()) result.push_back(site.position);
    return result;
  }

  std::vector<int> distances() const {
    return std::vector<int>(reader->getDistances().begin(), reader->getDistances().end());
  }

  // Returns the thrown message, or "no error" when the text reads without a throw. A comparison
  // with the expected message then fails with a readable value either way.
  std::string failure(const std::string& vcf) {
    try {
      read(vcf);
    } catch (const std::string& message) {
      return message;
    }
    return "no error";
  }

  ScratchDirectory directory;
  RunParameters parameters;
  // Owned here and replaced by every read. The reference that read returns, and the values the
  // helpers give, hold only until the next read.
  std::unique_ptr<VcfReader> reader;
};

TEST_F(VcfReaderTest, ReadsSiteAndSample) {
  read("##fileformat=VCFv4.2\n" + HEADER +
       "chr1\t1200\trs1\tAC\tGT\t1234.5678\tPASS\tAF=0.25\tGT:PL:DP\t0/0:0,30,300:12\n");
  ASSERT_EQ(reader->getSites().size(), 1u);
  const LocusInfo& site = reader->getSites()[0];
  EXPECT_EQ(site.chromosome, "chr1");
  EXPECT_EQ(site.position, 1200);
  EXPECT_EQ(site.refBase, 'A');
  EXPECT_EQ(site.altBase, 'G');
  EXPECT_EQ(site.alleleFreq, 0.25f);
  EXPECT_EQ(site.quality, 1234.5678f);
  ASSERT_EQ(reader->getSampleNames().size(), 1u);
  EXPECT_EQ(reader->getSampleNames()[0], "S1");
  ASSERT_EQ(reader->getSamples().size(), 1u);
  // PL values are phred-scaled, so 0,30,300 give relative likelihoods 1, 0.001 and 1e-30.
  // Normalised and scaled to per mille, the first is 1/1.001 ≈ 0.999, written 999.
  EXPECT_EQ(reader->getSamples()[0].triples[0].p[0], 999.0f);
  EXPECT_EQ(reader->getSamples()[0].depths[0], 12);
}

TEST_F(VcfReaderTest, AlleleFrequencyIsTheKeyAfNotAKeyEndingInAf) {
  struct Case {
    const char* info;
    float alleleFreq;
  };
  // Only the exact key AF counts. A missing AF or a bare AF gives 1, and keys that merely end in
  // AF are ignored. A list gives its first value, an empty value lets a later AF win, and text
  // that is not a number reads as 0.
  const Case cases[] = {{"DP=20;AF=0.25", 0.25f},
                        {"DP=20", 1.0f},
                        {"MLEAF=0.5;AF=0.25", 0.25f},
                        {"EUR_AF=0.5;MAF=0.4;gnomAD_AF=0.3;AF=0.25", 0.25f},
                        {"MAF=0.4", 1.0f},
                        {"DP=20;XAF=0.5", 1.0f},
                        {"AF=0.1,0.2", 0.1f},
                        {"AF=;AF=0.3", 0.3f},
                        {"AF", 1.0f},
                        {"AF=x", 0.0f}};
  for (const Case& c : cases) {
    read(HEADER + record("chr1", 100, c.info));
    EXPECT_EQ(reader->getSites()[0].alleleFreq, c.alleleFreq) << c.info;
  }
}

TEST_F(VcfReaderTest, NonFiniteOrOutOfRangeAlleleFrequencyIsMissingAndCounted) {
  struct Case {
    const char* info;
    float alleleFreq;
    long unusable;
  };
  // Values that are not finite or lie outside [0, 1] become 1 and are counted as unusable; this
  // includes 1e40, which overflows a float. A dot, or a dot first in a list, also gives 1 but is
  // not counted. The values .5, 0 and 1 are read as written.
  const Case cases[] = {{"AF=nan", 1.0f, 1},   {"AF=-nan", 1.0f, 1}, {"AF=inf", 1.0f, 1},  {"AF=-inf", 1.0f, 1},
                        {"AF=-0.1", 1.0f, 1},  {"AF=1.5", 1.0f, 1},  {"AF=1e40", 1.0f, 1}, {"AF=.", 1.0f, 0},
                        {"AF=.,0.2", 1.0f, 0}, {"AF=.5", 0.5f, 0},   {"AF=0", 0.0f, 0},    {"AF=1", 1.0f, 0}};
  for (const Case& c : cases) {
    read(HEADER + record("chr1", 100, c.info));
    EXPECT_EQ(reader->getSites()[0].alleleFreq, c.alleleFreq) << c.info;
    EXPECT_EQ(reader->getUnusableFrequencies(), c.unusable) << c.info;
  }
}

TEST_F(VcfReaderTest, SixPlValuesOnABiallelicRecordAreCountedInTheNonSnpWarning) {
  read(HEADER + record("chr1", 100) + record("chr1", 200, ".", "0/0:0,30,300,40,50,60:12"));
  // A find result of 0 checks that the warning starts with this text. The second record has one
  // ALT allele but six PL values.
  EXPECT_EQ(reader->getNonSnps().warning().find("genoprep: 1 of the 2 sites written are not biallelic SNPs with PL "
                                                "(1 with one ALT allele but more than three PL values);"),
            0u)
      << reader->getNonSnps().warning();
}

TEST_F(VcfReaderTest, DistanceToThePreviousKeptRecordDecidesWhatIsKept) {
  const int NO_MAX = RunParameters::DEFAULT_MAX_DISTANCE;
  struct Case {
    const char* name;
    int minDistance;
    int maxDistance;
    std::vector<std::pair<std::string, int>> records;
    std::vector<int> positions;
    std::vector<int> distances;
  };
  // Each distance is measured from the previous record of the same chromosome, whether that record
  // was kept or not. In the first case 105 is dropped (5 < 10), yet 130 is measured from it,
  // giving 25. In the third case 201 is dropped (101 > 100) and 301 is kept at exactly 100. A
  // change of chromosome, even back to chr1, starts over and records no distance.
  const Case cases[] = {
      {"a dropped record moves the previous position on",
       10,
       NO_MAX,
       {{"chr1", 100}, {"chr1", 105}, {"chr1", 130}},
       {100, 130},
       {25}},
      {"a negative distance is dropped and distance zero kept",
       0,
       NO_MAX,
       {{"chr1", 100}, {"chr1", 90}, {"chr1", 90}},
       {100, 90},
       {0}},
      {"a distance above the maximum is dropped",
       0,
       100,
       {{"chr1", 100}, {"chr1", 201}, {"chr1", 301}},
       {100, 301},
       {100}},
      {"the first record of each chromosome is not tested",
       1000,
       NO_MAX,
       {{"chr1", 100}, {"chr2", 101}, {"chr1", 102}, {"chr10", 5}},
       {100, 101, 102, 5},
       {}},
  };
  for (const Case& c : cases) {
    parameters.minDistance = c.minDistance;
    parameters.maxDistance = c.maxDistance;
    std::string vcf = HEADER;
    for (const auto& site : c.records) vcf += record(site.first, site.second);
    read(vcf);
    EXPECT_EQ(positions(), c.positions) << c.name;
    EXPECT_EQ(distances(), c.distances) << c.name;
  }
}

TEST_F(VcfReaderTest, SkipsMetaCommentAndBlankLinesAnywhere) {
  // Lines starting with ## or # (other than #CHROM), empty lines and a line of only blanks and
  // tabs are skipped, before and after the header. The skipped lines do not break the distance 150
  // − 100 = 50.
  read("##a\n\n" + HEADER + "#comment\n \t \n" + record("chr1", 100) + "##late\n\n" + record("chr1", 150));
  EXPECT_EQ(positions(), (std::vector<int>{100, 150}));
  EXPECT_EQ(distances(), (std::vector<int>{50}));
}

TEST_F(VcfReaderTest, RunsOfTabsCountAsOneSeparator) {
  // Doubled and trailing tabs still give ten columns, so the depth is read from the sample field.
  read(HEADER + "chr1\t\t100\t.\tA\tG\t50\tPASS\tAF=0.5\tGT:PL:DP\t\t0/0:0,30,300:12\t\n");
  EXPECT_EQ(positions(), (std::vector<int>{100}));
  EXPECT_EQ(reader->getSamples()[0].depths[0], 12);
}

TEST_F(VcfReaderTest, CrlfHeaderAndRecordsLoseTheirCarriageReturns) {
  // The header ends in a blank and a CR after S1, yet the sample name still reads as S1, so both
  // are stripped at the line end. The line holding only a CRLF is skipped.
  std::string crlfHeader = HEADER.substr(0, HEADER.size() - 1) + " \r\n";
  read("##fileformat=VCFv4.2\r\n" + crlfHeader + "\r\n" +
       "chr1\t100\t.\tA\tG\t50\tPASS\tAF=0.5\tGT:PL:DP\t0/0:0,30,300:12\r\n");
  EXPECT_EQ(reader->getSampleNames()[0], "S1");
  EXPECT_EQ(positions(), (std::vector<int>{100}));
  EXPECT_EQ(reader->getSamples()[0].depths[0], 12);
}

TEST_F(VcfReaderTest, BaseThatWouldBreakTheLociLineIsWrittenN) {
  // Each allele is used for both REF and ALT. Its first character becomes the base, replaced by N
  // when it is a colon, blank or carriage return. Lowercase letters and '<' pass through as they
  // are.
  const std::pair<std::string, char> alleles[] = {{":", 'N'},  {" A", 'N'}, {"\rA", 'N'},  {":A", 'N'},
                                                  {"A:", 'A'}, {"a", 'a'},  {"<DEL>", '<'}};
  for (const auto& allele : alleles) {
    read(HEADER + "chr1\t100\t.\t" + allele.first + "\t" + allele.first + "\t50\tPASS\t.\tPL\t0,30,300\n");
    ASSERT_EQ(reader->getSites().size(), 1u) << allele.first;
    EXPECT_EQ(reader->getSites()[0].refBase, allele.second) << allele.first;
    EXPECT_EQ(reader->getSites()[0].altBase, allele.second) << allele.first;
  }
}

TEST_F(VcfReaderTest, SampleNameThatWouldBreakAnIndividualLineStopsTheRun) {
  const std::string fixed = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\t";
  // The message quotes the name, with a carriage return written as \r. Column 11 is the second
  // sample's column, counting from 1.
  const std::pair<std::string, std::string> names[] = {{"S 2", "\"S 2\""}, {" S2", "\" S2\""}, {"S\r2", "\"S\\r2\""}};
  for (const auto& name : names) {
    EXPECT_EQ(failure("##x\n" + fixed + name.first + "\tS3\n"),
              "in.vcf, line 2, column 11: the sample name " + name.second +
                  " holds a blank or a carriage return, which the population file cannot hold");
  }
}

TEST_F(VcfReaderTest, LastLineWithoutNewlineIsRead) {
  std::string last = record("chr1", 150);
  // The last record loses its newline.
  read(HEADER + record("chr1", 100) + last.substr(0, last.size() - 1));
  EXPECT_EQ(positions(), (std::vector<int>{100, 150}));
}

TEST_F(VcfReaderTest, FormatIsReadFromEachRecord) {
  // No PL: missing; no DP: depth 0; never the positions of an earlier FORMAT.
  read(HEADER + record("chr1", 100) + record("chr1", 200, ".", "0/0:12", "GT:DP") +
       record("chr1", 300, ".", "0,30,300:0/0", "PL:GT") + record("chr1", 400, ".", "12:0,30,300:0/0", "DP:PL:GT"));
  // Record 1 has GT:PL:DP, while the other three records place PL and DP differently or leave one
  // out.
  const SampleColumn& sample = reader->getSamples()[0];
  ASSERT_EQ(sample.triples.size(), 4u);
  EXPECT_FALSE(sample.triples[0].isMissing());
  EXPECT_TRUE(sample.triples[1].isMissing());
  EXPECT_EQ(sample.triples[2].p[0], 999.0f);
  EXPECT_EQ(sample.depths[2], 0);
  EXPECT_EQ(sample.triples[3].p[0], 999.0f);
  EXPECT_EQ(sample.depths[3], 12);
}

TEST_F(VcfReaderTest, PseudocountIsApplied) {
  // With pseudocount 0.01, the probabilities 0.999, 0.001 and 0 each gain 0.01 and are divided by
  // their new sum of 1.03. That gives about 0.980, 0.011 and 0.0097, written 980, 11 and 10 per
  // mille.
  parameters.pseudocount = 0.01f;
  read(HEADER + record("chr1", 100));
  const Triple& triple = reader->getSamples()[0].triples[0];
  EXPECT_EQ(triple.p[0], 980.0f);
  EXPECT_EQ(triple.p[1], 11.0f);
  EXPECT_EQ(triple.p[2], 10.0f);
}

TEST_F(VcfReaderTest, MaxSitesLimitsTheKeptSites) {
  // Only the first two records are kept. Later records add neither positions nor sample triples.
  parameters.maxSites = 2;
  read(HEADER + record("chr1", 100) + record("chr1", 110) + record("chr1", 120) + record("chr1", 130));
  EXPECT_EQ(positions(), (std::vector<int>{100, 110}));
  EXPECT_EQ(distances(), (std::vector<int>{10}));
  EXPECT_EQ(reader->getSamples()[0].triples.size(), 2u);

  // With a limit of zero no site is kept and no sample column is made.
  parameters.maxSites = 0;
  read(HEADER + record("chr1", 100) + record("chr1", 110));
  EXPECT_TRUE(positions().empty());
  EXPECT_TRUE(reader->getSamples().empty());
}

TEST_F(VcfReaderTest, NoSampleRecordsWithoutKeptSites) {
  // Sample names come from the header alone, but sample columns exist only once a site is kept.
  read(HEADER);
  EXPECT_EQ(reader->getSampleNames().size(), 1u);
  EXPECT_TRUE(reader->getSamples().empty());
}

TEST_F(VcfReaderTest, HeaderWithoutSamplesAcceptsNineColumnRecords) {
  // A header of exactly nine columns has no samples, and nine-column records then match it.
  read("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\nchr1\t100\t.\tA\tG\t50\tPASS\t.\tGT\n");
  EXPECT_EQ(positions(), (std::vector<int>{100}));
  EXPECT_TRUE(reader->getSamples().empty());
}

TEST_F(VcfReaderTest, DataRecordBeforeTheHeaderStopsTheRun) {
  // Line numbers count from 1 and include meta lines.
  EXPECT_EQ(failure("##x\n" + record("chr1", 100) + HEADER), "in.vcf, line 2: data record before the #CHROM line");
}

TEST_F(VcfReaderTest, RecordWithAnotherColumnCountStopsTheRun) {
  // The extra sample field gives 11 columns where the header has 10.
  std::string twoSamples = record("chr1", 200, ".", "0/0:0,30,300:12\t0/0:0,30,300:12");
  EXPECT_EQ(failure(HEADER + record("chr1", 100) + twoSamples),
            "in.vcf, line 3: 11 columns where the #CHROM line has 10");
  EXPECT_EQ(failure(HEADER + "chr1\t100\t.\tA\tG\t50\tPASS\t.\tGT:PL:DP\n"),
            "in.vcf, line 2: 9 columns where the #CHROM line has 10");
  EXPECT_EQ(failure(HEADER + "chr1\t100\t.\tA\tG\n"), "in.vcf, line 2: 5 columns where the #CHROM line has 10");
  // Dropped records are checked too.
  parameters.minDistance = 1000;
  EXPECT_EQ(failure(HEADER + record("chr1", 100) + twoSamples),
            "in.vcf, line 3: 11 columns where the #CHROM line has 10");
}

TEST_F(VcfReaderTest, ShortHeaderStopsTheRun) {
  // A header with fewer than nine columns is refused at once.
  EXPECT_EQ(failure("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"),
            "in.vcf, line 1: the #CHROM line has 8 columns, fewer than the 9 of a VCF header");
}

TEST_F(VcfReaderTest, RepeatedHeaderMayNotChangeTheSamplesOnceSitesAreKept) {
  // Once a site is kept, a repeated #CHROM line must keep the same column count. With the same
  // count, its names replace the old ones and the sample column carries on, here ending with two
  // triples.
  std::string twoSampleHeader = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";
  EXPECT_EQ(failure(HEADER + record("chr1", 100) + twoSampleHeader),
            "in.vcf, line 3: the #CHROM line has 11 columns where the one before had 10");
  read(HEADER + record("chr1", 100) + "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tT1\n" +
       record("chr1", 200));
  EXPECT_EQ(reader->getSampleNames()[0], "T1");
  EXPECT_EQ(reader->getSamples()[0].triples.size(), 2u);
}

}  // namespace
