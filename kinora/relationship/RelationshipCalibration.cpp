/*
 * Simulates mother-child pseudo-pairs with planted relatives and scores them with the same scorers
 * as real pairs, to learn how the ranking statistic relates to finding the father. The constructor
 * simulates one pool of unrelated candidates and codes its values once. codeValueKeys then maps
 * each read-derived value key to the pool's code at each site, so planted relatives reuse the
 * pool's ratios. outcomes reseeds a generator for each pseudo-pair number, simulates that pair and
 * hands it to scorePseudoPair, which reuses the buffers of one PseudoPairScoring from pair to
 * pair; run splits the numbers into tasks of PAIRS_PER_TASK.
 */
#include "kinora/relationship/RelationshipCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kinora/relationship/RelationshipRanking.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/SharedRelationshipScorer.h"
#include "kinora/relationship/StudyCalibration.h"
#include "kinora/relationship/WindowDeficit.h"

namespace {

/** What a pseudo-pair's scoring reuses from one pair to the next. */
struct PseudoPairScoring {
  RelationshipScorer scorer;
  SharedRelationshipScorer shared;
  // Pool indexes of the unrelated candidates, always 0 up to candidateCount minus the number of
  // relatives, minus one.
  std::vector<int> unrelatedIndexes;
  std::vector<RelationshipScore> unrelatedScores;
  // Only ever grown, never shrunk, so each relative's code buffer keeps its capacity across pairs;
  // relatives holds pointers into these vectors, so they must not be resized once relatives is
  // filled.
  std::vector<std::vector<SiteValueCodes::Code>> relativeCodes;
  std::vector<SharedRelationshipScorer::OutsideCandidate> relatives;
  std::vector<RelationshipScore> relativeScores;
  std::vector<RelationshipScore> scores;

  PseudoPairScoring(const RelationshipModel& model, const std::vector<double>& altFreqs, const SiteValueCodes& codes,
                    const std::vector<LinearGenotype>& unrelated)
      : scorer(model, altFreqs), shared(codes, unrelated) {}
};

/** The pool's codes of a relative's values, from their keys. */
void codeRelative(const std::vector<uint8_t>& keys, const std::vector<SiteValueCodes::Code>& keyCodes,
                  std::vector<SiteValueCodes::Code>& codes) {
  // keys[j] is the relative's value key at site j; OTHER_VALUE has no pool code. Any other key
  // indexes keyCodes in blocks of NUM_VALUE_KEYS per site, e.g. site 2 and key 5 read keyCodes[2 *
  // NUM_VALUE_KEYS + 5].
  const size_t numSites = keys.size();
  codes.resize(numSites);
  for (size_t j = 0; j < numSites; ++j)
    codes[j] = keys[j] == ReadObservation::OTHER_VALUE ? SharedRelationshipScorer::NOT_AMONG_THEM
                                                       : keyCodes[j * ReadObservation::NUM_VALUE_KEYS + keys[j]];
}

/**
 * Scores one pseudo-pair: its relatives, then unrelated ones from the pool
 * up to candidateCount, all sharing the ratios of the pool's values.
 */
PseudoPairOutcome scorePseudoPair(PseudoPairScoring& scoring, const PseudoPair& pair, int candidateCount,
                                  const SiteWindows& windows, const std::vector<SiteValueCodes::Code>& keyCodes,
                                  const ParentChildScorer& motherScorer) {
  RelationshipScorer& scorer = scoring.scorer;
  // setPair comes first because the shared scorer and WindowDeficit below both receive this scorer
  // and its pair.
  scorer.setPair(pair.mother, pair.child);
  // Relatives take the first candidate numbers and the pool fills the rest: with candidateCount 10
  // and 3 relatives, candidates 0..2 are the relatives and 3..9 are pool members 0..6. Relatives
  // beyond candidateCount are dropped.
  const int numRelatives = std::min(candidateCount, static_cast<int>(pair.relatives.size()));
  scoring.unrelatedIndexes.resize(candidateCount - numRelatives);
  for (int i = 0; i < candidateCount - numRelatives; ++i) scoring.unrelatedIndexes[i] = i;
  scoring.unrelatedScores.resize(scoring.unrelatedIndexes.size());
  // Grows before the loop below takes data() pointers, so no pointer is invalidated by a later
  // resize in this call.
  if (static_cast<int>(scoring.relativeCodes.size()) < numRelatives) scoring.relativeCodes.resize(numRelatives);
  scoring.relatives.clear();
  for (int i = 0; i < numRelatives; ++i) {
    codeRelative(pair.relativeKeys[i], keyCodes, scoring.relativeCodes[i]);
    scoring.relatives.push_back({&pair.relatives[i], scoring.relativeCodes[i].data()});
  }
  scoring.relativeScores.resize(numRelatives);
  scoring.shared.scoreCandidates(scorer, scoring.unrelatedIndexes, scoring.unrelatedScores.data(), scoring.relatives,
                                 scoring.relativeScores.data());

  std::vector<RelationshipScore>& scores = scoring.scores;
  scores.clear();
  for (int i = 0; i < candidateCount; ++i) {
    RelationshipScore score;
    if (i < numRelatives)
      score = scoring.relativeScores[i];
    else
      score = scoring.unrelatedScores[i - numRelatives];
    // Candidates are renumbered by position, so candidate 0 is the first relative.
    score.candidate = i;
    // Candidates with no scored site are left out of the ranking, as in the real pairs' scoring.
    if (score.sites > 0) scores.push_back(score);
  }
  RelationshipRanking::rank(scores);
  double stat = RelationshipRanking::statistic(scores);
  // Right only when a father is planted and ranks first; he is relative 0 and so candidate 0.
  bool right = !scores.empty() && pair.fatherPresent && scores[0].candidate == 0;
  // NaN when no father is planted.
  double fatherDeficit = pair.fatherPresent ? WindowDeficit::of(scorer, pair.relatives[0], windows) : std::nan("");
  ParentChildScore mother;
  motherScorer.score(pair.mother, pair.child, mother);
  // NaN marks a mother with no scored site.
  const double motherKey = mother.sites > 0 ? mother.key : std::nan("");
  return PseudoPairOutcome{stat, right, pair.fatherPresent, fatherDeficit, pair.plantedSons, motherKey};
}

const unsigned long POOL_STREAM = 0xFFFFFFFFUL;
const int PAIRS_PER_TASK = 16;

}  // namespace

