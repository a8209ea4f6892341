// kinora -b on small fixtures: every result line is derived here from the
// reference pair score, ranked and formatted as the program must.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"

using namespace kinoratest;

namespace {

/** Which unordered pairs of IDs may have mated; empty means every pair. */
struct Mates {
  // Both orders of each listed pair are stored, so allow gives the same answer whichever ID comes
  // first.
  std::set<std::pair<std::string, std::string>> pairs;
  // A default Mates allows every pair; listed switches this off.
  bool everyone = true;

  static Mates listed(const std::vector<std::pair<std::string, std::string>>& list) {
    Mates mates;
    mates.everyone = false;
    for (const auto& pair : list) {
      mates.pairs.insert(pair);
      mates.pairs.insert({pair.second, pair.first});
    }
    return mates;
  }
  bool allow(const std::string& a, const std::string& b) const { return everyone || pairs.count({a, b}) > 0; }
};

struct ExpectedOutput {
  std::string lines;
  std::vector<int> sampleSizes;
};

/** Result line (and posterior lines) of one child, every candidate pair scored with the reference. */
void addExpectedChild(ExpectedOutput& expected, const Sample& child, const std::vector<Sample>& population,
                      const Sites& sites, bool useMissingParent, const Mates& mates, int posteriorLines) {
  // Indices of the two parents in population, the lower one first.
  struct PairHit {
    float score;
    size_t first, second;
    int used;
  };
  std::vector<PairHit> hits;
  std::vector<float> scores;
  // Each unordered pair is taken once, with i < j in population order. The first parent printed is
  // the one listed earlier, and any pair that contains the child is skipped.
  for (size_t i = 0; i < population.size(); ++i) {
    for (size_t j = i + 1; j < population.size(); ++j) {
      if (population[i].id == child.id || population[j].id == child.id) continue;
      if (!mates.allow(population[i].id, population[j].id)) continue;
      int used = 0;
      float score = testsupport::referenceParentPairScore(logLoci(population[i]), logLoci(population[j]),
                                                          logLoci(child), refFreqsOf(sites), useMissingParent, used);
      // Sample sizes are kept for every allowed pair, ranked or not, and they feed the closing
      // mean.
      expected.sampleSizes.push_back(used);
      if (!std::isfinite(score)) continue;
      scores.push_back(score);
      hits.push_back({score, i, j, used});
    }
  }
  float logSum = logSumExp(scores);
  // Best score first. A hit's posterior is exp(score − logSum), where logSum is taken over all
  // finite scores.
  std::sort(hits.begin(), hits.end(), [](const PairHit& x, const PairHit& y) { return x.score > y.score; });
  auto ids = [&](const PairHit& hit) { return population[hit.first].id + "\t" + population[hit.second].id; };
  std::string line = child.id + "\t";
  // With no hit, these four NA fields and the NA gap below give five NA fields after the child's
  // ID.
  if (hits.empty()) {
    line += "NA\tNA\tNA\tNA";
  } else {
    float posterior = static_cast<float>(std::exp(static_cast<double>(hits[0].score - logSum)));
    line += ids(hits[0]) + "\t" + text(posterior) + "\t" + text(static_cast<float>(hits[0].used));
  }
  // The gap is the best score minus the runner-up's, in float, and NA with fewer than two hits.
  line += "\t" + (hits.size() < 2 ? std::string("NA") : text(hits[0].score - hits[1].score)) + "\n";
  for (int r = 0; r < posteriorLines && r < static_cast<int>(hits.size()); ++r)
    line += "\tposterior\t" + std::to_string(r) + "\t" + text(std::exp(static_cast<double>(hits[r].score - logSum))) +
            "\t" + ids(hits[r]) + "\n";
  expected.lines += line;
}

/** The closing line of the both-parents mode: no empty line before it. */
std::string bothMeanLine(const std::vector<int>& sampleSizes) {
  double sum = 0;
  for (int n : sampleSizes) sum += n;
  // With no sample sizes the division is 0/0. It prints as nan or -nan, which the tests normalise
  // with nanAsNAN.
  return "#mean sample size: " + text(sum / static_cast<double>(sampleSizes.size())) + "\n";
}

std::string expectedOutput(const std::vector<Sample>& children, const std::vector<Sample>& population,
                           bool useMissingParent = false, const Mates& mates = Mates(), int posteriorLines = 0) {
  ExpectedOutput expected;
  for (const Sample& child : children)
    addExpectedChild(expected, child, population, FIVE_SITES, useMissingParent, mates, posteriorLines);
  return expected.lines + bothMeanLine(expected.sampleSizes);
}

std::string childrenText(const std::vector<Sample>& children) {
  std::string text = "children of the study\n";
  for (const Sample& child : children) text += individualLine(child);
  return text;
}

/** The mother of the fixture and its four candidates: ten candidate pairs. */
std::vector<Sample> adults() {
  // The mother is placed before the candidates, so she is printed first in every pair that
  // includes her.
  std::vector<Sample> samples = CANDIDATES;
  samples.insert(samples.begin(), MOTHER);
  return samples;
}

/** Children with the fixture child's loci rotated by k sites. */
std::vector<Sample> rotatedChildren(int count) {
  std::vector<Sample> children;
  for (int k = 0; k < count; ++k) {
    Sample child = CHILD;
    child.id = "C" + std::to_string(k);
    // Rotates left by k modulo the locus count, so C0 keeps the fixture child's loci unchanged.
    std::rotate(child.loci.begin(), child.loci.begin() + k % child.loci.size(), child.loci.end());
    children.push_back(child);
  }
  return children;
}

TEST(KinoraBothParents, ResultLineMatchesTheReferenceEvaluation) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  std::string children = writeFile("children.txt", childrenText({CHILD}));
  std::string expected = expectedOutput({CHILD}, adults());
  // Guards the fixture: the reference must rank the pair M and F1 best for this child.
  ASSERT_EQ(0u, expected.find("C\tM\tF1\t")) << expected;

