/*
 * Gives the fuzz targets one scratch directory per process, writes the fixed population, pairs and
 * eligibility files into it, and reports a fault by printing to standard error and aborting.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

#include "tests/kinora/FiveSiteFixture.h"
#include "tests/support/ScratchDirectory.h"

namespace fuzzsupport {

namespace {

const testsupport::ScratchDirectory& scratchDirectory() {
  // A function-local static: the directory is made on first use and shared by every later write in
  // this process.
  static const testsupport::ScratchDirectory directory;
  return directory;
}

}  // namespace

std::string writeScratchFile(const std::string& name, const std::string& text) {
  return scratchDirectory().write(name, text);
}

const std::string& fixedPopulationPath() {
  using namespace kinoratest;
  // Built on the first call only; later calls return the same path without writing the file again.
  static const std::string path = writeScratchFile(
      "population.txt",
      populationText(FIVE_SITES, {MOTHER, CHILD, CANDIDATES[0], CANDIDATES[1], CANDIDATES[2], CANDIDATES[3]}));
  return path;
}

const std::string& fixedPairsPath() {
  using namespace kinoratest;
  static const std::string path = writeScratchFile("pairs.txt", pairText(MOTHER, CHILD));
  return path;
}

const std::string& fixedEligibilityListPath() {
  static const std::string path = writeScratchFile("eligible.txt", "M F1\nM F2\nF3 M\n");
  return path;
}

void reportFault(const char* kind, const char* what) {
  std::fprintf(stderr, "fuzz target: %s: %s\n", kind, what);
  std::abort();
}

}  // namespace fuzzsupport
