// Father scoring (candidate-sites per second) and the similarity matrix
// (pairs x sites per second) on a generated population of 200 individuals x
// 100,000 sites, each next to the straightforward evaluation that computes
// every logarithm and exponential where the formula names it (the reference
// evaluation the tests use). The fast paths must give the same bits; a
// difference stops the benchmark with an error.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "KESTO/Vector.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/similarity/SimilarityScorer.h"
#include "model/Population.h"
#include "tests/support/GenotypeLoci.h"
#include "tests/support/ReferenceEvaluation.h"

namespace {

// With 200 individuals, individuals 2 to 199 give 198 candidates.
const int NUM_INDIVIDUALS = 200;
const int NUM_SITES = 100000;

/** Individuals 0 and 1 are the mother and the child; the rest are candidates. */
struct Fixture {
  // Refers to the individuals through pointers taken from owned, which keeps them alive as long as
  // the fixture exists.
  Population population;
  std::vector<std::unique_ptr<Individual>> owned;
  KESTO::Vector<float> refFreqs;
  std::vector<float> referenceFreqs;  ///< the same, for the reference evaluation
  JointScorer scorer;

  // The fixed seed makes every run score the same population. The reference frequencies lie
  // between 0.05 and 0.95.
  Fixture() {
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (int j = 0; j < NUM_SITES; ++j) refFreqs.push_back(0.05f + 0.9f * uniform(generator));
    for (int i = 0; i < NUM_INDIVIDUALS; ++i) {
      owned.emplace_back(new Individual(KESTO::String("ind") + i));
      Genotype& genotype = owned.back()->getGenotype();
      genotype.resize(NUM_SITES);
      for (int j = 0; j < NUM_SITES; ++j) {
        if (uniform(generator) < 0.1f) continue;  // missing
        // Adding 0.001 to the first entry keeps the sum above zero, so the division and at least
        // one logarithm stay finite. The three entries are normalised to sum to 1 before their
        // logarithms are stored: {0.501, 0.3, 0.2} has sum 1.001.
        float p[3] = {uniform(generator) + 0.001f, uniform(generator), uniform(generator)};
        float sum = p[0] + p[1] + p[2];
        for (int k = 0; k < 3; ++k) genotype[j][k] = std::log(p[k] / sum);
      }
      population.add(owned.back().get());
    }
    scorer.setRefFreqs(refFreqs);
    referenceFreqs.assign(refFreqs.begin(), refFreqs.end());
  }

