#include "KESTO/CommandLine.h"

#include <unistd.h>

namespace KESTO {

CommandLine::CommandLine(int argc, char** argv, const char* optionString) : argc(argc), argv(argv) {
  loopThroughOptions(optionString);
}

// The scanner's position (optind) is the C library's global state and is used
// as the program start left it: a second scan in one process continues there.
void CommandLine::loopThroughOptions(const char* optionString) {
  int returned;
  while ((returned = getopt(argc, argv, optionString)) != -1) {
    char letter = static_cast<char>(returned);
    flags[letter] = true;
    if (takesParameter(letter, optionString)) parameters[letter] = String(optarg);
  }
  for (int i = optind; i < argc; ++i) args.push_back(String(argv[i]));
}

bool CommandLine::takesParameter(char letter, const char* optionString) {
  for (const char* p = optionString; *p != '\0'; ++p)
    if (*p == letter) return p[1] == ':';
  return false;
}

bool CommandLine::option(char letter) const { return flags.isDefined(letter); }

String CommandLine::optParm(char letter) const {
  Map<char, String>::const_iterator parameter = parameters.find(letter);
  return parameter == parameters.end() ? String() : parameter->second;
}

}  // namespace KESTO
