/*
 * Formats ranked hits as result columns. Each posterior is exp(score - logSum); for example, a
 * score of -3 with a logSum of -2.5 gives exp(-0.5), about 0.61.
 */
#include "kinora/run/ResultLines.h"

#include <cmath>

#include "KESTO/NarrowMath.h"
#include "kinora/run/ResultColumn.h"

void ResultLines::writeBest(std::ostream& out, const KESTO::Vector<Hit>& hits, float logSum, int idColumns,
                            const IdWriter& writeIds) {
  if (hits.empty()) {
    // Without a hit, writes idColumns + 2 NA columns: with one ID column, "NA\tNA\tNA".
    for (int column = 0; column < idColumns + 2; ++column) out << (column > 0 ? "\t" : "") << NOT_AVAILABLE;
    return;
  }
  const Hit& best = hits[0];
  float posterior = KESTO::expNarrowed(best.score - logSum);
  writeIds(out, best.index);
  // The count passes through float before double, so it prints as that float's value.
  out << '\t' << static_cast<double>(posterior) << '\t' << static_cast<double>(static_cast<float>(best.count));
}

void ResultLines::writePosteriorLines(std::ostream& out, const KESTO::Vector<Hit>& hits, float logSum, int lines,
                                      const IdWriter& writeIds) {
  // Stops at lines or at the number of hits, whichever is smaller.
  for (int r = 0; r < lines && r < static_cast<int>(hits.size()); ++r) {
    float difference = hits[r].score - logSum;
    out << "\tposterior\t" << r << '\t' << std::exp(static_cast<double>(difference)) << '\t';
    writeIds(out, hits[r].index);
    out << std::endl;
  }
}
