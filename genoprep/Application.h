#ifndef GENOPREP_APPLICATION_H
#define GENOPREP_APPLICATION_H

#include "genoprep/BufferedTextFile.h"
#include "genoprep/RunParameters.h"
#include "genoprep/VcfReader.h"

namespace genoprep {

/**
 * The converter: reads a VCF file once and writes the population file,
 * "chrom.txt" and the distance summary.
 */
class Application {
public:
  /**
   * Runs genoprep <in.vcf> <pseudocount> <out.txt> <min-distance>
   * <max-distance> <max-#sites>. @return 0; every failure is thrown.
   */
  int main(int argc, char** argv);

private:
  /**
   * Throws, before anything is created or truncated, when out.txt or
   * "chrom.txt" is the input file, or when the two outputs are one file.
   */
  static void refuseOverwritingInputs(const RunParameters& parameters);
  /**
   * Writes the population file and the chromosome table; out.txt is closed
   * last, once the table is complete. A table that fails is left empty.
   */
  static void writeOutputs(BufferedTextFile& population, const VcfReader& reader);
  /**
   * One warning line each: an output without individuals; sites that are not biallelic SNPs with PL; sites whose
   * AF was written as missing.
   */
  static void warnAboutTheResult(const RunParameters& parameters, const VcfReader& reader);
};

}  // namespace genoprep

#endif
