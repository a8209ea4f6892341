// kinora's output does not depend on the number of threads: for -t 1, 2 and
// 4 the father inference prints exactly what the reference evaluation and
// the library's sort give, ties included, and the significance column gives
// the same value, sample sizes and shared-generator draws, pairs side by
// side included.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "KESTO/Random.h"
#include "KESTO/Vector.h"
#include "KinoraTestSupport.h"
#include "kinora/father/FatherMode.h"
#include "kinora/run/Application.h"
#include "kinora/scoring/Hit.h"
#include "kinora/scoring/HitRanking.h"
#include "kinora/run/RunOptions.h"

using namespace kinoratest;

namespace {

/**
 * 26 individuals over 30 sites whose loci come from three values per site
 * (so values repeat, as at low depth), with missing loci; D0 to D3 copy the
 * genotypes of F0 to F3, so every pair has tied candidates. Mothers M0..M3
 * with children C0..C3 are members; pair 4 has a mother from outside.
 */
struct TiedPopulation {
  Sites sites;
  std::vector<Sample> members;
  std::vector<std::pair<Sample, Sample>> pairs;

  TiedPopulation() {
    unsigned state = 77;
    auto next = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return static_cast<int>(((state >> 16) & 0x7fff) % n);
    };
    const int numSites = 30;
    std::vector<std::vector<std::vector<int>>> palette(numSites);
    for (int j = 0; j < numSites; ++j) {
      sites.altFreqs.push_back(std::to_string(0.1 + 0.025 * j));
      for (int v = 0; v < 3; ++v) {
        int a = 5 + next(900), b = next(1000 - a);
        palette[j].push_back({a, b, 1000 - a - b});
      }
    }
    auto randomSample = [&](const std::string& id) {
      Sample sample{id, {}};
      for (int j = 0; j < numSites; ++j)
        sample.loci.push_back(next(7) == 0 ? std::vector<int>{-1, 0, 0} : palette[j][next(3)]);
      return sample;
    };
    for (int i = 0; i < 4; ++i) members.push_back(randomSample("M" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) members.push_back(randomSample("C" + std::to_string(i)));
    for (int i = 0; i < 14; ++i) members.push_back(randomSample("F" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) members.push_back({"D" + std::to_string(i), members[8 + i].loci});
    for (int i = 0; i < 4; ++i) pairs.push_back({members[i], members[4 + i]});
    pairs.push_back({randomSample("X"), randomSample("Y")});
  }

  std::string pairsText() const {
    std::string text;
    for (const auto& pair : pairs) text += pairText(pair.first, pair.second);
    return text;
  }
};

/** What kinora prints for the pairs first..last, from the reference scores and the library's sort. */
std::string expectedOutput(const TiedPopulation& data, bool useMotherMissing, const std::set<std::string>& mates,
                           int contenders, int first, int last) {
  GSL::Random::seed(0);  // the state a fresh process starts from
  std::vector<float> refFreqs = refFreqsOf(data.sites);
  std::vector<int> sampleSizes;
  std::string out;
  for (int p = first; p <= last && p < static_cast<int>(data.pairs.size()); ++p) {
    const Sample& mother = data.pairs[p].first;
    const Sample& child = data.pairs[p].second;
    KESTO::Vector<Hit> hits;
    std::vector<float> scores;
    for (size_t i = 0; i < data.members.size(); ++i) {
      const Sample& candidate = data.members[i];
      if (candidate.id == mother.id || candidate.id == child.id) continue;
      if (!mates.empty() && !mates.count(mother.id + " " + candidate.id)) continue;
      int used = 0;
      float score =
          referenceScore(logLoci(mother), logLoci(child), logLoci(candidate), refFreqs, useMotherMissing, used);
      sampleSizes.push_back(used);
      if (!std::isfinite(score)) continue;
      scores.push_back(score);
      hits.push_back(Hit{score, static_cast<int>(i), used});
    }
    float logSum = logSumExp(scores);
    sortHitsDescending(hits);
    out += mother.id + "\t" + child.id + "\t";
    if (hits.empty()) {
      out += "NA\tNA\tNA";
    } else {
      float posterior = static_cast<float>(std::exp(static_cast<double>(hits[0].score - logSum)));
      out += data.members[hits[0].index].id + "\t" + text(posterior) + "\t" + text(static_cast<float>(hits[0].count));
    }
    out += "\t" + (hits.size() < 2 ? std::string("NA") : text(hits[0].score - hits[1].score)) + "\n";
    for (int r = 0; r < contenders && r < static_cast<int>(hits.size()); ++r)
      out += "\tposterior\t" + std::to_string(r) + "\t" + text(std::exp(static_cast<double>(hits[r].score - logSum))) +
             "\t" + data.members[hits[r].index].id + "\n";
  }
  return out + meanLine(sampleSizes);
}

TEST(Threads, FatherInferenceIsTheReferenceForEveryThreadCount) {
  TiedPopulation data;
  std::string population = writeFile("threads_population.txt", populationText(data.sites, data.members));
  std::string pairs = writeFile("threads_pairs.txt", data.pairsText());
  std::string list = writeFile("threads_list.txt", "M0 F1\nM0 D1\nF2 M0\nM1 F0\nM1 F5\nM1 D0\nM2 C2\nM2 F3\n");
  std::set<std::string> mates = {"M0 F1", "M0 D1", "M0 F2", "M1 F0", "M1 F5", "M1 D0", "M2 F3"};
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool useMotherMissing;
    std::set<std::string> mates;
    int contenders, first, last;
  };
  const std::vector<Case> cases = {
      {"plain", {}, false, {}, 0, 0, 4},
      {"mother's missing sites", {"-m"}, true, {}, 0, 0, 4},
      {"eligibility list", {"-e", list}, false, mates, 0, 0, 4},
      {"posteriors", {"-p", "5"}, false, {}, 5, 0, 4},
      {"window", {"-f", "1", "-l", "3", "-m"}, true, {}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    std::string expected = expectedOutput(data, c.useMotherMissing, c.mates, c.contenders, c.first, c.last);
    for (const char* threads : {"1", "2", "4"}) {
      SCOPED_TRACE(std::string(c.name) + ", -t " + threads);
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"-t", threads, pairs, population});
      RunResult result = runKinora(args);
      EXPECT_EQ(0, result.status) << result.err;
      EXPECT_EQ(expected, result.out);
    }
  }
}

