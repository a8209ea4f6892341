#ifndef KESTO_TRIANGMATRIX_H
#define KESTO_TRIANGMATRIX_H

#include <climits>
#include <stdexcept>

#include "KESTO/Array1D.h"

namespace KESTO {

/** Symmetric matrix storing the upper triangle with the diagonal, row by
 *  row: row i holds columns i..n-1. (i, j) and (j, i) name the same cell. */
template <class T>
class TriangMatrix {
public:
  TriangMatrix() : cellCount(0), dimension(0) {}

  /** Discards the contents; n(n+1)/2 fresh cells. Throws std::length_error
   *  when that many cells cannot be numbered with an int. */
  void resize(int n) {
    long cells = static_cast<long>(n) * (n + 1) / 2;
    if (n < 0 || cells > INT_MAX) throw std::length_error("KESTO::TriangMatrix: dimension too large");
    storage.resize(static_cast<int>(cells));
    dimension = n;
    cellCount = cells;
  }

  T& safeIndex(int i, int j) {
    if (i > j) {
      int t = i;
      i = j;
      j = t;
    }
    return storage[static_cast<int>(cellPosition(i, j))];
  }

  long cellPosition(int i, int j) const {
    long n = dimension;
    return cellCount - (n - i) * (n - i - 1) / 2 - n + j;
  }

  long getCellCount() const { return cellCount; }
  int getDimension() const { return dimension; }
  Array1D<T>& getStorage() { return storage; }

private:
  long cellCount;
  int dimension;
  Array1D<T> storage;
};

}  // namespace KESTO

#endif
