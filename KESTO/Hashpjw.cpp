#include "KESTO/Hashpjw.h"

#include <cstdint>
#include <cstdlib>

#include "KESTO/String.h"

namespace KESTO {

namespace {

// The hash is defined on a signed 32-bit value that overflows; the unsigned
// arithmetic below gives the same two's-complement bits without undefined
// behaviour. Only the mask F000 and a shift of 8 are used, and the masked
// bits are never cleared, so the value keeps growing and wraps.
uint32_t hashStep(uint32_t h, char c) {
  h = h * 16u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  uint32_t high = h & 0xF000u;
  if (high != 0) h ^= high >> 8;
  return h;
}

uint32_t hashOf(const char* bytes, size_t length) {
  uint32_t h = 0;
  for (size_t k = 0; k < length; ++k) h = hashStep(h, bytes[k]);
  return h;
}

}  // namespace

unsigned Hashpjw2(String s, unsigned tableSize) {
  if (s.length() <= 4) s += s;
  return hashOf(s.data(), s.length()) % tableSize;
}

unsigned Hashpjw(const char* s, unsigned tableSize) { return Hashpjw2(String(s), tableSize); }

unsigned HashBytes(const char* key, int length, int tableSize) {
  int64_t h = static_cast<int32_t>(hashOf(key, length > 0 ? static_cast<size_t>(length) : 0));
  return static_cast<unsigned>(std::llabs(h) % tableSize);
}

}  // namespace KESTO
