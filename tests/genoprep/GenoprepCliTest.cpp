/*
 * Runs the built genoprep program as a child process in a scratch working directory and checks its
 * exit status, standard error, standard output, the population file it writes and the chrom.txt
 * chromosome table beside it. Each test writes a VCF, or a BGZF, gzip or BCF form of one built
 * with htslib, into the fixture's directory, calls run with the six positional arguments and
 * compares exact text. Helpers build BCF files and BGZF files split into chosen blocks, so
 * compressed, truncated and oversized inputs can be set against the plain VCF run. Each refusal
 * here exits with 255, and the tests check that it leaves the output empty and chrom.txt untouched
 * or absent.
 */
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRunner.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using testsupport::ProgramResult;
using testsupport::runProgram;
using testsupport::ScratchDirectory;

// KINORA_BINARY_DIR must expand to a string literal, since it is joined to the rest of the path by
// adjacent-literal concatenation.
const std::string GENOPREP = KINORA_BINARY_DIR "/genoprep/genoprep";

// The exact text genoprep prints on standard error for a wrong argument count; the
// negative-distance tests drop its final newline and append a line of their own.
const std::string USAGE = "\ngenoprep <in.vcf> <pseudocount> <out.txt> <min-distance> <max-distance> <max-#sites>\n\n";

// Two samples, A and B; every data line appended to this must have eleven tab-separated columns to
// match the #CHROM line.
const std::string HEADER = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";

// Two chromosomes, a dropped record, a returning chromosome and every kind of missing sample.
const std::string VCF = HEADER +
                        "chr2\t100\t.\tA\tG\t1234.5678\tPASS\tDP=20;AF=0.25\tGT:PL:DP\t0/0:0,30,300:12\t./.\n"
                        "chr2\t105\t.\tC\tT\t50\tPASS\tDP=20\tGT:PL:DP\t0/1:0,0,0:3\t0/0:.:3\n"
                        "chr2\t130\t.\tGA\tAT\t.\tPASS\tMLEAF=0.5;AF=0.25\tGT:PL:DP\t1/1:255,0,255:7\t0/1:0,3,30:4\n"
                        "chr10\t5\t.\tT\tC\t20\tPASS\tAF=0.1,0.2\tGT:PL\t0/0:0,30,300\t0/1:500,600,700\n"
                        "chr10\t30\t.\tT\tC\t20\tPASS\tAF=1e-5\tGT:DP\t0/0:5\t0/1:6\n"
                        "chr2\t40\t.\tC\tG\t99.5\tPASS\t.\tGT:PL:DP\t0/1:0,3,30:9\t0/0:30,0,30:1\n";

// ConvertsTheFixture's expected file. chr2:105 is five bases after chr2:100, under that test's
// min-distance of 10, so it is dropped; chr2:130 keeps only the first bases G and A; chr2:40 has
// no AF and is written with 1; QUAL 1234.5678 prints as 1234.57 and a missing QUAL as 0.
const std::string POPULATION =
    "loci:\t1:100:A:G:0.25:1234.57\t1:130:G:A:0.25:0\t2:5:T:C:0.1:20\t2:30:T:C:1e-05:20\t1:40:C:G:1:99.5\t\n"
    "individual A\t999,1,0,12\t0,1000,0,7\t999,1,0,0\tZ\t666,334,1,9\t\n"
    "individual B\tZ\t666,334,1,4\tZ\tZ\t1,998,1,1\t\n";

// The fixture's sites at chr2:130 (GA>AT) and chr10:30 (no PL).
const std::string NON_SNP_WARNING =
    "genoprep: 2 of the 5 sites written are not biallelic SNPs with PL (1 with a REF or ALT longer than one base, "
    "1 without PL); only the first base of REF and ALT and the first three PL values are read. Keep only biallelic "
    "SNPs with: bcftools view -m2 -M2 -v snps <in.vcf> | genoprep - ...\n";

class GenoprepCli : public ::testing::Test {
protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test before any run, so a missing binary shows as this one message
    // rather than as every expectation failing.
    ASSERT_TRUE(std::filesystem::exists(GENOPREP)) << "build the genoprep target first: " << GENOPREP;
  }

  // Prefixes the binary path and runs it with work as the working directory and inputPath as
  // standard input; /dev/null gives an empty standard input unless a test passes a file.
  ProgramResult run(const std::vector<std::string>& arguments, const std::string& inputPath = "/dev/null") {
    std::vector<std::string> command{GENOPREP};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, work.path(), inputPath);
  }

  ScratchDirectory work;  // the run's working directory, where chrom.txt goes
};

