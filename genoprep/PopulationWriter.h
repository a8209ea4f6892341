#ifndef GENOPREP_POPULATIONWRITER_H
#define GENOPREP_POPULATIONWRITER_H

#include "KESTO/Map.h"
#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "genoprep/SampleColumn.h"
#include "genoprep/LocusInfo.h"
#include "genoprep/BufferedTextFile.h"

namespace genoprep {

/** Chromosome name to number, ordered by the bytes of the names. */
typedef KESTO::Map<KESTO::String, int> ChromosomeNumbers;

/** Writes what the VCF reading collected: the population file and the chromosome table. */
class PopulationWriter {
public:
  /**
   * Writes the loci line and one individual line per sample. Chromosomes are
   * numbered from 1 in the order they first occur among the sites; numbers
   * receives them.
   */
  static void writePopulation(BufferedTextFile& out, const KESTO::Vector<LocusInfo>& sites,
                              const KESTO::Vector<SampleColumn>& samples,
                              const KESTO::Vector<KESTO::String>& sampleNames, ChromosomeNumbers& numbers);

  /** Writes one "name\tnumber" line per chromosome, sorted by name. */
  static void writeChromosomeTable(BufferedTextFile& out, const ChromosomeNumbers& numbers);

private:
  static void writeLociLine(BufferedTextFile& out, const KESTO::Vector<LocusInfo>& sites, ChromosomeNumbers& numbers);
  static void writeIndividual(BufferedTextFile& out, const KESTO::String& name, const SampleColumn& sample);
};

}  // namespace genoprep

#endif
