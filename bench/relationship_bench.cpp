// The relationship mode (-L) next to the default father score, per
// candidate-site, on a generated population of 120 individuals x 20,000
// sites; and the calibration's cost per pseudo-pair next to the scoring of
// one real pair against the same number of candidates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "KESTO/Vector.h"
#include "kinora/JointScorer.h"
#include "kinora/LinearGenotype.h"
#include "kinora/RelationshipCalibration.h"
#include "kinora/RelationshipScorer.h"
#include "model/Population.h"

namespace {

const int NUM_INDIVIDUALS = 120;
const int NUM_SITES = 20000;
const int CANDIDATES = NUM_INDIVIDUALS - 2;

/** Individuals 0 and 1 are the mother and the child; the rest are candidates. */
struct Fixture {
  std::vector<std::unique_ptr<Individual>> logScale;
  std::vector<LinearGenotype> linear;
  std::vector<std::vector<int>> depths;
  std::vector<const int*> depthDonors;
  KESTO::Vector<float> refFreqs;
  std::vector<double> altFreqs;
  std::vector<int> positions;
  JointScorer scorer;
  RelationshipModel model{0.01};

  Fixture() {
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::poisson_distribution<int> depth(1.0);
    for (int j = 0; j < NUM_SITES; ++j) {
      refFreqs.push_back(0.05f + 0.9f * uniform(generator));
      altFreqs.push_back(1.0 - refFreqs.back());
      positions.push_back(1000 * (j + 1));
    }
    for (int i = 0; i < NUM_INDIVIDUALS; ++i) {
      logScale.emplace_back(new Individual(KESTO::String("ind") + i));
      Genotype& genotype = logScale.back()->getGenotype();
      genotype.resize(NUM_SITES);
      depths.emplace_back(NUM_SITES);
      for (int j = 0; j < NUM_SITES; ++j) {
        depths.back()[j] = depth(generator);
        if (depths.back()[j] == 0) continue;  // missing
        float p[3] = {uniform(generator) + 0.001f, uniform(generator), uniform(generator)};
        float sum = p[0] + p[1] + p[2];
        for (int k = 0; k < 3; ++k) genotype[j][k] = std::log(p[k] / sum);
      }
      linear.push_back(LinearGenotype::fromLogScale(genotype));
    }
    for (const std::vector<int>& d : depths) depthDonors.push_back(d.data());
    scorer.setRefFreqs(refFreqs);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_DefaultFatherScore(benchmark::State& state) {
  Fixture& data = fixture();
  int candidate = 2;
  for (auto _ : state) {
    int used = 0;
    float score = data.scorer.score(data.logScale[0]->getGenotype().data(), data.logScale[1]->getGenotype().data(),
                                    data.logScale[candidate]->getGenotype().data(), NUM_SITES, false, used);
    benchmark::DoNotOptimize(score);
    candidate = candidate + 1 < NUM_INDIVIDUALS ? candidate + 1 : 2;
  }
  state.SetItemsProcessed(state.iterations() * NUM_SITES);
  state.SetLabel("items = candidate-sites");
}
BENCHMARK(BM_DefaultFatherScore)->Unit(benchmark::kMillisecond);

void BM_RelationshipScore(benchmark::State& state) {
  Fixture& data = fixture();
  RelationshipScorer scorer(data.model, data.altFreqs);
  scorer.setPair(data.linear[0], data.linear[1]);
  int candidate = 2;
  for (auto _ : state) {
    RelationshipScore score;
    scorer.score(data.linear[candidate], score);
    benchmark::DoNotOptimize(score.key);
    candidate = candidate + 1 < NUM_INDIVIDUALS ? candidate + 1 : 2;
  }
  state.SetItemsProcessed(state.iterations() * NUM_SITES);
  state.SetLabel("items = candidate-sites");
}
BENCHMARK(BM_RelationshipScore)->Unit(benchmark::kMillisecond);

// The per-pair part: the seven site vectors of every site.
void BM_RelationshipSetPair(benchmark::State& state) {
  Fixture& data = fixture();
  RelationshipScorer scorer(data.model, data.altFreqs);
  for (auto _ : state) scorer.setPair(data.linear[0], data.linear[1]);
  state.SetItemsProcessed(state.iterations() * NUM_SITES);
  state.SetLabel("items = pair-sites");
}
BENCHMARK(BM_RelationshipSetPair)->Unit(benchmark::kMillisecond);

// A real pair: the site vectors, then every candidate.
void BM_RelationshipRealPair(benchmark::State& state) {
  Fixture& data = fixture();
  RelationshipScorer scorer(data.model, data.altFreqs);
  for (auto _ : state) {
    scorer.setPair(data.linear[0], data.linear[1]);
    for (int i = 2; i < NUM_INDIVIDUALS; ++i) {
      RelationshipScore score;
      scorer.score(data.linear[i], score);
      benchmark::DoNotOptimize(score.key);
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = pairs of 118 candidates");
}
BENCHMARK(BM_RelationshipRealPair)->Unit(benchmark::kMillisecond);

// Pseudo-pairs of the calibration with as many candidates: simulation of
// the family, the reads of every individual, and the same scoring. The
// one-off pool of unrelated candidates is simulated before the timing.
void BM_CalibrationPseudoPairs(benchmark::State& state) {
  Fixture& data = fixture();
  CalibrationSettings settings;
  static RelationshipCalibration calibration(data.model, data.altFreqs, data.positions, data.depthDonors, CANDIDATES,
                                             settings);
  const int perCall = 8;
  int first = 0;
  for (auto _ : state) {
    auto outcomes = calibration.outcomes(first, first + perCall);
    benchmark::DoNotOptimize(outcomes.data());
    first += perCall;
  }
  state.SetItemsProcessed(state.iterations() * perCall);
  state.SetLabel("items = pseudo-pairs of 118 candidates");
}
BENCHMARK(BM_CalibrationPseudoPairs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
