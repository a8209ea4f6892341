// Calibration: thresholds and confidence from simulated assignments, linked
// transmission, the simulated reads on genoprep's scale, and a calibration
// run that repeats itself exactly with the same seed.

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include "kinora/relationship/CalibrationThresholds.h"
#include "kinora/relationship/LinkedTransmission.h"
#include "kinora/relationship/PseudoPairGenerator.h"
#include "kinora/relationship/PseudoPairSimulator.h"
#include "kinora/relationship/ReadObservation.h"
#include "kinora/relationship/RelationshipCalibration.h"

namespace {

typedef CalibrationThresholds::Outcome Outcome;

TEST(CalibrationThresholds, ThresholdIsTheSmallestPositiveStatisticReachingThePrecision) {
  // From the top: 4 right, one wrong at 6, right again below; precision
  // at 5 is 5/6, at 2 is 7/8 (0.875), at 1 is 7/9.
  std::vector<Outcome> outcomes{{10, true}, {9, true}, {8, true},  {7, true},  {6, false},           {5, true},
                                {3, true},  {2, true}, {1, false}, {-4, true}, {std::nan(""), false}};
  CalibrationThresholds thresholds(outcomes);
  EXPECT_EQ(thresholds.getNumAssignments(), 10);
  EXPECT_EQ(thresholds.threshold(0.95), 7.0);
  EXPECT_EQ(thresholds.threshold(0.8), 2.0);
  EXPECT_EQ(thresholds.threshold(0.5), 1.0);  // never at or below 0
}

TEST(CalibrationThresholds, NoThresholdWhenThePrecisionIsNeverReached) {
  CalibrationThresholds wrong({{3, false}, {2, true}});
  EXPECT_TRUE(std::isnan(wrong.threshold(0.8)));
  CalibrationThresholds empty({});
  EXPECT_TRUE(std::isnan(empty.threshold(0.8)));
}

TEST(LinkedTransmission, SwitchChanceFollowsDistanceAndRestartsOnEachChromosome) {
  LinkedTransmission transmission({1000, 2000, 1002000, 500, 500}, 1.0);
  EXPECT_EQ(transmission.getSwitchProbability(0), 0.5);
  EXPECT_NEAR(transmission.getSwitchProbability(1), 0.5 * (1 - std::exp(-2e-5)), 1e-15);
  EXPECT_NEAR(transmission.getSwitchProbability(2), 0.5 * (1 - std::exp(-0.02)), 1e-15);
  EXPECT_EQ(transmission.getSwitchProbability(3), 0.5);  // position goes back: new chromosome
  EXPECT_EQ(transmission.getSwitchProbability(4), 0.5);
}

struct GslRelease {
  void operator()(gsl_rng* generator) const { gsl_rng_free(generator); }
};

// A pseudo-pair's generator gives GSL's mt19937 stream, seed 0 included,
// whether drawn inline or through GSL's distributions, interleaved.
TEST(PseudoPairGenerator, DrawsGslsMt19937Stream) {
  for (unsigned long seed : {0UL, 1UL, 4357UL, 20231UL, 0xFFFFFFFFUL, 0x100000000UL, 0x1234567890UL}) {
    std::unique_ptr<gsl_rng, GslRelease> gsl(gsl_rng_alloc(gsl_rng_mt19937));
    gsl_rng_set(gsl.get(), seed);
    PseudoPairGenerator generator(seed + 1);
    generator.seed(seed);
    for (int draw = 0; draw < 3000; ++draw) {
      switch (draw % 5) {
        case 0:
        case 1:
          ASSERT_EQ(generator.uniform(), gsl_rng_uniform(gsl.get())) << seed << " " << draw;
          break;
        case 2:
          ASSERT_EQ(gsl_rng_uniform_int(generator.gsl(), 117), gsl_rng_uniform_int(gsl.get(), 117));
          break;
        case 3:
          ASSERT_EQ(gsl_ran_binomial(generator.gsl(), 0.3, 40), gsl_ran_binomial(gsl.get(), 0.3, 40));
          break;
        default:
          ASSERT_EQ(gsl_ran_exponential(generator.gsl(), 1.0), gsl_ran_exponential(gsl.get(), 1.0));
      }
    }
  }
}

// Gametes switch haplotype at each site with its probability, whether they
// draw a chance per site (switches common) or the places of their switches
// (rare): counted over many gametes of a parent whose haplotypes differ
// everywhere.
TEST(LinkedTransmission, GametesSwitchAtEachSiteWithItsProbability) {
  struct Case {
    double rate;
    bool drawsPlaces;
  } cases[] = {{1.0, true}, {1e6, false}};
  for (const Case& c : cases) {
    std::vector<int> positions;
    for (int j = 0; j < 400; ++j) positions.push_back(j < 200 ? 100000 * (j + 1) : 100000 * (j - 199));
    LinkedTransmission transmission(positions, c.rate);
    EXPECT_EQ(transmission.drawsSwitchPlaces(), c.drawsPlaces) << c.rate;
    Haplotypes parent{std::vector<uint8_t>(400, 0), std::vector<uint8_t>(400, 1)}, child;
    PseudoPairGenerator generator(3);
    const int gametes = 20000;
    std::vector<int> switches(400, 0), second(400, 0);
    for (int g = 0; g < gametes; ++g) {
      transmission.drawOffspring(parent, parent, generator, child);
      for (int j = 0; j < 400; ++j) {
        second[j] += child.first[j];
        switches[j] += j == 0 ? child.first[0] : child.first[j] != child.first[j - 1];
      }
    }
    for (int j = 0; j < 400; ++j) {
      const double p = transmission.getSwitchProbability(j);
      const double sd = std::sqrt(p * (1 - p) / gametes);
      EXPECT_NEAR(switches[j] / double(gametes), p, 5 * sd + 1e-9) << c.rate << " site " << j;
    }
    EXPECT_NEAR(second[300] / double(gametes), 0.5, 0.02);
  }
}

TEST(ReadObservation, ReadsLandOnGenoprepsPerMilleScale) {
  // Two ALT reads at error 0.01 give PL 40,6,0, which genoprep writes as
  // 10,205,786 with pseudocount 0.01; reads without ALT give 981,x,x.
  ReadObservation observation(0.01, 0.01f);
  float entries[3];
  observation.linearEntries(2, 2, entries);
  EXPECT_EQ(entries[0], 10.0f / 1000.0f);
  EXPECT_EQ(entries[1], 205.0f / 1000.0f);
  EXPECT_EQ(entries[2], 786.0f / 1000.0f);
  float direct[3];
  ReadObservation untabulated(0.01, 0.01f);
  untabulated.linearEntries(ReadObservation::TABULATED_DEPTH + 1, 0, direct);
  EXPECT_EQ(direct[0], 981.0f / 1000.0f);
}

CalibrationThresholds thresholdsOf(const std::vector<PseudoPairOutcome>& outcomes) {
  std::vector<Outcome> assignments;
  for (const PseudoPairOutcome& outcome : outcomes) assignments.push_back(Outcome{outcome.stat, outcome.right});
  return CalibrationThresholds(assignments);
}

class SmallCalibration : public ::testing::Test {
protected:
  static constexpr int SITES = 400;
  std::vector<double> freqs;
  std::vector<int> positions;
  std::vector<std::vector<int>> depths;
  std::vector<const int*> donors;
  SmallCalibration() {
    for (int j = 0; j < SITES; ++j) {
      freqs.push_back(0.1 + 0.8 * ((j * 37) % 100) / 100.0);
      positions.push_back(1000 * (j + 1));
    }
    for (int i = 0; i < 3; ++i) {
      depths.emplace_back();
      for (int j = 0; j < SITES; ++j) depths.back().push_back((i + j) % 4);
    }
    for (const std::vector<int>& d : depths) donors.push_back(d.data());
  }
  std::vector<RelativeCounts> noRelatives;
  std::vector<PseudoPairOutcome> simulate(unsigned long seed) {
    CalibrationSettings settings;
    settings.pseudoPairs = 60;
    settings.seed = seed;
    RelationshipModel model(0.01);
    KESTO::WorkerPool workers(1);
    return RelationshipCalibration(model, freqs, positions, donors, 6, noRelatives, settings).run(workers);
  }
};

/** Expects the same threshold (or none) at each precision. */
void expectSameThresholds(const CalibrationThresholds& a, const CalibrationThresholds& b,
                          std::initializer_list<double> precisions) {
  for (double precision : precisions) {
    double x = a.threshold(precision), y = b.threshold(precision);
    EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << precision;
  }
}

/** @return whether the two runs gave every pseudo-pair the same statistic (NaN alike) and the same outcome. */
bool sameOutcomes(const std::vector<PseudoPairOutcome>& a, const std::vector<PseudoPairOutcome>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    bool sameStat = a[k].stat == b[k].stat || (std::isnan(a[k].stat) && std::isnan(b[k].stat));
    if (!sameStat || a[k].right != b[k].right) return false;
  }
  return true;
}

