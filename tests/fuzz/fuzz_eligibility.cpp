// kinora's eligibility list (-e) on a fuzzed list, against the fixed
// population: the list is read, asked about every pair of IDs, and used for
// the fixed pair's inference.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "kinora/run/Application.h"
#include "popfile/KinReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string listFile = fuzzsupport::writeScratchFile("fuzzed-list.txt", fuzzsupport::inputText(data, size));
  KinReader reader;
  Application application;
  fuzzsupport::runAllowingUserErrors([&] {
    application.startUp(fuzzsupport::fixedPopulationPath(), reader, true, listFile);
    Population& population = application.getPopulation();
    for (int i = 0; i < population.size(); ++i)
      for (int j = 0; j < population.size(); ++j)
        application.areEligibleMates(population[i]->getID(), population[j]->getID());
    application.areEligibleMates("Stranger", population[0]->getID());
    application.inferFather(fuzzsupport::fixedPairsPath(), reader, 0, INT_MAX, 0);
  });
  return 0;
}
