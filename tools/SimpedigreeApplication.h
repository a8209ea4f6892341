#ifndef TOOLS_SIMPEDIGREEAPPLICATION_H
#define TOOLS_SIMPEDIGREEAPPLICATION_H

#include <string>

#include "tools/SimulationSettings.h"

/**
 * simpedigree: simulates a pedigree sequenced at low depth and writes the
 * VCF, the truth table and, on request, the table of mother and child IDs.
 */
class SimpedigreeApplication {
public:
  /**
   * Runs the program on its command line.
   * @return 0 on success; every failure is thrown as a std::exception whose
   *         text is the complete message for the user
   */
  int main(int argc, char** argv);

  /** @return the usage text with the defaults of SimulationSettings. */
  static std::string usage();

private:
  /** @return false when only the help text was asked for. */
  bool parseOptions(int argc, char** argv);
  std::string sourceLine() const;
  void writeOutputs() const;

  SimulationSettings settings;
  std::string vcfPath = "simulated.vcf";
  std::string truthPath = "truth.tsv";
  std::string pairsPath;  // empty: no pairs table
};

#endif