  std::string sizes = scratchPath("sizes.txt");
  // -w writes the sample-size summary to the given file.
  RunResult result = runKinora({"-b", "-w", sizes, children, population});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(expected, result.out);
  EXPECT_EQ("", result.err);
  // 10 pairs × 5 sites = 50. Subtracting 4 for F3's pairs and 4 for F4's gives 42 over 10 pairs,
  // where the F3–F4 pair loses one site for each of them.
  EXPECT_EQ("42\t10\n", readFile(sizes));  // five sites, less one for each pair with F3 and with F4

  // A child that is a member of the population is no candidate of its own.
  std::vector<Sample> withChild = adults();
  // The child is placed among the adults. It is skipped as a parent, so the output must not
  // change.
  withChild.insert(withChild.begin() + 2, CHILD);
  population = writeFile("pop-with-child.txt", populationText(FIVE_SITES, withChild));
  EXPECT_EQ(expected, runKinora({"-b", children, population}).out);
}

TEST(KinoraBothParents, SitesOneCandidateLacksCountOnlyWithOptionM) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  std::vector<Sample> children = rotatedChildren(3);
  std::string childrenFile = writeFile("children.txt", childrenText(children));
  std::string withM = expectedOutput(children, adults(), true);
  // Guards the fixture: -m must change at least one line, or the run below could not tell the two
  // modes apart.
  EXPECT_NE(expectedOutput(children, adults(), false), withM);
  RunResult result = runKinora({"-b", "-m", childrenFile, population});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(withM, result.out);
}

TEST(KinoraBothParents, PosteriorLinesNameBothParentsAndStopAtTheRankedPairs) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  std::string children = writeFile("children.txt", childrenText(rotatedChildren(2)));
  // 50 is more than the 10 ranked pairs, so the posterior lines stop at the ranked count.
  for (int lines : {3, 50}) {
    RunResult result = runKinora({"-b", "-p", std::to_string(lines), children, population});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(expectedOutput(rotatedChildren(2), adults(), false, Mates(), lines), result.out) << "-p " << lines;
  }
}

TEST(KinoraBothParents, FirstAndLastSelectChildRecords) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  std::vector<Sample> children = rotatedChildren(5);
  std::string childrenFile = writeFile("children.txt", childrenText(children));
  // -f is inclusive and -l exclusive, so records 1 and 2 are scored.
  RunResult result = runKinora({"-b", "-f", "1", "-l", "3", childrenFile, population});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(expectedOutput({children[1], children[2]}, adults()), result.out);

  // Records after the last one are never read, so a broken one there does no harm.
  childrenFile = writeFile("broken-tail.txt", childrenText(children) + "individual Broken\tnot-a-locus\n");
  // -l 1 stops before the broken record, which the run must never reach.
  EXPECT_EQ(expectedOutput({children[0]}, adults()), runKinora({"-b", "-l", "1", childrenFile, population}).out);
  // With -l 0 nothing is scored, and the mean of no sizes is NaN.
  EXPECT_EQ("#mean sample size: NAN\n", nanAsNAN(runKinora({"-b", "-l", "0", childrenFile, population}).out));
}

