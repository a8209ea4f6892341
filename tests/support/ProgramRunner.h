#ifndef TESTS_SUPPORT_PROGRAMRUNNER_H
#define TESTS_SUPPORT_PROGRAMRUNNER_H

#include <string>
#include <vector>

namespace testsupport {

/** What a finished program left: its exit status and its two output streams. */
struct ProgramResult {
  int status;       ///< the exit status; -1 where a signal ended the program, 127 where it could not start
  std::string out;  ///< everything written to standard output (when it was caught)
  std::string err;  ///< everything written to standard error
};

/**
 * Runs arguments[0] with the given arguments, without a shell: each argument reaches the program as it is,
 * quotes and blanks included. A name without '/' is searched in PATH.
 * @param directory the working directory of the program ("" keeps the current one)
 * @param inputPath the file read as standard input
 * @param outputPath where standard output goes (for example /dev/full); "" catches it in the result
 */
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& directory = "",
                         const std::string& inputPath = "/dev/null", const std::string& outputPath = "");

}  // namespace testsupport

#endif
