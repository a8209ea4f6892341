#include "genoprep/VcfLineSource.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>

#include <cerrno>
#include <cstring>

#include "KESTO/FileError.h"

namespace genoprep {

using KESTO::TextSpan;

namespace {

constexpr size_t READ_SIZE = size_t(1) << 20;

}  // namespace

VcfLineSource::VcfLineSource(const KESTO::String& path)
    : path(path),
      file(nullptr),
      streamToCheckAtEnd(nullptr),
      lineStart(0),
      filled(0),
      scanned(0),
      endOfInput(false),
      linesRead(0),
      maxLineBytes(static_cast<size_t>(-1)) {
  // Failures reach the user as one message of ours that names the file.
  hts_set_log_level(HTS_LOG_OFF);
  hFILE* raw = hopen(path.c_str(), "r");
  // The text of this message is fixed: no system reason is added.
  if (!raw) throw KESTO::fileError(KESTO::FileAction::Open, path);
  // The format is told from the first bytes, which stay to be read: standard input works too.
  htsFormat format;
  errno = 0;
  if (hts_detect_format(raw, &format) < 0) {
    int reason = errno;
    hclose_abruptly(raw);
    throw KESTO::fileError(KESTO::FileAction::Read, path, reason);
  }
  BGZF* stream = nullptr;
  if (format.format == bcf) {
    htsFile* bcfFile = hts_hopen(raw, path.c_str(), "rb");
    if (!bcfFile) {
      hclose_abruptly(raw);
      throw KESTO::fileError(KESTO::FileAction::Read, path);
    }
    if (bcfFile->is_bgzf) stream = bcfFile->fp.bgzf;
    bcfText.reset(new BcfTextSource(bcfFile, path));
  } else {
    file = bgzf_hopen(raw, "r");
    if (!file) {
      hclose_abruptly(raw);
      throw KESTO::fileError(KESTO::FileAction::Open, path);
    }
    stream = file;
  }
  try {
    checkEndOfFileMarker(stream);
  } catch (...) {
    close();
    throw;
  }
  buffer.resize(2 * READ_SIZE);
}

// Every BGZF file ends with an empty block, the end-of-file marker. A file cut
// at a block boundary, as an interrupted write leaves it, reads without error
// as a shorter file: only the missing marker tells.
void VcfLineSource::checkEndOfFileMarker(BGZF* stream) {
  if (!stream || !stream->is_compressed || stream->is_gzip) return;  // plain text, or gzip without BGZF blocks
  errno = 0;
  int marker = bgzf_check_EOF(stream);
  if (marker == 1) return;
  if (marker == 2) {
    streamToCheckAtEnd = stream;  // a pipe cannot be searched ahead: the marker is checked once it is read
    return;
  }
  if (marker < 0) throw KESTO::fileError(KESTO::FileAction::Read, path, errno);
  throwTruncated();
}

void VcfLineSource::throwTruncated() const {
  throw KESTO::fileError(KESTO::FileAction::Read, path) +
      " (it ends without the end-of-file marker of a bgzip file: the file is truncated)";
}

VcfLineSource::~VcfLineSource() { close(); }

void VcfLineSource::close() {
  if (file) bgzf_close(file);
  file = nullptr;
  bcfText.reset();
  streamToCheckAtEnd = nullptr;
}

bool VcfLineSource::nextLine(TextSpan& line) {
  for (;;) {
    char* data = buffer.data();
    const void* newline = std::memchr(data + scanned, '\n', filled - scanned);
    if (newline) {
      const char* lineEnd = static_cast<const char*>(newline);
      checkLineLength(static_cast<size_t>(lineEnd - (data + lineStart)));
      line = TextSpan{data + lineStart, lineEnd};
      lineStart = scanned = static_cast<size_t>(lineEnd - data) + 1;
      ++linesRead;
      return true;
    }
    scanned = filled;
    checkLineLength(filled - lineStart);
    if (endOfInput || !fill()) {
      if (lineStart == filled) return false;
      line = TextSpan{buffer.data() + lineStart, buffer.data() + filled};
      lineStart = scanned = filled;
      ++linesRead;
      return true;
    }
  }
}

void VcfLineSource::limitLineLength(size_t maxBytes, const KESTO::String& describeLimit) {
  maxLineBytes = maxBytes;
  lineLimitText = describeLimit;
  if (bcfText) bcfText->limitRecordLength(maxBytes, describeLimit);
}

void VcfLineSource::throwLineTooLong() const {
  throw path + ", line " + (linesRead + 1) + ": the line is longer than " + lineLimitText;
}

bool VcfLineSource::fill() {
  if (!file && !bcfText) return false;
  size_t unread = filled - lineStart;
  if (lineStart > 0) {
    std::memmove(buffer.data(), buffer.data() + lineStart, unread);
    scanned -= lineStart;
    lineStart = 0;
    filled = unread;
  }
  if (buffer.size() < filled + READ_SIZE) buffer.resize(2 * buffer.size() + READ_SIZE);
  errno = 0;
  ssize_t count = bcfText ? static_cast<ssize_t>(bcfText->read(buffer.data() + filled, READ_SIZE))
                          : bgzf_read(file, buffer.data() + filled, READ_SIZE);
  if (count < 0) throw KESTO::fileError(KESTO::FileAction::Read, path, errno);
  if (count == 0) {
    endOfInput = true;
    if (streamToCheckAtEnd && !streamToCheckAtEnd->last_block_eof) throwTruncated();
    return false;
  }
  filled += static_cast<size_t>(count);
  return true;
}

}  // namespace genoprep
