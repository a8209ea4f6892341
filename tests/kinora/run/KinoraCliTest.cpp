// Runs the built kinora on small fixtures and compares its output, its
// messages and its exit status with what the reference evaluation gives.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"

using namespace kinoratest;

namespace {

// Inserting CHILD at the front and then MOTHER at the front gives the order MOTHER, CHILD, then
// the given samples. This puts both parents ahead of the candidates in the population file.
std::vector<Sample> withParents(std::vector<Sample> samples) {
  samples.insert(samples.begin(), CHILD);
  samples.insert(samples.begin(), MOTHER);
  return samples;
}

// This is the exact text expected on standard error for a wrong argument count. The lone tab line
// and the two blank lines are part of the comparison.
const std::string USAGE =
    "\n"
    "kinora [options] <pairs.txt> <population.txt>\n"
    "  where: -e <*.txt> = use mating eligibility list\n"
    "         -f X = start at index X (\"first\")\n"
    "         -l X = end at index X-1 inclusive (\"last\")\n"
    "         -m = use loci missing by mother\n"
    "         -b = infer both the mother and the father\n"
    "         -p X = emit posteriors of top contenders (\"NUM_CONTENDERS\")\n"
    "         -s = output similarity score\n"
    "         -n X = number of permutations used to compute a p value\n"
    "\t\n"
    "\n";

// This is the closing line when no candidate was scored. Tests compare it after passing the output
// through nanAsNAN.
const std::string NAN_MEAN = "\n#mean sample size: NAN\n";

TEST(KinoraCommandLine, WrongArgumentCountsPrintTheUsageAndFail) {
  // The cases hold zero, one and three file arguments, and options with a single file. Options do
  // not count toward the two required files.
  std::vector<std::vector<std::string>> cases = {{}, {"pairs.txt"}, {"a", "b", "c"}, {"-m", "-p", "3", "only.txt"}};
  for (const std::vector<std::string>& args : cases) {
    RunResult result = runKinora(args);
    EXPECT_EQ(255, result.status) << args.size() << " arguments";
    EXPECT_EQ(USAGE, result.err) << args.size() << " arguments";
    EXPECT_EQ("", result.out) << args.size() << " arguments";
  }
}

// The pairs file starts with a line that belongs to no record, and the run must still succeed.
// This shows text before the first record is skipped.
TEST(KinoraFatherInference, ResultLineMatchesTheIndependentEvaluation) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, withParents(CANDIDATES)));
  std::string pairs = writeFile("pairs.txt", "header line\n" + pairText(MOTHER, CHILD));
  ExpectedPair expected = expectedPair(MOTHER, CHILD, withParents(CANDIDATES), FIVE_SITES, false, anyMates);
  // The population holds the mother and the child too, yet the reference ranks four names. The
  // ASSERT stops the test before the output comparison if the fixture ever changes that.
  ASSERT_EQ(4u, expected.ranked.size());

  RunResult result = runKinora({pairs, population});
  EXPECT_EQ(0, result.status) << result.err;
  // The expected output is the single result line, followed by one mean line computed from the
  // reference's per-candidate sample sizes.
  EXPECT_EQ(expected.line + meanLine(expected.sampleSizes), result.out);
  EXPECT_EQ("", result.err);
}

TEST(KinoraFatherInference, MotherAndChildOutsideThePopulationAreScoredAgainstEveryone) {
  // The mother and child are left out of the population file, so their IDs appear only in the
  // pairs file.
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  ExpectedPair expected = expectedPair(MOTHER, CHILD, CANDIDATES, FIVE_SITES, false, anyMates);
  RunResult result = runKinora({pairs, population});
  EXPECT_EQ(expected.line + meanLine(expected.sampleSizes), result.out);
}

// File names reach the program as they are: no shell stands between.
TEST(KinoraFatherInference, FileNamesWithQuotesAndBlanksAreReadAsGiven) {
  // Both names carry characters a shell would treat specially: quotes, $( ), a semicolon and
  // blanks.
  std::string population = writeFile("it's a \"population\" $(x).txt", populationText(FIVE_SITES, CANDIDATES));
  std::string pairs = writeFile("pairs; 'quoted'.txt", pairText(MOTHER, CHILD));
  ExpectedPair expected = expectedPair(MOTHER, CHILD, CANDIDATES, FIVE_SITES, false, anyMates);
  RunResult result = runKinora({pairs, population});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(expected.line + meanLine(expected.sampleSizes), result.out);
}

