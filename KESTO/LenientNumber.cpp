/*
 * Reads a command-line number with strtol or strtod and always returns the lenient value. It
 * writes one warning line when the text does not read completely: onlyBlanksFrom checks what
 * follows the number, and warn formats the line.
 */
#include "KESTO/LenientNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "KESTO/NumberText.h"

namespace KESTO {

namespace {

/** Whether only blanks follow the number (strtol and strtod skip leading ones themselves). */
bool onlyBlanksFrom(const char* rest) {
  while (*rest == ' ' || *rest == '\t') ++rest;
  return *rest == '\0';
}

template <class Number>
void warn(std::ostream& warnings, const char* program, const char* what, const String& text, Number value) {
  warnings << program << ": " << what << ": \"" << text << "\" read as " << value << std::endl;
}

}  // namespace

int lenientInt32(const String& text, const char* program, const char* what, std::ostream& warnings) {
  const char* begin = text.c_str();
  char* rest = nullptr;
  // errno is cleared first so that an out-of-range strtol shows as ERANGE and not as a value left
  // over from an earlier call.
  errno = 0;
  long value = std::strtol(begin, &rest, 10);
  int narrowed = toInt32(value);
  // narrowed == value catches a long outside 32 bits: 3000000000 wraps to -1294967296 through
  // toInt32 and draws a warning.
  bool complete = rest != begin && onlyBlanksFrom(rest) && errno == 0 && narrowed == value;
  if (!complete) warn(warnings, program, what, text, narrowed);
  return narrowed;
}

double lenientDouble(const String& text, const char* program, const char* what, std::ostream& warnings) {
  const char* begin = text.c_str();
  char* rest = nullptr;
  double value = std::strtod(begin, &rest);
  bool complete = rest != begin && onlyBlanksFrom(rest) && std::isfinite(value);
  if (!complete) warn(warnings, program, what, text, value);
  return value;
}

}  // namespace KESTO
