/*
 * Stores a rows-by-columns matrix in one zero-initialised block. Elements are reached either
 * through index(i, j) or through operator[], which returns a RowIn2DArray proxy that holds the row
 * and passes each operator[] on to index. resize and setAllTo act on the whole block, and copying
 * is disabled so that two arrays never own the same block.
 */
#ifndef KESTO_ARRAY2D_H
#define KESTO_ARRAY2D_H

namespace KESTO {

/** Row-major matrix; element (i, j) at i * columns + j; no bounds checks.
 *  Numeric elements are zeroed. */
template <class T>
class Array2D {
public:
  template <class U>
  class RowIn2DArray {
  public:
    RowIn2DArray(Array2D<U>& array, int row) : row(row), array(array) {}
    // Returns a reference into the array's block, so a[i][j] = v writes the element itself.
    U& operator[](int j) { return array.index(row, j); }

  private:
    int row;
    Array2D<U>& array;
  };

  Array2D(int rows = 0, int columns = 0) : rows(rows), columns(columns), elements(new T[cellCount(rows, columns)]()) {}
  Array2D(const Array2D&) = delete;
  Array2D& operator=(const Array2D&) = delete;
  virtual ~Array2D() { delete[] elements; }

  // i is widened to long before multiplying, so i * columns is computed in long rather than int.
  T& index(int i, int j) { return elements[static_cast<long>(i) * columns + j]; }
  const T& index(int i, int j) const { return elements[static_cast<long>(i) * columns + j]; }
  RowIn2DArray<T> operator[](int i) { return RowIn2DArray<T>(*this, i); }
  int getFirstDim() const { return rows; }
  int getSecondDim() const { return columns; }

  /** Discards the contents and allocates rows x columns fresh elements. */
  void resize(int newRows, int newColumns) {
    delete[] elements;
    rows = newRows;
    columns = newColumns;
    elements = new T[cellCount(rows, columns)]();
  }

  void setAllTo(T value) {
    long n = cellCount(rows, columns);
    for (long k = 0; k < n; ++k) elements[k] = value;
  }

private:
  // A zero or negative dimension gives 0 cells, so a zero-length block is allocated rather than a
  // negative size; cellCount(3, -1) is 0.
  static long cellCount(int r, int c) { return r > 0 && c > 0 ? static_cast<long>(r) * c : 0; }

  int rows;
  int columns;
  T* elements;
};

}  // namespace KESTO

#endif
