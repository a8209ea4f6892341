/*
 * Converts option text to an int, a double or a 32-bit seed, and throws std::invalid_argument
 * through reject unless the whole text is one in-range number. Each converter resets errno first,
 * because strtol, strtod and strtoull set it only on overflow.
 */
#include "tools/OptionValue.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

[[noreturn]] void reject(const char* text, const std::string& option, const char* expected) {
  throw std::invalid_argument("invalid value '" + std::string(text) + "' for option " + option + ": expected " +
                              expected);
}

}  // namespace

int OptionValue::toInt(const char* text, const std::string& option) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // end == text catches empty or non-numeric text, and *end catches trailing text such as "12x".
  // The INT bounds catch values that fit a 64-bit long but not an int.
  if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    reject(text, option, "an integer");
  }
  return static_cast<int>(value);
}

double OptionValue::toDouble(const char* text, const std::string& option) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // strtod accepts "inf" and "nan", and isfinite turns them away.
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
    reject(text, option, "a number");
  }
  return value;
}

unsigned long OptionValue::toSeed(const char* text, const std::string& option) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull reads "-1" as a wrapped, huge value, so a leading minus is refused here.
  if (end == text || *end != '\0' || errno == ERANGE || text[0] == '-' || value > 4294967295ULL) {
    reject(text, option, "an integer from 0 to 4294967295");
  }
  return static_cast<unsigned long>(value);
}
