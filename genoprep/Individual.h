#ifndef GENOPREP_INDIVIDUAL_H
#define GENOPREP_INDIVIDUAL_H

#include "KESTO/Vector.h"
#include "genoprep/Triple.h"

namespace genoprep {

/**
 * The converter's record of one sample column: one triple and one read depth
 * per kept site, each list contiguous so that a sample's line is written in
 * one sequential pass.
 */
struct Individual {
  KESTO::Vector<Triple> triples;
  KESTO::Vector<int> depths;
};

}  // namespace genoprep

#endif
