#ifndef TESTS_GENOPREP_RUNPROGRAM_H
#define TESTS_GENOPREP_RUNPROGRAM_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/** What a finished program left: its exit status and its two output streams. */
struct ProgramResult {
  int status;
  std::string out;
  std::string err;
};

/**
 * Runs arguments[0] (searched in PATH) with the given arguments in directory,
 * standard input from inputPath (or /dev/null), without a shell. Standard
 * output and error are caught in files beside scratch.
 */
inline ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& directory,
                                const std::string& scratch, const std::string& inputPath = "/dev/null") {
  std::string outPath = scratch + ".stdout";
  std::string errPath = scratch + ".stderr";
  pid_t child = fork();
  if (child == 0) {
    int in = open(inputPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  };
  return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outPath), slurp(errPath)};
}

#endif