// Genotypes drawn with a fixed generator, the child built by Mendelian
// transmission from the mother and F3; calls are confident but not certain.
TEST(KinoraFatherInference, TrueFatherRanksFirstOnMendelianFixture) {
  // Sixty sites give the true father enough evidence over the five other candidates to rank first.
  const int numSites = 60;
  unsigned state = 12345;
  // This is a linear congruential generator with a fixed seed, so every run builds the same
  // genotypes. Each call returns bits 16 to 30 of the state, a value from 0 to 32767.
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  // A genotype is 0, 1 or 2, read as the count of alternate alleles.
  auto drawGenotype = [&]() { return static_cast<int>(next() % 3); };
  // A heterozygote passes either allele with one extra draw. A homozygote needs no draw: 0 / 2 = 0
  // and 2 / 2 = 1.
  auto transmit = [&](int genotype) {  // one allele: 1 = alternate
    if (genotype == 1) return static_cast<int>(next() % 2);
    return genotype / 2;
  };
  // This returns three values per site, indexed by genotype. For example, genotype 1 gives {40,
  // 920, 40}.
  auto call = [](int genotype) {
    std::vector<int> locus = {40, 40, 40};
    locus[genotype] = 920;
    return locus;
  };
  Sites sites;
  std::vector<Sample> population;
  Sample mother{"Mum", {}};
  Sample child{"Kid", {}};
  // Six candidates, F0 to F5, are built; only F3 is the true father.
  for (int i = 0; i < 6; ++i) population.push_back({"F" + std::to_string(i), {}});
  for (int j = 0; j < numSites; ++j) {
    // Frequencies run from 0.2 to 0.69 and repeat every 50 sites; site 55 gets 0.25.
    // std::to_string writes them with six decimals, such as "0.250000".
    sites.altFreqs.push_back(std::to_string(0.2 + 0.01 * (j % 50)));
    int motherGenotype = drawGenotype();
    std::vector<int> fathers;
    // All six candidates get a genotype at every site, but only fathers[3] is passed to the child.
    for (int i = 0; i < 6; ++i) fathers.push_back(drawGenotype());
    mother.loci.push_back(call(motherGenotype));
    // The child's genotype is the sum of one allele from the mother and one from F3, so it stays
    // within 0 to 2.
    child.loci.push_back(call(transmit(motherGenotype) + transmit(fathers[3])));
    for (int i = 0; i < 6; ++i) population[i].loci.push_back(call(fathers[i]));
  }
  // The mother goes into the population after the six candidates, as in a real population file.
  population.push_back(mother);
  std::string populationFile = writeFile("pop.txt", populationText(sites, population));
  std::string pairs = writeFile("pairs.txt", pairText(mother, child));
  ExpectedPair expected = expectedPair(mother, child, population, sites, false, anyMates);

  RunResult result = runKinora({pairs, populationFile});
  ASSERT_EQ(0, result.status) << result.err;
  // The result line must begin with the mother, the child and F3 as the top candidate. A failure
  // prints the whole output.
  EXPECT_EQ(0u, result.out.find("Mum\tKid\tF3\t")) << result.out;
  EXPECT_EQ(expected.line + meanLine(expected.sampleSizes), result.out);
}