/** What a father-inference run printed, and the message main would print for its failure ("" for none). */
struct InProcessRun {
  std::string out, err, failure;
  int seedsRead = 0;
};

/**
 * Runs the father inference in this process as kinora's main does, with
 * each pair's seed from a counter (1000, 1001, ... in the order they are
 * read) and the shared generator in the state a fresh process starts from;
 * alter changes the loaded population before the pairs are read.
 */
InProcessRun runWithInjectedSeeds(std::vector<std::string> args,
                                  const std::function<void(Application&)>& alter = nullptr) {
  ScopedEnv type("GSL_RNG_TYPE", nullptr);
  args.insert(args.begin(), "kinora");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  InProcessRun run;
  Application app;
  app.setSeedSource([&run]() { return 1000ul + static_cast<unsigned long>(run.seedsRead++); });
  GSL::Random::seed(0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  optind = 1;  // the option scanner starts over, as in a new process
  try {
    RunOptions options = RunOptions::fromCommandLine(static_cast<int>(argv.size()), argv.data(), std::cerr);
    app.setOptions(options);
    KinReader reader;
    app.startUp(options.populationFile, reader, options.useEligibilityList, options.eligibilityFile);
    if (alter) alter(app);
    app.inferFather(options.pairsFile, reader, options.first, options.last, options.simulationCount);
  } catch (const char* message) {
    run.failure = message;
  } catch (const std::string& message) {
    run.failure = message;
  }
  run.err = testing::internal::GetCapturedStderr();
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

void expectSameRun(const InProcessRun& expected, const InProcessRun& run) {
  EXPECT_EQ(expected.out, run.out);
  EXPECT_EQ(expected.err, run.err);
  EXPECT_EQ(expected.failure, run.failure);
}

/** The number of result lines (seven columns with -n) whose last column, the significance, is a number. */
int significanceValues(const std::string& out) {
  int values = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (std::count(line.begin(), line.end(), '\t') != 6 || line[0] == '\t') continue;
    values += line.substr(line.rfind('\t') + 1) != "NA";
  }
  return values;
}

// Ten pairs: with 2 and 4 threads whole batches of pairs are simulated side
// by side and the rest one after another.
TEST(Threads, SignificanceOfManyPairsIsTheSameForEveryThreadCount) {
  TiedPopulation data;
  std::string population = writeFile("threads_population.txt", populationText(data.sites, data.members));
  std::string pairs = writeFile("threads_ten_pairs.txt", data.pairsText() + data.pairsText());
  std::string list = writeFile("threads_list.txt", "M0 F1\nM0 D1\nF2 M0\nM1 F0\nM1 F5\nM1 D0\nM2 C2\nM2 F3\n");
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-m"}, {"-e", list}, {"-p", "5"}, {"-f", "1", "-l", "3", "-m"}, {"-f", "3", "-l", "9"},
  };
  for (const std::vector<std::string>& options : cases) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-n", "20", pairs, population});
    InProcessRun one;
    for (const char* threads : {"1", "2", "4"}) {
      std::string name;
      for (const std::string& option : options) name += option + " ";
      SCOPED_TRACE(name + "-t " + threads);
      std::vector<std::string> threadArgs = args;
      threadArgs.insert(threadArgs.begin(), {"-t", threads});
      InProcessRun run = runWithInjectedSeeds(threadArgs);
      if (std::string(threads) != "1") {
        expectSameRun(one, run);
        EXPECT_EQ(one.seedsRead, run.seedsRead);
        continue;
      }
      one = run;
      EXPECT_EQ("", run.failure);
      EXPECT_GE(significanceValues(run.out), 2) << run.out;
    }
  }
}

