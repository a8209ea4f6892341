#ifndef KESTO_NUMBERTEXT_H
#define KESTO_NUMBERTEXT_H

#include <cstdint>

namespace KESTO {

/** Digit runs are read exactly below this value; a larger run reads as this value. */
constexpr uint32_t DIGIT_RUN_LIMIT = 1000000000u;

/**
 * Reads the run of decimal digits at the start of [begin, end): no sign, no
 * blanks, no decimal point. Leading zeros do not count toward the limit.
 * @return the end of the run (begin when the text does not start with a
 * digit); value gets the run's value, or DIGIT_RUN_LIMIT when it is at least that.
 */
inline const char* readDigitRun(const char* begin, const char* end, uint32_t& value) {
  uint64_t result = 0;
  const char* p = begin;
  for (; p != end && static_cast<unsigned char>(*p - '0') <= 9; ++p) {
    if (result < DIGIT_RUN_LIMIT) result = result * 10 + static_cast<unsigned>(*p - '0');
  }
  value = result < DIGIT_RUN_LIMIT ? static_cast<uint32_t>(result) : DIGIT_RUN_LIMIT;
  return p;
}

double readDouble(const char* begin, const char* end);
long readLong(const char* begin, const char* end);

/** @return the low 32 bits of value as a two's complement int, without undefined behaviour. */
int toInt32(long value);

/** @return readLong of the piece wrapped to 32 bits. */
int readInt32(const char* begin, const char* end);

}  // namespace KESTO

#endif
