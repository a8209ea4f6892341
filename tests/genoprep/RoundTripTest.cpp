/*
 * Fuzzes the path from VCF to kinora. A seeded generator builds small VCFs that mix ordinary
 * values with malformed ones, and genoprep converts each one with random further arguments. Every
 * population file with at least one individual line is then fed to kinora's similarity mode, which
 * must exit with status 0. A run that genoprep refuses must exit with 255, mention the sample name
 * in its error text and leave no output.
 */
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRunner.h"
#include "tests/support/ScratchDirectory.h"

// genoprep's output must always read back in kinora: random VCFs, full of
// the texts that have broken the population file before, are converted and
// the result is read by kinora's similarity mode.
namespace {

using testsupport::ProgramResult;
using testsupport::runProgram;
using testsupport::ScratchDirectory;

const std::string GENOPREP = KINORA_BINARY_DIR "/genoprep/genoprep";
const std::string KINORA = KINORA_BINARY_DIR "/kinora/kinora";

// Every choice draws from one mt19937, so the files depend only on the seed and on the order of
// calls.
class RandomVcf {
public:
  explicit RandomVcf(unsigned seed) : generator(seed) {}

  std::string make() {
    // Repeated entries weight the draw: two files in three use "\n" and one uses "\r\n". The same
    // trick favours "GT:PL:DP" in record.
    lineEnd = pick({"\n", "\n", "\r\n"});
    int samples = between(1, 4);
    std::string vcf = "##fileformat=VCFv4.2" + lineEnd + "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int i = 0; i < samples; ++i) vcf += "\t" + sampleName(i);
    // The header line may end in a space or a tab after the last sample name.
    vcf += pick({"", "", " ", "\t"}) + lineEnd;
    int records = between(1, 8);
    for (int i = 0; i < records; ++i) vcf += record(samples);
    return vcf;
  }

  std::string pick(const std::vector<std::string>& choices) {
    return choices[static_cast<size_t>(between(0, static_cast<int>(choices.size()) - 1))];
  }

private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); }

  std::string sampleName(int index) {
    // Nine names in ten are plain; the tenth puts a separator, a control character or a word
    // between S and the index.
    if (between(0, 9) > 0) return "S" + std::to_string(index);
    return "S" + pick({" ", "\r", ":", ",", "Z", "#", "\v", "individual"}) + std::to_string(index);
  }

  std::string record(int samples) {
    // The formats include a repeated PL, none at all, and a trailing colon that yields an empty
    // key.
    std::string format = pick({"GT:PL:DP", "GT:PL:DP", "PL", "DP:PL", "GT", "PL:PL", "GT:DP", "PL:DP:"});
    std::string line =
        pick({"chr1", "chr2", "1", "chr:1", "chr 1"}) + "\t" +
        pick({std::to_string(between(1, 1000)), "-5", "abc", "99999999999"}) + "\t.\t" + allele() + "\t" + allele() +
        "\t" + pick({"50", ".", "inf", "nan", "-3", "1e38", "1e-40", "abc", "12.5"}) + "\tPASS\t" +
        pick({".", "AF=0.25", "AF=:", "AF=inf", "AF=-nan", "DP=3;AF=0.5,0.1", "AF= 1", "AF=1e-30"}) + "\t" + format;
    for (int i = 0; i < samples; ++i) line += "\t" + sampleColumn(format);
    return line + lineEnd;
  }

  std::string allele() { return pick({"A", "C", ":", " A", "\rG", "AT", "G,T", ".", "*", "N:", "<DEL>"}); }

  std::string sampleColumn(const std::string& format) {
    if (between(0, 9) == 0) return pick({"./.", ".", "0/0::"});
    std::string column;
    size_t start = 0;
    // The condition start <= size gives a trailing empty key its own part. "PL:DP:" yields three
    // parts, and value("") fills the last one with a GT text.
    for (size_t colon = format.find(':'); start <= format.size(); colon = format.find(':', start)) {
      std::string key = format.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!column.empty() || start > 0) column += ":";
      column += value(key);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    return column;
  }

  std::string value(const std::string& key) {
    if (key == "PL") {
      std::string values = phred();
      // This gives one to four phred values, so a PL is sometimes too short for a triple and
      // sometimes longer than three.
      int count = between(0, 3);
      for (int i = 0; i < count; ++i) values += "," + phred();
      return values;
    }
    if (key == "DP") return pick({"3", "0", "-7", "99999999999", "x", "."});
    return pick({"0/1", "./.", "1|1"});
  }

  std::string phred() {
    return pick({"0", "0", "30", "300", "255", "1e5", "-5", "inf", "nan", ".", "abc", "99999999999", "3.5"});
  }

  std::mt19937 generator;
  std::string lineEnd;
};

TEST(GenoprepRoundTrip, KinoraReadsEveryPopulationFileGenoprepWrites) {
  ASSERT_TRUE(std::filesystem::exists(GENOPREP)) << "build the genoprep target first: " << GENOPREP;
  ASSERT_TRUE(std::filesystem::exists(KINORA)) << "build the kinora target first: " << KINORA;
  ScratchDirectory work;
  // The fixed seed makes every test run convert the same sequence of files.
  RandomVcf random(20240611);
  int readBack = 0;
  const int runs = 150;
  for (int run = 0; run < runs; ++run) {
    std::string vcf = random.make();
    work.write("in.vcf", vcf);
    std::vector<std::string> genoprep{GENOPREP,
                                      "--",
                                      "in.vcf",
                                      random.pick({"0", "0.01", ".", "inf", "-1", "abc", "nan", "1e-30"}),
                                      "out.txt",
                                      random.pick({".", "0", "10", "-100"}),
                                      random.pick({".", "500", "-1"}),
                                      random.pick({".", "3", "0"})};
    ProgramResult converted = runProgram(genoprep, work.path());
    std::string population = work.read("out.txt");
    if (converted.status != 0) {
      // A refusal names the sample name that cannot be written, and writes nothing.
      EXPECT_EQ(converted.status, 255) << vcf;
      EXPECT_NE(converted.err.find("the sample name"), std::string::npos) << converted.err << vcf;
      EXPECT_EQ(population, "");
      continue;
    }
    // A file with no individual line has kept no site, so kinora is not run on it.
    if (population.find("\nindividual ") == std::string::npos) continue;  // no kept site
    ProgramResult similarity = runProgram({KINORA, "-s", "-", "out.txt"}, work.path());
    EXPECT_EQ(similarity.status, 0) << similarity.err << "\nVCF:\n" << vcf << "\npopulation file:\n" << population;
    ++readBack;
  }
  // Most runs must reach kinora for the test to mean anything.
  EXPECT_GT(readBack, runs / 2);
}

}  // namespace
