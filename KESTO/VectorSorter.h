#ifndef KESTO_VECTORSORTER_H
#define KESTO_VECTORSORTER_H

#include "KESTO/Comparator.h"
#include "KESTO/Random.h"
#include "KESTO/Vector.h"

namespace KESTO {

/**
 * Randomised quicksort (Hoare partition, pivot drawn from the shared
 * generator) in place. The pivot draws fix the order of equal elements, so
 * the same input sorted at the same point of a run always sorts the same way.
 */
template <class T>
class VectorSorter {
public:
  typedef bool (Comparator<T>::*Test)(T&, T&);

  VectorSorter(Vector<T>& v, Comparator<T>& cmp)
      : n(static_cast<int>(v.size())), v(v), cmp(cmp), rightScan(nullptr), leftScan(nullptr) {}

  void setupDescendCmp() {
    leftScan = &Comparator<T>::greater;
    rightScan = &Comparator<T>::less;
  }
  void setupAscendCmp() {
    leftScan = &Comparator<T>::less;
    rightScan = &Comparator<T>::greater;
  }
  void sortInPlace() { quickSort(v, 0, n - 1); }
  void sortDescendInPlace() {
    setupDescendCmp();
    sortInPlace();
  }

  void quickSort(Vector<T>& vec, int lo, int hi) {
    if (lo < hi) {
      int m = partition(vec, lo, hi);
      quickSort(vec, lo, m);
      quickSort(vec, m + 1, hi);
    }
  }

  int partition(Vector<T>& vec, int lo, int hi) {
    int p = lo + RandomNumber(hi - lo + 1);
    T pivot = vec[p];
    swap(vec, p, lo);
    int i = lo - 1, j = hi + 1;
    while (true) {
      do --j;
      while ((cmp.*rightScan)(vec[j], pivot));
      do ++i;
      while ((cmp.*leftScan)(vec[i], pivot));
      if (j <= i) return j;
      swap(vec, i, j);
    }
  }

  void swap(Vector<T>& vec, int i, int j) {
    T t = vec[i];
    vec[i] = vec[j];
    vec[j] = t;
  }

private:
  int n;
  Vector<T>& v;
  Comparator<T>& cmp;
  Test rightScan;
  Test leftScan;
};

}  // namespace KESTO

#endif
