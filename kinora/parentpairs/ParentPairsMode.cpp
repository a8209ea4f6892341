/*
 * Runs parent-pair inference from start to finish. prepare loads the study and builds the site
 * windows, value codes, candidate pairs, pair search and both scorers. scoreChildren then streams
 * the children file and scores each child. calibrate turns what scoring gathered into a
 * calibration, and run writes the header and each kept child's lines. isChild and pairwise are
 * overwritten for every child, while studyStats, studyRelatives and studyCandidates grow over
 * every child scored. Only children inside the -f/-l window go into scoredChildren.
 */
#include "kinora/parentpairs/ParentPairsMode.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "KESTO/FileError.h"
#include "kinora/bothparents/BothParentsInference.h"
#include "kinora/bothparents/BothParentsMode.h"
#include "kinora/parentpairs/ParentPairCalibration.h"
#include "kinora/relationship/StudyCalibration.h"
#include "kinora/run/ProgressLine.h"
#include "kinora/run/ResultColumn.h"
#include "popfile/LineBlockReader.h"

ParentPairsMode::ParentPairsMode(RunContext& context, KinReader& reader)
    : context(context),
      reader(reader),
      model(context.getOptions().mistypingRate),
      pairwiseModel(context.getOptions().mistypingRate) {}

// The order is required: calibrate reads the study vectors filled by scoreChildren, and the header
// and result lines read the calibration it produces.
void ParentPairsMode::run(std::ostream& out) {
  prepare();
  scoreChildren();
  calibrate();
  writeHeader(out);
  for (const ScoredChild& child : scoredChildren) {
    writeResultLine(child, out);
    writePairLines(child, out);
  }
  context.writeRunEnd(out, true);
}

void ParentPairsMode::prepare() {
  study.load(context, reader);
  const int numSites = static_cast<int>(study.altFreqs.size());
  windows.reset(new SiteWindows(study.positions));
  // MAX_TABLE_VALUES is passed so the codes fit the per-site tables that ParentsLodScan builds.
  codes.reset(new SiteValueCodes(study.members, numSites, context.workers(), ParentsLodScan::MAX_TABLE_VALUES));
  pairs.reset(new CandidatePairs(context.candidateParentPairs()));
  search.reset(new ParentPairSearch(*codes, study.members, *pairs));
  scorer.reset(new PairHypothesisScorer(model, study.altFreqs));
  pairwiseScorer.reset(new ParentChildScorer(pairwiseModel, study.altFreqs));
  // CandidatePairs stores pairs by rows: pairs rowBegin(i) up to rowBegin(i+1) have i as first
  // member, and second(p) is the other member. Both members of each pair are marked. For example,
  // rowBegin(0)=0 and rowBegin(1)=2 mean pairs 0 and 1 start at individual 0.
  inSomePair.assign(study.members.size(), 0);
  for (int i = 0; i < pairs->numIndividuals(); ++i)
    for (long p = pairs->rowBegin(i); p < pairs->rowBegin(i + 1); ++p) inSomePair[i] = inSomePair[pairs->second(p)] = 1;
  // Sized once here and reused for each child; readRelatives overwrites the entries it uses.
  pairwise.resize(study.members.size());
  isChild.resize(study.members.size());
}

void ParentPairsMode::scoreChildren() {
  const RunOptions& options = context.getOptions();
  // As with -L, the calibration describes the study, not the window.
  const bool wholeStudy = !options.readCalibration;
  const long long first = wholeStudy ? 0 : options.first;
  const long long last = wholeStudy ? INT_MAX : options.last;
  std::ifstream in;
  KESTO::openInput(in, options.pairsFile);
  LineBlockReader lines(in, options.pairsFile, reader.maxIndividualLineLength());
  const int numSites = static_cast<int>(study.altFreqs.size());
  long long childrenScored = 0;
  ProgressLine progress;
  const long long recordsRead =
      BothParentsInference::forEachChild(lines, first, last, numSites, [&](Individual& child, long long recordIndex) {
        // The window test uses the options even when first and last were widened. Children outside
        // it still add to studyStats and studyRelatives but are not written.
        const bool inWindow = recordIndex >= options.first && recordIndex <= options.last;
        ScoredChild scored = scoreChild(child, inWindow);
        if (inWindow) scoredChildren.push_back(std::move(scored));
        // The count covers every child scored, including those outside the window.
        if (progress.isEnabled()) progress.show("kinora: " + std::to_string(++childrenScored) + " child(ren) scored");
      });
  progress.clear();
  KESTO::checkRead(in, options.pairsFile);
  // The report is skipped when options.last is negative.
  if (recordsRead == 0 && options.last >= 0) BothParentsMode::reportNoChildren(std::cerr, options.pairsFile);
}

