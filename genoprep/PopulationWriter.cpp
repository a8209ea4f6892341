/*
 * Writes the population file as one loci line followed by one tab-separated individual line per
 * sample, and writes the chromosome table from the numbers that the loci line assigned.
 * writePopulation has to run before writeChromosomeTable, since only writeLociLine fills numbers.
 */
#include "genoprep/PopulationWriter.h"

namespace genoprep {

void PopulationWriter::writePopulation(BufferedTextFile& out, const KESTO::Vector<LocusInfo>& sites,
                                       const KESTO::Vector<SampleColumn>& samples,
                                       const KESTO::Vector<KESTO::String>& sampleNames, ChromosomeNumbers& numbers) {
  writeLociLine(out, sites, numbers);
  // sampleNames is indexed alongside samples, so it must hold at least as many entries as samples.
  for (size_t i = 0; i < samples.size(); ++i) writeIndividual(out, sampleNames[i], samples[i]);
}

void PopulationWriter::writeLociLine(BufferedTextFile& out, const KESTO::Vector<LocusInfo>& sites,
                                     ChromosomeNumbers& numbers) {
  out.write("loci:\t", 6);
  // Numbering starts at 1 on every call; a chromosome already present in numbers keeps the number
  // it has.
  int nextNumber = 1;
  for (const LocusInfo& site : sites) {
    auto found = numbers.find(site.chromosome);
    // For sites on chr2, chr1, chr2, chr2 gets 1 and chr1 gets 2; the table, ordered by name, then
    // lists chr1 2 before chr2 1.
    if (found == numbers.end()) found = numbers.emplace(site.chromosome, nextNumber++).first;
    out.writeInt(found->second);
    out.write(':');
    out.writeInt(site.position);
    out.write(':');
    out.write(site.refBase);
    out.write(':');
    out.write(site.altBase);
    out.write(':');
    out.writeDouble(site.alleleFreq);
    out.write(':');
    out.writeDouble(site.quality);
    out.write('\t');
  }
  out.write('\n');
}

void PopulationWriter::writeIndividual(BufferedTextFile& out, const KESTO::String& name, const SampleColumn& sample) {
  out.write("individual ", 11);
  out.write(name);
  out.write('\t');
  for (size_t j = 0; j < sample.triples.size(); ++j) {
    const Triple& triple = sample.triples[j];
    // A missing triple is written as Z alone, with no depth.
    if (triple.isMissing()) {
      out.write("Z\t", 2);
      continue;
    }
    out.writePerMille(triple.p[0]);
    out.write(',');
    out.writePerMille(triple.p[1]);
    out.write(',');
    out.writePerMille(triple.p[2]);
    out.write(',');
    // depths[j] pairs with triples[j]; every field, the last one too, is followed by a tab before
    // the newline.
    out.writeInt(sample.depths[j]);
    out.write('\t');
  }
  out.write('\n');
}

void PopulationWriter::writeChromosomeTable(BufferedTextFile& out, const ChromosomeNumbers& numbers) {
  // The map's order is the order of the name bytes, not the order of the numbers.
  for (const auto& entry : numbers) {
    out.write(entry.first);
    out.write('\t');
    out.writeInt(entry.second);
    out.write('\n');
  }
}

}  // namespace genoprep
