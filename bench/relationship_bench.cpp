// The relationship mode (-L) next to the default father score, per
// candidate-site, on a generated population of 120 individuals x 20,000
// sites read at 1x mean depth (Poisson) and written as genoprep writes them,
// so that a site holds a handful of distinct values as in a real study;
// and the calibration's cost per pseudo-pair next to the scoring of one
// real pair against the same number of candidates. Both modes are timed
// scoring candidates directly and sharing their values (what they do in a
// run); every timing is single-threaded.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "KESTO/Vector.h"
#include "KESTO/WorkerPool.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/ReadObservation.h"
#include "kinora/relationship/RelationshipCalibration.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/SharedRelationshipScorer.h"
#include "kinora/scoring/SharedValueScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Population.h"

namespace {

const int NUM_INDIVIDUALS = 120;
const int NUM_SITES = 20000;
const int CANDIDATES = NUM_INDIVIDUALS - 2;

/** Individuals 0 and 1 are the mother and the child; the rest are candidates. */
struct Fixture {
  std::vector<std::unique_ptr<Individual>> logScale;
  Population population;
  std::vector<LinearGenotype> linear;
  std::vector<std::vector<int>> depths;
  std::vector<const int*> depthDonors;
  KESTO::Vector<float> refFreqs;
  std::vector<double> altFreqs;
  std::vector<int> positions;
  JointScorer scorer;
  RelationshipModel model{0.01};
  std::vector<int> candidates;
  KESTO::WorkerPool callerOnly{1};
  std::unique_ptr<SiteValueCodes> logScaleCodes;
  std::unique_ptr<SiteValueCodes> linearCodes;

  Fixture() {
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::poisson_distribution<int> depth(1.0);
    ReadObservation observation(0.01, 0.01f);
    for (int j = 0; j < NUM_SITES; ++j) {
      refFreqs.push_back(static_cast<float>(0.05 + 0.9 * uniform(generator)));
      altFreqs.push_back(1.0 - refFreqs.back());
      positions.push_back(1000 * (j + 1));
    }
    for (int i = 0; i < NUM_INDIVIDUALS; ++i) {
      logScale.emplace_back(new Individual(KESTO::String("ind") + i));
      Genotype& genotype = logScale.back()->getGenotype();
      genotype.resize(NUM_SITES);
      depths.emplace_back(NUM_SITES);
      LinearGenotype linearValues(NUM_SITES);
      for (int j = 0; j < NUM_SITES; ++j) {
        int reads = depths.back()[j] = depth(generator);
        if (reads == 0) continue;  // missing
        int altCopies = (uniform(generator) < altFreqs[j]) + (uniform(generator) < altFreqs[j]);
        std::binomial_distribution<int> altReads(reads, observation.altReadProbability(altCopies));
        float entries[3];
        observation.linearEntries(reads, altReads(generator), entries);
        for (int k = 0; k < 3; ++k) genotype[j][k] = std::log(entries[k]);
        linearValues.set(j, entries[0], entries[1], entries[2]);
      }
      population.add(logScale.back().get());
      linear.push_back(linearValues);
      if (i >= 2) candidates.push_back(i);
    }
    for (const std::vector<int>& d : depths) depthDonors.push_back(d.data());
    scorer.setRefFreqs(refFreqs);
    logScaleCodes.reset(new SiteValueCodes(population, NUM_SITES, callerOnly));
    linearCodes.reset(new SiteValueCodes(linear, NUM_SITES, callerOnly));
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

// One pair's candidates sharing their values: the value scores, then the totals.
void BM_DefaultSharedValues(benchmark::State& state) {
  Fixture& data = fixture();
  SharedValueScorer shared(data.scorer, *data.logScaleCodes, data.population);
  std::vector<float> scores(CANDIDATES);
  std::vector<int> used(CANDIDATES);
  for (auto _ : state) {
    shared.scoreCandidates(data.logScale[0]->getGenotype().data(), data.logScale[1]->getGenotype().data(), false,
                           data.candidates, scores.data(), used.data(), data.callerOnly);
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetItemsProcessed(state.iterations() * CANDIDATES * NUM_SITES);
  state.SetLabel("items = candidate-sites");
}
BENCHMARK(BM_DefaultSharedValues)->Unit(benchmark::kMillisecond);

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

// The same with the candidates sharing their values: the ratios of each
// value, then the products; the pair's site vectors are built beforehand.
void BM_RelationshipSharedValues(benchmark::State& state) {
  Fixture& data = fixture();
  RelationshipScorer scorer(data.model, data.altFreqs);
  scorer.setPair(data.linear[0], data.linear[1]);
  SharedRelationshipScorer shared(*data.linearCodes, data.linear);
  std::vector<RelationshipScore> scores(CANDIDATES);
  for (auto _ : state) {
    shared.scoreCandidates(scorer, data.candidates, scores.data());
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetItemsProcessed(state.iterations() * CANDIDATES * NUM_SITES);
  state.counters["values/site"] = static_cast<double>(data.linearCodes->getTotalValues()) / NUM_SITES;
  state.SetLabel("items = candidate-sites");
}
BENCHMARK(BM_RelationshipSharedValues)->Unit(benchmark::kMillisecond);

// The per-pair part: the seven site vectors of every site.
void BM_RelationshipSetPair(benchmark::State& state) {
  Fixture& data = fixture();
  RelationshipScorer scorer(data.model, data.altFreqs);
  for (auto _ : state) scorer.setPair(data.linear[0], data.linear[1]);
  state.SetItemsProcessed(state.iterations() * NUM_SITES);
  state.SetLabel("items = pair-sites");
}
BENCHMARK(BM_RelationshipSetPair)->Unit(benchmark::kMillisecond);

// A real pair as kinora -L scores it: the site vectors, then every
// candidate, sharing their values.
void BM_RelationshipRealPair(benchmark::State& state) {
  Fixture& data = fixture();
  RelationshipScorer scorer(data.model, data.altFreqs);
  SharedRelationshipScorer shared(*data.linearCodes, data.linear);
  std::vector<RelationshipScore> scores(CANDIDATES);
  for (auto _ : state) {
    scorer.setPair(data.linear[0], data.linear[1]);
    shared.scoreCandidates(scorer, data.candidates, scores.data());
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = pairs of 118 candidates");
}
BENCHMARK(BM_RelationshipRealPair)->Unit(benchmark::kMillisecond);

// Pseudo-pairs of the calibration with as many candidates: simulation of
// the family, the reads of every individual, and the same scoring, with
// the relatives a real pair shows planted: none beyond chance (0), a study
// with several paternal half-sibs, 5 sons, 1 full sib and 1 offspring (1),
// and the most planted, 8, 3 and 3 (2). The one-off pool of unrelated
// candidates is simulated before the timing.
void BM_CalibrationPseudoPairs(benchmark::State& state) {
  Fixture& data = fixture();
  static const RelativeCounts designs[] = {{0, 0, 0}, {5, 1, 1}, {8, 3, 3}};
  static const CalibrationSettings settings;
  std::vector<RelativeCounts> study{designs[state.range(0)]};
  RelationshipCalibration calibration(data.model, data.altFreqs, data.positions, data.depthDonors, CANDIDATES, study,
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
BENCHMARK(BM_CalibrationPseudoPairs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