TEST(KinoraFatherInference, MotherMissingSiteCountsOnlyWithOptionM) {
  Sample mother = MOTHER;
  // Only site 1 of the mother changes. The same mother is used both in the population and in the
  // pairs file.
  mother.loci[1] = {Z, 0, 0};
  std::vector<Sample> population = CANDIDATES;
  population.push_back(mother);
  std::string populationFile = writeFile("pop.txt", populationText(FIVE_SITES, population));
  std::string pairs = writeFile("pairs.txt", pairText(mother, CHILD));

  // Each mode is checked against the reference run with the same flag. -m goes before the file
  // arguments.
  for (bool useMotherMissing : {false, true}) {
    ExpectedPair expected = expectedPair(mother, CHILD, population, FIVE_SITES, useMotherMissing, anyMates);
    std::vector<std::string> args = {pairs, populationFile};
    if (useMotherMissing) args.insert(args.begin(), "-m");
    RunResult result = runKinora(args);
    EXPECT_EQ(expected.line + meanLine(expected.sampleSizes), result.out) << "-m " << useMotherMissing;
  }
  // F1 and F2 have data at every site: 4 usable sites without -m, 5 with it;
  // F3 lacks the mother's missing site, F4 another one.
  EXPECT_EQ((std::vector<int>{4, 4, 4, 3}),
            expectedPair(mother, CHILD, population, FIVE_SITES, false, anyMates).sampleSizes);
  // With -m, F1, F2 and F4 gain site 1, while F3 stays at 4 because it has no data there. The
  // total goes from 15 to 18.
  EXPECT_EQ((std::vector<int>{5, 5, 4, 4}),
            expectedPair(mother, CHILD, population, FIVE_SITES, true, anyMates).sampleSizes);
}

TEST(KinoraFatherInference, PosteriorLinesStopAtTheRankedCandidates) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, withParents(CANDIDATES)));
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  ExpectedPair expected = expectedPair(MOTHER, CHILD, withParents(CANDIDATES), FIVE_SITES, false, anyMates);
  // This builds count lines in the reference's rank order. Each line is a tab, "posterior", the
  // zero-based rank, the posterior value and the candidate's name.
  auto posteriorLines = [&](size_t count) {
    std::string lines;
    for (size_t r = 0; r < count; ++r)
      lines +=
          "\tposterior\t" + std::to_string(r) + "\t" + text(expected.posteriors[r]) + "\t" + expected.ranked[r] + "\n";
    return lines;
  };
  struct Case {
    std::string value;
    size_t lines;
  };
  // With four ranked candidates, -p 10 is cut to 4 lines, -p 2 gives 2 and -p 0 gives none. The
  // mean line always follows the posterior lines.
  for (const Case& c : {Case{"10", 4}, Case{"2", 2}, Case{"0", 0}}) {
    RunResult result = runKinora({"-p", c.value, pairs, population});
    EXPECT_EQ(expected.line + posteriorLines(c.lines) + meanLine(expected.sampleSizes), result.out) << "-p " << c.value;
  }
}

TEST(KinoraFatherInference, MissingRankedCandidatesPrintNotAvailable) {
  std::vector<Sample> oneCandidate = {MOTHER, CHILD, CANDIDATES[0]};
  std::vector<Sample> noCandidate = {MOTHER, CHILD};
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));

  std::string population = writeFile("pop1.txt", populationText(FIVE_SITES, oneCandidate));
  ExpectedPair one = expectedPair(MOTHER, CHILD, oneCandidate, FIVE_SITES, false, anyMates);
  RunResult result = runKinora({"-p", "3", pairs, population});
  // With a single candidate, only one posterior line appears despite -p 3. The result line ends in
  // NA.
  EXPECT_EQ("M\tC\tF1\t1\t5\tNA\n\tposterior\t0\t1\tF1\n" + meanLine(one.sampleSizes), result.out);
  // The literal line must also match the reference, so both sides agree on the NA field.
  EXPECT_EQ(one.line, "M\tC\tF1\t1\t5\tNA\n");

  population = writeFile("pop0.txt", populationText(FIVE_SITES, noCandidate));
  // Without any candidate, the four fields after mother and child are all NA. No posterior line is
  // printed, the mean has nothing to average, and the status is still 0.
  result = runKinora({"-p", "3", pairs, population});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("M\tC\tNA\tNA\tNA\tNA\n" + NAN_MEAN, nanAsNAN(result.out));
}