// Adding number + 1 makes the mixed input 1 even for seed 0 and number 0; only the low 32 bits are
// returned, so the seed fits an unsigned long of either width.
unsigned long RelationshipCalibration::streamSeed(unsigned long seed, unsigned long number) {
  // splitmix64 of the pair (seed, number): neighbouring streams share nothing.
  uint64_t z = static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ULL + number + 1;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<unsigned long>(z & 0xFFFFFFFFULL);
}

RelationshipCalibration::RelationshipCalibration(const RelationshipModel& model, const std::vector<double>& altFreqs,
                                                 const std::vector<int>& positions,
                                                 const std::vector<const int*>& depthDonors, int candidateCount,
                                                 const std::vector<RelativeCounts>& studyRelatives,
                                                 const CalibrationSettings& settings)
    : model(model),
      altFreqs(altFreqs),
      settings(settings),
      candidateCount(depthDonors.empty() ? 0 : candidateCount),
      studyRelatives(studyRelatives),
      windows(positions),
      transmission(positions, settings.recombinationRate),
      observation(settings.readError, settings.pseudocount),
      simulator(altFreqs, transmission, observation, depthDonors),
      parentChildModel(model.getMistypingRate()),
      motherScorer(parentChildModel, altFreqs) {
  // Without depth donors candidateCount is 0, no pool is built, and outcomes and run yield
  // nothing.
  if (this->candidateCount <= 0) return;
  // One pool of unrelated candidates serves every pseudo-pair: each pair's
  // family is drawn afresh, so the pool stays unrelated to all of them. Its
  // stream lies beyond any pseudo-pair's number.
  PseudoPairGenerator poolGenerator(streamSeed(settings.seed, POOL_STREAM));
  unrelated.resize(this->candidateCount);
  for (LinearGenotype& individual : unrelated) simulator.simulateUnrelated(poolGenerator, individual);
  // The pool is coded with a pool of one worker.
  KESTO::WorkerPool callerOnly(1);
  unrelatedCodes.reset(new SiteValueCodes(unrelated, static_cast<int>(altFreqs.size()), callerOnly));
  // Needs unrelatedCodes, set just above.
  codeValueKeys();
}

