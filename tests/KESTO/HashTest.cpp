#include <gtest/gtest.h>

#include "KESTO/Hashpjw.h"
#include "KESTO/String.h"
#include "KESTO/StringMap.h"

namespace {

struct HashCase {
  const char* key;
  unsigned hashpjw2Mod1000;
  unsigned stringHash;
  unsigned bucketOf997;
};

// Expected values computed independently with 32-bit two's-complement
// arithmetic. Keys of up to four bytes are hashed doubled by Hashpjw2 but not
// by the bucket hash; bytes from 128 on count as negative and drive h below 0.
const HashCase HASH_CASES[] = {
    {"a", 649, 1649, 97},
    {"abcd", 364, 2128911364u, 978},
    {"abcde", 205, 6811205, 698},
    {"\xff", 231, 4294963231u, 241},
    {"\x80\x81\xfe", 982, 4134931982u, 175},
    {"kinora-individual-0042", 730, 3662313730u, 237},
};

}  // namespace

TEST(Hash, KnownValues) {
  for (const HashCase& c : HASH_CASES) {
    KESTO::String key(c.key);
    EXPECT_EQ(KESTO::Hashpjw2(key, 1000), c.hashpjw2Mod1000) << c.key;
    EXPECT_EQ(KESTO::Hashpjw(c.key, 1000), c.hashpjw2Mod1000) << c.key;
    EXPECT_EQ(key.hash(), c.stringHash) << c.key;
    EXPECT_EQ(KESTO::HashBytes(c.key, static_cast<int>(key.length()), 997), c.bucketOf997) << c.key;
  }
}

TEST(StringMap, RepeatedLookupFindsTheSameEntry) {
  KESTO::StringMap<int> map(997);
  int& first = map.lookup("abc", 0, 3);
  EXPECT_EQ(first, 0);
  first = 5;
  int& again = map.lookup("abc", 0, 3);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again, 5);
  EXPECT_EQ(map.getEntryCount(), 1);
}

TEST(StringMap, PrefixKeysAreDistinct) {
  KESTO::StringMap<int> map(997);
  map.lookup("abc", 0, 2) = 1;
  map.lookup("abc", 0, 3) = 2;
  EXPECT_EQ(map.getEntryCount(), 2);
  EXPECT_EQ(map.lookup("ab", 0, 2), 1);
  EXPECT_EQ(map.lookup("abc", 0, 3), 2);
}

TEST(StringMap, KeyInsideALargerBuffer) {
  KESTO::StringMap<int> map(997);
  map.lookup("mother-child:ind7 rest", 13, 4) = 7;
  EXPECT_EQ(map.lookup("ind7", 0, 4), 7);
  EXPECT_EQ(map.getEntryCount(), 1);
  EXPECT_EQ(map.find("ind8", 0, 4), nullptr);
  EXPECT_EQ(map.getEntryCount(), 1);
}

TEST(StringMap, CollidingKeysShareABucketChain) {
  // A table of one bucket puts every key in the same chain.
  KESTO::StringMap<int> map(1);
  for (int k = 0; k < 20; ++k) {
    KESTO::String key = KESTO::String("id") + k;
    map.lookup(key.c_str(), 0, static_cast<int>(key.length())) = k;
  }
  for (int k = 0; k < 20; ++k) {
    KESTO::String key = KESTO::String("id") + k;
    EXPECT_EQ(map.lookup(key.c_str(), 0, static_cast<int>(key.length())), k);
  }
  EXPECT_EQ(map.getEntryCount(), 20);
}
