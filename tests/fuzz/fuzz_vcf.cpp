// genoprep's VCF line loop on a fuzzed file (plain or compressed), then the
// population file it writes, which kinora must always read back.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "FuzzInput.h"
#include "genoprep/BufferedTextFile.h"
#include "genoprep/PopulationWriter.h"
#include "genoprep/RunParameters.h"
#include "genoprep/VcfLineSource.h"
#include "genoprep/VcfReader.h"
#include "kinora/run/Application.h"
#include "popfile/KinReader.h"

namespace {

/** @return whether the VCF converted; a refused input is a user error. */
bool convert(const std::string& vcfFile, const std::string& populationFile) {
  // Stays false when the lambda returns early or a user error ends it, so only a population file
  // that was actually written goes on to kinora.
  bool converted = false;
  fuzzsupport::runAllowingUserErrors([&] {
    // The pseudocount is fixed at 0.01 and the distance and site limits at their defaults, so only
    // the VCF text varies between inputs.
    genoprep::RunParameters parameters{vcfFile,
                                       0.01f,
                                       populationFile,
                                       genoprep::RunParameters::DEFAULT_MIN_DISTANCE,
                                       genoprep::RunParameters::DEFAULT_MAX_DISTANCE,
                                       genoprep::RunParameters::DEFAULT_MAX_SITES};
    genoprep::VcfLineSource source(vcfFile);
    genoprep::VcfReader reader(parameters, vcfFile);
    reader.readAll(source);
    source.close();
    if (reader.getSites().empty() || reader.getSamples().empty()) return;  // kinora refuses an empty population
    // The output file is opened only once the reader has found at least one site and one sample.
    genoprep::BufferedTextFile out(populationFile);
    genoprep::ChromosomeNumbers chromosomes;
    genoprep::PopulationWriter::writePopulation(out, reader.getSites(), reader.getSamples(), reader.getSampleNames(),
                                                chromosomes);
    out.close();
    converted = true;
  });
  return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string vcfFile = fuzzsupport::writeScratchFile("fuzzed.vcf", fuzzsupport::inputText(data, size));
  // Written empty first, so the path exists and whatever an earlier input converted is cleared
  // before this one.
  std::string populationFile = fuzzsupport::writeScratchFile("converted.txt", "");
  // A refused VCF ends the input here; kinora only starts on what genoprep wrote.
  if (!convert(vcfFile, populationFile)) return 0;
  KinReader reader;
  Application application;
  // Unlike runAllowingUserErrors, a user error here is a fault: a file genoprep wrote must load,
  // so any thrown message aborts with the message.
  try {
    application.startUp(populationFile, reader, false, "");
  } catch (const std::string& message) {
    fuzzsupport::reportFault("kinora refuses what genoprep wrote", message.c_str());
  } catch (const char* message) {
    fuzzsupport::reportFault("kinora refuses what genoprep wrote", message);
  }
  return 0;
}
