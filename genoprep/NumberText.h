#ifndef GENOPREP_NUMBERTEXT_H
#define GENOPREP_NUMBERTEXT_H

namespace genoprep {

/**
 * Numbers read from a piece of a line, [begin, end), exactly as the C
 * library reads the piece on its own: leading blanks skipped, trailing text
 * ignored, text that is no number giving 0. The piece is never read past end.
 */
double readDouble(const char* begin, const char* end);
long readLong(const char* begin, const char* end);

/** @return value wrapped to 32 bits (two's complement), as the files' integers are held. */
int toInt32(long value);

/** @return strtol of the piece (base 10) wrapped to 32 bits, with a fast path for plain digits. */
int readInt32(const char* begin, const char* end);

}  // namespace genoprep

#endif
