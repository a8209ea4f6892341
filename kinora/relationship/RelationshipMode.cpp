/*
 * Runs father inference over a file of mother-child pairs: it loads the study, scores every usable
 * candidate of each pair, calibrates the pair statistic on simulated pairs and writes one result
 * line per pair in the run's window. run fixes the order: estimateFrequencies builds the windows,
 * value codes and scorers that scorePair uses, scorePairs fills the study lists that calibrate
 * reads, and calibrate fills the summary that the warning and every written line read. Pairs
 * outside the window still feed the calibration unless a calibration is read.
 */
#include "kinora/relationship/RelationshipMode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>

#include "kinora/relationship/CalibrationFile.h"
#include "kinora/relationship/CalibrationProgress.h"
#include "kinora/run/PairRecordReader.h"
#include "kinora/relationship/RelationshipCalibration.h"
#include "kinora/relationship/RelationshipRanking.h"
#include "kinora/relationship/StudyCalibration.h"
#include "kinora/run/ResultColumn.h"
#include "kinora/relationship/WindowDeficit.h"

// scorer keeps a reference to study.altFreqs, filled later by study.load; study is declared before
// scorer, so the vector exists when scorer is built.
RelationshipMode::RelationshipMode(RunContext& context, KinReader& reader)
    : context(context),
      reader(reader),
      model(context.getOptions().mistypingRate),
      scorer(model, study.altFreqs),
      parentChildModel(context.getOptions().mistypingRate) {}

void RelationshipMode::run(std::ostream& out) {
  estimateFrequencies();
  scorePairs();
  calibrate();
  warnOfLowSampledShare();
  writeHeader(out);
  for (const ScoredPair& pair : scoredPairs) {
    writeResultLine(pair, out);
    writeCandidateLines(pair, out);
  }
  context.writeRunEnd(out, true);
}

void RelationshipMode::estimateFrequencies() {
  study.load(context, reader);
  const int numSites = static_cast<int>(study.altFreqs.size());
  windows.reset(new SiteWindows(study.positions));
  // Members are coded once, and the shared scorer reads these codes for every pair of scorePairs.
  memberCodes.reset(new SiteValueCodes(study.members, numSites, context.workers()));
  sharedScorer.reset(new SharedRelationshipScorer(*memberCodes, study.members));
  motherScorer.reset(new ParentChildScorer(parentChildModel, study.altFreqs));
}

void RelationshipMode::scorePairs() {
  const RunOptions& options = context.getOptions();
  // The calibration describes the study, not the window: its relatives and
  // statistics come from every pair of the file, so that the shards of a
  // study calibrate alike. Reading a calibration needs the window alone.
  const bool wholeStudy = !options.readCalibration;
  PairRecordReader pairs(options.pairsFile, reader);
  std::unique_ptr<Individual> mother, child;
  // Reads every record when calibrating and only first..last when a calibration is read; inWindow
  // then picks the pairs that get printed.
  while (pairs.nextInWindow(wholeStudy ? 0 : options.first, wholeStudy ? INT_MAX : options.last, mother, child)) {
    const long long index = pairs.getRecordIndex();
    const bool inWindow = index >= options.first && index <= options.last;
    context.checkPairLoci(*mother, "mother", index);
    context.checkPairLoci(*child, "child", index);
    if (PairRecordReader::isOwnMother(*mother, *child)) {
      // No father to find, and nothing about the study: the record gets NA.
      PairRecordReader::reportOwnMother(std::cerr, *child, index);
      // Own-mother records add nothing to the study lists, so they do not count in the mean
      // candidate count.
      if (inWindow) scoredPairs.push_back(ScoredPair::notScored(mother->getID(), child->getID()));
      continue;
    }
    ScoredPair pair = scorePair(*mother, *child, inWindow);
    // Every scored pair, in or out of the window, feeds the lists that calibrate and
    // meanCandidateCount read.
    studyRelatives.push_back(pair.relatives);
    studyStats.push_back(pair.stat);
    studyCandidates += pair.candidates;
    if (inWindow) scoredPairs.push_back(std::move(pair));
  }
  pairs.reportIfEmpty(std::cerr);
}

ScoredPair RelationshipMode::scorePair(const Individual& mother, const Individual& child, bool inWindow) {
  const LinearGenotype motherLoci = LinearGenotype::fromLinear(mother.getGenotype());
  const LinearGenotype childLoci = LinearGenotype::fromLinear(child.getGenotype());
  scorer.setPair(motherLoci, childLoci);
  Population& population = context.getPopulation();
  std::vector<int> candidates = context.usableCandidates(mother, child, population);
  std::vector<RelationshipScore> scores(candidates.size());
  // Each score is labelled with its population index before scoring; ranking breaks ties by this
  // index.
  for (size_t k = 0; k < candidates.size(); ++k) scores[k].candidate = candidates[k];
  sharedScorer->scoreCandidates(scorer, candidates, scores.data(), context.workers());
  std::vector<RelationshipScore> ranked;
  for (const RelationshipScore& score : scores) {
    // Sample sizes count every candidate of a window pair, zero-site ones included; only
    // candidates with sites are ranked.
    if (inWindow) context.getSampleSizes().add(score.sites);
    if (score.sites > 0) ranked.push_back(score);
  }
  RelationshipRanking::rank(ranked);

  ScoredPair pair;
  pair.motherID = mother.getID();
  pair.childID = child.getID();
  pair.stat = RelationshipRanking::statistic(ranked);
  pair.deficit =
      ranked.empty() ? std::nan("") : WindowDeficit::of(scorer, study.members[ranked[0].candidate], *windows);
  pair.relatives = RelativeCounts::of(ranked);
  ParentChildScore motherScore;
  motherScorer->score(motherLoci, childLoci, motherScore);
  pair.motherKey = motherScore.sites > 0 ? motherScore.key : std::nan("");
  // Counts every usable candidate, with or without scored sites, for the calibration's mean.
  pair.candidates = static_cast<int>(candidates.size());
  const RunOptions& options = context.getOptions();
  // Keeps at least the best and runner-up for the key margin, and with -p numContenders when
  // larger, a negative value counting as 0: numContenders 5 keeps 5 with -p and 2 without.
  const size_t kept = std::max<size_t>(2, options.emitPosteriors ? std::max(0, options.numContenders) : 0);
  pair.top.assign(ranked.begin(), ranked.begin() + std::min(kept, ranked.size()));
  return pair;
}

