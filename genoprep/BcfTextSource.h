#ifndef GENOPREP_BCFTEXTSOURCE_H
#define GENOPREP_BCFTEXTSOURCE_H

#include <htslib/kstring.h>

#include <cstddef>

#include "KESTO/String.h"

struct htsFile;
struct bcf1_t;
typedef struct bcf_hdr_t bcf_hdr_t;

namespace genoprep {

/**
 * A BCF file read as the VCF text that htslib formats from it: the header
 * lines, then one line per record, exactly as a VCF writer of htslib prints
 * them. The line loop then reads BCF through the same parser as VCF.
 */
class BcfTextSource {
public:
  /**
   * Takes over file, a BCF file opened for reading, and reads its header.
   * Throws "Can't read file: " + path when the header cannot be read.
   */
  BcfTextSource(htsFile* file, const KESTO::String& path);
  BcfTextSource(const BcfTextSource&) = delete;
  BcfTextSource& operator=(const BcfTextSource&) = delete;
  ~BcfTextSource();

  /**
   * Copies the next at most capacity bytes of text to destination.
   * @return the number of bytes copied; 0 at the end of the file. Throws
   * "Can't read file: " + path when a record cannot be read or formatted.
   */
  size_t read(char* destination, size_t capacity);

  /**
   * A record whose stated length is above maxBytes stops the reading with
   * "<path>, line <n>: the record is longer than " + describeLimit, n being
   * its line in the text, before its bytes are read or held in memory.
   */
  void limitRecordLength(size_t maxBytes, const KESTO::String& describeLimit);
  /** @return the number of samples the header names. */
  int sampleCount() const;

private:
  void release();
  /** Puts the next record's line into text; false at the end of the file. */
  bool formatNextRecord();
  /** Throws when the record at the read position states a length above the limit. */
  void checkRecordLength();

  KESTO::String path;
  htsFile* file;
  bcf_hdr_t* header;
  bcf1_t* record;
  kstring_t text;  // the text not yet copied begins at copied
  size_t copied;
  long linesFormatted;  // header lines and records
  size_t maxRecordBytes;
  KESTO::String recordLimitText;
};

}  // namespace genoprep

#endif