TEST_F(SmallCalibration, SameSeedGivesTheSameThresholds) {
  std::vector<PseudoPairOutcome> first = simulate(5), again = simulate(5), other = simulate(6);
  EXPECT_EQ(thresholdsOf(first).getNumAssignments(), 60);
  expectSameThresholds(thresholdsOf(first), thresholdsOf(again), {0.95, 0.8, 0.5});
  EXPECT_TRUE(sameOutcomes(first, again));
  EXPECT_FALSE(sameOutcomes(first, other));
}

// A pseudo-pair plants as many relatives as the real pair it draws shows,
// up to the limits, and no more than the candidate set holds.
TEST_F(SmallCalibration, PlantsTheRelativesOfTheStudysPairs) {
  LinkedTransmission transmission(positions, 1.0);
  ReadObservation observation(0.01, 0.01f);
  PseudoPairSimulator simulator(freqs, transmission, observation, donors);
  PseudoPairGenerator generator(9);
  struct Case {
    RelativeCounts study;
    double proportionSampled;
    int maxRelatives;
    int sons;
    int fewest;  // father, sons, full sibs and offspring as counted
    int most;    // and every relative left to chance
  } cases[] = {
      {{5, 2, 1}, 1.0, 100, 5, 1 + 5 + 2 + 1, 1 + 5 + 2 + 1 + 3},
      {{12, 7, 9}, 1.0, 100, 8, 1 + 8 + 3 + 3, 1 + 8 + 3 + 3 + 3},
      {{0, 0, 0}, 0.0, 100, 0, 0, 2 + 3},
      {{5, 2, 1}, 1.0, 3, 2, 3, 3},
  };
  for (const Case& c : cases) {
    for (int draw = 0; draw < 20; ++draw) {
      PseudoPair pair;
      simulator.simulate(c.proportionSampled, c.study, c.maxRelatives, generator, pair);
      EXPECT_EQ(pair.fatherPresent, c.proportionSampled == 1.0);
      EXPECT_EQ(pair.plantedSons, c.sons);
      EXPECT_GE(static_cast<int>(pair.relatives.size()), c.fewest);
      EXPECT_LE(static_cast<int>(pair.relatives.size()), c.most);
    }
  }
}

