// One whole kinora father-inference run, as the command line starts it, on a
// fuzzed pairs file against the fixed population. The input's first line
// holds the options; the rest is the pairs file. Only options that read the
// given files and write standard output are passed on: -m, -f N, -l N, -p N,
// -n N (at most 5 replicates, to keep each run short) and -e (with the fixed
// eligibility list); other words are dropped.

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

/** @return the options of the first line, or false where the run would be too long. */
bool readOptions(const std::string& line, std::vector<std::string>& options) {
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    if (word == "-m") {
      options.push_back(word);
    } else if (word == "-e") {
      options.push_back(word);
      options.push_back(fuzzsupport::fixedEligibilityListPath());
    } else if (word == "-f" || word == "-l" || word == "-p" || word == "-n") {
      std::string value;
      if (!(words >> value)) break;
      if (word == "-n" && !(std::strtod(value.c_str(), nullptr) <= MAX_REPLICATES)) return false;
      options.push_back(word);
      options.push_back(value);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = fuzzsupport::inputText(data, size);
  size_t lineEnd = input.find('\n');
  std::vector<std::string> arguments{"kinora"};
  if (!readOptions(input.substr(0, lineEnd), arguments)) return 0;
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
