/*
 * Holds a mother-child pair's scored hits and writes its output lines. setHits stores the hits
 * with their log-sum, and rank sorts them, sets the margin and resets significance. Both writers
 * print candidates through their population index, with the log-sum as the common normaliser.
 */
#include "kinora/father/FatherPair.h"

#include <cmath>

#include "KESTO/InternalError.h"
#include "KESTO/SumLogProbs.h"
#include "kinora/run/ResultColumn.h"
#include "kinora/run/ResultLines.h"
#include "kinora/scoring/HitRanking.h"

// The references bind to the objects before the pointers move. Moving a unique_ptr leaves the
// object where it is, so the references stay valid while the pair owns it.
FatherPair::FatherPair(std::unique_ptr<Individual> mother, std::unique_ptr<Individual> child)
    : mother(*mother), child(*child) {
  ownedMother = std::move(mother);
  ownedChild = std::move(child);
}

namespace {

ResultLines::IdWriter idWriter(const Population& population) {
  // The lambda holds population by reference, so the writer is used only within the write calls
  // below.
  return [&population](std::ostream& out, int index) { out << population[index]->getID(); };
}

}  // namespace

void FatherPair::setHits(KESTO::Vector<Hit>&& scored) {
  hits = std::move(scored);
  KESTO::Vector<float> scores;
  scores.reserve(hits.size());
  for (const Hit& hit : hits) scores.push_back(hit.score);
  // This is computed over all hits before rank sorts them, for use by writeBest and
  // writePosteriorLines.
  logSum = KESTO::sumLogProbs(scores);
}

void FatherPair::rank() {
  sortHitsDescending(hits);
  if (!hits.empty() && static_cast<float>(hits[0].count) < 0) INTERNAL_ERROR("kinora");
  // For example, scores -10.2 and -12.0 give a margin of 1.8. Fewer than two hits give NaN, which
  // prints as NA.
  margin = hits.size() >= 2 ? hits[0].score - hits[1].score : NOT_A_NUMBER;
  significance = NOT_A_NUMBER;
}

void FatherPair::writeResultLine(std::ostream& out, const Population& population, bool withSignificance) const {
  out << mother.getID() << '\t' << child.getID() << '\t';
  ResultLines::writeBest(out, hits, logSum, 1, idWriter(population));
  out << '\t' << NumberOrNA{margin};
  if (withSignificance) out << '\t' << NumberOrNA{significance};
  out << std::endl;
}

void FatherPair::writePosteriorLines(std::ostream& out, const Population& population, int lines) const {
  ResultLines::writePosteriorLines(out, hits, logSum, lines, idWriter(population));
}
