#ifndef GENOPREP_OUTPUTFILE_H
#define GENOPREP_OUTPUTFILE_H

#include <cstdio>
#include <cstring>
#include <vector>

#include "KESTO/String.h"

namespace genoprep {

/**
 * A text file written through one large buffer, with the number forms of
 * the population file. Failures are errors that name the file.
 */
class OutputFile {
public:
  /** Creates or truncates path; throws "Can't create file: " + path. */
  explicit OutputFile(const KESTO::String& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(char c) {
    if (used == buffer.size()) flush();
    buffer[used++] = c;
  }
  void write(const char* text, size_t length) {
    if (used + length > buffer.size()) return writeLong(text, length);
    std::memcpy(buffer.data() + used, text, length);
    used += length;
  }
  void write(const KESTO::String& text) { write(text.data(), text.size()); }
  void writeInt(int value);
  /** Writes value in the default notation of an output stream (%g, six significant digits). */
  void writeDouble(double value);

  /** Writes out the buffer and closes; throws "Error writing file: " + path. */
  void close();

private:
  void flush();
  void writeLong(const char* text, size_t length);

  KESTO::String path;
  std::FILE* file;
  std::vector<char> buffer;
  size_t used;
};

}  // namespace genoprep

#endif