// A candidate missing wherever the child has data is scored (0 loci) but not ranked.
TEST(KinoraFatherInference, CandidateWithoutUsableSiteIsNotRanked) {
  std::vector<Sample> population = CANDIDATES;
  // Every one of Blank's five sites is {Z, 0, 0}.
  population.push_back({"Blank", {{Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}}});
  std::string populationFile = writeFile("pop.txt", populationText(FIVE_SITES, population));
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  ExpectedPair expected = expectedPair(MOTHER, CHILD, population, FIVE_SITES, false, anyMates);
  // The reference must give Blank zero usable sites, as the last entry of the sample sizes.
  EXPECT_EQ(0, expected.sampleSizes.back());
  RunResult result = runKinora({"-p", "9", pairs, populationFile});
  // Even with -p 9, Blank appears in neither the result line nor any posterior line.
  EXPECT_EQ(std::string::npos, result.out.find("Blank"));
  // The mean line is built from sizes that include Blank's 0, so an unranked candidate still
  // counts toward the mean.
  EXPECT_NE(std::string::npos, result.out.find(meanLine(expected.sampleSizes)));
}

// Five pair records share one mother. Record i's child differs from CHILD only at site i, so each
// record can be scored on its own.
class KinoraWindow : public ::testing::Test {
protected:
  void SetUp() override {
    population = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
    std::string text;
    for (int i = 0; i < 5; ++i) {
      Sample child = CHILD;
      child.id = "C" + std::to_string(i);
      child.loci[i] = {Z, 0, 0};
      children.push_back(child);
      text += pairText(MOTHER, child);
    }
    valid = writeFile("pairs.txt", text);
  }

  // This concatenates the reference lines for the chosen record indices. It then appends one mean
  // line over the sample sizes of only those records.
  std::string linesFor(const std::vector<int>& indices) {
    std::string lines;
    std::vector<int> sizes;
    for (int i : indices) {
      ExpectedPair expected = expectedPair(MOTHER, children[i], CANDIDATES, FIVE_SITES, false, anyMates);
      lines += expected.line;
      sizes.insert(sizes.end(), expected.sampleSizes.begin(), expected.sampleSizes.end());
    }
    return lines + meanLine(sizes);
  }

  std::string population;
  std::string valid;
  std::vector<Sample> children;
};

TEST_F(KinoraWindow, FirstAndLastSelectRecords) {
  EXPECT_EQ(linesFor({0, 1, 2, 3, 4}), runKinora({valid, population}).out);
  // -f 2 -l 4 gives records 2 and 3, so the last index is exclusive.
  EXPECT_EQ(linesFor({2, 3}), runKinora({"-f", "2", "-l", "4", valid, population}).out);
  // "abc" as the -f value behaves like no -f at all, and all five records are printed.
  EXPECT_EQ(linesFor({0, 1, 2, 3, 4}), runKinora({"-f", "abc", valid, population}).out);
  // A value glued to the option letter is accepted: -f4 selects only record 4.
  EXPECT_EQ(linesFor({4}), runKinora({"-f4", valid, population}).out);
}

TEST_F(KinoraWindow, RecordsAfterTheLastAreNeverRead) {
  std::string text = readFile(valid);
  // Record 5 is broken; a window that ends before it must not read it.
  std::string broken = writeFile("broken.txt", text + "mother-child:\nindividual bad 1,2\nindividual worse 1\n");
  RunResult result = runKinora({"-f", "2", "-l", "5", broken, population});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(linesFor({2, 3, 4}), result.out);

  // -l 6 reaches the broken record 5. The run fails with status 255, naming the first bad token,
  // "1,2".
  result = runKinora({"-l", "6", broken, population});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("syntax error in .kin file: 1,2\n", result.err);
}

TEST_F(KinoraWindow, LastZeroReadsOneRecordAndScoresNone) {
  std::string broken = writeFile("broken.txt", pairText(MOTHER, CHILD) + "mother-child:\nindividual bad 1,2\n");
  for (const char* window : {"-l0", "-f9"}) {
    // -l0 is run on the file whose record 1 is broken, so any read past record 0 would fail. -f9
    // starts past the five records of the valid file.
    std::string file = std::string(window) == "-l0" ? broken : valid;
    RunResult result = runKinora({window, file, population});
    EXPECT_EQ(0, result.status) << window << result.err;
    // In both cases nothing is scored and only the NaN mean line is printed.
    EXPECT_EQ(NAN_MEAN, nanAsNAN(result.out)) << window;
  }
}