void RelationshipCalibration::codeValueKeys() {
  const int numSites = unrelatedCodes->getNumSites();
  // Every entry starts as NOT_AMONG_THEM, which stays for uncoded sites and for keys whose value
  // the pool never holds.
  keyCodes.assign(static_cast<size_t>(numSites) * ReadObservation::NUM_VALUE_KEYS,
                  SharedRelationshipScorer::NOT_AMONG_THEM);
  // Each key's value as a relative's locus holds it.
  std::vector<LinearGenotype> keyValues(ReadObservation::NUM_VALUE_KEYS, LinearGenotype(1));
  // Builds the one-site value each (depth, alt) key stands for, from the observation model that is
  // also given to the simulator.
  for (int depth = 1; depth <= ReadObservation::KEYED_DEPTH; ++depth)
    for (int alt = 0; alt <= depth; ++alt) {
      float entries[3];
      observation.linearEntries(depth, alt, entries);
      keyValues[ReadObservation::valueKey(depth, alt)].set(0, entries[0], entries[1], entries[2]);
    }
  for (int j = 0; j < numSites; ++j) {
    if (!unrelatedCodes->isCoded(j)) continue;
    SiteValueCodes::Code* siteKeys = &keyCodes[static_cast<size_t>(j) * ReadObservation::NUM_VALUE_KEYS];
    for (int key = 0; key < ReadObservation::NUM_VALUE_KEYS; ++key) {
      // A key whose value is missing maps to MISSING at every coded site.
      if (keyValues[key].isMissing(0)) {
        siteKeys[key] = SiteValueCodes::MISSING;
        continue;
      }
      // Codes from 1 up are compared bit for bit, so only identical float triples match; the loop
      // does not stop at a match, so a later equal code would win.
      for (int v = 1; v < unrelatedCodes->getNumValues(j); ++v)
        if (std::memcmp(unrelatedCodes->getValue(j, static_cast<SiteValueCodes::Code>(v)), keyValues[key].site(0),
                        3 * sizeof(float)) == 0)
          siteKeys[key] = static_cast<SiteValueCodes::Code>(v);
    }
  }
}

std::vector<RelationshipCalibration::Outcome> RelationshipCalibration::outcomes(int first, int end) const {
  std::vector<Outcome> results;
  if (candidateCount <= 0 || first >= end) return results;
  // Each call builds its own scoring buffers, so concurrent calls share none of them; within a
  // call they are reused from pair to pair.
  PseudoPairScoring scoring(model, altFreqs, *unrelatedCodes, unrelated);
  PseudoPair pair;
  PseudoPairGenerator generator(0);
  for (int k = first; k < end; ++k) {
    // Reseeding by number makes pair k's draws depend on the seed and k alone, whatever range this
    // call covers.
    generator.seed(streamSeed(settings.seed, static_cast<unsigned long>(k)));
    RelativeCounts study;
    // A real pair's relatives are drawn uniformly; with no study relatives the default
    // RelativeCounts is simulated.
    if (!studyRelatives.empty()) study = studyRelatives[gsl_rng_uniform_int(generator.gsl(), studyRelatives.size())];
    simulator.simulate(settings.proportionSampled, study, candidateCount, generator, pair);
    results.push_back(scorePseudoPair(scoring, pair, candidateCount, windows, keyCodes, motherScorer));
  }
  return results;
}

std::vector<RelationshipCalibration::Outcome> RelationshipCalibration::run(KESTO::WorkerPool& workers,
                                                                           CalibrationProgress* progress) const {
  // With no candidates the task runner is asked for zero pairs.
  return StudyCalibration::runInTasks<Outcome>(candidateCount > 0 ? settings.pseudoPairs : 0, PAIRS_PER_TASK, workers,
                                               progress, [this](int first, int end) { return outcomes(first, end); });
}
