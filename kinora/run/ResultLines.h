#ifndef KINORA_RESULTLINES_H
#define KINORA_RESULTLINES_H

#include <functional>
#include <ostream>

#include "KESTO/Vector.h"
#include "kinora/scoring/Hit.h"

/**
 * The columns of ranked hits that the father mode and -b print alike: the
 * best hit's IDs, its posterior over the ranked hits and its sites used, and
 * the posterior lines of the top hits. A hit is named by one ID (a father)
 * or two (a pair of parents).
 */
class ResultLines {
public:
  /** Writes the IDs of the hit with this index, tab-separated. */
  typedef std::function<void(std::ostream&, int)> IdWriter;

  /** IDs, posterior and sites used of hits[0]; "NA" in each of the idColumns + 2 columns without a hit. */
  static void writeBest(std::ostream& out, const KESTO::Vector<Hit>& hits, float logSum, int idColumns,
                        const IdWriter& writeIds);
  /** A line "\tposterior\t", rank, posterior and IDs for each of the first lines hits. */
  static void writePosteriorLines(std::ostream& out, const KESTO::Vector<Hit>& hits, float logSum, int lines,
                                  const IdWriter& writeIds);
};

#endif
