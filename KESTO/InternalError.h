#ifndef KESTO_INTERNALERROR_H
#define KESTO_INTERNALERROR_H

#include <exception>

namespace KESTO {

/**
 * Internal consistency failure: writes "INTERNAL ERROR in <unit> at line
 * <line>" and a newline to standard output, then throws the C string
 * "exiting". unit is the source unit's name without extension. On a thread
 * that defers internal errors (InternalErrorDeferral) it throws a
 * DeferredInternalError instead and writes nothing.
 */
[[noreturn]] void internalError(const char* unit, int line);

/** An internal error raised on a deferring thread, its line not yet written. */
class DeferredInternalError {
public:
  DeferredInternalError(const char* unit, int line) : unit(unit), line(line) {}
  /** Writes the line and throws "exiting", as internalError does at once. */
  [[noreturn]] void raise() const;

private:
  const char* unit;
  int line;
};

/**
 * While an object of this class lives, internal errors raised on its thread
 * are thrown as DeferredInternalError: work done ahead of its turn (a pair
 * scored while earlier pairs' results are still to be printed) can report
 * the error later, where its line belongs in the output.
 */
class InternalErrorDeferral {
public:
  InternalErrorDeferral();
  ~InternalErrorDeferral();
  InternalErrorDeferral(const InternalErrorDeferral&) = delete;
  InternalErrorDeferral& operator=(const InternalErrorDeferral&) = delete;

private:
  bool wasDeferring;
};

/** Rethrows failure; a DeferredInternalError is raised instead (its line written, then "exiting" thrown). */
[[noreturn]] void rethrowFailure(const std::exception_ptr& failure);

}  // namespace KESTO

#define INTERNAL_ERROR(unit) ::KESTO::internalError(unit, __LINE__)

#endif
