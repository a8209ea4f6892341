#ifndef KESTO_VECTOR_H
#define KESTO_VECTOR_H

#include <vector>

namespace KESTO {

/** The growable sequence of the library: a standard vector. */
template <class T>
class Vector : public std::vector<T> {
public:
  Vector() {}
  explicit Vector(int n) : std::vector<T>(n) {}
};

}  // namespace KESTO

#endif