// Results of the pairs before the fault are printed, nothing after, and the
// message is the one of a single thread.
TEST(Threads, FaultInAPairOfManyIsReportedAtItsTurn) {
  TiedPopulation data;
  std::string population = writeFile("threads_population.txt", populationText(data.sites, data.members));
  Sample shortChild = data.members[6];
  shortChild.loci.pop_back();
  struct Case {
    const char* name;
    std::string pairsText;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"record cut short", data.pairsText() + "mother-child:\n" + individualLine(data.members[0]),
       "Expecting individual in file (child)"},
      {"child with a locus too few", data.pairsText() + pairText(data.members[2], shortChild) + data.pairsText(),
       "Pair record 5: child C2 has 29 loci, but the population has 30"},
  };
  for (const Case& c : cases) {
    std::string pairs = writeFile("threads_bad_pairs.txt", c.pairsText);
    InProcessRun one;
    for (const char* threads : {"1", "2", "4"}) {
      SCOPED_TRACE(std::string(c.name) + ", -t " + threads);
      InProcessRun run = runWithInjectedSeeds({"-t", threads, "-n", "10", pairs, population});
      if (std::string(threads) == "1") {
        one = run;
        EXPECT_EQ(c.failure, run.failure);
        EXPECT_EQ(5, significanceValues(run.out)) << run.out;
      } else {
        expectSameRun(one, run);
      }
    }
  }

  // An inconsistency met while pair 2's replicates are prepared (a candidate
  // of that pair alone lacks depths) is an internal error after pairs 0 and 1.
  std::string pairs = writeFile("threads_ten_pairs.txt", data.pairsText() + data.pairsText());
  std::string list = writeFile("threads_one_list.txt", "M0 F1\nM0 F2\nM1 F3\nM1 F4\nM2 F5\nM2 F13\nM3 F6\nM3 F7\n");
  auto dropDepths = [](Application& app) {
    Population& loaded = app.getPopulation();
    for (int i = 0; i < loaded.size(); ++i)
      if (loaded[i]->getID() == "F13") loaded[i]->getDepth().resize(3);
  };
  InProcessRun one;
  for (const char* threads : {"1", "2", "4"}) {
    SCOPED_TRACE(std::string("internal error, -t ") + threads);
    InProcessRun run = runWithInjectedSeeds({"-t", threads, "-n", "10", "-e", list, pairs, population}, dropDepths);
    if (std::string(threads) == "1") {
      one = run;
      EXPECT_EQ("exiting", run.failure);
      EXPECT_EQ(2, significanceValues(run.out)) << run.out;
      EXPECT_NE(std::string::npos, run.out.find("\nINTERNAL ERROR in kinora at line ")) << run.out;
    } else {
      expectSameRun(one, run);
    }
  }
}

