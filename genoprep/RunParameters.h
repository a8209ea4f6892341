#ifndef GENOPREP_RUNPARAMETERS_H
#define GENOPREP_RUNPARAMETERS_H

#include <ostream>

#include "KESTO/CommandLine.h"
#include "KESTO/String.h"

namespace genoprep {

/** The six positional arguments of a run, "." selecting a default where one exists. */
struct RunParameters {
  KESTO::String vcfPath;
  float pseudocount;
  KESTO::String outPath;
  int minDistance;
  int maxDistance;
  int maxSites;

  static constexpr int DEFAULT_MIN_DISTANCE = 0;
  static constexpr int DEFAULT_MAX_DISTANCE = 1410065408;
  static constexpr int DEFAULT_MAX_SITES = 1000000000;

  /**
   * Reads arguments 0 to 5 of commandLine; the caller has checked that there
   * are six. Numbers are read leniently, as strtod and strtol read them; one
   * that does not read completely (or, the pseudocount, is lost in single
   * precision) gets one line on warnings: genoprep: <name>: "<text>" read as <value>.
   */
  static RunParameters fromCommandLine(const KESTO::CommandLine& commandLine, std::ostream& warnings);
};

}  // namespace genoprep

#endif
