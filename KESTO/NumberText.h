#ifndef KESTO_NUMBERTEXT_H
#define KESTO_NUMBERTEXT_H

namespace KESTO {

/**
 * Numbers read from a piece of a line, [begin, end), exactly as the C
 * library reads the piece on its own: leading blanks skipped, trailing text
 * ignored, text that is no number giving 0. The piece is never read past
 * end, so a blank piece cannot pick up a number from the next field.
 */
double readDouble(const char* begin, const char* end);
long readLong(const char* begin, const char* end);

/** @return the low 32 bits of value as a two's complement int, without undefined behaviour. */
int toInt32(long value);

/** @return readLong of the piece wrapped to 32 bits. */
int readInt32(const char* begin, const char* end);

}  // namespace KESTO

#endif