TEST(KinoraPairsFile, IncompleteRecordsFailAfterEarlierResults) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
  ExpectedPair first = expectedPair(MOTHER, CHILD, CANDIDATES, FIVE_SITES, false, anyMates);
  struct Case {
    std::string tail;
    std::string message;
  };
  // The first tail is a record header with no individual line, and the second is a header with
  // only the mother's line.
  for (const Case& c : {Case{"mother-child:\n", "Expecting individual in file (mother)\n"},
                        Case{"mother-child:\n" + individualLine(MOTHER), "Expecting individual in file (child)\n"}}) {
    std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD) + c.tail);
    RunResult result = runKinora({pairs, population});
    EXPECT_EQ(255, result.status);
    EXPECT_EQ(c.message, result.err);
    // The complete first record's line is already on standard output when the run fails. No mean
    // line follows it.
    EXPECT_EQ(first.line, result.out);
  }
}

TEST(KinoraPairsFile, EmptyPairsFilePrintsOnlyTheClosingLines) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
  // The file has text but no record, so the output is just the closing mean line.
  std::string pairs = writeFile("pairs.txt", "no records here\n");
  RunResult result = runKinora({pairs, population});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(NAN_MEAN, nanAsNAN(result.out));
}

class KinoraEligibility : public ::testing::Test {
protected:
  void SetUp() override {
    auto renamed = [](const Sample& sample, const std::string& id) {
      Sample copy = sample;
      copy.id = id;
      return copy;
    };
    // The MOTHER genotypes are stored under the ID "NA", and CANDIDATES[3] under "emptygenotype".
    // This lets the tests below tell the two apart.
    population = {renamed(CANDIDATES[0], "A"), renamed(CANDIDATES[1], "B"),
                  renamed(CANDIDATES[2], "X"), renamed(CANDIDATES[3], "emptygenotype"),
                  renamed(MOTHER, "NA"),       CHILD};
    populationFile = writeFile("pop.txt", populationText(FIVE_SITES, population));
  }

  /** Output for children of the given mothers (population members) under a mating rule. */
  template <class Eligible>
  std::string expectedFor(const std::vector<std::string>& mothers, Eligible eligible) {
    std::string lines;
    std::vector<int> sizes;
    for (const std::string& id : mothers) {
      ExpectedPair expected = expectedPair(member(id), CHILD, population, FIVE_SITES, false, eligible);
      lines += expected.line;
      sizes.insert(sizes.end(), expected.sampleSizes.begin(), expected.sampleSizes.end());
    }
    return lines + meanLine(sizes);
  }

  std::string pairsFor(const std::vector<std::string>& mothers) {
    std::string text;
    for (const std::string& id : mothers) text += pairText(member(id), CHILD);
    return writeFile("pairs.txt", text);
  }

  // An ID absent from the population still gets a sample, with MOTHER's loci, so it can be written
  // into a pairs file.
  Sample member(const std::string& id) {
    for (const Sample& sample : population)
      if (sample.id == id) return sample;
    return {id, MOTHER.loci};  // not in the population
  }

  std::vector<Sample> population;
  std::string populationFile;
};

TEST_F(KinoraEligibility, SinglePairMakesEachTheOtherOnlyMate) {
  std::vector<std::string> mothers = {"A", "B", "X"};
  std::string pairs = pairsFor(mothers);
  // Blanks around the IDs, a carriage return, an unknown ID and lines of other shapes.
  std::string list = writeFile("list.txt", "  A\tB  \r\nA Ghost\none\nA B X\n\n");
  // Only the first list line yields a pair, so A and B are each other's only mate and X has none.
  auto onlyAB = [](const std::string& m, const std::string& c) {
    return (m == "A" && c == "B") || (m == "B" && c == "A");
  };
  RunResult result = runKinora({"-e", list, pairs, populationFile});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(expectedFor(mothers, onlyAB), result.out);
  // The first three output lines are checked literally as well, in record order.
  EXPECT_EQ(0u, result.out.find("A\tC\tB\t1\t5\tNA\nB\tC\tA\t1\t5\tNA\nX\tC\tNA\tNA\tNA\tNA\n")) << result.out;
}

