/*
 * Moves every locus of the individual to the natural-log scale.
 */
#include "model/Genotype.h"

void Genotype::logify() {
  for (Locus& locus : loci) locus.logify();
}
