#ifndef KESTO_LENIENTNUMBER_H
#define KESTO_LENIENTNUMBER_H

#include <ostream>

#include "KESTO/String.h"

namespace KESTO {

/**
 * Command-line numbers read as the C library reads them (strtol base 10
 * narrowed to 32 bits, or strtod; text that is no number gives 0). When the
 * text does not read completely (no digits, trailing text, a value outside
 * the 32-bit range that wraps, or an infinite or not-a-number double), one
 * warning line goes to warnings:
 *   "<program>: <what>: \"<text>\" read as <value>"
 * The value returned is the lenient one either way.
 */
int lenientInt32(const String& text, const char* program, const char* what, std::ostream& warnings);
double lenientDouble(const String& text, const char* program, const char* what, std::ostream& warnings);

}  // namespace KESTO

#endif
