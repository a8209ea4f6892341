// Inputs that used to give a silently wrong result, or run out of memory
// before their refusal: each case names what broke.

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"
#include "popfile/KinReader.h"
#include "tests/support/TextSplit.h"

using namespace kinoratest;

namespace {

std::vector<std::string> withFiles(std::vector<std::string> options, const std::string& first,
                                   const std::string& second) {
  options.push_back(first);
  options.push_back(second);
  return options;
}

// A nan AF dropped every candidate with data at its site, the true father included.
TEST(HostileInput, FrequenciesOutsideZeroToOneAreScoredAsMissingAfWithOneWarning) {
  const Sites unusable = {{"nan", "0.5", "1.5", "-inf", "-0.2"}};
  const Sites missing = {{"1", "0.5", "1", "1", "1"}};
  std::string pairs = writeFile("freq-pairs.txt", pairText(MOTHER, CHILD));
  std::string bad = writeFile("freq-bad.txt", populationText(unusable, everyoneOfFiveSites()));
  std::string good = writeFile("freq-missing.txt", populationText(missing, everyoneOfFiveSites()));
  std::string children = writeFile("freq-children.txt", individualLine(CHILD));
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"-b"}}) {
    const std::string& first = options.empty() ? pairs : children;
    RunResult expected = runKinora(withFiles(options, first, good));
    RunResult result = runKinora(withFiles(options, first, bad));
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(expected.out, result.out);
    EXPECT_EQ("", expected.err);
    EXPECT_EQ("kinora: 4 site(s) of the loci line of " + bad +
                  " have a frequency that is not a number from 0 to 1 (nan, inf, below 0 or above 1); they are "
                  "scored as sites without AF (frequency 1)\n",
              result.err);
  }
}

// -w population.txt left "8122 32" in the population.
TEST(HostileInput, SampleSizeFileThatIsAnInputIsRefusedAndTheInputKept) {
  std::string population = writeFile("w-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
  std::string pairs = writeFile("w-pairs.txt", pairText(MOTHER, CHILD));
  std::string list = writeFile("w-list.txt", "M F1\nM F2\n");
  std::string linked = scratchPath("w-link.txt");
  ASSERT_EQ(0, symlink(population.c_str(), linked.c_str()));
  struct Case {
    std::string output;
    std::string what;
  };
  std::vector<Case> cases = {{pairs, "the pairs file " + pairs},
                             {population, "the population file " + population},
                             {linked, "the population file " + population},
                             {list, "the eligibility list " + list}};
  for (const Case& c : cases) {
    std::string before = readFile(c.output);
    RunResult result = runKinora({"-w", c.output, "-e", list, pairs, population});
    EXPECT_EQ(255, result.status) << c.output;
    EXPECT_EQ("Output file " + c.output + " (-w) is the same file as " + c.what + "\n", result.err);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(before, readFile(c.output));
  }
  // The calibration file of -L is an input (-I) or an output (-O) too.
  std::string calibration = writeFile("w-calibration.txt", "not read\n");
  std::string sizes = scratchPath("w-sizes.txt");
  struct LCase {
    std::vector<std::string> options;
    std::string message;
  };
  std::vector<LCase> lCases = {
      {{"-O", population}, "Output file " + population + " (-O) is the same file as the population file " + population},
      {{"-I", calibration, "-w", calibration},
       "Output file " + calibration + " (-w) is the same file as the calibration file (-I) " + calibration},
      {{"-w", sizes, "-O", sizes}, "Output file " + sizes + " (-O) is the same file as the -w file " + sizes},
  };
  for (const LCase& c : lCases) {
    std::vector<std::string> args{"-L"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult result = runKinora(withFiles(args, pairs, population));
    EXPECT_EQ(255, result.status) << c.message;
    EXPECT_EQ(c.message + "\n", result.err);
  }
  EXPECT_EQ("not read\n", readFile(calibration));
}

/** A population of n individuals over one site, each with data there. */
std::string manyIndividuals(int n) {
  std::string text = lociLine({{"0.3"}});
  for (int i = 0; i < n; ++i) text += "individual I" + std::to_string(i) + "\t500,300,200,4\n";
  return text;
}

// -b without -e stored every pair before its refusal, and -s had no limit:
// 100,000 individuals took 16.8 GB and 20 GB. Both are refused from the count.
TEST(HostileInput, PopulationsTooLargeForBothParentsOrSimilarityAreRefusedFromTheirCount) {
  std::string population = writeFile("many.txt", manyIndividuals(65537));
  std::string children = writeFile("many-children.txt", "individual I0\t500,300,200,4\n");
  RunResult both = runKinora({"-b", "-t", "1", children, population});
  EXPECT_EQ(255, both.status);
  EXPECT_EQ("Too many candidate pairs of parents (2147516416); restrict them with a mating eligibility list (-e)\n",
            both.err);
  RunResult similarity = runKinora({"-s", "-t", "1", children, population});
  EXPECT_EQ(255, similarity.status);
  EXPECT_EQ("Population file " + population +
                " holds 65537 individuals, but the similarity matrix (-s) is computed for at most 30000\n",
            similarity.err);
  EXPECT_EQ("", similarity.out);
}

// A record whose mother is its child was scored (and -L even called a father).
TEST(HostileInput, ChildThatIsItsOwnMotherGetsNaAndAWarningNamingTheRecord) {
  std::string population = writeFile("own-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
  std::string twoPairs = writeFile("own-two.txt", pairText(MOTHER, CHILD) + pairText(MOTHER, CHILD));
  std::string withOwnMother =
      writeFile("own-three.txt", pairText(MOTHER, CHILD) + pairText(CHILD, CHILD) + pairText(MOTHER, CHILD));
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"-p", "2"}, {"-t", "2", "-n", "2"}}) {
    std::string label = ::testing::PrintToString(options);
    RunResult expected = runKinora(withFiles(options, twoPairs, population));
    RunResult result = runKinora(withFiles(options, withOwnMother, population));
    ASSERT_EQ(0, result.status) << label << result.err;
    std::vector<std::string> expectedLines = testsupport::split(expected.out, '\n');
    std::vector<std::string> lines = testsupport::split(result.out, '\n');
    ASSERT_EQ(expectedLines.size() + 1, lines.size()) << label << result.out;
    size_t perPair = (expectedLines.size() - 2) / 2;  // the result line and its posterior lines
    std::string naLine = options.size() == 4 ? "C\tC\tNA\tNA\tNA\tNA\tNA" : "C\tC\tNA\tNA\tNA\tNA";
    EXPECT_EQ(naLine, lines[perPair]) << label;
    if (options.size() == 4) continue;  // the significance column is drawn from the clock
    EXPECT_EQ(expected.out, result.out.substr(0, result.out.find(naLine)) +
                                result.out.substr(result.out.find(naLine) + naLine.size() + 1))
        << label;
    EXPECT_EQ("kinora: pair record 1 names C as the mother of itself; the record gets NA\n", result.err) << label;
  }
}