ScoredChild ParentPairsMode::scoreChild(const Individual& child, bool inWindow) {
  const LinearGenotype childLoci = LinearGenotype::fromLinear(child.getGenotype());
  // Every record with the child's ID is the child, not a candidate.
  Population& population = context.getPopulation();
  // Every population record with the child's ID is flagged, so a duplicate of the child is never
  // taken as its own candidate parent.
  for (int i = 0; i < population.size(); ++i) isChild[i] = population[i]->getID() == child.getID();
  scorer->setChild(childLoci);
  const RunOptions& options = context.getOptions();
  // At least two pairs are kept so key_margin can compare the best with the runner-up. With
  // posteriors, numContenders pairs are kept: 5 contenders gives 5, otherwise 2.
  const int kept = std::max(2, options.emitPosteriors ? options.numContenders : 0);
  ScoredChild scored;
  scored.childID = child.getID();
  scored.top = search->best(*scorer, isChild, kept, context.workers());
  // Sample sizes grow only for written children. Each pair whose members are both not the child
  // adds its site count from pairSites.
  if (inWindow) {
    const std::vector<int>& sites = search->pairSites();
    for (int i = 0; i < pairs->numIndividuals(); ++i)
      for (long p = pairs->rowBegin(i); p < pairs->rowBegin(i + 1); ++p)
        if (!isChild[i] && !isChild[pairs->second(p)]) context.getSampleSizes().add(sites[p]);
  }
  scored.stat = ParentPairSearch::statistic(scored.top);
  // These NaNs stay in place when the search finds no pair.
  scored.deficit = std::nan("");
  scored.firstKey = scored.secondKey = std::nan("");
  if (!scored.top.empty()) {
    const RankedPair& best = scored.top[0];
    scored.deficit = scorer->windowDeficit(study.members[best.first], study.members[best.second], *windows);
  }
  readRelatives(childLoci, scored);
  // Pushed for every child scored, whether or not it is in the window, because the calibration
  // summary uses all of them.
  studyStats.push_back(scored.stat);
  return scored;
}

void ParentPairsMode::readRelatives(const LinearGenotype& child, ScoredChild& scored) {
  const int numMembers = static_cast<int>(study.members.size());
  // Each worker writes only pairwise[i], so the parallel scoring has no shared writes. Non-members
  // and the child's records keep their old scores and are skipped below.
  context.workers().forEach(numMembers, [&](int i) {
    if (inSomePair[i] && !isChild[i]) pairwiseScorer->score(study.members[i], child, pairwise[i]);
  });
  // -1 marks that there is no best pair. The keys then stay NaN.
  const int bestFirst = scored.top.empty() ? -1 : scored.top[0].first;
  const int bestSecond = scored.top.empty() ? -1 : scored.top[0].second;
  if (bestFirst >= 0) {
    scored.firstKey = pairwise[bestFirst].key;
    scored.secondKey = pairwise[bestSecond].key;
  }
  FamilyCounts counts;
  int candidates = 0;
  // candidates counts every pair member that is not the child, best pair included. Only the others
  // are classified.
  for (int i = 0; i < numMembers; ++i) {
    if (!inSomePair[i] || isChild[i]) continue;
    ++candidates;
    if (i == bestFirst || i == bestSecond) continue;
    const ParentChildScore& score = pairwise[i];
    const int alternative = score.alternative();
    // A relative is counted in at most one class. It is offspring when its PW_PO LOD matches or
    // beats its alternative's and reaches MIN_LOD. Otherwise it is full sib or second degree when
    // that is the alternative and its LOD reaches MIN_LOD. Anything else is not counted.
    if (score.lod[PW_PO] >= score.lod[alternative] && score.lod[PW_PO] >= FamilyCounts::MIN_LOD)
      ++counts.offspring;
    else if (alternative == PW_FS && score.lod[PW_FS] >= FamilyCounts::MIN_LOD)
      ++counts.fullSibs;
    else if (alternative == PW_SECOND && score.lod[PW_SECOND] >= FamilyCounts::MIN_LOD)
      ++counts.secondDegree;
  }
  studyRelatives.push_back(counts);
  studyCandidates += candidates;
}

