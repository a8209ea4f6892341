// What kinora tells the user besides the results: warnings for lenient
// numbers and lists that name nobody, the sample-size side file, the help
// text and a standard output that cannot be written.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"
#include "kinora/run/MateEligibility.h"
#include "kinora/run/RunOptions.h"
#include "kinora/run/SampleSizeTally.h"

using namespace kinoratest;

namespace {

// Each test gets a population of everyone on five sites and one pair. It also gets the plain
// output of a run without options, for comparison. The ASSERT in SetUp aborts the test if that
// baseline run fails.
class KinoraDiagnostics : public testing::Test {
protected:
  void SetUp() override {
    populationFile = writeFile("pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
    pairsFile = writeFile("pairs.txt", pairText(MOTHER, CHILD));
    plain = runKinora({pairsFile, populationFile});
    ASSERT_EQ(0, plain.status) << plain.err;
  }
  std::string populationFile;
  std::string pairsFile;
  RunResult plain;
};

// The numbers are read as before; only a warning is added.
TEST_F(KinoraDiagnostics, NumbersThatDoNotReadCompletelyAreNamed) {
  struct Case {
    std::vector<std::string> options;
    std::string warning;  // empty: none
  };
  // Each case gives the warning expected when a value is only partly read. "1e3" keeps its leading
  // 1, and 4294967296, one past the largest 32-bit unsigned value, ends up as 0.
  std::vector<Case> cases = {
      {{"-n", "abc"}, "kinora: option -n: \"abc\" read as 0\n"},
      {{"-f", "1e3"}, "kinora: option -f: \"1e3\" read as 1\n"},
      {{"-l", "4294967296"}, "kinora: option -l: \"4294967296\" read as 0\n"},
      {{"-p", "2x"}, "kinora: option -p: \"2x\" read as 2\n"},
      {{"-f", "0"}, ""},
      {{"-l", "-3"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(pairsFile);
    args.push_back(populationFile);
    RunResult result = runKinora(args);
    EXPECT_EQ(0, result.status) << c.options[0] << " " << c.options[1];
    EXPECT_EQ(c.warning, result.err) << c.options[0] << " " << c.options[1];
  }
  // "-n abc" is -n 0: no significance column, the same output as without it.
  EXPECT_EQ(plain.out, runKinora({"-n", "abc", pairsFile, populationFile}).out);
}

// The file holds an individual line but no record. Here the mean is checked raw, as "-nan",
// without nanAsNAN.
TEST_F(KinoraDiagnostics, PairsFileWithoutRecordsIsNamed) {
  std::string empty = writeFile("empty-pairs.txt", individualLine(MOTHER));
  RunResult result = runKinora({empty, populationFile});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("\n#mean sample size: -nan\n", result.out);
  EXPECT_EQ("kinora: the pairs file " + empty +
                " holds no \"mother-child:\" record; a pairs file, as makepairs writes it, is a \"mother-child:\" "
                "line followed by the mother's and the child's individual lines, for each pair\n",
            result.err);
}

TEST_F(KinoraDiagnostics, EligibilityListsThatNameNobodyAreReported) {
  struct Case {
    std::string list;
    std::string warnings;
  };
  const std::string nobody =
      "kinora: the eligibility list LIST allows no pair of population members: "
      "no candidate can be ranked\n";
  // IDs are matched case-sensitively: "m" and "f2" are not M and F2. Both "m f2" and "X Y" are
  // counted, and only the first unknown ID, m, is named. A line pairing M with itself allows no
  // pair, as does an empty list.
  std::vector<Case> cases = {
      {"M F1\nM F2\n", ""},
      {"M F1\nm f2\nX Y\n",
       "kinora: 2 line(s) of the eligibility list LIST name an ID that is not in the population "
       "(the first: m); they are ignored\n"},
      {"m f1\n",
       "kinora: 1 line(s) of the eligibility list LIST name an ID that is not in the population "
       "(the first: m); they are ignored\n" +
           nobody},
      {"", nobody},
      {"M M\n", nobody},
  };
  for (const Case& c : cases) {
    std::string list = writeFile("list.txt", c.list);
    std::string expected = c.warnings;
    // Every LIST placeholder is replaced by the actual list path before the comparison.
    for (size_t at = expected.find("LIST"); at != std::string::npos; at = expected.find("LIST"))
      expected.replace(at, 4, list);
    RunResult result = runKinora({"-e", list, pairsFile, populationFile});
    EXPECT_EQ(0, result.status) << c.list;
    EXPECT_EQ(expected, result.err) << c.list;
  }
}

TEST_F(KinoraDiagnostics, PairsWithoutSignificanceAreCounted) {
  // Only F1 may mate with M: one ranked candidate, no margin, NA significance.
  std::string list = writeFile("one-mate.txt", "M F1\n");
  std::string twoPairs = writeFile("two-pairs.txt", pairText(MOTHER, CHILD) + pairText(MOTHER, CHILD));
  // -n 3 asks for significance. With one ranked candidate per pair, both identical pairs are
  // counted in the single summary warning.
  RunResult result = runKinora({"-n", "3", "-e", list, twoPairs, populationFile});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "kinora: 2 pair(s) got NA as significance: no runner-up candidate, or no simulated population could "
      "be drawn for them\n",
      result.err);
}

TEST_F(KinoraDiagnostics, SideFileHoldsTheSumAndCountBehindTheMean) {
  std::string sideFile = scratchPath("sizes.txt");
  RunResult result = runKinora({"-w", sideFile, pairsFile, populationFile});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(plain.out, result.out);
  // F1, F2 use all five sites; F3 and F4 each lack one.
  EXPECT_EQ("18\t4\n", readFile(sideFile));

  // The parent directory does not exist, so creating the side file fails with status 255 before
  // anything is scored.
  std::string unwritable = testing::TempDir() + "no-such-directory/sizes.txt";
  result = runKinora({"-w", unwritable, pairsFile, populationFile});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("Can't create file: " + unwritable + " (No such file or directory)\n", result.err);
}

TEST_F(KinoraDiagnostics, HelpListsTheUsageAndTheNewerOptions) {
  RunResult result = runKinora({"-h"});
  EXPECT_EQ(0, result.status);
  // The help goes to standard output with status 0, and it begins with the same usage line as the
  // error text.
  EXPECT_EQ(0u, result.out.find("\nkinora [options] <pairs.txt> <population.txt>\n")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("-w <file>")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("with -b: parent pairs")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("with -b -L: of children whose")) << result.out;
}

// Every option kinora reads is in the -h text and in the README's options table.
TEST(KinoraOptions, HelpAndReadmeListEveryOption) {
  std::string help = RunOptions::helpText();
  std::string readme = testsupport::readFile(std::string(KINORA_SOURCE_DIR) + "/README.md");
  // The options table is cut from the "## kinora" heading, starting at its "| Option |" header row
  // and ending at the first blank line.
  std::string table = readme.substr(readme.find("\n## kinora\n"));
  table = table.substr(table.find("| Option |"));
  table = table.substr(0, table.find("\n\n"));
  // optionLetters is a string of option letters, where a ':' follows each letter that takes a
  // value. The colons are skipped, and each letter must appear as "-x " in the help and as "`-x"
  // in the table.
  for (const char* letter = RunOptions::optionLetters(); *letter != '\0'; ++letter) {
    if (*letter == ':') continue;
    std::string option = std::string("-") + *letter;
    EXPECT_NE(std::string::npos, help.find(option + " ")) << option;
    EXPECT_NE(std::string::npos, table.find("`" + option)) << option;
  }
}

// A full disk used to end with status 0 and nothing written.
TEST_F(KinoraDiagnostics, UnwritableStandardOutputFails) {
  for (std::vector<std::string> options : {std::vector<std::string>{}, std::vector<std::string>{"-s"}}) {
    std::vector<std::string> command{KINORA_BINARY_DIR "/kinora/kinora"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {pairsFile, populationFile});
    // Standard output goes to /dev/full, where every write fails for lack of space. This is
    // checked both in father mode and with -s.
    RunResult result = testsupport::runProgram(command, "", "/dev/null", "/dev/full");
    ASSERT_NE(-1, result.status);
    EXPECT_EQ(255, result.status) << options.size();
    EXPECT_EQ("Error writing standard output (No space left on device)\n", result.err) << options.size();
  }
}

TEST(MateEligibility, BitsAreSymmetricAndCoverEveryCell) {
  const int n = 67;
  MateEligibility eligibility;
  // Before startList, every pair is allowed, even one with a negative index.
  EXPECT_TRUE(eligibility.allows(-1, 3));
  EXPECT_TRUE(eligibility.allowsAnyPair());
  // startList(n) switches to a list of n individuals in which no pair is allowed yet.
  eligibility.startList(n);
  EXPECT_FALSE(eligibility.allowsAnyPair());
  // Every cell is its own bit: setting (i, j) for i + j divisible by 5 sets exactly those.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      if ((i + j) % 5 == 0) eligibility.allow(j, i);
  // allow was only called with the larger index first, yet allows must be true both ways. For
  // example, (2, 3) and (3, 2) are both allowed, while (1, 3) is not.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_EQ((i + j) % 5 == 0, eligibility.allows(i, j)) << i << "," << j;
  // Once a list exists, a negative index is refused.
  EXPECT_FALSE(eligibility.allows(-1, 0));
  EXPECT_TRUE(eligibility.allowsAnyPair());
}

TEST(MateEligibility, PopulationsBeyondTheLimitAreRefused) {
  MateEligibility eligibility;
  // One individual over MAX_LISTED_INDIVIDUALS throws std::length_error instead of starting a
  // list.
  EXPECT_THROW(eligibility.startList(MateEligibility::MAX_LISTED_INDIVIDUALS + 1), std::length_error);
  // Without a list nothing is stored, whatever the population.
  EXPECT_TRUE(eligibility.allows(200000, 300000));
}

TEST(SampleSizeTally, MeanIsTheMeanOfTheCounts) {
  SampleSizeTally tally;
  // An empty tally has no mean, so the mean is NaN.
  EXPECT_TRUE(std::isnan(tally.mean()));
  // INT_MAX among the counts makes the sum 2147483662, which is past the range of int. The mean
  // must still be exact.
  for (int count : {5, 0, 3, 2147483647, 7}) tally.add(count);
  EXPECT_EQ((5.0 + 0.0 + 3.0 + 2147483647.0 + 7.0) / 5.0, tally.mean());
  SampleSizeTally other;
  other.add(1);
  // Merging adds the other tally's sum and count: the sum becomes 2147483662 + 1 = 2147483663 over
  // 6 counts.
  tally.merge(other);
  EXPECT_EQ(6, tally.getCount());
  EXPECT_EQ(2147483663, tally.getSum());
}

}  // namespace
