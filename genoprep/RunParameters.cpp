#include "genoprep/RunParameters.h"

#include <cstdlib>

#include "KESTO/NumberText.h"

namespace genoprep {

namespace {

int readIntArgument(const KESTO::String& argument, int defaultValue) {
  if (argument == ".") return defaultValue;
  return KESTO::toInt32(std::strtol(argument.c_str(), nullptr, 10));
}

}  // namespace

RunParameters RunParameters::fromCommandLine(const KESTO::CommandLine& commandLine) {
  RunParameters parameters;
  parameters.vcfPath = commandLine.arg(0);
  parameters.pseudocount = static_cast<float>(std::strtod(commandLine.arg(1).c_str(), nullptr));
  parameters.outPath = commandLine.arg(2);
  parameters.minDistance = readIntArgument(commandLine.arg(3), DEFAULT_MIN_DISTANCE);
  parameters.maxDistance = readIntArgument(commandLine.arg(4), DEFAULT_MAX_DISTANCE);
  parameters.maxSites = readIntArgument(commandLine.arg(5), DEFAULT_MAX_SITES);
  return parameters;
}

}  // namespace genoprep
