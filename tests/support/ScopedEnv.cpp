/*
 * Records whether the variable was set and its old text, and the destructor restores that state.
 * Because name is kept as a pointer, it must outlive the object.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
  const char* old = std::getenv(name);
  hadValue = old != nullptr;
  // The text is copied because setenv may invalidate getenv's pointer.
  if (hadValue) oldValue = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (hadValue)
    setenv(name, oldValue.c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace testsupport
