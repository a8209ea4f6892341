/*
 * Runs SimpedigreeApplication and MakepairsApplication in-process through their main methods, with
 * argv built from words, writing into a scratch directory. The tests check the truth and pairs
 * tables, the VCF's columns, genotype fields and missing samples. They check that a fixed seed
 * gives identical files, and compare the error messages for bad command lines and files. Errors
 * arrive as exceptions, and errorOf turns them into their what() text for comparison.
 */
#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/TextSplit.h"
#include "tools/MakepairsApplication.h"
#include "tools/SimpedigreeApplication.h"

namespace {

using testsupport::readFile;
using testsupport::ScratchDirectory;
using testsupport::split;

/** Runs an application's main on a command line given as words. */
template <class App>
int run(std::vector<std::string> words) {
  // words is taken by value, so the char pointers into its strings stay valid while main runs.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  App app;
  // argc counts the words only, not the terminating nullptr.
  return app.main(static_cast<int>(words.size()), argv.data());
}

template <class App>
std::string errorOf(std::vector<std::string> words) {
  // A main that returns without throwing yields "no error", whatever its exit code.
  try {
    run<App>(words);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(Simpedigree, WritesVcfTruthAndPairsTables) {
  ScratchDirectory dir;
  ASSERT_EQ(run<SimpedigreeApplication>({"simpedigree", "--sites=40",
                                         "-m",          "4",
                                         "-c",          "5",
                                         "-n",          "2",
                                         "-u",          "0.5",
                                         "-d",          "1",
                                         "-k",          "2",
                                         "-r",          "9",
                                         "-v",          dir.file("sim.vcf"),
                                         "-t",          dir.file("truth.tsv"),
                                         "-p",          dir.file("pairs.tsv")}),
            0);
  const std::vector<std::string> truth = split(readFile(dir.file("truth.tsv")), '\n');
  // A header and eight rows. split drops the empty part after the final newline, so it is not
  // counted.
  ASSERT_EQ(truth.size(), 9u);
  EXPECT_EQ(truth[0], "#mother\tchild\tfather\tfather_sampled");
  const std::vector<std::string> pairs = split(readFile(dir.file("pairs.tsv")), '\n');
  ASSERT_EQ(pairs.size(), 9u);
  EXPECT_EQ(pairs[0], "#mother\tchild");
  EXPECT_EQ(pairs[1], "mother1\tchild1");
  // The first truth row must start with the first pairs row's mother and child, followed by a tab.
  EXPECT_EQ(truth[1].substr(0, pairs[1].size() + 1), pairs[1] + "\t");

  const std::vector<std::string> vcf = split(readFile(dir.file("sim.vcf")), '\n');
  const auto header =
      std::find_if(vcf.begin(), vcf.end(), [](const std::string& l) { return l.rfind("#CHROM", 0) == 0; });
  ASSERT_NE(header, vcf.end());
  const size_t columns = split(*header, '\t').size();
  // Exactly one record must follow the header for each of the 40 sites.
  EXPECT_EQ(vcf.end() - header - 1, 40);
  int missing = 0;
  for (auto record = header + 1; record != vcf.end(); ++record) {
    const std::vector<std::string> fields = split(*record, '\t');
    ASSERT_EQ(fields.size(), columns) << *record;
    // Column 8 is FORMAT; sample columns start at 9.
    ASSERT_EQ(fields[8], "GT:PL:DP");
    for (size_t i = 9; i < fields.size(); ++i) {
      const std::vector<std::string> parts = split(fields[i], ':');
      // A field without a colon must be exactly "./."; any other sample field must carry GT, PL
      // and DP.
      if (parts.size() == 1) {
        EXPECT_EQ(fields[i], "./.") << "a sample without reads is missing";
        ++missing;
        continue;
      }
      ASSERT_EQ(parts.size(), 3u) << fields[i];
      EXPECT_NE(parts[2], "0") << "depth 0 must be written as missing";
      const std::vector<std::string> pl = split(parts[1], ',');
      ASSERT_EQ(pl.size(), 3u);
      // The PL triple must be normalized so that its smallest value is 0.
      EXPECT_EQ(std::min({std::stoi(pl[0]), std::stoi(pl[1]), std::stoi(pl[2])}), 0);
    }
  }
  EXPECT_GT(missing, 0) << "at mean depth 1 about a third of the samples have no reads";
}

/** The sample names of a VCF's #CHROM line. */
std::vector<std::string> vcfSamples(const std::string& vcf) {
  // Returns the columns after FORMAT of the first #CHROM line, or none when no such line exists.
  for (const std::string& line : split(vcf, '\n')) {
    if (line.rfind("#CHROM", 0) != 0) continue;
    const std::vector<std::string> fields = split(line, '\t');
    return std::vector<std::string>(fields.begin() + 9, fields.end());
  }
  return {};
}

TEST(Simpedigree, UnsampledMothersLeaveTheVcfAndThePairsTableAndAreMarkedInTheTruth) {
  ScratchDirectory dir;
  ASSERT_EQ(run<SimpedigreeApplication>({"simpedigree",
                                         "-s",
                                         "30",
                                         "-m",
                                         "6",
                                         "-c",
                                         "3",
                                         "-n",
                                         "2",
                                         "-u",
                                         "0",
                                         "--unsampled-mothers",
                                         "0.5",
                                         "-G",
                                         "2",
                                         "-r",
                                         "4",
                                         "-v",
                                         dir.file("sim.vcf"),
                                         "-t",
                                         dir.file("truth.tsv"),
                                         "-p",
                                         dir.file("pairs.tsv")}),
            0);
  const std::string vcf = readFile(dir.file("sim.vcf"));
  // The option must appear in its long form with '=' even though it was given as a separate word.
  EXPECT_NE(vcf.find(" --unsampled-mothers=0.5\n"), std::string::npos) << "the ##source line records the option";
  const std::vector<std::string> samples = vcfSamples(vcf);
  const auto inVcf = [&](const std::string& id) {
    return std::find(samples.begin(), samples.end(), id) != samples.end();
  };
  // The test expects exactly three sample names starting with mother to remain in the VCF.
  EXPECT_EQ(
      std::count_if(samples.begin(), samples.end(), [](const std::string& id) { return id.rfind("mother", 0) == 0; }),
      3);

  const std::vector<std::string> truth = split(readFile(dir.file("truth.tsv")), '\n');
  ASSERT_FALSE(truth.empty());
  EXPECT_EQ(truth[0], "#mother\tchild\tfather\tfather_sampled\tmother_sampled");
  std::vector<std::string> sampledMotherRows;
  int unsampledMothers = 0;
  for (size_t i = 1; i < truth.size(); ++i) {
    const std::vector<std::string> row = split(truth[i], '\t');
    ASSERT_EQ(row.size(), 5u) << truth[i];
    // Unsampled mothers are left out, but no child may be.
    EXPECT_TRUE(inVcf(row[1])) << "every child stays sampled: " << truth[i];
    // The mother_sampled column must agree with whether the mother's name is in the VCF.
    EXPECT_EQ(row[4], inVcf(row[0]) ? "yes" : "no") << truth[i];
    if (row[4] == "yes") {
      sampledMotherRows.push_back(row[0] + "\t" + row[1]);
    } else {
      ++unsampledMothers;
    }
  }
  EXPECT_EQ(unsampledMothers, 3 * 2) << "two offspring of each of the three left-out mothers";
  // The expected pairs table is the header plus the sampled-mother rows, in truth-table order.
  sampledMotherRows.insert(sampledMotherRows.begin(), "#mother\tchild");
  EXPECT_EQ(split(readFile(dir.file("pairs.tsv")), '\n'), sampledMotherRows)
      << "the pairs table holds the offspring of sampled mothers only";
}

TEST(Simpedigree, SameOptionsGiveIdenticalFiles) {
  ScratchDirectory dir;
  // The same options run twice into different file names; the contents must match byte for byte.
  for (const char* name : {"a", "b"}) {
    ASSERT_EQ(
        run<SimpedigreeApplication>({"simpedigree", "-s", "100", "-r", "5", "-v", dir.file(std::string(name) + ".vcf"),
                                     "-t", dir.file(std::string(name) + ".tsv")}),
        0);
  }
  EXPECT_EQ(readFile(dir.file("a.vcf")), readFile(dir.file("b.vcf")));
  EXPECT_EQ(readFile(dir.file("a.tsv")), readFile(dir.file("b.tsv")));
}

TEST(Simpedigree, CommandLineErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> words;
    std::string messageStart;
  };
  // Only a prefix of each message is compared, so trailing usage text may vary.
  const Case cases[] = {
      {{"simpedigree", "-s", "12x"}, "invalid value '12x' for option -s/--sites: expected an integer"},
      {{"simpedigree", "--depth=two"}, "invalid value 'two' for option -d/--depth: expected a number"},
      {{"simpedigree", "-r", "-1"},
       "invalid value '-1' for option -r/--seed: expected an integer from 0 to 4294967295"},
      {{"simpedigree", "-x"}, "unknown option -x\nUsage: simpedigree"},
      {{"simpedigree", "--colour"}, "unknown option --colour\nUsage: simpedigree"},
      {{"simpedigree", "-s"}, "option -s/--sites needs a value\nUsage: simpedigree"},
      {{"simpedigree", "extra"}, "unexpected argument 'extra'"},
      {{"simpedigree", "-s", "0"}, "the number of sites (--sites) must be at least 1"},
      {{"simpedigree", "-U", "-0.1"}, "the unsampled-mother fraction (--unsampled-mothers) must lie in [0, 1]"},
      {{"simpedigree", "-s", "5", "-t", "/nonexistent-dir/t.tsv"},
       "Can't create file: /nonexistent-dir/t.tsv (No such file or directory)"},
  };
  for (const Case& c : cases) {
    const std::string message = errorOf<SimpedigreeApplication>(c.words);
    EXPECT_EQ(message.substr(0, c.messageStart.size()), c.messageStart) << message;
  }
}

// A loci line and two individuals, M1 and C1, for makepairs to read.
const char POPULATION[] =
    "loci:\t1:100:A:G:0.5:30\t\n"
    "individual M1\t1000,0,0,3\t\n"
    "individual C1\t0,1000,0,2\t\n";

TEST(Makepairs, WritesThePairsFileAndExitsOneWhenIdsAreMissing) {
  ScratchDirectory dir;
  const std::string population = dir.write("pop.txt", POPULATION);
  const std::string complete = dir.write("complete.tsv", "M1 C1\n");
  const std::string partial = dir.write("partial.tsv", "M1 C1\nM1 C9\n");
  const std::string expected =
      "mother-child:\tM1\tC1\n"
      "individual M1\t1000,0,0,3\t\n"
      "individual C1\t0,1000,0,2\t\n";

  // The output option may come before or after the positional files: this run and the next put it
  // in each place.
  EXPECT_EQ(run<MakepairsApplication>({"makepairs", "-o", dir.file("a.pairs"), complete, population}), 0);
  EXPECT_EQ(readFile(dir.file("a.pairs")), expected);
  // C9 is absent from the population, so the exit code is MISSING_IDS. The found pair is still
  // written, giving the same file as the complete table.
  EXPECT_EQ(run<MakepairsApplication>({"makepairs", partial, population, "--output", dir.file("b.pairs")}),
            MakepairsApplication::MISSING_IDS);
  EXPECT_EQ(readFile(dir.file("b.pairs")), expected);
}

TEST(Makepairs, UnreadableFilesAndBadCommandLinesAreErrorsNamingThem) {
  ScratchDirectory dir;
  const std::string population = dir.write("pop.txt", POPULATION);
  const std::string table = dir.write("t.tsv", "M1 C1\n");
  const std::string absent = dir.file("absent.txt");
  EXPECT_EQ(errorOf<MakepairsApplication>({"makepairs", absent, population}),
            "Can't open file: " + absent + " (No such file or directory)");
  EXPECT_EQ(errorOf<MakepairsApplication>({"makepairs", table, absent}),
            "Can't open file: " + absent + " (No such file or directory)");
  // Naming the population file as output is refused. The next check confirms that file was left
  // unchanged.
  EXPECT_EQ(errorOf<MakepairsApplication>({"makepairs", "-o", population, table, population}),
            "output file '" + population + "' is the population file '" + population + "'");
  EXPECT_EQ(readFile(population), POPULATION);
  // Only the first 52 characters are compared, because the message goes on past them.
  EXPECT_EQ(errorOf<MakepairsApplication>({"makepairs", table}).substr(0, 52),
            "makepairs needs two files, the table and the populat");
  EXPECT_EQ(errorOf<MakepairsApplication>({"makepairs", "-q", table, population}).substr(0, 16), "unknown option -");
}

}  // namespace