TEST_F(GenoprepCli, ConvertsTheFixture) {
  work.write("in.vcf", VCF);
  // With min-distance 10, chr2:105 is the one record of the fixture missing from POPULATION.
  ProgramResult result = run({"in.vcf", "0", "out.txt", "10", ".", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, NON_SNP_WARNING);
  EXPECT_EQ(result.out, "distances: 25 +/- 0 (25 - 25)\n");
  EXPECT_EQ(work.read("out.txt"), POPULATION);
  // chr10 is listed as 2 and chr2 as 1, the chromosome numbers POPULATION's loci carry.
  EXPECT_EQ(work.read("chrom.txt"), "chr10\t2\nchr2\t1\n");
}

TEST_F(GenoprepCli, NanOrOutOfRangeAlleleFrequencyIsWrittenAsMissingAndWarnedAbout) {
  work.write("in.vcf", HEADER +
                           "chr1\t100\t.\tA\tG\t1\t.\tAF=nan\tPL\t0,0,0\t0,0,0\n"
                           "chr1\t200\t.\tA\tG\t1\t.\tAF=.\tPL\t0,0,0\t0,0,0\n"
                           "chr1\t300\t.\tA\tG\t1\t.\tAF=1.5\tPL\t0,0,0\t0,0,0\n"
                           "chr1\t400\t.\tA\tG\t1\t.\tAF=0.2\tPL\t0,0,0\t0,0,0\n");
  // Only AF=0.2 survives; nan, "." and 1.5 all become 1, yet the warning counts two, so "." is
  // handled as a site without AF rather than as a bad number.
  ProgramResult result = run({"in.vcf", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "genoprep: 2 of the 4 sites written have an AF that is not a number from 0 to 1 (nan, inf or out of "
            "range); it is written as 1, as for a site without AF\n");
  std::string population = work.read("out.txt");
  EXPECT_EQ(population.substr(0, population.find('\n')),
            "loci:\t1:100:A:G:1:1\t1:200:A:G:1:1\t1:300:A:G:1:1\t1:400:A:G:0.2:1\t");
}

TEST_F(GenoprepCli, WrongArgumentCountPrintsTheUsage) {
  const std::vector<std::string> argumentLists[] = {
      {"in.vcf", "0", "out.txt", ".", "."}, {"in.vcf", "0", "out.txt", ".", ".", ".", "."}, {}};
  for (const auto& arguments : argumentLists) {
    ProgramResult result = run(arguments);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, USAGE);
    EXPECT_EQ(result.out, "");
  }
  // Even when out.txt is among the arguments, a usage error creates no output file.
  EXPECT_FALSE(work.exists("out.txt"));
}

TEST_F(GenoprepCli, DotsSelectTheDefaults) {
  // Distances are taken from the record before, dropped or not: 1410065507 − 99 = 1410065408,
  // exactly the max-distance the explicit run below gives for ".", so that site is kept, while
  // chr2's 1410065410 − 1 = 1410065409 is one more and is dropped. The kept distances 0 and
  // 1410065408 give the mean 7.05033e+08 printed below.
  work.write("in.vcf", HEADER +
                           "chr1\t100\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n"
                           "chr1\t100\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n"         // distance 0: kept
                           "chr1\t99\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n"          // -1: dropped
                           "chr1\t1410065507\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n"  // the largest distance
                           "chr2\t1\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n"
                           "chr2\t1410065410\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n");  // one beyond
  ProgramResult dots = run({"in.vcf", ".", "out.txt", ".", ".", "."});
  EXPECT_EQ(dots.status, 0) << dots.err;
  EXPECT_EQ(dots.out, "distances: 7.05033e+08 +/- 9.97067e+08 (0 - 1.41007e+09)\n");
  std::string population = work.read("out.txt");
  EXPECT_EQ(population.substr(0, population.find('\n')),
            "loci:\t1:100:A:G:1:1\t1:100:A:G:1:1\t1:1410065507:A:G:1:1\t2:1:A:G:1:1\t");
  // These explicit values stand for the dots, so both runs must print and write the same.
  ProgramResult explicitValues = run({"in.vcf", "0", "out.txt", "0", "1410065408", "1000000000"});
  EXPECT_EQ(explicitValues.out, dots.out);
  EXPECT_EQ(work.read("out.txt"), population);
}

TEST_F(GenoprepCli, NegativeDistanceAfterDoubleDash) {
  work.write("in.vcf", HEADER + "chr1\t100\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n" +
                           "chr1\t99\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n");
  // After --, -5 is read as the min-distance, so the step from 100 to 99, −1, is kept; with that
  // one distance the spread prints as -nan.
  ProgramResult result = run({"--", "in.vcf", "0", "out.txt", "-5", ".", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "distances: -1 +/- -nan (-1 - -1)\n");
}

TEST_F(GenoprepCli, NegativeDistanceWithoutDoubleDashGetsTheUsageText) {
  work.write("in.vcf", VCF);
  // With seven arguments getopt's dropping of "-5" used to leave six, and the run went on with them shifted.
  const std::vector<std::string> argumentLists[] = {{"in.vcf", "0", "out.txt", "-5", ".", "."},
                                                    {"in.vcf", "0", "out.txt", "-5", ".", ".", "."}};
  for (const auto& arguments : argumentLists) {
    ProgramResult result = run(arguments);
    EXPECT_EQ(result.status, 255);
    // The usage text loses its trailing blank line and is followed by the note about --.
    EXPECT_EQ(result.err,
              USAGE.substr(0, USAGE.size() - 1) +
                  "genoprep has no options (-5): write -- before the arguments to give a negative number\n");
    EXPECT_EQ(result.out, "");
    // The option refusal comes before out.txt is created.
    EXPECT_FALSE(work.exists("out.txt"));
  }
}

TEST_F(GenoprepCli, NumbersThatDoNotReadCompletelyAreWarnedAboutWithoutChangingTheResult) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> asRead;  // the same run with the values spelt out (1e39 is infinite in a float)
    std::string warning;
  };
  // Each lenient value is read up to where parsing stops or as far as its type holds: "1e3" gives
  // the integer 1, "1e-50" underflows a float to 0, "" gives 0, and 4294967298, which is 2^32 + 2,
  // reads as 2.
  const Case cases[] = {
      {{"in.vcf", "abc", "out.txt", "10", ".", "."},
       {"in.vcf", "0", "out.txt", "10", ".", "."},
       "genoprep: pseudocount: \"abc\" read as 0\n"},
      {{"in.vcf", "inf", "out.txt", "10", ".", "."},
       {"in.vcf", "1e39", "out.txt", "10", ".", "."},
       "genoprep: pseudocount: \"inf\" read as inf\n"},
      {{"in.vcf", "1e-50", "out.txt", "10", ".", "."},
       {"in.vcf", "0", "out.txt", "10", ".", "."},
       "genoprep: pseudocount: \"1e-50\" read as 0\n"},
      {{"in.vcf", "0.01x", "out.txt", "10", ".", "."},
       {"in.vcf", "0.01", "out.txt", "10", ".", "."},
       "genoprep: pseudocount: \"0.01x\" read as 0.01\n"},
      {{"in.vcf", "0", "out.txt", "1e3", ".", "."},
       {"in.vcf", "0", "out.txt", "1", ".", "."},
       "genoprep: min-distance: \"1e3\" read as 1\n"},
      {{"in.vcf", "0", "out.txt", "10", "", "."},
       {"in.vcf", "0", "out.txt", "10", "0", "."},
       "genoprep: max-distance: \"\" read as 0\n"},
      {{"in.vcf", "0", "out.txt", "10", ".", "4294967298"},
       {"in.vcf", "0", "out.txt", "10", ".", "2"},
       "genoprep: max-#sites: \"4294967298\" read as 2\n"},
  };
  work.write("in.vcf", HEADER +
                           "chr1\t100\t.\tA\tG\t50\t.\t.\tPL\t0,3,30\t30,0,30\n"
                           "chr1\t105\t.\tA\tG\t50\t.\t.\tPL\t0,3,30\t30,0,30\n"
                           "chr1\t130\t.\tA\tG\t50\t.\t.\tPL\t0,3,30\t30,0,30\n"
                           "chr1\t2000\t.\tA\tG\t50\t.\t.\tPL\t0,3,30\t30,0,30\n");
  for (const Case& lenient : cases) {
    // The spelt-out run comes first and its out.txt is saved, because the lenient run overwrites
    // the same file.
    ProgramResult expected = run(lenient.asRead);
    ASSERT_EQ(expected.status, 0) << expected.err;
    std::string expectedPopulation = work.read("out.txt");
    ProgramResult result = run(lenient.arguments);
    EXPECT_EQ(result.status, 0);
    // The one warning line is the only difference the lenient spelling may make.
    EXPECT_EQ(result.err, lenient.warning);
    EXPECT_EQ(result.out, expected.out) << lenient.warning;
    EXPECT_EQ(work.read("out.txt"), expectedPopulation) << lenient.warning;
  }
}

