#ifndef POPFILE_LINEBLOCKREADER_H
#define POPFILE_LINEBLOCKREADER_H

#include <cstddef>
#include <exception>
#include <istream>
#include <string>
#include <vector>

#include "KESTO/String.h"
#include "KESTO/TextSpan.h"

/** Whole lines of a stream, in file order, and what stopped the reading after them. */
struct LineBlock {
  /** The lines, each ended by a newline except perhaps the last line of the input. */
  std::string text;
  /** Where each line of text ends: the offset of its newline, or the size of text for a last line without one. */
  std::vector<size_t> lineEnds;
  /** Null, or the error that comes after the lines of text (a line too long). */
  std::exception_ptr error;
};

/**
 * Reads a stream one line at a time, or in blocks of whole lines, keeping
 * at most about one block and one line of text. Lines end at a newline, as
 * std::getline ends them; a last line without one is still delivered. A
 * line longer than the limit is an error naming the source and the line
 * number, found before more of it is held. A stream that fails ends the
 * reading like end of input, without the unfinished line it was reading,
 * and with the stream's bad bit set.
 */
class LineBlockReader {
public:
  /** Bytes of text a block holds at least, unless the input ends first. */
  static constexpr size_t BLOCK_SIZE = size_t(4) << 20;

  /** @param sourceName names the input in the message about a line too long */
  LineBlockReader(std::istream& in, const KESTO::String& sourceName, size_t maxLineLength,
                  size_t blockSize = BLOCK_SIZE);

  /** Lines longer than maxLineLength bytes (without the newline) are an error from now on. */
  void setMaxLineLength(size_t maxLineLength) { this->maxLineLength = maxLineLength; }

  /**
   * @return false at the end of the input; else true with the next line,
   * without its newline, in line (valid until the next call). Throws a line too long.
   */
  bool nextLine(KESTO::TextSpan& line);

  /**
   * @return false at the end of the input; else true with the next lines,
   * blockSize bytes or more of them unless the input ends first, in block.
   * A line too long ends the block, as its error, and the reading.
   */
  bool nextBlock(LineBlock& block);

private:
  enum class Fill { More, End, Broken };

  Fill fill();
  void dropReadText();
  KESTO::String lineTooLong(long lineNumber) const;

  std::istream& in;
  KESTO::String sourceName;
  size_t maxLineLength;
  const size_t blockSize;
  std::string buffer;
  size_t start = 0;  // first byte of buffer not yet handed out
  long linesRead = 0;
  bool ended = false;
  bool broken = false;
};

#endif