TEST_F(SmallCalibration, OutcomesDoNotDependOnHowThePseudoPairsAreSplit) {
  CalibrationSettings settings;
  settings.pseudoPairs = 30;
  RelationshipModel model(0.01);
  RelationshipCalibration calibration(model, freqs, positions, donors, 6, noRelatives, settings);
  auto part = [&](int first, int end) { return calibration.outcomes(first, end); };
  std::vector<PseudoPairOutcome> whole = part(0, 30), pieces = part(0, 7);
  for (auto range : {std::make_pair(7, 8), std::make_pair(8, 30)}) {
    std::vector<PseudoPairOutcome> piece = part(range.first, range.second);
    pieces.insert(pieces.end(), piece.begin(), piece.end());
  }
  ASSERT_EQ(whole.size(), 30u);
  ASSERT_EQ(pieces.size(), 30u);
  for (size_t k = 0; k < whole.size(); ++k) {
    EXPECT_EQ(whole[k].stat, pieces[k].stat) << k;
    EXPECT_EQ(whole[k].right, pieces[k].right) << k;
    EXPECT_TRUE(whole[k].fatherDeficit == pieces[k].fatherDeficit ||
                (std::isnan(whole[k].fatherDeficit) && std::isnan(pieces[k].fatherDeficit)))
        << k;
  }
}