// The lines of the pairs and children files had no bound, and a syntax error
// quoted a whole 100 MB line.
TEST(HostileInput, PairsAndChildrenFileLinesAreBoundedAndMessagesQuoteAPrefix) {
  std::string population = writeFile("long-pop.txt", populationText(FIVE_SITES, everyoneOfFiveSites()));
  const std::string longLine(KinReader::maxIndividualLineLength(5) + 1, 'x');
  std::string longField = "individual M\t";
  for (int i = 0; i < 1000; ++i) longField += "1,";
  longField += "\n";
  const std::string longFieldMessage = "syntax error in .kin file: " + longField.substr(13, 200) + "... (2000 bytes)\n";
  struct Case {
    std::string option;  // "-b" for a children file
    std::string text;
    std::string message;  // FILE stands for the file's name
  };
  std::vector<Case> cases = {
      {"", pairText(MOTHER, CHILD) + longLine + "\n" + pairText(MOTHER, CHILD),
       "FILE: line 4 is longer than the limit of 1048576 bytes\n"},
      {"-b", individualLine(CHILD) + longLine + "\n", "FILE: line 2 is longer than the limit of 1048576 bytes\n"},
      {"", pairText(MOTHER, CHILD) + "mother-child: M C\n" + longField, longFieldMessage},
      {"-b", individualLine(CHILD) + longField, longFieldMessage},
      {"-b", individualLine(CHILD) + "individual " + std::string(300, 'i') + "\n",
       "syntax error in .kin file: individual " + std::string(189, 'i') + "... (311 bytes)\n"},
  };
  for (const Case& c : cases) {
    std::string file = writeFile("long-lines.txt", c.text);
    std::vector<std::string> args = c.option.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.option};
    RunResult result = runKinora(withFiles(args, file, population));
    std::string message = c.message;
    if (message.compare(0, 4, "FILE") == 0) message.replace(0, 4, file);
    EXPECT_EQ(255, result.status) << c.option << " " << c.message;
    EXPECT_EQ(message, result.err);
    // The record before the faulty line is reported first.
    std::string firstColumns = c.option.empty() ? "M\tC\t" : "C\t";
    EXPECT_EQ(firstColumns, result.out.substr(0, firstColumns.size()));
  }
}

}  // namespace
