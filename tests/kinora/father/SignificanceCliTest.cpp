// The significance column (-n) of the built kinora. The generator is seeded
// from the clock, so these tests check what holds for every seed; the values
// for a given seed are checked at the function level.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"

using namespace kinoratest;

namespace {

/** The result line without its newline. */
std::string withoutNewline(const std::string& line) { return line.substr(0, line.size() - 1); }

/** The last tab-separated column of the first line of out. */
std::string significanceColumn(const std::string& out) {
  std::string line = out.substr(0, out.find('\n'));
  return line.substr(line.rfind('\t') + 1);
}

/** The fraction k / count as the program prints it, or "" when column is no such fraction. */
std::string asFraction(const std::string& column, int count) {
  for (int k = 0; k <= count; ++k) {
    std::string candidate = text(static_cast<float>(k) / static_cast<float>(count));
    if (candidate == column) return candidate;
  }
  return "";
}

class KinoraSignificance : public ::testing::Test {
protected:
  void SetUp() override {
    populationFile = writeFile("pop.txt", populationText(FIVE_SITES, CANDIDATES));
    pairsFile = writeFile("pairs.txt", pairText(MOTHER, CHILD));
    expected = expectedPair(MOTHER, CHILD, CANDIDATES, FIVE_SITES, false, anyMates);
  }

  std::string populationFile;
  std::string pairsFile;
  ExpectedPair expected;
  ScopedEnv noGeneratorType{"GSL_RNG_TYPE", nullptr};
};

TEST_F(KinoraSignificance, ColumnIsAbsentWithoutACount) {
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"-n", "0"}, {"-n", "none"}, {"-n0"}}) {
    options.push_back(pairsFile);
    options.push_back(populationFile);
    RunResult result = runKinora(options);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(expected.line + meanLine(expected.sampleSizes), result.out) << options[0];
  }
}

TEST_F(KinoraSignificance, NegativeCountPrintsNegativeZeroWithoutReplicates) {
  for (const char* count : {"-1", "-200"}) {
    RunResult result = runKinora({"-n", count, "-p", "1", pairsFile, populationFile});
    EXPECT_EQ(0, result.status) << result.err;
    std::string posterior = "\tposterior\t0\t" + text(expected.posteriors[0]) + "\t" + expected.ranked[0] + "\n";
    EXPECT_EQ(withoutNewline(expected.line) + "\t-0\n" + posterior + meanLine(expected.sampleSizes), result.out)
        << count;
  }
}

TEST_F(KinoraSignificance, ValuesAreFractionsOfTheCountAndReplicatesAddToTheSampleSizes) {
  for (int count : {7, 40}) {
    RunResult result = runKinora({"-n", std::to_string(count), pairsFile, populationFile});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    ASSERT_EQ(0u, result.out.find(withoutNewline(expected.line) + "\t")) << result.out;
    std::string column = significanceColumn(result.out);
    EXPECT_NE("", asFraction(column, count)) << column;
    // Every replicate scores the four candidates over the loci the real
    // scoring used, unless a draw leaves a locus without data: the mean can
    // only stay or fall, and the line is there.
    std::string mean = result.out.substr(result.out.find("#mean sample size: ") + 19);
    EXPECT_LE(std::strtod(mean.c_str(), nullptr), 4.5) << result.out;
    EXPECT_GT(std::strtod(mean.c_str(), nullptr), 3.5) << result.out;
  }
}

TEST_F(KinoraSignificance, PairWithoutMarginPrintsNotAvailable) {
  std::string oneCandidate = writeFile("pop1.txt", populationText(FIVE_SITES, {CANDIDATES[0]}));
  std::string noCandidate = writeFile("pop0.txt", populationText(FIVE_SITES, {MOTHER, CHILD}));
  for (const char* count : {"5", "-5"}) {
    RunResult result = runKinora({"-n", count, pairsFile, oneCandidate});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(0u, result.out.find("M\tC\tF1\t1\t5\tNA\tNA\n")) << count << ": " << result.out;
    result = runKinora({"-n", count, pairsFile, noCandidate});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(0u, result.out.find("M\tC\tNA\tNA\tNA\tNA\tNA\n")) << count << ": " << result.out;
  }
}

// Regression: without depths (or with a scale or depth that gives no valid
// Dirichlet parameter) the gamma shapes used to be not-a-number or negative,
// and the sampler then never returned or overflowed the stack.
TEST(KinoraSignificanceFaults, UndrawableSimulationEndsPromptlyWithNotAvailable) {
  std::string pairs = writeFile("pairs.txt", pairText(MOTHER, CHILD));
  auto lineOf = [](const Sample& sample, const std::string& depthOf) {
    std::string line = "individual " + sample.id + "\t";
    for (const std::vector<int>& locus : sample.loci) {
      if (locus[0] < 0) {
        line += "Z\t";
        continue;
      }
      line +=
          std::to_string(locus[0]) + "," + std::to_string(locus[1]) + "," + std::to_string(locus[2]) + depthOf + "\t";
    }
    return line + "\n";
  };
  struct Case {
    const char* name;
    std::string population;
  };
  std::string depthless = "# three-part locus fields\n" + lociLine(FIVE_SITES);
  std::string negativeDepth = "# negative depths\n" + lociLine(FIVE_SITES);
  for (const Sample& candidate : CANDIDATES) {
    depthless += lineOf(candidate, "");
    negativeDepth += lineOf(candidate, ",-3");
  }
  // Depth high where the reference genotype is unlikely: the scale is negative.
  std::string negativeScale = "# negative scale\n" + lociLine(FIVE_SITES);
  for (int i = 0; i < 4; ++i)
    negativeScale += "individual N" + std::to_string(i) +
                     "\t900,50,50,0\t100,450,450,100\t900,50,50,0\t100,450,450,100\t900,50,50,0\n";
  for (const Case& c :
       {Case{"depthless", depthless}, Case{"negative depth", negativeDepth}, Case{"negative scale", negativeScale}}) {
    std::string populationFile = writeFile("pop.txt", c.population);
    auto began = std::chrono::steady_clock::now();
    RunResult result = runKinora({"-n", "100000000", pairs, populationFile});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(0, result.status) << c.name << ": " << result.err;
    std::string line = result.out.substr(0, result.out.find('\n'));
    EXPECT_EQ("\tNA", line.substr(line.size() - 3)) << c.name << ": " << result.out;
    EXPECT_EQ(6u, static_cast<size_t>(std::count(line.begin(), line.end(), '\t'))) << c.name << ": " << line;
    EXPECT_LT(seconds, 20.0) << c.name;
  }
}

