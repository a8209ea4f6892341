#ifndef TOOLS_OPTIONVALUE_H
#define TOOLS_OPTIONVALUE_H

#include <string>

/**
 * Strict conversion of option arguments: the whole text must be a number,
 * else a std::invalid_argument names the option and the text.
 */
class OptionValue {
public:
  static int toInt(const char* text, const std::string& option);
  static double toDouble(const char* text, const std::string& option);
  /** @return an unsigned value of at most 32 bits (the generator uses 32 seed bits). */
  static unsigned long toSeed(const char* text, const std::string& option);
};

#endif
