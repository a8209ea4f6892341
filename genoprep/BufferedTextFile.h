#ifndef GENOPREP_BUFFEREDTEXTFILE_H
#define GENOPREP_BUFFEREDTEXTFILE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KESTO/String.h"

namespace genoprep {

/**
 * A text file written through one large buffer, with the number forms of
 * the population file. Failures are errors that name the file.
 */
class BufferedTextFile {
public:
  /** Creates or truncates path; throws "Can't create file: " + path and the reason. */
  explicit BufferedTextFile(const KESTO::String& path);
  BufferedTextFile(const BufferedTextFile&) = delete;
  BufferedTextFile& operator=(const BufferedTextFile&) = delete;
  ~BufferedTextFile();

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
  /** writeDouble for values that are mostly whole numbers from 0 to 1000, such as per-mille values. */
  void writePerMille(float value) {
    if (value >= 0.0f && value <= 1000.0f && used + 4 <= buffer.size()) {
      int whole = static_cast<int>(value);
      if (whole == value && !std::signbit(value)) {
        std::memcpy(buffer.data() + used, PER_MILLE_TEXTS[whole].text, 4);
        used += PER_MILLE_TEXTS[whole].length;
        return;
      }
    }
    writeDouble(value);
  }

  /** Writes out the buffer and closes; throws "Can't write file: " + path and the reason. */
  void close();
  /** Drops what is not written yet, empties the file (when it is a regular file) and closes it; never throws. */
  void discard();

private:
  struct ShortText {
    char text[4];
    unsigned char length;
  };
  static const std::array<ShortText, 1001> PER_MILLE_TEXTS;  // "0" to "1000"
  static constexpr std::array<ShortText, 1001> makePerMilleTexts();

  void flush();
  void writeLong(const char* text, size_t length);

  KESTO::String path;
  std::FILE* file;
  std::vector<char> buffer;
  size_t used;
};

}  // namespace genoprep

#endif
