#ifndef KESTO_GSLERRORS_H
#define KESTO_GSLERRORS_H

namespace KESTO {

/**
 * Replaces GSL's default error handler, which aborts the process, by one that
 * throws the KESTO::String "GSL error: <reason> (<file>:<line>)", so that the
 * failure reaches main like every other error. Installed before main by the
 * shared generator's initializer; calling it again is harmless.
 */
void installGslErrorHandler();

/** The handler itself (signature of gsl_error_handler_t); always throws. */
[[noreturn]] void throwGslError(const char* reason, const char* file, int line, int gslErrno);

}  // namespace KESTO

#endif
