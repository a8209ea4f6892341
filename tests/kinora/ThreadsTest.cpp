// kinora's output does not depend on the number of threads: for -t 1, 2 and
// 4 the father inference prints exactly what the reference evaluation and
// the library's sort give, ties included, and the significance column gives
// the same value, sample sizes and shared-generator draws.

#include <cstdint>
#include <cstring>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KESTO/Comparator.h"
#include "KESTO/Random.h"
#include "KESTO/Vector.h"
#include "KESTO/VectorSorter.h"
#include "KinoraTestSupport.h"
#include "kinora/Application.h"
#include "kinora/Hit.h"

using namespace kinoratest;

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// Orders hits by score alone, through the interface that KESTO::VectorSorter needs. Where tied
// hits end up is left to that sorter, and the expected output takes its order as it comes.
class ScoreOrder : public KESTO::Comparator<Hit> {
public:
  bool equal(Hit& a, Hit& b) override { return a.score == b.score; }
  bool greater(Hit& a, Hit& b) override { return a.score > b.score; }
  bool less(Hit& a, Hit& b) override { return a.score < b.score; }
};
#pragma GCC diagnostic pop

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

  // A fixed linear congruential generator seeded with 77 makes the data identical on every run.
  // next(n) takes bits 16 to 30 of the state modulo n. Any change in the order of draws changes
  // every sample drawn after it.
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
        // a runs from 5 to 904 and b from 0 to 999 − a. Each triple therefore sums to 1000, and
        // its first value is never zero or negative.
        int a = 5 + next(900), b = next(1000 - a);
        palette[j].push_back({a, b, 1000 - a - b});
      }
    }
    auto randomSample = [&](const std::string& id) {
      Sample sample{id, {}};
      // About one locus in seven is missing. The others pick one of the site's three triples, so
      // candidates often share values.
      for (int j = 0; j < numSites; ++j)
        sample.loci.push_back(next(7) == 0 ? std::vector<int>{-1, 0, 0} : palette[j][next(3)]);
      return sample;
    };
    for (int i = 0; i < 4; ++i) members.push_back(randomSample("M" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) members.push_back(randomSample("C" + std::to_string(i)));
    for (int i = 0; i < 14; ++i) members.push_back(randomSample("F" + std::to_string(i)));
    // members[8 + i] is F0..F3, because M0..M3 and C0..C3 take indices 0 to 7. D0..D3 land at
    // indices 22 to 25.
    for (int i = 0; i < 4; ++i) members.push_back({"D" + std::to_string(i), members[8 + i].loci});
    for (int i = 0; i < 4; ++i) pairs.push_back({members[i], members[4 + i]});
    // Pair 4 draws two new samples that are not members, so all 26 members are its candidates.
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
  // first and last are indices into pairs, both included, with last capped at the final pair. The
  // run with -f 1 -l 3 corresponds to first 1 and last 2.
  for (int p = first; p <= last && p < static_cast<int>(data.pairs.size()); ++p) {
    const Sample& mother = data.pairs[p].first;
    const Sample& child = data.pairs[p].second;
    KESTO::Vector<Hit> hits;
    std::vector<float> scores;
    for (size_t i = 0; i < data.members.size(); ++i) {
      const Sample& candidate = data.members[i];
      if (candidate.id == mother.id || candidate.id == child.id) continue;
      // The key puts the mother first, so a list line written candidate first, such as F2 M0, must
      // be entered here reversed.
      if (!mates.empty() && !mates.count(mother.id + " " + candidate.id)) continue;
      int used = 0;
      float score =
          referenceScore(logLoci(mother), logLoci(child), logLoci(candidate), refFreqs, useMotherMissing, used);
      // The locus count of every eligible candidate enters the mean, even when its score is not
      // finite and it is not ranked.
      sampleSizes.push_back(used);
      if (!std::isfinite(score)) continue;
      scores.push_back(score);
      hits.push_back(Hit{score, static_cast<int>(i), used});
    }
    float logSum = logSumExp(scores);
    ScoreOrder order;
    KESTO::VectorSorter<Hit> sorter(hits, order);
    sorter.sortDescendInPlace();
    out += mother.id + "\t" + child.id + "\t";
    if (hits.empty()) {
      out += "NA\tNA\tNA";
    } else {
      float posterior = static_cast<float>(std::exp(static_cast<double>(hits[0].score - logSum)));
      // A hit's index is its member index, which maps the sorted hit back to an ID. The count is
      // printed through a float.
      out += data.members[hits[0].index].id + "\t" + text(posterior) + "\t" + text(static_cast<float>(hits[0].count));
    }
    // The gap to the runner-up is NA with fewer than two hits. With none, this gives four NA
    // fields in a row.
    out += "\t" + (hits.size() < 2 ? std::string("NA") : text(hits[0].score - hits[1].score)) + "\n";
    // Posterior lines are numbered from 0 and follow the result line for at most contenders hits.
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
  // The list has a reversed line (F2 M0) and a line naming the pair's own child (M2 C2). mates
  // holds the same pairs mother first and leaves out M2 C2, since a child is never its own
  // candidate.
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
    // The expected text is computed once per case and must equal the output for every thread
    // count.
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

TEST(Threads, SimilarityMatrixIsTheReferenceForEveryThreadCount) {
  TiedPopulation data;
  std::string population = writeFile("threads_population.txt", populationText(data.sites, data.members));
  std::string expected;
  for (const Sample& a : data.members) {
    // Each row is one member against every member, in population order, with every value followed
    // by a tab.
    for (const Sample& b : data.members)
      expected += text(testsupport::referenceSimilarity(logLoci(a), logLoci(b))) + "\t";
    expected += "\n";
  }
  for (const char* threads : {"1", "2", "4"}) {
    SCOPED_TRACE(std::string("-t ") + threads);
    // unread.txt is a name this test never writes; the similarity mode reads only the population.
    RunResult result = runKinora({"-s", "-t", threads, "unread.txt", population});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(expected, result.out);
  }
}

TEST(Threads, ThreadCountOutsideItsRangeIsRefused) {
  for (const char* threads : {"0", "-2", "1025"}) {
    RunResult result = runKinora({"-t", threads, "pairs.txt", "population.txt"});
    EXPECT_EQ(255, result.status);
    // 0, a negative count and 1025 all give status 255 and this single error line.
    EXPECT_EQ(std::string("option -t needs a number of threads from 1 to 1024, not \"") + threads + "\"\n", result.err);
  }
}

TEST(Threads, MalformedPopulationGetsTheSameMessageForEveryThreadCount) {
  TiedPopulation data;
  std::string text = populationText(data.sites, data.members);
  // A line with a two-value locus is placed among the individual lines, before F7.
  text.insert(text.find("individual F7"), "individual bad\t1,2\n");
  std::string population = writeFile("threads_bad_population.txt", text);
  std::string pairs = writeFile("threads_pairs.txt", data.pairsText());
  RunResult one = runKinora({"-t", "1", pairs, population});
  EXPECT_EQ(255, one.status);
  EXPECT_NE("", one.err);
  RunResult two = runKinora({"-t", "2", pairs, population});
  EXPECT_EQ(one.status, two.status);
  // Only agreement between thread counts is required here, not any particular message.
  EXPECT_EQ(one.err, two.err);
  EXPECT_EQ(one.out, two.out);
}

}  // namespace
