#include "kinora/relationship/RelationshipMode.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "kinora/relationship/AlleleFrequencyEM.h"
#include "kinora/run/PairRecordReader.h"
#include "kinora/relationship/RelationshipCalibration.h"
#include "kinora/relationship/RelationshipRanking.h"
#include "kinora/run/ResultColumn.h"

RelationshipMode::RelationshipMode(RunContext& context, KinReader& reader)
    : context(context),
      reader(reader),
      model(context.getOptions().mistypingRate),
      scorer(model, altFreqs),
      strictThreshold(std::nan("")),
      relaxedThreshold(std::nan("")) {}

void RelationshipMode::run(std::ostream& out) {
  estimateFrequencies();
  int candidateCount = meanCandidateCount();
  calibrate(candidateCount);
  writeHeader(out, candidateCount);

  const RunOptions& options = context.getOptions();
  PairRecordReader pairs(options.pairsFile, reader);
  std::unique_ptr<Individual> mother, child;
  while (pairs.nextInWindow(options.first, options.last, mother, child)) {
    context.checkPairLoci(*mother, "mother", pairs.getRecordIndex());
    context.checkPairLoci(*child, "child", pairs.getRecordIndex());
    inferPair(*mother, *child, out);
  }
  context.writeRunEnd(out, true);
}

void RelationshipMode::estimateFrequencies() {
  Population& population = context.getPopulation();
  members.clear();
  members.reserve(population.size());
  for (int i = 0; i < population.size(); ++i)
    members.push_back(LinearGenotype::fromLinear(population[i]->getGenotype()));
  const KESTO::Vector<float>& refFreqs = context.getRefFreqs();
  std::vector<double> start(refFreqs.size());
  for (size_t j = 0; j < refFreqs.size(); ++j) start[j] = 1.0 - static_cast<double>(refFreqs[j]);
  altFreqs.resize(start.size());
  const int numSites = static_cast<int>(start.size());
  memberCodes.reset(new SiteValueCodes(members, numSites, context.workers()));
  sharedScorer.reset(new SharedRelationshipScorer(*memberCodes, members));
  const int sitesPerTask = 1024;
  context.workers().forEach((numSites + sitesPerTask - 1) / sitesPerTask, [&](int t) {
    for (int j = t * sitesPerTask; j < std::min(numSites, (t + 1) * sitesPerTask); ++j)
      altFreqs[j] = AlleleFrequencyEM::estimateSite(members, j, start[j]);
  });
}

int RelationshipMode::meanCandidateCount() {
  const RunOptions& options = context.getOptions();
  Population& population = context.getPopulation();
  PairRecordReader pairs(options.pairsFile, reader);
  std::unique_ptr<Individual> mother, child;
  long long pairCount = 0, candidates = 0;
  while (pairs.nextInWindow(options.first, options.last, mother, child)) {
    candidates += static_cast<long long>(context.usableCandidates(*mother, *child, population).size());
    ++pairCount;
  }
  if (pairCount == 0) return 0;
  return static_cast<int>(std::llround(static_cast<double>(candidates) / static_cast<double>(pairCount)));
}

void RelationshipMode::calibrate(int candidateCount) {
  Population& population = context.getPopulation();
  std::vector<const int*> depthDonors;
  for (int i = 0; i < population.size(); ++i) depthDonors.push_back(population[i]->getDepth().data());
  const KESTO::Vector<int>& readerPositions = reader.getPositions();
  std::vector<int> positions(readerPositions.begin(), readerPositions.end());
  RelationshipCalibration calibration(model, altFreqs, positions, depthDonors, candidateCount,
                                      context.getOptions().calibration);
  thresholds.reset(new CalibrationThresholds(calibration.run(context.workers())));
  strictThreshold = thresholds->threshold(STRICT_PRECISION);
  relaxedThreshold = thresholds->threshold(RELAXED_PRECISION);
}

void RelationshipMode::writeHeader(std::ostream& out, int candidateCount) const {
  const CalibrationSettings& calibration = context.getOptions().calibration;
  out << "#thresholds\tstrict\t" << NumberOrNA{strictThreshold} << "\trelaxed\t" << NumberOrNA{relaxedThreshold}
      << "\tpseudo-pairs\t" << calibration.pseudoPairs << "\tcandidates\t" << candidateCount << "\tsampled\t"
      << calibration.proportionSampled << "\tseed\t" << calibration.seed << '\n';
  out << "#mother\tchild\tbest\tLOD_PO\tkey\tkey_margin\talternative\tLLR_alt\tsites\tconfidence\tcall" << std::endl;
}

void RelationshipMode::inferPair(const Individual& mother, const Individual& child, std::ostream& out) {
  scorer.setPair(LinearGenotype::fromLinear(mother.getGenotype()), LinearGenotype::fromLinear(child.getGenotype()));
  Population& population = context.getPopulation();
  std::vector<int> candidates = context.usableCandidates(mother, child, population);
  std::vector<RelationshipScore> scores(candidates.size());
  for (size_t k = 0; k < candidates.size(); ++k) scores[k].candidate = candidates[k];
  sharedScorer->scoreCandidates(scorer, candidates, scores.data(), context.workers());
  std::vector<RelationshipScore> ranked;
  for (const RelationshipScore& score : scores) {
    context.getSampleSizes().add(score.sites);
    if (score.sites > 0) ranked.push_back(score);
  }
  RelationshipRanking::rank(ranked);
  writeResultLine(mother, child, ranked, out);
  writeCandidateLines(ranked, out);
}

void RelationshipMode::writeResultLine(const Individual& mother, const Individual& child,
                                       const std::vector<RelationshipScore>& ranked, std::ostream& out) const {
  out << mother.getID() << '\t' << child.getID() << '\t';
  if (ranked.empty()) {
    for (int column = 0; column < 8; ++column) out << NOT_AVAILABLE << '\t';
    out << "none" << std::endl;
    return;
  }
  const RelationshipScore& best = ranked[0];
  const double margin = ranked.size() >= 2 ? best.key - ranked[1].key : std::nan("");
  const double stat = RelationshipRanking::statistic(ranked);
  const int alternative = best.alternative();
  const char* call = stat >= strictThreshold ? "strict" : stat >= relaxedThreshold ? "relaxed" : "none";
  out << context.getPopulation()[best.candidate]->getID() << '\t' << NumberOrNA{best.lod[REL_PO]} << '\t'
      << NumberOrNA{best.key} << '\t' << NumberOrNA{margin} << '\t' << relationshipName(alternative) << '\t'
      << NumberOrNA{best.lod[REL_PO] - best.lod[alternative]} << '\t' << best.sites << '\t'
      << NumberOrNA{thresholds->confidence(stat)} << '\t' << call << std::endl;
}

void RelationshipMode::writeCandidateLines(const std::vector<RelationshipScore>& ranked, std::ostream& out) const {
  const RunOptions& options = context.getOptions();
  if (!options.emitPosteriors) return;
  for (int r = 0; r < options.numContenders && r < static_cast<int>(ranked.size()); ++r)
    out << "\tcandidate\t" << r << '\t' << NumberOrNA{ranked[r].key} << '\t' << NumberOrNA{ranked[r].lod[REL_PO]}
        << '\t' << context.getPopulation()[ranked[r].candidate]->getID() << std::endl;
}