TEST_F(GenoprepCli, MissingInputLeavesAnEmptyOutputFile) {
  work.write("out.txt", "old content");
  // out.txt already holds text, to show that it is emptied even though the input never opens.
  ProgramResult result = run({"missing.vcf", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, "Can't open file: missing.vcf\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(work.exists("out.txt"));
  EXPECT_EQ(work.read("out.txt"), "");
  // The chromosome table is not created when the input cannot be read.
  EXPECT_FALSE(work.exists("chrom.txt"));
}

TEST_F(GenoprepCli, OutputFileThatCannotBeCreatedIsAnError) {
  work.write("in.vcf", VCF);
  // The missing directory makes the output uncreatable; chrom.txt is still not written.
  ProgramResult result = run({"in.vcf", "0", "no-such-dir/out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, "Can't create file: no-such-dir/out.txt (No such file or directory)\n");
  EXPECT_FALSE(work.exists("chrom.txt"));
}

TEST_F(GenoprepCli, OutputThatIsTheInputOrTheOtherOutputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string message;
  };
  // The tail of each same-file message names what the output clashes with: the input, standard
  // input or chrom.txt.
  const std::string in = "the input in.vcf";
  const Case cases[] = {
      {{"in.vcf", "0", "in.vcf", ".", ".", "."}, "/dev/null", "Output file in.vcf is the same file as " + in},
      {{"in.vcf", "0", "./in.vcf", ".", ".", "."}, "/dev/null", "Output file ./in.vcf is the same file as " + in},
      {{"in.vcf", "0", "hardlink.txt", ".", ".", "."},
       "/dev/null",
       "Output file hardlink.txt is the same file as " + in},
      {{"in.vcf", "0", "symlink.txt", ".", ".", "."}, "/dev/null", "Output file symlink.txt is the same file as " + in},
      {{"-", "0", "in.vcf", ".", ".", "."},
       work.file("in.vcf"),
       "Output file in.vcf is the same file as standard input"},
      {{"in.vcf", "0", "chrom.txt", ".", ".", "."},
       "/dev/null",
       "Output file chrom.txt is the same file as the chromosome table chrom.txt"},
      {{"in.vcf", "0", "sub/../chrom.txt", ".", ".", "."},
       "/dev/null",
       "Output file sub/../chrom.txt is the same file as the chromosome table chrom.txt"},
      {{"in.vcf", "0", work.file("chrom.txt"), ".", ".", "."},
       "/dev/null",
       "Output file " + work.file("chrom.txt") + " is the same file as the chromosome table chrom.txt"},
  };
  // sub must exist for sub/../chrom.txt to resolve to chrom.txt, since the path passes through
  // that directory.
  std::filesystem::create_directory(work.file("sub"));
  for (const Case& refused : cases) {
    // Rewritten each pass so every case starts from the intact fixture; the later check that
    // in.vcf still equals VCF shows the refusal came before any write.
    work.write("in.vcf", VCF);
    // The links are removed and made again each pass, since create_hard_link and create_symlink
    // fail when the name exists; remove just returns false when it is absent.
    std::filesystem::remove(work.file("hardlink.txt"));
    std::filesystem::remove(work.file("symlink.txt"));
    std::filesystem::create_hard_link(work.file("in.vcf"), work.file("hardlink.txt"));
    std::filesystem::create_symlink("in.vcf", work.file("symlink.txt"));
    ProgramResult result = run(refused.arguments, refused.input);
    EXPECT_EQ(result.status, 255) << refused.arguments[2];
    EXPECT_EQ(result.err, refused.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(work.read("in.vcf"), VCF) << refused.arguments[2];
    EXPECT_FALSE(work.exists("chrom.txt")) << refused.arguments[2];
  }

  // A VCF named chrom.txt in the working directory.
  work.write("chrom.txt", VCF);
  // Here the clash runs the other way: the input itself is the chromosome table genoprep would
  // write.
  ProgramResult result = run({"chrom.txt", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, "The chromosome table chrom.txt is the same file as the input chrom.txt\n");
  EXPECT_EQ(work.read("chrom.txt"), VCF);
  EXPECT_FALSE(work.exists("out.txt"));
}

TEST_F(GenoprepCli, ChromosomeTableThatFailsLeavesTheOutputFileEmpty) {
  work.write("in.vcf", VCF);
  // A directory named chrom.txt cannot be opened as a file, so creating the table fails.
  std::filesystem::create_directory(work.file("chrom.txt"));
  ProgramResult result = run({"in.vcf", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, "Can't create file: chrom.txt (Is a directory)\n");
  EXPECT_EQ(result.out, "");
  // The population file is left empty when the chromosome table cannot be written.
  EXPECT_EQ(work.read("out.txt"), "");

  std::filesystem::remove(work.file("chrom.txt"));
  // /dev/full opens but fails every write with ENOSPC, so this checks the write error apart from
  // the create error.
  std::filesystem::create_symlink("/dev/full", work.file("chrom.txt"));
  result = run({"in.vcf", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, "Can't write file: chrom.txt (No space left on device)\n");
  EXPECT_EQ(work.read("out.txt"), "");
}

// The fixture with the meta-information lines that BCF needs for its keys and contigs.
std::string vcfWithDefinitions() {
  // Inserting right after the first line keeps ##fileformat first; BCF stores contigs and keys as
  // indexes into the header's declarations, so each one the fixture uses is declared.
  size_t afterFileFormat = VCF.find('\n') + 1;
  return VCF.substr(0, afterFileFormat) +
         "##contig=<ID=chr2>\n##contig=<ID=chr10>\n"
         "##INFO=<ID=AF,Number=A,Type=Float,Description=\"allele frequency\">\n"
         "##INFO=<ID=MLEAF,Number=A,Type=Float,Description=\"another\">\n"
         "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"depth\">\n"
         "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"genotype\">\n"
         "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"likelihoods\">\n"
         "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"depth\">\n" +
         VCF.substr(afterFileFormat);
}

/** Writes the VCF text file vcfPath again as BCF, as htslib converts it. */
void writeBcf(const std::string& vcfPath, const std::string& bcfPath) {
  htsFile* in = hts_open(vcfPath.c_str(), "r");
  ASSERT_NE(in, nullptr);
  bcf_hdr_t* header = bcf_hdr_read(in);
  ASSERT_NE(header, nullptr);
  htsFile* out = hts_open(bcfPath.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(bcf_hdr_write(out, header), 0);
  bcf1_t* record = bcf_init();
  while (bcf_read(in, header, record) == 0) ASSERT_EQ(bcf_write(out, header, record), 0);
  bcf_destroy(record);
  bcf_hdr_destroy(header);
  ASSERT_EQ(hts_close(out), 0);
  ASSERT_EQ(hts_close(in), 0);
}

TEST_F(GenoprepCli, CompressedBcfAndStandardInputGiveByteIdenticalResults) {
  const std::string vcf = vcfWithDefinitions();
  // The plain VCF run is the reference: its warning, summary, plain.txt and chrom.txt are what
  // every other form must reproduce.
  work.write("in.vcf", vcf);
  ProgramResult plain = run({"in.vcf", "0.01", "plain.txt", "10", ".", "."});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, NON_SNP_WARNING);
  std::string chromosomes = work.read("chrom.txt");

  BGZF* bgzipped = bgzf_open(work.file("in.vcf.gz").c_str(), "w");
  ASSERT_NE(bgzipped, nullptr);
  ASSERT_EQ(bgzf_write(bgzipped, vcf.data(), vcf.size()), static_cast<ssize_t>(vcf.size()));
  ASSERT_EQ(bgzf_close(bgzipped), 0);
  // gzip -c writes one ordinary gzip stream rather than BGZF blocks, a second compressed form
  // genoprep must accept.
  ProgramResult gzip = runProgram({"gzip", "-c", work.file("in.vcf")}, work.path());
  ASSERT_EQ(gzip.status, 0);
  work.write("in.gzipped", gzip.out);
  writeBcf(work.file("in.vcf"), work.file("in.bcf"));

  struct Form {
    std::vector<std::string> arguments;
    std::string input;
  };
  std::vector<Form> forms = {{{"in.vcf.gz", "0.01", "out.txt", "10", ".", "."}, "/dev/null"},
                             {{"in.gzipped", "0.01", "out.txt", "10", ".", "."}, "/dev/null"},
                             {{"in.bcf", "0.01", "out.txt", "10", ".", "."}, "/dev/null"},
                             {{"-", "0.01", "out.txt", "10", ".", "."}, work.file("in.vcf")},
                             {{"-", "0.01", "out.txt", "10", ".", "."}, work.file("in.vcf.gz")},
                             {{"-", "0.01", "out.txt", "10", ".", "."}, work.file("in.bcf")}};
  // The text a VCF viewer of the same library prints from the BCF reads the same.
  ProgramResult viewed = runProgram({"bcftools", "view", "in.bcf"}, work.path());
  // Only when bcftools runs is its text view of in.bcf added as one more form.
  if (viewed.status == 0) {
    work.write("viewed.vcf", viewed.out);
    forms.push_back({{"viewed.vcf", "0.01", "out.txt", "10", ".", "."}, "/dev/null"});
  } else {
    std::cout << "bcftools is not installed: BCF not compared with its text view\n";
  }
  for (const Form& form : forms) {
    // chrom.txt is reset so the comparison checks what this run wrote, not the plain run's table.
    work.write("chrom.txt", "");
    ProgramResult result = run(form.arguments, form.input);
    EXPECT_EQ(result.status, 0) << form.arguments[0] << ": " << result.err;
    EXPECT_EQ(result.err, NON_SNP_WARNING) << form.arguments[0] << " " << form.input;
    EXPECT_EQ(result.out, plain.out) << form.arguments[0];
    EXPECT_EQ(work.read("out.txt"), work.read("plain.txt")) << form.arguments[0] << " " << form.input;
    EXPECT_EQ(work.read("chrom.txt"), chromosomes) << form.arguments[0];
  }

  std::string bcf = work.read("in.bcf");
  // Cutting the BCF in half breaks it mid-block; rfind from position 0 only checks that err begins
  // with the message, and out.txt must stay empty.
  work.write("cut.bcf", bcf.substr(0, bcf.size() / 2));
  ProgramResult cut = run({"cut.bcf", "0.01", "out.txt", "10", ".", "."});
  EXPECT_EQ(cut.status, 255);
  EXPECT_EQ(cut.err.rfind("Can't read file: cut.bcf", 0), 0u) << cut.err;
  EXPECT_EQ(work.read("out.txt"), "");
}

TEST_F(GenoprepCli, BgzipFileCutAtABlockBoundaryIsRefusedNotReadAsComplete) {
  // Without its last block, the end-of-file marker, a BGZF file decompresses without an error.
  const size_t END_OF_FILE_BLOCK = 28;
  const std::string vcf = vcfWithDefinitions();
  work.write("in.vcf", vcf);
  BGZF* bgzipped = bgzf_open(work.file("in.vcf.gz").c_str(), "w");
  ASSERT_NE(bgzipped, nullptr);
  ASSERT_EQ(bgzf_write(bgzipped, vcf.data(), vcf.size()), static_cast<ssize_t>(vcf.size()));
  ASSERT_EQ(bgzf_close(bgzipped), 0);
  writeBcf(work.file("in.vcf"), work.file("in.bcf"));
  for (const char* name : {"in.vcf.gz", "in.bcf"}) {
    std::string whole = work.read(name);
    // Dropping the last 28 bytes removes exactly the end-of-file block and leaves every data block
    // whole.
    work.write(std::string("cut-") + name, whole.substr(0, whole.size() - END_OF_FILE_BLOCK));
  }
  const std::string TRUNCATED = " (it ends without the end-of-file marker of a bgzip file: the file is truncated)\n";
  struct Case {
    std::string command;  // run by the shell in the work folder
    std::string err;
  };
  const Case cases[] = {
      {GENOPREP + " cut-in.vcf.gz 0 out.txt . . .", "Can't read file: cut-in.vcf.gz" + TRUNCATED},
      {GENOPREP + " cut-in.bcf 0 out.txt . . .", "Can't read file: cut-in.bcf" + TRUNCATED},
      // A pipe cannot be searched for the marker ahead: it is missed when the input ends.
      {"cat cut-in.vcf.gz | " + GENOPREP + " - 0 out.txt . . .", "Can't read file: -" + TRUNCATED},
      {"cat cut-in.bcf | " + GENOPREP + " - 0 out.txt . . .", "Can't read file: -" + TRUNCATED},
      {"cat in.vcf.gz | " + GENOPREP + " - 0 out.txt 10 . .", NON_SNP_WARNING},
      {"cat in.bcf | " + GENOPREP + " - 0 out.txt 10 . .", NON_SNP_WARNING},
  };
  for (const Case& c : cases) {
    // out.txt starts non-empty each pass so a refusal is seen to empty it.
    work.write("out.txt", "old content");
    // Run through sh -c so the cases can pipe a file into standard input.
    ProgramResult result = runProgram({"sh", "-c", c.command}, work.path());
    EXPECT_EQ(result.err, c.err) << c.command;
    // The two uncut piped cases are the only ones expected to succeed, and with min-distance 10
    // they print just the fixture's warning.
    bool refused = c.err != NON_SNP_WARNING;
    EXPECT_EQ(result.status, refused ? 255 : 0) << c.command;
    if (refused) {
      EXPECT_EQ(work.read("out.txt"), "") << c.command;
    }
  }
}

/** @return the decompressed content of a BGZF (or uncompressed BCF) file. */
std::string readDecompressed(const std::string& path) {
  std::string content;
  BGZF* file = bgzf_open(path.c_str(), "r");
  // EXPECT rather than ASSERT, because ASSERT only works in functions returning void; on failure
  // an empty string is returned.
  EXPECT_NE(file, nullptr);
  if (!file) return content;
  char buffer[65536];
  ssize_t count;
  while ((count = bgzf_read(file, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<size_t>(count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bgzf_close(file), 0);
  return content;
}

/** Writes content as BGZF (mode "w") or uncompressed ("wu"), ending a block after each of the cut offsets. */
void writeBgzfBlocks(const std::string& path, const char* mode, const std::string& content,
                     const std::vector<size_t>& cuts) {
  BGZF* file = bgzf_open(path.c_str(), mode);
  ASSERT_NE(file, nullptr);
  size_t start = 0;
  // Cuts must be ascending and no greater than content.size(); each bgzf_flush closes the current
  // block at that offset, so the next byte starts a new block.
  for (size_t cut : cuts) {
    ASSERT_EQ(bgzf_write(file, content.data() + start, cut - start), static_cast<ssize_t>(cut - start));
    ASSERT_EQ(bgzf_flush(file), 0);
    start = cut;
  }
  ASSERT_EQ(bgzf_write(file, content.data() + start, content.size() - start),
            static_cast<ssize_t>(content.size() - start));
  ASSERT_EQ(bgzf_close(file), 0);
}

uint32_t littleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Builds the value from the highest byte down: the bytes 0x10, 0, 0, 0 starting at at give 16.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

TEST_F(GenoprepCli, BcfRecordStatingAHugeLengthIsRefusedBeforeItIsAllocated) {
  work.write("in.vcf", vcfWithDefinitions());
  writeBcf(work.file("in.vcf"), work.file("in.bcf"));
  ProgramResult expected = run({"in.bcf", "0", "expected.txt", "10", ".", "."});
  ASSERT_EQ(expected.status, 0) << expected.err;
  // "BCF\2\2", the header's length and text, then the first record's shared and per-sample lengths.
  const std::string bcf = readDecompressed(work.file("in.bcf"));
  // Five bytes of magic and four of header length come before the header text, so the first record
  // starts 9 bytes plus the stored header length in.
  const size_t firstRecord = 9 + littleEndian32(bcf, 5);
  const std::string HUGE_LENGTH = "\xf0\xff\xff\x7f";  // about 2 GiB of shared part
  std::string huge = bcf;
  // Only the record's first four bytes, its shared-part length, are replaced; the rest of the file
  // stays valid.
  huge.replace(firstRecord, 4, HUGE_LENGTH);
  // Uncompressed BCF is read 65536 bytes at a time: a header padded with NULs puts the first record's lengths
  // across that boundary.
  const size_t paddedFirstRecord = 65536 - 3;
  std::string padded =
      bcf.substr(0, firstRecord) + std::string(paddedFirstRecord - firstRecord, '\0') + bcf.substr(firstRecord);
  uint32_t paddedHeaderLength = static_cast<uint32_t>(paddedFirstRecord - 9);
  // The header-length field is rewritten as 65533 − 9 = 65524, little-endian, so the NUL padding
  // counts as header text.
  for (int i = 0; i < 4; ++i) padded[5 + static_cast<size_t>(i)] = static_cast<char>(paddedHeaderLength >> (8 * i));
  std::string paddedHuge = padded;
  paddedHuge.replace(paddedFirstRecord, 4, HUGE_LENGTH);

  // The line the record would be in the text: one after the header's lines as htslib formats them.
  htsFile* in = hts_open(work.file("in.bcf").c_str(), "r");
  ASSERT_NE(in, nullptr);
  bcf_hdr_t* header = bcf_hdr_read(in);
  kstring_t text = KS_INITIALIZE;
  ASSERT_EQ(bcf_hdr_format(header, 0, &text), 0);
  // Counting the newlines of bcf_hdr_format's text ties the expected line to htslib's formatting
  // of this header rather than to a fixed number.
  long recordLine = static_cast<long>(std::count(text.s, text.s + text.l, '\n')) + 1;
  ks_free(&text);
  bcf_hdr_destroy(header);
  ASSERT_EQ(hts_close(in), 0);

  struct Case {
    const char* name;
    const char* mode;
    const std::string& content;
    std::vector<size_t> cuts;  // block ends; one inside the lengths makes them run on into the next block
  };
  // The last three cases are valid files whose lengths straddle a block or read boundary; cuts at
  // firstRecord + 1, + 2 and + 7 split both the shared length and the per-sample length after it,
  // and each must still convert to expected.txt.
  const Case cases[] = {
      {"one-block.bcf", "w", huge, {}},
      {"lengths-across-blocks.bcf", "w", huge, {firstRecord + 3}},
      {"uncompressed.bcf", "wu", huge, {}},
      {"uncompressed-lengths-across-reads.bcf", "wu", paddedHuge, {}},
      {"valid-lengths-across-blocks.bcf", "w", bcf, {firstRecord + 3}},
      {"valid-lengths-across-blocks-twice.bcf", "w", bcf, {firstRecord + 1, firstRecord + 2, firstRecord + 7}},
      {"valid-uncompressed-lengths-across-reads.bcf", "wu", padded, {}},
  };
  for (const Case& c : cases) {
    writeBgzfBlocks(work.file(c.name), c.mode, c.content, c.cuts);
    ProgramResult result = run({c.name, "0", "out.txt", "10", ".", "."});
    // Comparing addresses tells the two corrupted contents from the valid ones, since each Case
    // holds a reference to one of the three strings.
    if (&c.content == &huge || &c.content == &paddedHuge) {
      EXPECT_EQ(result.status, 255) << c.name;
      // With two samples, 1 KiB per sample is 2 KiB, below 64 MiB, so the limit stated is 67108864
      // bytes.
      EXPECT_EQ(result.err, std::string(c.name) + ", line " + std::to_string(recordLine) +
                                ": the record is longer than 67108864 bytes, the longest line accepted in a VCF "
                                "with 2 samples (64 MiB, or 1 KiB per sample where that is more)\n");
      EXPECT_EQ(work.read("out.txt"), "") << c.name;
    } else {
      EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
      EXPECT_EQ(work.read("out.txt"), work.read("expected.txt")) << c.name;
    }
  }
}

TEST_F(GenoprepCli, MalformedVcfStopsWithoutHalfWrittenFiles) {
  const std::string bad[] = {
      VCF + "chr3\t1\t.\tA\tG\t1\t.\t.\tGT:PL\t0/0:0,0,0\n",
      "chr3\t1\t.\tA\tG\t1\t.\t.\tGT:PL\t0/0:0,0,0\t0/0:0,0,0\n" + VCF,
  };
  const std::string messages[] = {"in.vcf, line 9: 10 columns where the #CHROM line has 11\n",
                                  "in.vcf, line 1: data record before the #CHROM line\n"};
  for (int i = 0; i < 2; ++i) {
    work.write("in.vcf", bad[i]);
    work.write("out.txt", "old content");
    work.write("chrom.txt", "old table");
    ProgramResult result = run({"in.vcf", "0", "out.txt", ".", ".", "."});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, messages[i]);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(work.read("out.txt"), "");
    // A malformed VCF leaves chrom.txt with its old text while out.txt is emptied.
    EXPECT_EQ(work.read("chrom.txt"), "old table");
  }
}

TEST_F(GenoprepCli, GigabyteLineStopsTheRunWithoutBeingHeldInMemory) {
  // A BGZF file is a chain of gzip members: one member holding 65280 'A' is
  // compressed once and repeated, so that one line of 1 GiB costs 1.6 MB.
  const size_t END_OF_FILE_BLOCK = 28;
  auto compressedFile = [this](const std::string& content) {
    BGZF* file = bgzf_open(work.file("block.gz").c_str(), "w");
    EXPECT_EQ(bgzf_write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    EXPECT_EQ(bgzf_close(file), 0);
    return work.read("block.gz");
  };
  const size_t BLOCK = 65280;
  std::string compressed = compressedFile(HEADER);
  // Dropping the 28-byte end-of-file block lets further members follow; the final
  // compressedFile("") supplies the closing marker.
  compressed.resize(compressed.size() - END_OF_FILE_BLOCK);
  std::string letters = compressedFile(std::string(BLOCK, 'A'));
  letters.resize(letters.size() - END_OF_FILE_BLOCK);
  for (size_t bytes = 0; bytes < (size_t(1) << 30); bytes += BLOCK) compressed += letters;
  work.write("huge.vcf.gz", compressed + compressedFile(""));

  ProgramResult result = run({"huge.vcf.gz", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err,
            "huge.vcf.gz, line 3: the line is longer than 67108864 bytes, the longest line accepted in a VCF with 2 "
            "samples (64 MiB, or 1 KiB per sample where that is more)\n");
  EXPECT_EQ(work.read("out.txt"), "");
  struct rusage children;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  // ru_maxrss is in kilobytes on Linux, so 512L << 10 is 512 MiB; RUSAGE_CHILDREN covers every
  // waited-for child of this test process, so earlier runs count too.
  EXPECT_LT(children.ru_maxrss, 512L << 10) << "peak kilobytes of the largest child";
}

TEST_F(GenoprepCli, OutputWithoutIndividualsIsWarnedAbout) {
  // A header with two samples but no records, and a #CHROM line with no sample columns over one
  // record; both succeed with the warning.
  const std::string vcfs[] = {HEADER,
                              "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\n"
                              "chr1\t100\t.\tA\tG\t1\t.\t.\tPL\n"};
  for (const std::string& vcf : vcfs) {
    work.write("in.vcf", vcf);
    ProgramResult result = run({"in.vcf", "0", "out.txt", ".", ".", "."});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "genoprep: out.txt holds no individual (no site was kept, or the #CHROM line names no sample), so "
              "kinora cannot use it\n");
  }
}

TEST_F(GenoprepCli, NoDistancesGiveAReadableSummary) {
  // One site on each chromosome leaves no pair to measure a distance between.
  work.write("in.vcf", HEADER + "chr1\t100\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n" +
                           "chr2\t100\t.\tA\tG\t1\t.\t.\tPL\t0,0,0\t0,0,0\n");
  ProgramResult result = run({"in.vcf", "0", "out.txt", ".", ".", "."});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "distances: none\n");
}

TEST_F(GenoprepCli, MaxSitesLimitsTheSites) {
  work.write("in.vcf", VCF);
  // max-#sites 2 stops after chr2:100 and chr2:130, so only chr2 reaches chrom.txt and the one
  // reported distance, 25, gives a spread printed as -nan.
  ProgramResult result = run({"in.vcf", "0", "out.txt", "10", ".", "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "distances: 25 +/- -nan (25 - 25)\n");
  EXPECT_EQ(work.read("out.txt"),
            "loci:\t1:100:A:G:0.25:1234.57\t1:130:G:A:0.25:0\t\n"
            "individual A\t999,1,0,12\t0,1000,0,7\t\n"
            "individual B\tZ\t666,334,1,4\t\n");
  EXPECT_EQ(work.read("chrom.txt"), "chr2\t1\n");
}

}  // namespace