TEST(Threads, SimilarityMatrixIsTheReferenceForEveryThreadCount) {
  TiedPopulation data;
  std::string population = writeFile("threads_population.txt", populationText(data.sites, data.members));
  std::string expected;
  for (const Sample& a : data.members) {
    for (const Sample& b : data.members)
      expected += text(testsupport::referenceSimilarity(logLoci(a), logLoci(b))) + "\t";
    expected += "\n";
  }
  for (const char* threads : {"1", "2", "4"}) {
    SCOPED_TRACE(std::string("-t ") + threads);
    RunResult result = runKinora({"-s", "-t", threads, "unread.txt", population});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(expected, result.out);
  }
}

// A huge -n failed at once with bad_alloc on several threads (each pair side
// by side keeps its replicates) while -t 1 ran: past the budget the pairs run
// one after another, which the test above shows gives the same output.
TEST(Threads, HugeReplicateCountsRunPairsOneAfterAnother) {
  struct Case {
    int simulationCount, populationSize, threads;
    size_t sideBySide;
  };
  const Case cases[] = {
      {20, 100, 4, 4},       {0, 100, 4, 1},     {20, 100, 1, 1},     {2147483647, 10, 2, 1},
      {1000000, 1000, 8, 1}, {1000, 1000, 8, 8}, {100000, 100, 4, 4}, {-5, 100, 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.sideBySide, FatherMode::pairsSideBySide(c.simulationCount, c.populationSize, c.threads))
        << c.simulationCount << " " << c.populationSize << " " << c.threads;
}

TEST(Threads, ThreadCountOutsideItsRangeIsRefused) {
  for (const char* threads : {"0", "-2", "1025"}) {
    RunResult result = runKinora({"-t", threads, "pairs.txt", "population.txt"});
    EXPECT_EQ(255, result.status);
    EXPECT_EQ(std::string("option -t needs a number of threads from 1 to 1024, not \"") + threads + "\"\n", result.err);
  }
}

TEST(Threads, MalformedPopulationGetsTheSameMessageForEveryThreadCount) {
  TiedPopulation data;
  std::string text = populationText(data.sites, data.members);
  text.insert(text.find("individual F7"), "individual bad\t1,2\n");
  std::string population = writeFile("threads_bad_population.txt", text);
  std::string pairs = writeFile("threads_pairs.txt", data.pairsText());
  RunResult one = runKinora({"-t", "1", pairs, population});
  EXPECT_EQ(255, one.status);
  EXPECT_NE("", one.err);
  RunResult two = runKinora({"-t", "2", pairs, population});
  EXPECT_EQ(one.status, two.status);
  EXPECT_EQ(one.err, two.err);
  EXPECT_EQ(one.out, two.out);
}

}  // namespace
