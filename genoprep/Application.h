#ifndef GENOPREP_APPLICATION_H
#define GENOPREP_APPLICATION_H

#include "KESTO/Regex.h"

namespace genoprep {

/**
 * The converter: reads a VCF file once and writes the population file,
 * "chrom.txt" and the distance summary.
 */
class Application {
public:
  Application();

  /**
   * Runs genoprep <in.vcf> <pseudocount> <out.txt> <min-distance>
   * <max-distance> <max-#sites>. @return 0; every failure is thrown.
   */
  int main(int argc, char** argv);

private:
  KESTO::Regex alleleFreqPattern;
};

}  // namespace genoprep

#endif
