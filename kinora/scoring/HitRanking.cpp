/*
 * Sorts candidate hits by descending score through the library's VectorSorter, with a comparator
 * that looks at the score alone; the index and count of a hit play no part in ordering ties.
 */
#include "kinora/scoring/HitRanking.h"

#include "KESTO/Comparator.h"
#include "KESTO/VectorSorter.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/** Orders hits by score only. */
class PairComp : public KESTO::Comparator<Hit> {
public:
  bool equal(Hit& a, Hit& b) override { return a.score == b.score; }
  bool greater(Hit& a, Hit& b) override { return a.score > b.score; }
  bool less(Hit& a, Hit& b) override { return a.score < b.score; }
};
#pragma GCC diagnostic pop

}  // namespace

void sortHitsDescending(KESTO::Vector<Hit>& hits) {
  PairComp comparator;
  KESTO::VectorSorter<Hit> sorter(hits, comparator);
  sorter.sortDescendInPlace();
}
