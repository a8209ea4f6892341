/*
 * Internal errors are either written and thrown at once or, on a thread inside an
 * InternalErrorDeferral, thrown as a DeferredInternalError that rethrowFailure raises later. A
 * thread-local flag makes the choice, and nested deferrals restore it on exit.
 */
#include "KESTO/InternalError.h"

#include <iostream>

namespace KESTO {

namespace {

thread_local bool deferring = false;

}  // namespace

void internalError(const char* unit, int line) {
  DeferredInternalError error(unit, line);
  if (deferring) throw error;
  error.raise();
}

void DeferredInternalError::raise() const {
  std::cout << "INTERNAL ERROR in " << unit << " at line " << line << std::endl;
  throw "exiting";
}

InternalErrorDeferral::InternalErrorDeferral() : wasDeferring(deferring) { deferring = true; }

InternalErrorDeferral::~InternalErrorDeferral() { deferring = wasDeferring; }

void rethrowFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DeferredInternalError& error) {
    error.raise();
  }
}

}  // namespace KESTO
