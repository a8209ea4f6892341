/*
 * Runs a program as a child process and returns its exit status and output. runProgram builds a
 * null-terminated argv and opens two temporary files for standard output and error. It then forks.
 * In the child, startChild opens the input, redirects streams 0 to 2, changes directory and execs.
 * The parent waits, then reads both files back from their start. Status 127 comes from the child
 * when any step before exec fails or exec returns.
 */
#include "ProgramRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// Lets unique_ptr fclose the file; a tmpfile file is deleted when it is closed.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

/** An unnamed file that disappears when closed: the child's output goes there, so no pipe can fill up. */
TemporaryFile temporaryFile() {
  TemporaryFile file(std::tmpfile());
  if (!file) throw std::runtime_error(std::string("tmpfile: ") + std::strerror(errno));
  return file;
}

std::string contentOf(std::FILE* file) {
  std::string content;
  // The child's writes moved the shared file offset to the end, so reading must start again at the
  // beginning.
  std::rewind(file);
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, count);
  return content;
}

/** In the child between fork and exec: only calls that are safe there. */
[[noreturn]] void startChild(char* const* argv, const char* directory, const char* inputPath, const char* outputPath,
                             int out, int err) {
  int in = open(inputPath, O_RDONLY);
  // A non-empty outputPath replaces the temporary file, so the result's out string then stays
  // empty.
  if (*outputPath) out = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // _exit rather than exit, so the parent's copied stdio buffers and exit handlers do not run in
  // the child.
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  // The directory changes after the files are opened, so relative input and output paths resolve
  // against the caller's directory.
  if (*directory && chdir(directory) != 0) _exit(127);
  execvp(argv[0], argv);
  _exit(127);
}

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& directory,
                         const std::string& inputPath, const std::string& outputPath) {
  if (arguments.empty()) throw std::invalid_argument("runProgram: no program given");
  std::vector<char*> argv;
  // execvp takes char* const*; the strings in arguments outlive the exec call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  TemporaryFile out = temporaryFile();
  TemporaryFile err = temporaryFile();
  std::fflush(nullptr);  // nothing buffered here may be written twice by the child
  pid_t child = fork();
  if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    startChild(argv.data(), directory.c_str(), inputPath.c_str(), outputPath.c_str(), fileno(out.get()),
               fileno(err.get()));
  }
  int status = 0;
  // A wait interrupted by a signal is retried; any other failure throws.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
  }
  return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentOf(out.get()), contentOf(err.get())};
}

}  // namespace testsupport
