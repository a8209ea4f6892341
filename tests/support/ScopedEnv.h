#ifndef TESTS_SUPPORT_SCOPEDENV_H
#define TESTS_SUPPORT_SCOPEDENV_H

#include <string>

namespace testsupport {

/** Sets (or, given nullptr, removes) an environment variable until the end of the scope. */
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name;
  bool hadValue;
  std::string oldValue;
};

}  // namespace testsupport

#endif
