#ifndef GENOPREP_VCFLINESOURCE_H
#define GENOPREP_VCFLINESOURCE_H

#include <memory>
#include <vector>

#include "KESTO/String.h"
#include "genoprep/BcfTextSource.h"
#include "KESTO/TextSpan.h"

struct BGZF;

namespace genoprep {

/**
 * The lines of a VCF file, plain or gzip/bgzip-compressed, or of a BCF file
 * formatted as VCF text (told apart by the file's first bytes, not its
 * name); the path "-" reads standard input. A
 * line ends at a newline, which is dropped; a last line without a newline is
 * still delivered. Carriage returns are left in place.
 */
class VcfLineSource {
public:
  /**
   * Opens path; throws "Can't open file: " + path when it cannot be opened,
   * and "Can't read file: " + path with the reason when a bgzip-compressed
   * file (BCF too) lacks its end-of-file marker. From a pipe the marker is
   * checked when the input ends.
   */
  explicit VcfLineSource(const KESTO::String& path);
  VcfLineSource(const VcfLineSource&) = delete;
  VcfLineSource& operator=(const VcfLineSource&) = delete;
  ~VcfLineSource();

  /**
   * @return false at the end of input; else true with the next line in line,
   * valid until the next call. Throws "Can't read file: " + path when the
   * input cannot be read or decompressed.
   */
  bool nextLine(KESTO::TextSpan& line);

  /** @return number of the line nextLine returned last, from 1. */
  long lineNumber() const { return linesRead; }

  /**
   * Lines longer than maxBytes (newline not counted) stop the reading with
   * "<path>, line <n>: " + what the limit is, as it is set in describeLimit,
   * before more than about maxBytes of it are held in memory. A BCF record
   * is bounded alike by the length it states.
   */
  void limitLineLength(size_t maxBytes, const KESTO::String& describeLimit);

  /** @return the number of samples a BCF header names, known before any line is read; -1 for VCF text. */
  int knownSampleCount() const { return bcfText ? bcfText->sampleCount() : -1; }

  void close();

private:
  /** Reads more input behind the unread bytes; false at the end of input. */
  bool fill();
  /** Throws when the line that starts at lineStart holds more than the limit's bytes. */
  void checkLineLength(size_t length) const {
    if (length > maxLineBytes) throwLineTooLong();
  }
  [[noreturn]] void throwLineTooLong() const;
  /** Refuses a BGZF stream whose end-of-file marker is missing, or notes to check it at the end of a pipe. */
  void checkEndOfFileMarker(BGZF* stream);
  [[noreturn]] void throwTruncated() const;

  KESTO::String path;
  BGZF* file;                              // VCF text, or
  std::unique_ptr<BcfTextSource> bcfText;  // BCF
  BGZF* streamToCheckAtEnd;  // a BGZF stream of file or bcfText whose marker is checked when the input ends
  std::vector<char> buffer;
  size_t lineStart;  // first unread byte
  size_t filled;     // bytes of buffer holding input
  size_t scanned;    // bytes from lineStart on known to hold no newline
  bool endOfInput;
  long linesRead;
  size_t maxLineBytes;
  KESTO::String lineLimitText;
};

}  // namespace genoprep

#endif
