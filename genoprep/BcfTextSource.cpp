#include "genoprep/BcfTextSource.h"

#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstring>

#include "KESTO/FileError.h"

namespace genoprep {

BcfTextSource::BcfTextSource(htsFile* file, const KESTO::String& path)
    : path(path), file(file), header(nullptr), record(nullptr), text(KS_INITIALIZE), copied(0) {
  header = bcf_hdr_read(file);
  record = bcf_init();
  if (!header || !record || bcf_hdr_format(header, 0, &text) != 0) {
    release();
    throw KESTO::fileError(KESTO::FileAction::Read, path);
  }
}

BcfTextSource::~BcfTextSource() { release(); }

void BcfTextSource::release() {
  ks_free(&text);
  if (record) bcf_destroy(record);
  if (header) bcf_hdr_destroy(header);
  if (file) hts_close(file);
  record = nullptr;
  header = nullptr;
  file = nullptr;
}

size_t BcfTextSource::read(char* destination, size_t capacity) {
  size_t count = 0;
  while (count < capacity) {
    if (copied == text.l && !formatNextRecord()) break;
    size_t piece = std::min(capacity - count, text.l - copied);
    std::memcpy(destination + count, text.s + copied, piece);
    copied += piece;
    count += piece;
  }
  return count;
}

bool BcfTextSource::formatNextRecord() {
  int status = bcf_read(file, header, record);
  if (status == -1) return false;
  ks_clear(&text);
  copied = 0;
  // vcf_format ends the line with its newline.
  if (status < -1 || vcf_format(header, record, &text) != 0) throw KESTO::fileError(KESTO::FileAction::Read, path);
  return true;
}

}  // namespace genoprep