TEST_F(SmallCalibration, ThresholdsDoNotMoveWithTheNumberOfThreads) {
  CalibrationSettings settings;
  settings.pseudoPairs = 70;
  RelationshipModel model(0.01);
  RelationshipCalibration calibration(model, freqs, positions, donors, 6, noRelatives, settings);
  KESTO::WorkerPool one(1), three(3);
  std::vector<PseudoPairOutcome> singleOutcomes = calibration.run(one), threadedOutcomes = calibration.run(three);
  CalibrationThresholds single = thresholdsOf(singleOutcomes), threaded = thresholdsOf(threadedOutcomes);
  ASSERT_EQ(single.getNumAssignments(), 70);
  ASSERT_EQ(threaded.getNumAssignments(), 70);
  expectSameThresholds(single, threaded, {0.95, 0.8, 0.6});
  EXPECT_TRUE(sameOutcomes(singleOutcomes, threadedOutcomes));
}

// Pseudo-pairs of 30 candidates share the pool's values. The figures below
// pin the simulation and the scoring as they were when the planting of the
// study's relatives and the cheaper draws of founders, gametes and reads came in (sharing itself is proven bit-identical to
// direct scoring by SharedRelationshipScorerTest); they must not depend on
// the threads.
TEST_F(SmallCalibration, SharedScoringKeepsTheDirectScoringsThresholds) {
  CalibrationSettings settings;
  settings.pseudoPairs = 200;
  settings.seed = 5;
  RelationshipModel model(0.01);
  RelationshipCalibration calibration(model, freqs, positions, donors, 30, noRelatives, settings);
  std::vector<PseudoPairOutcome> outcomes = calibration.outcomes(0, 200);
  double statSum = 0.0;
  int right = 0;
  for (const PseudoPairOutcome& outcome : outcomes) {
    statSum += outcome.stat;
    right += outcome.right;
  }
  EXPECT_EQ(statSum, 342.42372134135587);
  EXPECT_EQ(right, 127);
  EXPECT_EQ(outcomes[7].stat, 5.0874845479123536);
  KESTO::WorkerPool one(1), two(2);
  for (KESTO::WorkerPool* pool : {&one, &two}) {
    std::vector<PseudoPairOutcome> run = calibration.run(*pool);
    CalibrationThresholds thresholds = thresholdsOf(run);
    EXPECT_EQ(thresholds.threshold(0.95), 5.7038067193116877) << pool->size();
    EXPECT_EQ(thresholds.threshold(0.8), 3.8463760585126732) << pool->size();
    // 16 of the 19 assignments at a statistic of 5 or above are right.
    int atOrAbove = 0, rightAtOrAbove = 0;
    for (const PseudoPairOutcome& outcome : run)
      if (outcome.stat >= 5.0) {
        ++atOrAbove;
        rightAtOrAbove += outcome.right;
      }
    EXPECT_EQ(atOrAbove, 19) << pool->size();
    EXPECT_EQ(rightAtOrAbove, 16) << pool->size();
  }
}

}  // namespace
