#ifndef MODEL_INDIVIDUAL_H
#define MODEL_INDIVIDUAL_H

#include <ostream>

#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "model/Genotype.h"

/** One sampled animal: its ID, its loci and its read depth at every site. */
class Individual {
public:
  Individual() {}
  explicit Individual(const KESTO::String& id) : id(id) {}

  KESTO::String& getID() { return id; }
  const KESTO::String& getID() const { return id; }
  Genotype& getGenotype() { return genotype; }
  const Genotype& getGenotype() const { return genotype; }
  KESTO::Vector<int>& getDepth() { return depth; }
  const KESTO::Vector<int>& getDepth() const { return depth; }
  void logify() { genotype.logify(); }
  /** ID, tab, then per site "Z" or "p0,p1,p2,depth", each followed by a tab. */
  void printOn(std::ostream& out) const;

private:
  KESTO::String id;
  Genotype genotype;
  KESTO::Vector<int> depth;
};

std::ostream& operator<<(std::ostream& out, const Individual& individual);

#endif