void ParentPairsMode::calibrate() {
  const RunOptions& options = context.getOptions();
  // The per-child mean of candidates is rounded. A result of 0 asks for no pseudo-pairs.
  const int candidateCount = StudyCalibration::roundedMean(studyCandidates, studyRelatives.size());
  calibration = StudyCalibration::obtain(
      context, StudyCalibration::identity(context, study.positions, CalibrationFile::PARENT_PAIRS),
      candidateCount > 0 ? options.calibration.pseudoPairs : 0,
      [&](const std::vector<const int*>& depthDonors, CalibrationProgress& progress) {
        // The simulation plants the relative counts seen in the real children, using the given
        // depth donors. It is summarised against studyStats with the parent-pair veto.
        ParentPairCalibration simulation(model, study.altFreqs, study.positions, depthDonors, candidateCount,
                                         studyRelatives, options.calibration);
        return CalibrationSummary(simulation.run(context.workers(), &progress), candidateCount, studyStats,
                                  CalibrationSummary::PARENT_PAIR_VETO);
      });
}

void ParentPairsMode::writeHeader(std::ostream& out) const {
  const CalibrationSettings& settings = context.getOptions().calibration;
  StudyCalibration::writeThresholds(out, calibration, settings, "pseudo-children", "mean_relatives");
  // 14 tab-separated columns, matching the result lines below.
  out << "#child\tparent1\tparent2\tLOD_parents\tkey\tkey_margin\talternative\tLLR_alt\tsites\twindow_deficit\t"
         "p_parents\tcall\tkey_parent1\tkey_parent2"
      << std::endl;
}

void ParentPairsMode::writeResultLine(const ScoredChild& child, std::ostream& out) const {
  out << child.childID << '\t';
  if (child.top.empty()) {
    // Ten NA columns cover parent1 through p_parents. With call "none" and the two key columns,
    // the line fills all 14 columns.
    for (int column = 0; column < 10; ++column) out << NOT_AVAILABLE << '\t';
    out << "none\t" << NOT_AVAILABLE << '\t' << NOT_AVAILABLE << std::endl;
    return;
  }
  const RankedPair& best = child.top[0];
  const PairHypothesisScore& score = best.score;
  // With keys 12.5 and 9.0 for the first two pairs, the margin is 3.5. It is NaN when only one
  // pair was kept.
  const double margin = child.top.size() >= 2 ? score.key - child.top[1].score.key : std::nan("");
  const int alternative = score.alternative();
  Population& population = context.getPopulation();
  // LLR_alt is the best pair's LOD_parents minus its LOD under the strongest alternative. The call
  // is given NaN as its third argument.
  out << population[best.first]->getID() << '\t' << population[best.second]->getID() << '\t'
      << NumberOrNA{score.lod[PAIR_PARENTS]} << '\t' << NumberOrNA{score.key} << '\t' << NumberOrNA{margin} << '\t'
      << pairHypothesisName(alternative) << '\t' << NumberOrNA{score.lod[PAIR_PARENTS] - score.lod[alternative]} << '\t'
      << score.sites << '\t' << NumberOrNA{child.deficit} << '\t' << NumberOrNA{calibration.pFather(child.stat)} << '\t'
      << calibration.call(child.stat, child.deficit, std::nan("")) << '\t' << NumberOrNA{child.firstKey} << '\t'
      << NumberOrNA{child.secondKey} << std::endl;
}

void ParentPairsMode::writePairLines(const ScoredChild& child, std::ostream& out) const {
  const RunOptions& options = context.getOptions();
  if (!options.emitPosteriors) return;
  Population& population = context.getPopulation();
  // At most numContenders ranks are written, fewer if the search kept fewer. Each line starts with
  // a tab, which sets it apart from result lines.
  for (int r = 0; r < options.numContenders && r < static_cast<int>(child.top.size()); ++r)
    out << "\tpair\t" << r << '\t' << NumberOrNA{child.top[r].score.key} << '\t'
        << NumberOrNA{child.top[r].score.lod[PAIR_PARENTS]} << '\t' << population[child.top[r].first]->getID() << '\t'
        << population[child.top[r].second]->getID() << std::endl;
}