// "NA" first in a list line stands for the individual "emptygenotype", who has
// no data: with -m, pairing with it means "with an unsampled mate".
TEST(KinoraBothParents, EligibilityListWithAnUnsampledMate) {
  std::vector<Sample> population = adults();
  // Every locus of emptygenotype is missing.
  population.push_back({"emptygenotype", {{Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}, {Z, 0, 0}}});
  std::string populationFile = writeFile("pop.txt", populationText(FIVE_SITES, population));
  // The list mixes NA for emptygenotype, a tab separator, a CRLF ending, a reversed pair, a
  // repeated pair and a three-word line. The four mates below are what it must reduce to.
  std::string list = writeFile("list.txt", "NA F1\nNA\tF2\nM F1\r\nF2 M\nM F2\nnot a pair\n");
  Mates mates = Mates::listed({{"emptygenotype", "F1"}, {"emptygenotype", "F2"}, {"M", "F1"}, {"M", "F2"}});
  std::vector<Sample> children = rotatedChildren(3);
  std::string childrenFile = writeFile("children.txt", childrenText(children));
  for (bool useMissingParent : {false, true}) {
    std::vector<std::string> args = {"-b", "-p", "4", "-e", list, childrenFile, populationFile};
    if (useMissingParent) args.insert(args.begin(), "-m");
    RunResult result = runKinora(args);
    EXPECT_EQ(0, result.status) << result.err;
    std::string expected = expectedOutput(children, population, useMissingParent, mates, 4);
    EXPECT_EQ(expected, result.out) << "-m " << useMissingParent;
    // With -p 4 and four allowed pairs, every finite pair would be printed. emptygenotype appears
    // only with -m, so without -m its pairs must score non-finite.
    EXPECT_EQ(useMissingParent, expected.find("emptygenotype") != std::string::npos);
  }
}

TEST(KinoraBothParents, NotAvailableWithoutARunnerUpOrWithoutAPair) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  std::string children = writeFile("children.txt", childrenText({CHILD}));
  // Only F1 and F2 may mate, so exactly one pair is ranked and the gap is NA.
  std::string one = writeFile("one.txt", "F2 F1\n");
  RunResult result = runKinora({"-b", "-e", one, children, population});
  EXPECT_EQ(expectedOutput({CHILD}, adults(), false, Mates::listed({{"F1", "F2"}})), result.out);
  EXPECT_NE(std::string::npos, result.out.find("\tNA\n")) << result.out;

  std::string none = writeFile("none.txt", "");
  // An empty list allows no pair, which gives five NA fields and no posterior lines despite -p 2.
  // No sample sizes are left for the mean.
  result = runKinora({"-b", "-p", "2", "-e", none, children, population});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("C\tNA\tNA\tNA\tNA\tNA\n#mean sample size: NAN\n", nanAsNAN(result.out));
}

TEST(KinoraBothParents, BadChildRecordsFailAfterEarlierResults) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  std::vector<Sample> children = rotatedChildren(2);
  std::string firstLine = expectedOutput({children[0]}, adults());
  firstLine = firstLine.substr(0, firstLine.find('\n') + 1);

  // The second line holds a locus of two values. The first child's line is printed before the run
  // stops, and the mean line is not printed.
  std::string malformed =
      writeFile("malformed.txt",
                individualLine(children[0]) + "individual Bad\t300,700\t1,2,997\n" + individualLine(children[1]));
  RunResult result = runKinora({"-b", malformed, population});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ(firstLine, result.out);
  EXPECT_EQ("syntax error in .kin file: 300,700\n", result.err);

  Sample shortChild = children[1];
  // One locus short. Record numbers in the message count from 0.
  shortChild.loci.pop_back();
  std::string shortFile = writeFile("short.txt", childrenText({children[0], shortChild}));
  result = runKinora({"-b", shortFile, population});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ(firstLine, result.out);
  EXPECT_EQ("Child record 1: C1 has 4 loci, but the population has 5\n", result.err);
}

TEST(KinoraBothParents, ChildrenFileWithoutRecordsPrintsOnlyTheMeanLine) {
  std::string population = writeFile("pop.txt", populationText(FIVE_SITES, adults()));
  // An empty file and a file with no individual line both count as having no records.
  for (const std::string& text : {std::string(""), std::string("mother-child: no individual lines\n")}) {
    std::string children = writeFile("children.txt", text);
    RunResult result = runKinora({"-b", children, population});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("#mean sample size: NAN\n", nanAsNAN(result.out));
    // The father mode's warning about a pairs file without records was not given with -b.
    EXPECT_EQ("kinora: the children file " + children +
                  " holds no individual record; with -b the first file holds one \"individual\" line per child, as "
                  "the population file does\n",
              result.err);
  }
  // With -l 0 no record is read, and none is missed.
  EXPECT_EQ("", runKinora({"-b", "-l", "0", writeFile("children.txt", ""), population}).err);
}

}  // namespace