  /** The formula evaluated term by term: two logarithms per term. */
  float straightforwardScore(const std::vector<testsupport::LogLocus>& mother,
                             const std::vector<testsupport::LogLocus>& child,
                             const std::vector<testsupport::LogLocus>& father) const {
    // Only the score is compared, so the count of used sites is thrown away.
    int used = 0;
    return testsupport::referenceScore(mother, child, father, referenceFreqs, false, used);
  }
};

Fixture& fixture() {
  // Built on the first call, which each benchmark makes before its timed loop, so generating the
  // population is never timed.
  static Fixture instance;
  return instance;
}

// Compares the bits, so +0 and -0 count as different and a NaN matches only a NaN with the same
// bits.
bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

void BM_FatherScore(benchmark::State& state) {
  Fixture& data = fixture();
  const Individual& mother = *data.population[0];
  const Individual& child = *data.population[1];
  int candidate = 2;
  for (auto _ : state) {
    int used = 0;
    const Individual& father = *data.population[candidate];
    float score = data.scorer.score(mother.getGenotype().data(), child.getGenotype().data(),
                                    father.getGenotype().data(), NUM_SITES, false, used);
    benchmark::DoNotOptimize(score);
    // Cycles through candidates 2 to 199 and wraps back to 2, never scoring the mother or the
    // child as a father.
    candidate = candidate + 1 < NUM_INDIVIDUALS ? candidate + 1 : 2;
  }
  state.SetItemsProcessed(state.iterations() * NUM_SITES);
  state.SetLabel("items = candidate-sites");
}
BENCHMARK(BM_FatherScore)->Unit(benchmark::kMillisecond);

void BM_FatherScoreStraightforward(benchmark::State& state) {
  Fixture& data = fixture();
  const Individual& mother = *data.population[0];
  const Individual& child = *data.population[1];
  const std::vector<testsupport::LogLocus> motherLoci = testsupport::logLociOf(mother.getGenotype());
  const std::vector<testsupport::LogLocus> childLoci = testsupport::logLociOf(child.getGenotype());
  int candidate = 2;
  for (auto _ : state) {
    const Individual& father = *data.population[candidate];
    // Converting the father's loci is left out of the timing, as is the fast score used for the
    // check below, so only the reference evaluation is timed.
    state.PauseTiming();
    std::vector<testsupport::LogLocus> fatherLoci = testsupport::logLociOf(father.getGenotype());
    state.ResumeTiming();
    float score = data.straightforwardScore(motherLoci, childLoci, fatherLoci);
    benchmark::DoNotOptimize(score);
    state.PauseTiming();
    int used = 0;
    float fast = data.scorer.score(mother.getGenotype().data(), child.getGenotype().data(), father.getGenotype().data(),
                                   NUM_SITES, false, used);
    if (!sameBits(score, fast)) {
      state.SkipWithError("fast father score differs from the straightforward one");
      break;
    }
    state.ResumeTiming();
    candidate = candidate + 1 < NUM_INDIVIDUALS ? candidate + 1 : 2;
  }
  state.SetItemsProcessed(state.iterations() * NUM_SITES);
  state.SetLabel("items = candidate-sites");
}
BENCHMARK(BM_FatherScoreStraightforward)->Unit(benchmark::kMillisecond);

// One row of the matrix against the whole population, the linear
// probabilities computed once beforehand (their cost is BM_SimilarityPrepare).
void BM_SimilarityRow(benchmark::State& state) {
  Fixture& data = fixture();
  // Static, so the linear probabilities are prepared once for every run of this benchmark and are
  // not counted in the row times.
  static SimilarityScorer scorer(data.population);
  std::vector<float> row(NUM_INDIVIDUALS);
  int a = 0;
  for (auto _ : state) {
    scorer.scoreRow(a, 0, row.data());
    benchmark::DoNotOptimize(row.data());
    a = (a + 1) % NUM_INDIVIDUALS;
  }
  // One row scores every individual at every site. The cast keeps the product in 64 bits.
  state.SetItemsProcessed(state.iterations() * NUM_INDIVIDUALS * static_cast<int64_t>(NUM_SITES));
  state.SetLabel("items = pair-sites");
}
BENCHMARK(BM_SimilarityRow)->Unit(benchmark::kMillisecond);

void BM_SimilarityPrepare(benchmark::State& state) {
  Fixture& data = fixture();
  for (auto _ : state) {
    SimilarityScorer scorer(data.population);
    benchmark::DoNotOptimize(&scorer);
  }
  state.SetItemsProcessed(state.iterations() * NUM_INDIVIDUALS * static_cast<int64_t>(NUM_SITES));
  state.SetLabel("items = individual-sites");
}
BENCHMARK(BM_SimilarityPrepare)->Unit(benchmark::kMillisecond);

// The direct score: six exponentials per shared site, for every pair.
void BM_SimilarityStraightforward(benchmark::State& state) {
  Fixture& data = fixture();
  static SimilarityScorer scorer(data.population);
  // Visits pairs row by row: b wraps to 0 and a advances, so (0, 199) is followed by (1, 0). Pairs
  // with a equal to b are scored too.
  int a = 0, b = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<testsupport::LogLocus> x = testsupport::logLociOf(data.population[a]->getGenotype());
    std::vector<testsupport::LogLocus> y = testsupport::logLociOf(data.population[b]->getGenotype());
    state.ResumeTiming();
    float score = testsupport::referenceSimilarity(x, y);
    benchmark::DoNotOptimize(score);
    state.PauseTiming();
    if (!sameBits(score, scorer.score(a, b))) {
      state.SkipWithError("fast similarity differs from the direct one");
      break;
    }
    state.ResumeTiming();
    b = (b + 1) % NUM_INDIVIDUALS;
    if (b == 0) a = (a + 1) % NUM_INDIVIDUALS;
  }
  // Each iteration scores one pair, so the items are pair-sites.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(NUM_SITES));
  state.SetLabel("items = pair-sites");
}
BENCHMARK(BM_SimilarityStraightforward)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs every registered benchmark.
BENCHMARK_MAIN();
