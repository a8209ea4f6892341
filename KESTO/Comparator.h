#ifndef KESTO_COMPARATOR_H
#define KESTO_COMPARATOR_H

namespace KESTO {

/** Ordering used by VectorSorter. No virtual destructor: comparators live on
 *  the caller's stack. */
template <class T>
class Comparator {
public:
  virtual bool equal(T& a, T& b) = 0;
  virtual bool greater(T& a, T& b) = 0;
  virtual bool less(T& a, T& b) = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class T>
class DirectComparator : public Comparator<T> {
public:
  bool equal(T& a, T& b) override { return a == b; }
  bool greater(T& a, T& b) override { return a > b; }
  bool less(T& a, T& b) override { return a < b; }
};
#pragma GCC diagnostic pop

}  // namespace KESTO

#endif
