// From a simulated pedigree to fathers: simpedigree writes a low-depth VCF and
// the truth, genoprep converts it, makepairs builds the pairs file and kinora
// ranks the candidates. The test counts how often the best candidate is the
// true father.

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRunner.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using testsupport::ProgramResult;
using testsupport::runProgram;
using testsupport::ScratchDirectory;

struct Truth {
  std::string father;
  bool fatherSampled;
  std::string mother;
};

/** One result line of kinora: mother, child, best, posterior, loci, margin. */
struct Result {
  std::string child;
  std::string best;
  double margin;
};

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

/** Truth table by child: "mother child father yes|no" lines after a '#' header. */
std::map<std::string, Truth> readTruth(const std::string& text) {
  std::map<std::string, Truth> truth;
  for (const std::string& line : splitAt(text, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = splitAt(line, '\t');
    if (fields.size() == 4) truth[fields[1]] = Truth{fields[2], fields[3] == "yes", fields[0]};
  }
  return truth;
}

/** The result lines of kinora's output; posterior lines begin with a tab. */
std::vector<Result> readResults(const std::string& output) {
  std::vector<Result> results;
  for (const std::string& line : splitAt(output, '\n')) {
    std::vector<std::string> fields = splitAt(line, '\t');
    if (fields.size() < 6 || fields[0].empty() || fields[0][0] == '#') continue;
    results.push_back(Result{fields[1], fields[2], std::stod(fields[5])});
  }
  return results;
}

/** Every sampled mother with every sampled male: the plausible mates. */
std::string eligibilityList(const std::string& vcf) {
  for (const std::string& line : splitAt(vcf, '\n')) {
    if (line.rfind("#CHROM", 0) != 0) continue;
    std::vector<std::string> mothers, males;
    for (const std::string& name : splitAt(line, '\t')) {
      if (name.rfind("mother", 0) == 0) mothers.push_back(name);
      if (name.rfind("male", 0) == 0) males.push_back(name);
    }
    std::string list;
    for (const std::string& mother : mothers)
      for (const std::string& male : males) list += mother + "\t" + male + "\n";
    return list;
  }
  return "";
}

/** How the best candidates of one kinora run compare with the truth. */
struct Tally {
  int sampledPairs = 0;
  int fatherFound = 0;
  int unsampledPairs = 0;
  int withHalfSibling = 0;
  int halfSiblingBest = 0;
  int maleBest = 0;
  double smallestMarginFound = 1e30;
  double largestMarginUnsampled = -1e30;

  Tally(const std::map<std::string, Truth>& truth, const std::vector<Result>& results) {
    std::map<std::string, int> childrenOf;
    for (const auto& entry : truth) ++childrenOf[entry.second.father];
    for (const Result& result : results) {
      const Truth& pair = truth.at(result.child);
      if (pair.fatherSampled) {
        ++sampledPairs;
        if (result.best == pair.father) {
          ++fatherFound;
          smallestMarginFound = std::min(smallestMarginFound, result.margin);
        }
        continue;
      }
      ++unsampledPairs;
      if (childrenOf[pair.father] > 1) ++withHalfSibling;
      largestMarginUnsampled = std::max(largestMarginUnsampled, result.margin);
      auto bestAsChild = truth.find(result.best);
      if (bestAsChild != truth.end() && bestAsChild->second.father == pair.father) ++halfSiblingBest;
      if (result.best.rfind("male", 0) == 0) ++maleBest;
    }
  }

  double shareFound() const { return sampledPairs ? double(fatherFound) / sampledPairs : 0; }

  void print(const std::string& title) const {
    std::cout << title << ": true father best in " << fatherFound << " of " << sampledPairs
              << " pairs whose father is sampled (" << 100 * shareFound() << "%); of " << unsampledPairs
              << " pairs with an unsampled father (" << withHalfSibling
              << " with a sampled half-sibling), the best candidate is a half-sibling in " << halfSiblingBest
              << " and a male in " << maleBest << "; smallest margin of a found father " << smallestMarginFound
              << ", largest margin with an unsampled father " << largestMarginUnsampled << std::endl;
  }
};

/**
 * A study simulated by simpedigree (its options given by the fixture, the
 * output files added here), converted by genoprep and paired by makepairs.
 */
class SimulatedStudy : public ::testing::Test {
protected:
  void simulate(std::vector<std::string> simpedigreeOptions) {
    simpedigreeOptions.insert(simpedigreeOptions.begin(), SIMPEDIGREE_PATH);
    for (const char* option : {"--vcf", "sim.vcf", "--truth", "truth.tsv", "--pairs", "mother-child.tsv"})
      simpedigreeOptions.push_back(option);
    run(simpedigreeOptions);
    run({GENOPREP_PATH, "sim.vcf", "0.01", "population.txt", ".", ".", "."});
    run({MAKEPAIRS_PATH, "-o", "pairs.txt", "mother-child.tsv", "population.txt"});
    truth = readTruth(dir.read("truth.tsv"));
  }

  std::string run(const std::vector<std::string>& arguments) {
    ProgramResult result = runProgram(arguments, dir.path());
    EXPECT_EQ(result.status, 0) << arguments[0] << ": " << result.err;
    return result.out;
  }

  ScratchDirectory dir;
  std::map<std::string, Truth> truth;
};

class EndToEnd : public SimulatedStudy {
protected:
  static constexpr int MOTHERS = 30;

  /** Simulates 30 mothers x 30 males at 5,000 sites and 2x depth, converts and builds the pairs. */
  void SetUp() override {
    simulate({"--sites", "5000", "--mothers", std::to_string(MOTHERS), "--males", "30", "--depth", "2", "--unsampled",
              "0.2", "--seed", "11"});
    ASSERT_EQ(truth.size(), size_t(MOTHERS));
  }
};

TEST_F(EndToEnd, TrueFatherRanksFirstAtTwofoldDepth) {
  std::vector<Result> results = readResults(run({KINORA_PATH, "pairs.txt", "population.txt"}));
  ASSERT_EQ(results.size(), size_t(MOTHERS));
  Tally tally(truth, results);
  tally.print("all candidates");
  ASSERT_GE(tally.sampledPairs, 20);
  EXPECT_GE(tally.shareFound(), 0.95);
}

TEST_F(EndToEnd, EligibilityListLeavesOnlyMalesAsCandidates) {
  dir.write("eligible.txt", eligibilityList(dir.read("sim.vcf")));
  std::vector<Result> results = readResults(run({KINORA_PATH, "-e", "eligible.txt", "pairs.txt", "population.txt"}));
  ASSERT_EQ(results.size(), size_t(MOTHERS));
  Tally tally(truth, results);
  tally.print("mates from the list");
  for (const Result& result : results) EXPECT_EQ(result.best.rfind("male", 0), 0u) << result.child;
  EXPECT_GE(tally.shareFound(), 0.95);
}

/** The individual lines of the children in a population file: the children file of -b. */
std::string childrenOf(const std::string& population) {
  std::string children;
  for (const std::string& line : splitAt(population, '\n'))
    if (line.rfind("individual child", 0) == 0) children += line + "\n";
  return children;
}

/** An individual line named emptygenotype with every locus of the first individual's line missing. */
std::string emptygenotypeLine(const std::string& population) {
  for (const std::string& line : splitAt(population, '\n')) {
    if (line.rfind("individual", 0) != 0) continue;
    std::string empty = "individual emptygenotype";
    std::vector<std::string> fields = splitAt(line, '\t');
    for (size_t i = 1; i < fields.size(); ++i) empty += fields[i].empty() ? "\t" : "\tZ";
    return empty + "\n";
  }
  return "";
}

/** How the best pairs of a kinora -b run compare with the true parents. */
struct BothParentsTally {
  int sampledFathers = 0;
  int parentsFound = 0;
  int unsampledFathers = 0;
  int motherWithEmpty = 0;

  BothParentsTally(const std::map<std::string, Truth>& truth, const std::string& output) {
    for (const std::string& line : splitAt(output, '\n')) {
      std::vector<std::string> fields = splitAt(line, '\t');
      if (fields.size() != 6 || fields[0].empty() || fields[0][0] == '#') continue;
      const Truth& parents = truth.at(fields[0]);
      // Mothers come before males in the population, so the mother is named first.
      bool motherFirst = fields[1] == parents.mother;
      if (parents.fatherSampled) {
        ++sampledFathers;
        if (motherFirst && fields[2] == parents.father) ++parentsFound;
      } else {
        ++unsampledFathers;
        if (motherFirst && fields[2] == "emptygenotype") ++motherWithEmpty;
      }
    }
  }

  double shareFound() const { return sampledFathers ? double(parentsFound) / sampledFathers : 0; }

  void print(const std::string& title) const {
    std::cout << title << ": true parents best in " << parentsFound << " of " << sampledFathers
              << " children whose father is sampled (" << 100 * shareFound() << "%); of " << unsampledFathers
              << " children with an unsampled father, the best pair is the mother with emptygenotype in "
              << motherWithEmpty << std::endl;
  }
};

// No mother is known: every (mother, male) pair of the study may be the
// parents. With -m and an emptygenotype individual listed with every mother,
// an unsampled father can show as "mother with an unsampled mate".
TEST_F(EndToEnd, BothParentsRankFirstWithoutKnownMothers) {
  std::string list = eligibilityList(dir.read("sim.vcf"));
  dir.write("eligible.txt", list);
  std::string population = dir.read("population.txt");
  dir.write("children.txt", childrenOf(population));
  BothParentsTally tally(truth, run({KINORA_PATH, "-b", "-e", "eligible.txt", "children.txt", "population.txt"}));
  tally.print("both parents, mates from the list");
  ASSERT_EQ(tally.sampledFathers + tally.unsampledFathers, MOTHERS);
  ASSERT_GE(tally.sampledFathers, 20);
  EXPECT_GE(tally.shareFound(), 0.95);
  EXPECT_EQ(0, tally.motherWithEmpty);

  dir.write("population-with-empty.txt", population + emptygenotypeLine(population));
  std::string withEmpty = list;
  for (const auto& entry : truth) withEmpty += "NA\t" + entry.second.mother + "\n";
  dir.write("eligible-with-empty.txt", withEmpty);
  BothParentsTally withMate(truth, run({KINORA_PATH, "-b", "-m", "-e", "eligible-with-empty.txt", "children.txt",
                                        "population-with-empty.txt"}));
  withMate.print("both parents, an unsampled mate listed with every mother (-m)");
  EXPECT_GE(withMate.shareFound(), 0.95);
  EXPECT_GE(withMate.motherWithEmpty, 1);
}

}  // namespace

