/*
 * Turns the six positional arguments into a RunParameters, reading the numbers leniently through
 * KESTO and sending any warning lines to the caller's stream. Paths are taken as given; "."
 * selects the default for the three integer limits, but not for the pseudocount.
 */
#include "genoprep/RunParameters.h"

#include <cmath>
#include <sstream>

#include "KESTO/LenientNumber.h"

namespace genoprep {

namespace {

const char* const PROGRAM = "genoprep";

int readIntArgument(const KESTO::String& argument, int defaultValue, const char* name, std::ostream& warnings) {
  // Only the exact text "." selects the default; any other text, even an empty one, goes to the
  // lenient reader.
  if (argument == ".") return defaultValue;
  return KESTO::lenientInt32(argument, PROGRAM, name, warnings);
}

// A number that reads completely as a double may still be lost on the way
// to single precision: 1e40 becomes infinite, 1e-50 becomes 0.
float readPseudocount(const KESTO::String& argument, std::ostream& warnings) {
  // The warning is gathered in its own stream first, so the single-precision check below can see
  // whether the lenient reader already warned and then adds no second line.
  std::ostringstream warning;
  double value = KESTO::lenientDouble(argument, PROGRAM, "pseudocount", warning);
  float pseudocount = static_cast<float>(value);
  // For example, "1e-50" reads completely as a double but becomes 0.0f, so it is reported as read
  // as 0; a written 0 is not reported.
  if (warning.str().empty() && (std::isinf(pseudocount) || (pseudocount == 0.0f && value != 0.0))) {
    warning << PROGRAM << ": pseudocount: \"" << argument << "\" read as " << pseudocount << std::endl;
  }
  warnings << warning.str() << std::flush;
  return pseudocount;
}

}  // namespace

RunParameters RunParameters::fromCommandLine(const KESTO::CommandLine& commandLine, std::ostream& warnings) {
  RunParameters parameters;
  // The arguments are read in order 0 to 5, so the warnings come out in argument order.
  parameters.vcfPath = commandLine.arg(0);
  parameters.pseudocount = readPseudocount(commandLine.arg(1), warnings);
  parameters.outPath = commandLine.arg(2);
  parameters.minDistance = readIntArgument(commandLine.arg(3), DEFAULT_MIN_DISTANCE, "min-distance", warnings);
  parameters.maxDistance = readIntArgument(commandLine.arg(4), DEFAULT_MAX_DISTANCE, "max-distance", warnings);
  parameters.maxSites = readIntArgument(commandLine.arg(5), DEFAULT_MAX_SITES, "max-#sites", warnings);
  return parameters;
}

}  // namespace genoprep
