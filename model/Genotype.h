#ifndef MODEL_GENOTYPE_H
#define MODEL_GENOTYPE_H

#include "KESTO/Vector.h"
#include "model/Locus.h"

/** The loci of one individual, one per site in site order. */
class Genotype {
public:
  Genotype() {}

  int getNumLoci() const { return static_cast<int>(loci.size()); }
  Locus& operator[](int i) { return loci[i]; }
  const Locus& operator[](int i) const { return loci[i]; }
  /** Grows with missing loci or drops the loci from n on. */
  void resize(int n) { loci.resize(n); }
  void logify();
  Locus* data() { return loci.data(); }
  const Locus* data() const { return loci.data(); }

private:
  KESTO::Vector<Locus> loci;
};

#endif
