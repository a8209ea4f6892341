/*
 * Splits a stream into newline-ended lines, given out one at a time by nextLine or as blocks of
 * whole lines by nextBlock, both working over one buffer string. fill appends what the stream
 * buffer already holds and reports More, End or Broken. start marks text already handed out, which
 * each call erases first, so a nextLine span lasts only until the next call. Once ended is set,
 * fill answers without reading.
 */
#include "popfile/LineBlockReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Caps one fill at 2^20 bytes however much in_avail reports.
constexpr std::streamsize MAX_CHUNK = std::streamsize(1) << 20;

const char* findNewline(const std::string& text, size_t from) {
  return static_cast<const char*>(std::memchr(text.data() + from, '\n', text.size() - from));
}

}  // namespace

LineBlockReader::LineBlockReader(std::istream& in, const KESTO::String& sourceName, size_t maxLineLength,
                                 size_t blockSize)
    : in(in), sourceName(sourceName), maxLineLength(maxLineLength), blockSize(blockSize) {
  // A stream already failed or at its end counts as ended, reported as End rather than Broken.
  ended = !in.good();
}

// Reads through the stream buffer, taking only what it already holds after
// one sgetc: an istream read that fails halfway forgets how much it had
// copied, so the lines ahead of a read error would be lost.
LineBlockReader::Fill LineBlockReader::fill() {
  if (ended) return broken ? Fill::Broken : Fill::End;
  std::streambuf* source = in.rdbuf();
  bool atEnd = true;
  try {
    // sgetc peeks without consuming; a null stream buffer counts as the end.
    atEnd = source == nullptr || std::char_traits<char>::eq_int_type(source->sgetc(), std::char_traits<char>::eof());
  } catch (...) {
    ended = broken = true;
    in.setstate(std::ios::badbit);
    return Fill::Broken;
  }
  if (atEnd) {
    ended = true;
    in.setstate(std::ios::eofbit | std::ios::failbit);
    return Fill::End;
  }
  // in_avail may report 0 or -1 although sgetc saw a byte, so at least 1 byte is asked for; sgetn
  // may then deliver fewer than asked.
  const std::streamsize available = std::max<std::streamsize>(1, std::min(source->in_avail(), MAX_CHUNK));
  const size_t oldSize = buffer.size();
  buffer.resize(oldSize + static_cast<size_t>(available));
  buffer.resize(oldSize + static_cast<size_t>(source->sgetn(&buffer[oldSize], available)));
  return Fill::More;
}

void LineBlockReader::dropReadText() {
  buffer.erase(0, start);
  start = 0;
}

KESTO::String LineBlockReader::lineTooLong(long lineNumber) const {
  std::string message = sourceName;
  message += ": line " + std::to_string(lineNumber) + " is longer than the limit of " + std::to_string(maxLineLength) +
             " bytes";
  return KESTO::String(message);
}

bool LineBlockReader::nextLine(KESTO::TextSpan& line) {
  dropReadText();
  size_t scanned = 0;
  size_t lineEnd = 0;
  for (;;) {
    const char* newline = findNewline(buffer, scanned);
    lineEnd = newline != nullptr ? static_cast<size_t>(newline - buffer.data()) : buffer.size();
    // lineEnd is the line's length, since the buffer begins at the line; checking before a newline
    // is found throws before more of an overlong line is read.
    if (lineEnd > maxLineLength) throw lineTooLong(linesRead + 1);
    if (newline != nullptr) {
      start = lineEnd + 1;
      break;
    }
    scanned = buffer.size();
    const Fill filled = fill();
    if (filled == Fill::More) continue;
    // A Broken stream drops the unfinished line.
    if (buffer.empty() || filled == Fill::Broken) return false;
    start = lineEnd;  // the last line, without a newline
    break;
  }
  ++linesRead;
  line = KESTO::TextSpan{buffer.data(), buffer.data() + lineEnd};
  return true;
}

bool LineBlockReader::nextBlock(LineBlock& block) {
  block.text.clear();
  block.lineEnds.clear();
  block.error = nullptr;
  dropReadText();
  size_t lineStart = 0;  // of the line being looked for
  size_t scanned = 0;
  for (;;) {
    while (const char* newline = findNewline(buffer, scanned)) {
      const size_t lineEnd = static_cast<size_t>(newline - buffer.data());
      // An overlong whole line stops here and is reported by the check below, since the text from
      // lineStart is at least as long.
      if (lineEnd - lineStart > maxLineLength) break;
      block.lineEnds.push_back(lineEnd);
      ++linesRead;
      lineStart = scanned = lineEnd + 1;
    }
    scanned = buffer.size();
    if (buffer.size() - lineStart > maxLineLength) {
      block.error = std::make_exception_ptr(lineTooLong(linesRead + 1));
      ended = true;
      break;
    }
    // The block is full once its whole lines reach blockSize bytes.
    if (lineStart >= blockSize) break;
    const Fill filled = fill();
    if (filled == Fill::More) continue;
    if (filled == Fill::End && lineStart < buffer.size()) {
      ++linesRead;  // the last line, without a newline
      lineStart = buffer.size();
      block.lineEnds.push_back(lineStart);
    }
    break;
  }
  // The lines move into the block; only the unfinished line is copied back.
  block.text.swap(buffer);
  // The offsets in lineEnds stay valid in block.text, since dropReadText left the buffer starting
  // at 0.
  buffer.assign(block.text, lineStart, std::string::npos);
  block.text.resize(lineStart);
  start = 0;
  return !block.text.empty() || block.error != nullptr;
}
