#include "genoprep/NumberText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace genoprep {

namespace {

constexpr long SHORT_TEXT = 64;

// Calls convert on a NUL-terminated copy of [begin, end): the line itself
// goes on after the piece, and strtod would skip a blank piece's blanks and
// read a number from the next column.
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

}  // namespace

double readDouble(const char* begin, const char* end) {
  return convertCopy<double>(begin, end, [](const char* text) { return std::strtod(text, nullptr); });
}

long readLong(const char* begin, const char* end) {
  return convertCopy<long>(begin, end, [](const char* text) { return std::strtol(text, nullptr, 10); });
}

int toInt32(long value) {
  return static_cast<int>(static_cast<unsigned>(static_cast<unsigned long>(value)));
}

int readInt32(const char* begin, const char* end) {
  constexpr long MAX_PLAIN_DIGITS = 9;
  if (begin < end && end - begin <= MAX_PLAIN_DIGITS) {
    int value = 0;
    const char* p = begin;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
    if (p == end) return value;
  }
  return toInt32(readLong(begin, end));
}

}  // namespace genoprep