int RelationshipMode::meanCandidateCount() const {
  // Divides by the number of scored pairs, which excludes own-mother records.
  return StudyCalibration::roundedMean(studyCandidates, studyStats.size());
}

void RelationshipMode::calibrate() {
  const RunOptions& options = context.getOptions();
  const int candidateCount = meanCandidateCount();
  calibration = StudyCalibration::obtain(
      context, StudyCalibration::identity(context, study.positions, CalibrationFile::FATHERS),
      candidateCount > 0 ? options.calibration.pseudoPairs : 0,
      [&](const std::vector<const int*>& depthDonors, CalibrationProgress& progress) {
        RelationshipCalibration simulation(model, study.altFreqs, study.positions, depthDonors, candidateCount,
                                           studyRelatives, options.calibration);
        return CalibrationSummary(simulation.run(context.workers(), &progress), candidateCount, studyStats);
      });
}

void RelationshipMode::warnOfLowSampledShare() const {
  const double sampledShare = calibration.sampledShare;
  const double proportionSampled = context.getOptions().calibration.proportionSampled;
  // With -P 0.8 and the margin 0.1, the warning is printed when the estimated share is below 0.7.
  if (sampledShare < proportionSampled - LOW_SHARE_MARGIN)
    std::cerr << "kinora: warning: the study's statistics suggest that about " << sampledShare
              << " of the fathers are sampled, well below -P " << proportionSampled
              << "; if that is so, lower -P (the estimate runs low at low depth)" << std::endl;
}

void RelationshipMode::writeHeader(std::ostream& out) const {
  const CalibrationSettings& settings = context.getOptions().calibration;
  StudyCalibration::writeThresholds(out, calibration, settings, "pseudo-pairs", "mean_sons");
  out << "#mother\tchild\tbest\tLOD_PO\tkey\tkey_margin\talternative\tLLR_alt\tsites\twindow_deficit\tp_father\tcall"
         "\tmother_key\tmother_call"
      << std::endl;
}

void RelationshipMode::writeResultLine(const ScoredPair& pair, std::ostream& out) const {
  out << pair.motherID << '\t' << pair.childID << '\t';
  const std::vector<RelationshipScore>& ranked = pair.top;
  if (ranked.empty()) {
    // With no ranked candidate, the nine columns from best to p_father read NA and the call column
    // reads none.
    for (int column = 0; column < 9; ++column) out << NOT_AVAILABLE << '\t';
    out << "none";
    writeMotherColumns(pair, out);
    return;
  }
  const RelationshipScore& best = ranked[0];
  // NaN when only one candidate was ranked.
  const double margin = ranked.size() >= 2 ? best.key - ranked[1].key : std::nan("");
  // The alternative never is PO, so LLR_alt is PO's lod minus that of the strongest rival.
  const int alternative = best.alternative();
  out << context.getPopulation()[best.candidate]->getID() << '\t' << NumberOrNA{best.lod[REL_PO]} << '\t'
      << NumberOrNA{best.key} << '\t' << NumberOrNA{margin} << '\t' << relationshipName(alternative) << '\t'
      << NumberOrNA{best.lod[REL_PO] - best.lod[alternative]} << '\t' << best.sites << '\t' << NumberOrNA{pair.deficit}
      << '\t' << NumberOrNA{calibration.pFather(pair.stat)} << '\t'
      << calibration.call(pair.stat, pair.deficit, pair.motherKey);
  writeMotherColumns(pair, out);
}

void RelationshipMode::writeMotherColumns(const ScoredPair& pair, std::ostream& out) const {
  // A NaN key, a mother with no scored site, gets an NA call.
  const char* motherCall = std::isnan(pair.motherKey)                   ? NOT_AVAILABLE
                           : calibration.doubtfulMother(pair.motherKey) ? "doubtful"
                                                                        : "ok";
  out << '\t' << NumberOrNA{pair.motherKey} << '\t' << motherCall << std::endl;
}

void RelationshipMode::writeCandidateLines(const ScoredPair& pair, std::ostream& out) const {
  const RunOptions& options = context.getOptions();
  if (!options.emitPosteriors) return;
  // Candidate lines only with -p, at most numContenders of them and no more than top holds.
  for (int r = 0; r < options.numContenders && r < static_cast<int>(pair.top.size()); ++r)
    out << "\tcandidate\t" << r << '\t' << NumberOrNA{pair.top[r].key} << '\t' << NumberOrNA{pair.top[r].lod[REL_PO]}
        << '\t' << context.getPopulation()[pair.top[r].candidate]->getID() << std::endl;
}