/** A pair whose true father is a population member, the calls confident. */
struct MendelianFixture {
  Sites sites;
  std::vector<Sample> population;
  Sample mother{"Mum", {}};
  Sample child{"Kid", {}};

  MendelianFixture(int numSites, int numCandidates, int father) {
    unsigned state = 777;
    auto next = [&state]() {
      state = state * 1103515245u + 12345u;
      return (state >> 16) & 0x7fff;
    };
    auto transmit = [&](int genotype) { return genotype == 1 ? static_cast<int>(next() % 2) : genotype / 2; };
    auto call = [](int genotype) {
      std::vector<int> locus = {30, 30, 30};
      locus[genotype] = 940;
      return locus;
    };
    for (int i = 0; i < numCandidates; ++i) population.push_back({"F" + std::to_string(i), {}});
    for (int j = 0; j < numSites; ++j) {
      sites.altFreqs.push_back(std::to_string(0.25 + 0.01 * (j % 50)));
      int motherGenotype = static_cast<int>(next() % 3);
      std::vector<int> fathers;
      for (int i = 0; i < numCandidates; ++i) fathers.push_back(static_cast<int>(next() % 3));
      mother.loci.push_back(call(motherGenotype));
      child.loci.push_back(call(transmit(motherGenotype) + transmit(fathers[father])));
      for (int i = 0; i < numCandidates; ++i) population[i].loci.push_back(call(fathers[i]));
    }
    population.push_back(mother);
  }
};

TEST(KinoraSignificanceValues, ClearTrueFatherIsNeverBeatenAndTiedBestAlwaysIs) {
  ScopedEnv noGeneratorType("GSL_RNG_TYPE", nullptr);
  MendelianFixture fixture(80, 8, 5);
  std::string pairs = writeFile("pairs.txt", pairText(fixture.mother, fixture.child));
  std::string populationFile = writeFile("pop.txt", populationText(fixture.sites, fixture.population));
  ExpectedPair expected =
      expectedPair(fixture.mother, fixture.child, fixture.population, fixture.sites, false, anyMates);
  ASSERT_EQ("F5", expected.ranked[0]);
  RunResult result = runKinora({"-n", "50", pairs, populationFile});
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ(withoutNewline(expected.line) + "\t0\n", result.out.substr(0, result.out.find('\n') + 1));

  // A copy of the father under another ID: the observed margin is 0, which
  // nearly every simulated margin exceeds.
  std::vector<Sample> twins = fixture.population;
  twins.push_back(twins[5]);
  twins.back().id = "F5twin";
  populationFile = writeFile("pop.txt", populationText(fixture.sites, twins));
  result = runKinora({"-n", "50", pairs, populationFile});
  ASSERT_EQ(0, result.status) << result.err;
  std::string line = result.out.substr(0, result.out.find('\n'));
  EXPECT_NE(std::string::npos, line.find("\t0\t")) << line;  // the margin
  EXPECT_EQ("1", significanceColumn(result.out)) << line;
}

TEST_F(KinoraSignificance, EnvironmentChoosesTheGeneratorTypeButNotTheSeed) {
  for (const char* type : {"taus2", "ranlux"}) {
    ScopedEnv generatorType("GSL_RNG_TYPE", type);
    ScopedEnv seed("GSL_RNG_SEED", "31");
    RunResult result = runKinora({"-n", "20", pairsFile, populationFile});
    EXPECT_EQ(0, result.status) << type << ": " << result.err;
    // GSL's set-up reports what it read, once per pair.
    EXPECT_EQ("GSL_RNG_TYPE=" + std::string(type) + "\nGSL_RNG_SEED=31\n", result.err);
    EXPECT_EQ(0u, result.out.find(withoutNewline(expected.line) + "\t")) << result.out;
    EXPECT_NE("", asFraction(significanceColumn(result.out), 20)) << result.out;
  }
}

// The generator type is checked before the population is read, so a
// misspelt type stops the run before any result is printed.
TEST_F(KinoraSignificance, UnknownGeneratorTypeFailsBeforeAnyResult) {
  ScopedEnv generatorType("GSL_RNG_TYPE", "no-such-generator");
  RunResult result = runKinora({"-n", "20", pairsFile, populationFile});
  EXPECT_EQ(255, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(0u, result.err.find("GSL_RNG_TYPE=no-such-generator not recognized\n")) << result.err;
  std::string lastLine = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
  EXPECT_EQ(0u, lastLine.find("GSL error: unknown generator (")) << lastLine;
  EXPECT_EQ(")\n", lastLine.substr(lastLine.size() - 2)) << lastLine;
}

}  // namespace
