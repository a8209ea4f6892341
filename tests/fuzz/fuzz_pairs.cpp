// kinora's pairs driver on a fuzzed pairs file, against the fixed population:
// the "mother-child:" records, the mother's and child's individual lines, the
// scoring and the result lines.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "kinora/run/Application.h"
#include "popfile/KinReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string pairsFile = fuzzsupport::writeScratchFile("fuzzed-pairs.txt", fuzzsupport::inputText(data, size));
  KinReader reader;
  Application application;
  fuzzsupport::runAllowingUserErrors([&] {
    application.startUp(fuzzsupport::fixedPopulationPath(), reader, false, "");
    application.inferFather(pairsFile, reader, 0, INT_MAX, 0);
  });
  return 0;
}
