/*
 * A std::map whose comparator defaults to the key's operator<, plus isDefined, which looks a key
 * up without inserting it as operator[] would.
 */
#ifndef KESTO_MAP_H
#define KESTO_MAP_H

#include <map>

namespace KESTO {

template <class K>
struct DefaultMapComparator {
  bool operator()(const K& a, const K& b) const { return a < b; }
};

/** The ordered map of the library. */
template <class K, class V, class C = DefaultMapComparator<K>>
class Map : public std::map<K, V, C> {
public:
  bool isDefined(const K& key) const { return this->find(key) != this->end(); }
};

}  // namespace KESTO

#endif
