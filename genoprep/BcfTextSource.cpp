#include "genoprep/BcfTextSource.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "KESTO/FileError.h"

namespace genoprep {

namespace {

// A BCF record begins with two little-endian 32-bit lengths, of its shared
// and of its per-sample part.
constexpr int LENGTHS_BYTES = 8;

uint32_t littleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

enum class Peek {
  Seen,
  NotSeen,        // at the end of the input, or a read error that bcf_read then reports
  ReadFailed,     // the input failed or ended among blocks already taken
  CannotPutBack,  // the block the bytes end in is too full to take back those of the blocks before
};

/**
 * Copies the next LENGTHS_BYTES bytes of stream to bytes, to be read again by
 * bcf_read. Bytes that run on into later blocks are taken from the blocks
 * before and put back in front of the last, which has room for them in every
 * file a BGZF writer of htslib makes.
 */
Peek peekLengths(BGZF* stream, uint8_t* bytes) {
  // bgzf_read leaves a block it has used up at offset 0 of length 0; bgzf_read_block skips empty blocks.
  if (stream->block_offset >= stream->block_length) {
    if (bgzf_read_block(stream) != 0 || stream->block_length == 0) return Peek::NotSeen;
  }
  uint8_t* block = static_cast<uint8_t*>(stream->uncompressed_block);
  if (!stream->is_compressed && stream->block_length - stream->block_offset < LENGTHS_BYTES) {
    // Uncompressed, the bytes after the block are those of the file, which can be seen ahead.
    size_t inBlock = static_cast<size_t>(stream->block_length - stream->block_offset);
    std::memcpy(bytes, block + stream->block_offset, inBlock);
    size_t rest = LENGTHS_BYTES - inBlock;
    return hpeek(stream->fp, bytes + inBlock, rest) == static_cast<ssize_t>(rest) ? Peek::Seen : Peek::NotSeen;
  }
  int held = 0;  // bytes taken from blocks already used up
  for (;;) {
    int piece = std::min(stream->block_length - stream->block_offset, LENGTHS_BYTES - held);
    std::memcpy(bytes + held, block + stream->block_offset, static_cast<size_t>(piece));
    if (held + piece == LENGTHS_BYTES) break;
    if (bgzf_read(stream, bytes + held, static_cast<size_t>(piece)) != piece) return Peek::ReadFailed;
    held += piece;
    if (bgzf_read_block(stream) != 0 || stream->block_length == 0) return Peek::ReadFailed;
  }
  if (held > 0) {
    // The block is new: its offset is 0. The bytes taken go back in front of it.
    if (stream->block_length + held > BGZF_MAX_BLOCK_SIZE) return Peek::CannotPutBack;
    std::memmove(block + held, block, static_cast<size_t>(stream->block_length));
    std::memcpy(block, bytes, static_cast<size_t>(held));
    stream->block_length += held;
  }
  return Peek::Seen;
}

}  // namespace

BcfTextSource::BcfTextSource(htsFile* file, const KESTO::String& path)
    : path(path),
      file(file),
      header(nullptr),
      record(nullptr),
      text(KS_INITIALIZE),
      copied(0),
      linesFormatted(0),
      maxRecordBytes(static_cast<size_t>(-1)) {
  header = bcf_hdr_read(file);
  record = bcf_init();
  if (!header || !record || bcf_hdr_format(header, 0, &text) != 0) {
    release();
    throw KESTO::fileError(KESTO::FileAction::Read, path);
  }
  linesFormatted = static_cast<long>(std::count(text.s, text.s + text.l, '\n'));
}

int BcfTextSource::sampleCount() const { return bcf_hdr_nsamples(header); }

void BcfTextSource::limitRecordLength(size_t maxBytes, const KESTO::String& describeLimit) {
  maxRecordBytes = maxBytes;
  recordLimitText = describeLimit;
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
  checkRecordLength();
  int status = bcf_read(file, header, record);
  if (status == -1) return false;
  ks_clear(&text);
  copied = 0;
  // vcf_format ends the line with its newline.
  if (status < -1 || vcf_format(header, record, &text) != 0) throw KESTO::fileError(KESTO::FileAction::Read, path);
  ++linesFormatted;
  return true;
}

// bcf_read allocates what the record's two lengths state, up to 8 GiB, before
// it reads a byte of it: they are bounded first.
void BcfTextSource::checkRecordLength() {
  if (!file->is_bgzf) return;
  uint8_t lengths[LENGTHS_BYTES];
  Peek peek = peekLengths(file->fp.bgzf, lengths);
  if (peek == Peek::NotSeen) return;
  if (peek == Peek::ReadFailed) throw KESTO::fileError(KESTO::FileAction::Read, path);
  KESTO::String where = path + ", line " + (linesFormatted + 1) + ": ";
  if (peek == Peek::CannotPutBack)
    throw where + "the record's lengths run on into a BGZF block too full to read them ahead";
  uint64_t stated = uint64_t(littleEndian32(lengths)) + littleEndian32(lengths + 4);
  if (stated > maxRecordBytes) throw where + "the record is longer than " + recordLimitText;
}

}  // namespace genoprep
