#ifndef KESTO_HASHPJW_H
#define KESTO_HASHPJW_H

namespace KESTO {

class String;

/** PJW-style hash with mask F000 and shift 8; keys of up to four characters
 *  are hashed as their doubled text. @return hash modulo tableSize. */
unsigned Hashpjw2(String s, unsigned tableSize);
/** Hashpjw2 of a String made from the C string. */
unsigned Hashpjw(const char* s, unsigned tableSize);
/** The bucket hash of StringMap over length bytes at key: |h| mod tableSize. */
unsigned HashBytes(const char* key, int length, int tableSize);

}  // namespace KESTO

#endif