TEST_F(KinoraEligibility, NotAvailableStandsForEmptygenotypeOnlyInTheFirstField) {
  std::vector<std::string> mothers = {"emptygenotype", "NA"};
  std::string pairs = pairsFor(mothers);
  // In the first field, "NA" makes emptygenotype a mate of B, while the member named NA gets none.
  std::string first = writeFile("first.txt", "NA B\n");
  EXPECT_EQ(
      expectedFor(mothers, [](const std::string& m, const std::string& c) { return m == "emptygenotype" && c == "B"; }),
      runKinora({"-e", first, pairs, populationFile}).out);
  // In the second field, "NA" is the member's own ID, so only the NA mother gains B as a mate.
  std::string second = writeFile("second.txt", "B NA\n");
  EXPECT_EQ(expectedFor(mothers, [](const std::string& m, const std::string& c) { return m == "NA" && c == "B"; }),
            runKinora({"-e", second, pairs, populationFile}).out);
}

TEST_F(KinoraEligibility, EmptyListRanksNoCandidate) {
  std::string pairs = pairsFor({"A", "B"});
  // An empty list still switches eligibility on, so every pair is refused and every candidate
  // field is NA.
  std::string list = writeFile("list.txt", "");
  RunResult result = runKinora({"-e", list, pairs, populationFile});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("A\tC\tNA\tNA\tNA\tNA\nB\tC\tNA\tNA\tNA\tNA\n" + NAN_MEAN, nanAsNAN(result.out));
}

TEST_F(KinoraEligibility, MotherOutsideThePopulationHasMatesOnlyWithoutAList) {
  std::vector<std::string> mothers = {"Stranger"};
  std::string pairs = pairsFor(mothers);
  std::string list = writeFile("list.txt", "Stranger A\nA B\n");
  // With a list, a mother outside the population has no mate, even though the list pairs
  // "Stranger" with A.
  RunResult result = runKinora({"-e", list, pairs, populationFile});
  EXPECT_EQ("Stranger\tC\tNA\tNA\tNA\tNA\n" + NAN_MEAN, nanAsNAN(result.out));
  // Without -e, the same mother is scored against every candidate.
  EXPECT_EQ(expectedFor(mothers, anyMates), runKinora({pairs, populationFile}).out);
}

TEST(KinoraSimilarity, MatrixIsSymmetricWithNotANumberForAnAllMissingIndividual) {
  std::vector<Sample> population = CANDIDATES;
  // Blank is inserted at index 1, so row 1 and column 1 of the matrix are the ones expected as
  // NAN.
  population.insert(population.begin() + 1, {"Blank", {{Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}}});
  std::string populationFile = writeFile("pop.txt", populationText(FIVE_SITES, population));
  // In -s mode, a pairs path that does not exist still gives status 0, so the pairs argument is
  // not opened in this mode.
  RunResult result = runKinora({"-s", "-b", "-p", "2", scratchPath("does-not-exist"), populationFile});
  ASSERT_EQ(0, result.status) << result.err;

  std::string expected;
  size_t n = population.size();
  // Every cell, including the last in a row, is followed by a tab, and each row ends in a newline.
  for (size_t a = 0; a < n; ++a) {
    std::vector<LogLocus> x = logLoci(population[a]);
    for (size_t b = 0; b < n; ++b) {
      float similarity = testsupport::referenceSimilarity(x, logLoci(population[b]));
      expected += (a == 1 || b == 1) ? "NAN" : text(similarity);
      expected += "\t";
    }
    expected += "\n";
  }
  EXPECT_EQ(expected, nanAsNAN(result.out));
}

