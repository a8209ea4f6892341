#ifndef KESTO_PROGRAMMAIN_H
#define KESTO_PROGRAMMAIN_H

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace KESTO {

/**
 * Flushes standard output and tells whether everything written to it
 * arrived (a full disk or a closed pipe makes the writes fail).
 * @param reason  the system's reason of the failure, when known
 */
inline bool standardOutputWritten(std::string& reason) {
  errno = 0;
  std::cout.flush();
  bool failed = !std::cout.good();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failed = true;
  if (failed && errno == 0) {
    // The write failed earlier and its errno is gone: a last attempt to
    // write what is left in the buffer, if anything, gives the reason again.
    std::clearerr(stdout);
    if (std::fputc('\n', stdout) != EOF) std::fflush(stdout);
  }
  if (failed && errno != 0) reason = std::strerror(errno);
  return !failed;
}

/**
 * The body of each program's main: builds the Application and runs it. An
 * escaping exception becomes one message on standard error and the status
 * -1 (255 to the shell): a C string or a string as it is, a standard
 * library exception after "STL exception caught in main:", anything else as
 * "Unknown exception caught in main". A run whose standard output could not
 * be written ends the same way with "Error writing standard output".
 * @return Application::main's result, or -1
 */
template <class Application>
int runApplication(int argc, char** argv) {
  try {
    Application application;
    int status = application.main(argc, argv);
    std::string reason;
    if (standardOutputWritten(reason)) return status;
    std::cerr << "Error writing standard output";
    if (!reason.empty()) std::cerr << " (" << reason << ")";
    std::cerr << std::endl;
  } catch (const char* message) {
    std::cerr << message << std::endl;
  } catch (const std::string& message) {
    std::cerr << message << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "STL exception caught in main:" << std::endl << error.what() << std::endl;
  } catch (...) {
    std::cerr << "Unknown exception caught in main" << std::endl;
  }
  return -1;
}

}  // namespace KESTO

#endif
