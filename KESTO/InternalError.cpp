#include "KESTO/InternalError.h"

#include <iostream>

namespace KESTO {

void internalError(const char* unit, int line) {
  std::cout << "INTERNAL ERROR in " << unit << " at line " << line << std::endl;
  throw "exiting";
}

}  // namespace KESTO
