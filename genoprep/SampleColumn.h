#ifndef GENOPREP_SAMPLECOLUMN_H
#define GENOPREP_SAMPLECOLUMN_H

#include "KESTO/Vector.h"
#include "readmodel/Triple.h"

namespace genoprep {

/**
 * The converter's record of one sample column: one triple and one read depth
 * per kept site, each list contiguous so that a sample's line is written in
 * one sequential pass.
 */
struct SampleColumn {
  KESTO::Vector<Triple> triples;
  KESTO::Vector<int> depths;
};

}  // namespace genoprep

#endif
