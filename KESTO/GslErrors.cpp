/*
 * Routes GSL errors to a handler that builds one message from the reason and source location. It
 * substitutes placeholders for null pointers and throws the message as a String.
 */
#include "KESTO/GslErrors.h"

#include <gsl/gsl_errno.h>

#include <string>

#include "KESTO/String.h"

namespace KESTO {

void installGslErrorHandler() { gsl_set_error_handler(&throwGslError); }

void throwGslError(const char* reason, const char* file, int line, int /*gslErrno*/) {
  std::string message = "GSL error: ";
  message += reason ? reason : "unknown";
  message += " (";
  message += file ? file : "?";
  message += ":" + std::to_string(line) + ")";
  throw String(message);
}

}  // namespace KESTO
