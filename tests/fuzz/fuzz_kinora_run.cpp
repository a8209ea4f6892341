// One whole kinora run, as the command line starts it, on a fuzzed first
// file (the pairs file, or the children file with -b) against the fixed
// population. The input's first line holds the options; the rest is the
// first file. Only options that read the given files are passed on: -m, -b,
// -s, -L, -f N, -l N, -p N, -t N (at most 4 threads), -n N (at most 5
// replicates), the settings of -L (-E -P -C -R -k -d; -C at most 20
// pseudo-pairs, and 8 when -L comes without -C, to keep each run short),
// -O and -I (one scratch calibration file, written and read by turns),
// -e (with the fixed eligibility list) and -w (to a scratch file, or, as
// "-w pairs", to the first file itself, which must be refused); other words
// are dropped.

#include <getopt.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "kinora/run/Application.h"

namespace {

const double MAX_REPLICATES = 5;
const double MAX_THREADS = 4;
const double MAX_PSEUDO_PAIRS = 20;
const char* const CHEAP_PSEUDO_PAIRS = "8";

/** @return the scratch calibration file that -O writes and -I reads, created empty once. */
const std::string& calibrationPath() {
  static const std::string path = fuzzsupport::writeScratchFile("fuzzed-run-calibration.txt", "");
  return path;
}

/** @return the largest value each option's number may have in a short run, or 0 for no bound. */
double boundOf(const std::string& option) {
  if (option == "-n") return MAX_REPLICATES;
  if (option == "-t") return MAX_THREADS;
  if (option == "-C") return MAX_PSEUDO_PAIRS;
  return 0;
}

bool takesNumber(const std::string& word) {
  static const std::string NUMBER_OPTIONS[] = {"-f", "-l", "-p", "-n", "-t", "-E", "-P", "-C", "-R", "-k", "-d"};
  for (const std::string& option : NUMBER_OPTIONS)
    if (word == option) return true;
  return false;
}

/**
 * @param firstFile  the path the first file is written to (-w pairs names it)
 * @return the options of the first line, or false where the run would be too long.
 */
bool readOptions(const std::string& line, const std::string& firstFile, std::vector<std::string>& options) {
  std::istringstream words(line);
  std::string word;
  bool relationships = false, pseudoPairsGiven = false;
  while (words >> word) {
    if (word == "-m" || word == "-b" || word == "-s" || word == "-L") {
      options.push_back(word);
      relationships = relationships || word == "-L";
    } else if (word == "-e") {
      options.push_back(word);
      options.push_back(fuzzsupport::fixedEligibilityListPath());
    } else if (word == "-O" || word == "-I") {
      // One scratch calibration file: a run reads what an earlier run wrote.
      options.push_back(word);
      options.push_back(calibrationPath());
    } else if (word == "-w") {
      std::string target;
      if (!(words >> target)) break;
      options.push_back(word);
      options.push_back(target == "pairs" ? firstFile : fuzzsupport::writeScratchFile("fuzzed-run-sizes.txt", ""));
    } else if (takesNumber(word)) {
      std::string value;
      if (!(words >> value)) break;
      double bound = boundOf(word);
      if (bound > 0 && !(std::strtod(value.c_str(), nullptr) <= bound)) return false;
      pseudoPairsGiven = pseudoPairsGiven || word == "-C";
      options.push_back(word);
      options.push_back(value);
    }
  }
  if (relationships && !pseudoPairsGiven) {
    options.push_back("-C");
    options.push_back(CHEAP_PSEUDO_PAIRS);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = fuzzsupport::inputText(data, size);
  size_t lineEnd = input.find('\n');
  std::vector<std::string> arguments{"kinora"};
  std::string firstFile = fuzzsupport::writeScratchFile("fuzzed-run-pairs.txt", "");
  if (!readOptions(input.substr(0, lineEnd), firstFile, arguments)) return 0;
  std::string pairs = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);
  arguments.push_back(fuzzsupport::writeScratchFile("fuzzed-run-pairs.txt", pairs));
  arguments.push_back(fuzzsupport::fixedPopulationPath());

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  optind = 0;  // getopt starts afresh for every run in this process
  Application application;
  fuzzsupport::runAllowingUserErrors([&] { application.main(static_cast<int>(arguments.size()), argv.data()); });
  return 0;
}
