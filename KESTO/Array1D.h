#ifndef KESTO_ARRAY1D_H
#define KESTO_ARRAY1D_H

namespace KESTO {

/** Fixed-size array, reallocated only on request; no bounds checks. Numeric
 *  elements are zeroed. */
template <class T>
class Array1D {
public:
  explicit Array1D(int n = 0) : size(n), elements(n > 0 ? new T[n]() : nullptr) {}
  Array1D(const Array1D&) = delete;
  Array1D& operator=(const Array1D&) = delete;
  virtual ~Array1D() { delete[] elements; }

  T& operator[](int i) { return elements[i]; }
  const T& operator[](int i) const { return elements[i]; }
  int getSize() const { return size; }
  T* data() { return elements; }
  const T* data() const { return elements; }

  /** Discards the contents and allocates n fresh elements. */
  void resize(int n) {
    delete[] elements;
    elements = n > 0 ? new T[n]() : nullptr;
    size = n;
  }

private:
  int size;
  T* elements;
};

}  // namespace KESTO

#endif
