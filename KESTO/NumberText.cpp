#include "KESTO/NumberText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace KESTO {

namespace {

constexpr long SHORT_TEXT = 64;

// Calls convert on a NUL-terminated copy of [begin, end): the line itself
// goes on after the piece, and strtod would skip a blank piece's blanks and
// read a number from the next field.
template <class Result, class Convert>
Result convertCopy(const char* begin, const char* end, Convert convert) {
  long length = end - begin;
  if (length < SHORT_TEXT) {
    char text[SHORT_TEXT];
    std::memcpy(text, begin, static_cast<size_t>(length));
    text[length] = '\0';
    return convert(text);
  }
  std::string text(begin, end);
  return convert(text.c_str());
}

/** A piece that is one digit run below DIGIT_RUN_LIMIT: its value, which is what strtod and strtol give. */
bool readPlainDigits(const char* begin, const char* end, long& value) {
  uint32_t digits;
  if (begin == end || readDigitRun(begin, end, digits) != end || digits == DIGIT_RUN_LIMIT) return false;
  value = digits;
  return true;
}

}  // namespace

double readDouble(const char* begin, const char* end) {
  long value;
  if (readPlainDigits(begin, end, value)) return static_cast<double>(value);
  return convertCopy<double>(begin, end, [](const char* text) { return std::strtod(text, nullptr); });
}

long readLong(const char* begin, const char* end) {
  long value;
  if (readPlainDigits(begin, end, value)) return value;
  return convertCopy<long>(begin, end, [](const char* text) { return std::strtol(text, nullptr, 10); });
}

int toInt32(long value) {
  const uint32_t bits = static_cast<uint32_t>(static_cast<unsigned long>(value));
  return bits <= 0x7FFFFFFFu ? static_cast<int>(bits) : -static_cast<int>(~bits) - 1;
}

int readInt32(const char* begin, const char* end) { return toInt32(readLong(begin, end)); }

}  // namespace KESTO