// An empty population used to give empty results with status 0, in every mode.
TEST(KinoraInputFiles, PopulationWithoutIndividualsIsRejected) {
  const std::string noIndividual =
      " holds no individual: a population file is a \"loci:\" line followed by "
      "\"individual\" lines";
  std::string lociOnly = writeFile("pop.txt", lociLine(FIVE_SITES));
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  std::string vcf = writeFile("calls.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\n");
  std::string gzip = writeFile("calls.vcf.gz", std::string("\x1f\x8b\x08\x04", 4) + "rest");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The message names whichever file sits in the population position. Both the plain VCF and the
  // .vcf.gz file get the extra VCF hint.
  std::vector<Case> cases = {
      {{"-s", "unused", lociOnly}, "Population file " + lociOnly + noIndividual},
      {{pairs, lociOnly}, "Population file " + lociOnly + noIndividual},
      // The two arguments swapped: the pairs file has no loci line.
      {{lociOnly, pairs}, "Population file " + pairs + noIndividual},
      {{pairs, vcf},
       "Population file " + vcf + noIndividual + "; " + vcf +
           " looks like a VCF, which genoprep converts into a population file"},
      {{pairs, gzip},
       "Population file " + gzip + noIndividual + "; " + gzip +
           " looks like a VCF, which genoprep converts into a population file"},
  };
  for (const Case& c : cases) {
    RunResult result = runKinora(c.args);
    EXPECT_EQ(255, result.status) << c.message;
    EXPECT_EQ(c.message + "\n", result.err);
    EXPECT_EQ("", result.out) << c.message;
  }
}

// A missing file fails at opening, while a directory opens but fails at reading. Each message
// carries the system error text in parentheses.
TEST(KinoraInputFiles, UnreadableFilesAreNamed) {
  std::string populationFile = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  std::string missing = scratchPath("missing.txt");
  std::string directory = scratchDirectory().path();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string absent = " (No such file or directory)\n";
  const std::string isDirectory = " (Is a directory)\n";
  std::vector<Case> cases = {
      {{pairs, missing}, "Can't open file: " + missing + absent},
      {{missing, populationFile}, "Can't open file: " + missing + absent},
      {{"-e", missing, pairs, populationFile}, "Can't open file: " + missing + absent},
      {{"-b", missing, populationFile}, "Can't open file: " + missing + absent},
      {{pairs, directory}, "Can't read file: " + directory + isDirectory},
      {{directory, populationFile}, "Can't read file: " + directory + isDirectory},
      {{"-e", directory, pairs, populationFile}, "Can't read file: " + directory + isDirectory},
  };
  for (const Case& c : cases) {
    RunResult result = runKinora(c.args);
    EXPECT_EQ(255, result.status) << c.message;
    EXPECT_EQ(c.message, result.err);
    EXPECT_EQ("", result.out) << c.message;
  }
}

// Loci counts that disagree used to make the scoring read past an individual's loci.
TEST(KinoraInputFiles, MismatchedLociCountsAreRejected) {
  // Dropping one site from CANDIDATES[2] makes that individual, F3, one locus short of the loci
  // line.
  std::vector<Sample> population = CANDIDATES;
  population[2].loci.pop_back();
  std::string populationFile = writeFile("short.txt", populationText(FIVE_SITES, population));
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  RunResult result = runKinora({pairs, populationFile});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("Population file " + populationFile + ": individual F3 has 4 loci, but the loci line lists 5 sites\n",
            result.err);

  populationFile = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
  Sample longChild = CHILD;
  longChild.loci.push_back({500, 250, 250});
  Sample shortMother = MOTHER;
  shortMother.loci.pop_back();
  // Record 0 is valid, record 1 has a child one locus long, and record 2 has a mother one locus
  // short.
  pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD) + pairText(MOTHER, longChild) + pairText(shortMother, CHILD));
  ExpectedPair first = expectedPair(MOTHER, CHILD, CANDIDATES, FIVE_SITES, false, anyMates);
  result = runKinora({pairs, populationFile});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("Pair record 1: child C has 6 loci, but the population has 5\n", result.err);
  // The default run prints record 0's line and stops at record 1.
  EXPECT_EQ(first.line, result.out);
  // -f 2 skips records 0 and 1 and stops at the short mother in record 2.
  result = runKinora({"-f", "2", pairs, populationFile});
  EXPECT_EQ("Pair record 2: mother M has 4 loci, but the population has 5\n", result.err);
}

}  // namespace
