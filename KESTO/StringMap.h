#ifndef KESTO_STRINGMAP_H
#define KESTO_STRINGMAP_H

#include <cstring>
#include <list>

#include "KESTO/Hashpjw.h"

namespace KESTO {

/** One entry of a StringMap: the key's bytes (NUL-terminated copy) and a value. */
template <class T>
class StringMapElem {
public:
  /** Copies length bytes of key as strncpy would: bytes after a NUL become NULs. */
  StringMapElem(const char* key, int length) : length(length), key(new char[length + 1]), value() {
    int k = 0;
    for (; k < length && key[k] != '\0'; ++k) this->key[k] = key[k];
    for (; k <= length; ++k) this->key[k] = '\0';
  }
  StringMapElem(const StringMapElem&) = delete;
  StringMapElem& operator=(const StringMapElem&) = delete;
  virtual ~StringMapElem() { delete[] key; }

  int length;
  char* key;
  T value;
};

/**
 * Chained hash table keyed by byte strings given as text + offset + length,
 * so that a key inside a larger buffer is looked up without copying. The
 * table never grows. A fresh entry's value is value-initialised (0).
 */
template <class T>
class StringMap {
public:
  explicit StringMap(int tableSize)
      : tableSize(tableSize), entryCount(0), buckets(new std::list<StringMapElem<T>*>[tableSize]) {}
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;
  virtual ~StringMap() {
    for (int b = 0; b < tableSize; ++b)
      for (StringMapElem<T>* elem : buckets[b]) delete elem;
    delete[] buckets;
  }

  /** @return the value stored under the key, inserting a new entry first if absent. */
  T& lookup(const char* text, int offset, int length) {
    const char* key = text + offset;
    std::list<StringMapElem<T>*>& bucket = buckets[HashBytes(key, length, tableSize)];
    for (StringMapElem<T>* elem : bucket)
      if (elem->length == length && std::strncmp(elem->key, key, length) == 0) return elem->value;
    StringMapElem<T>* elem = new StringMapElem<T>(key, length);
    bucket.push_back(elem);
    ++entryCount;
    return elem->value;
  }

  /** @return the stored value, or null when the key is absent (nothing is inserted). */
  T* find(const char* text, int offset, int length) {
    const char* key = text + offset;
    for (StringMapElem<T>* elem : buckets[HashBytes(key, length, tableSize)])
      if (elem->length == length && std::strncmp(elem->key, key, length) == 0) return &elem->value;
    return nullptr;
  }

  int getTableSize() const { return tableSize; }
  int getEntryCount() const { return entryCount; }

private:
  int tableSize;
  int entryCount;
  std::list<StringMapElem<T>*>* buckets;
};

}  // namespace KESTO

#endif
