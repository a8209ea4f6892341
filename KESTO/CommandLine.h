#ifndef KESTO_COMMANDLINE_H
#define KESTO_COMMANDLINE_H

#include "KESTO/Map.h"
#include "KESTO/String.h"
#include "KESTO/Vector.h"

namespace KESTO {

/**
 * Splits argv into single-letter options and positional arguments with the
 * C library's getopt (GNU behaviour: permutation, grouped flags, attached
 * parameters, "--", POSIXLY_CORRECT). Unknown options are recorded as '?'.
 */
class CommandLine {
public:
  CommandLine(int argc, char** argv, const char* optionString);

  void loopThroughOptions(const char* optionString);
  bool takesParameter(char letter, const char* optionString);
  int numArgs() const { return static_cast<int>(args.size()); }
  String arg(int i) const { return args[i]; }
  bool option(char letter) const;
  /** @return the option's parameter, "" when absent or a flag. */
  String optParm(char letter) const;

private:
  int argc;
  char** argv;
  Vector<String> args;
  Map<char, bool> flags;
  Map<char, String> parameters;
};

}  // namespace KESTO

#endif
