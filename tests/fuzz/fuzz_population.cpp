// The population-file reader and kinora's start-up on it: the loci line,
// the individual lines, the loci-count check and the conversion to logarithms.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "kinora/run/Application.h"
#include "popfile/KinReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string populationFile =
      fuzzsupport::writeScratchFile("fuzzed-population.txt", fuzzsupport::inputText(data, size));
  KinReader reader;
  Application application;
  fuzzsupport::runAllowingUserErrors([&] { application.startUp(populationFile, reader, false, ""); });
  return 0;
}
