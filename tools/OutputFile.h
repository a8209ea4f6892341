#ifndef TOOLS_OUTPUTFILE_H
#define TOOLS_OUTPUTFILE_H

#include <fstream>
#include <ostream>
#include <string>

/**
 * An output file named on the command line ("-" is standard output) whose
 * opening and writing failures are thrown as std::runtime_error naming it.
 */
class OutputFile {
public:
  explicit OutputFile(const std::string& path);

  std::ostream& stream() { return *out; }
  /** Flushes and closes; throws when anything could not be written. */
  void close();

private:
  std::string path;
  std::ofstream file;
  std::ostream* out;
};

#endif