namespace {

/** One result line of kinora -L: mother, child, best, ..., p_father, call (12 columns). */
struct RelationshipResult {
  std::string child;
  std::string best;
  double stat;  ///< min(key, key_margin), or the key without a runner-up
  double pFather;
  std::string call;
};

std::vector<RelationshipResult> readRelationshipResults(const std::string& output) {
  std::vector<RelationshipResult> results;
  for (const std::string& line : splitAt(output, '\n')) {
    std::vector<std::string> fields = splitAt(line, '\t');
    if (fields.size() != 12 || fields[0].empty() || fields[0][0] == '#') continue;
    double key = std::stod(fields[4]);
    double stat = fields[5] == "NA" ? key : std::min(key, std::stod(fields[5]));
    results.push_back(RelationshipResult{fields[1], fields[2], stat, std::stod(fields[10]), fields[11]});
  }
  return results;
}

// Two generations with linked sites at 1x, a fifth of the fathers left out,
// no eligibility list, and few males, so that each child has several
// paternal half-sibs among the candidates besides full sibs, offspring of
// children and grandfathers.
class RelationshipStudy : public SimulatedStudy {
protected:
  void SetUp() override {
    simulate({"--sites",       "5000", "--mothers", "30",     "--males", "6", "--generations", "2",   "--linked", "1",
              "--chromosomes", "10",   "--gap",     "200000", "--depth", "1", "--unsampled",   "0.2", "--seed",   "5"});
  }
};

TEST_F(RelationshipStudy, StrictCallsRightAndProbabilityMonotoneWithManyHalfSibs) {
  std::vector<RelationshipResult> results =
      readRelationshipResults(run({KINORA_PATH, "-L", "-C", "300", "pairs.txt", "population.txt"}));
  ASSERT_EQ(results.size(), truth.size());
  int sampled = 0, first = 0, unsampled = 0, uncalled = 0, strict = 0, strictRight = 0;
  for (const RelationshipResult& result : results) {
    const Truth& pair = truth.at(result.child);
    bool right = result.best == pair.father;
    if (pair.fatherSampled) {
      ++sampled;
      first += right;
    } else {
      ++unsampled;
      uncalled += result.call == "none";
    }
    if (result.call == "strict") {
      ++strict;
      strictRight += right;
    }
  }
  std::cout << "-L: true father first in " << first << " of " << sampled << " pairs whose father is sampled; "
            << uncalled << " of " << unsampled << " pairs without a sampled father called none; " << strictRight
            << " of " << strict << " strict calls name the true father" << std::endl;
  ASSERT_GE(sampled, 25);
  ASSERT_GE(unsampled, 5);
  ASSERT_GE(strict, 20);
  EXPECT_GE(first, 0.9 * sampled);
  EXPECT_GE(uncalled, 0.8 * unsampled);
  EXPECT_GE(strictRight, 0.95 * strict);

  std::sort(results.begin(), results.end(),
            [](const RelationshipResult& x, const RelationshipResult& y) { return x.stat < y.stat; });
  for (size_t k = 1; k < results.size(); ++k)
    EXPECT_LE(results[k - 1].pFather, results[k].pFather) << results[k - 1].child << " " << results[k].child;
}

}  // namespace

namespace {

// Candidates share their values site by site and the work is split over the
// threads: the output must not depend on how.
TEST_F(RelationshipStudy, OutputDoesNotDependOnTheThreads) {
  std::string single = run({KINORA_PATH, "-L", "-C", "300", "-p", "3", "-t", "1", "pairs.txt", "population.txt"});
  ASSERT_FALSE(single.empty());
  for (const char* threads : {"2", "4"})
    EXPECT_EQ(run({KINORA_PATH, "-L", "-C", "300", "-p", "3", "-t", threads, "pairs.txt", "population.txt"}), single)
        << threads << " threads";
}

}  // namespace
