#ifndef TOOLS_VCFWRITER_H
#define TOOLS_VCFWRITER_H

#include <ostream>
#include <string>
#include <vector>

#include "tools/SimulatedSite.h"

/**
 * Writes simulated sites as a VCF 4.2 file with FORMAT GT:PL:DP, as a
 * variant caller would: the GT is the call (the genotype with PL 0), and a
 * sample without reads is written "./.".
 */
class VcfWriter {
public:
  explicit VcfWriter(std::ostream& out) : out(out) {}

  /**
   * @param source text of the ##source line (the command that made the file)
   * @param chromosomeNames one ##contig line each, with the matching length
   */
  void writeHeader(const std::string& source, const std::vector<std::string>& chromosomeNames,
                   const std::vector<int>& chromosomeLengths, const std::vector<std::string>& sampleIds);

  void writeRecord(const std::string& chromosomeName, const SimulatedSite& site);

private:
  void appendSample(int depth, const int* pl);

  std::ostream& out;
  std::string line;  // reused for every record
};

#endif
