/*
 * Implements mt19937 in the object and exposes the same stream to GSL through a custom generator
 * type. That type's state is just a pointer back to the object, so GSL's distributions call next()
 * and uniform() and consume the same words. seed() fills the state and refill() regenerates all
 * 624 words at once; next() tempers one word per call.
 */
#include "kinora/relationship/PseudoPairGenerator.h"

#include <new>

/** GSL's view of the stream: its state holds a pointer to the object. */
struct PseudoPairGeneratorAccess {
  // gsl_rng_alloc gives the state sizeof(PseudoPairGenerator*) bytes, which hold exactly the back
  // pointer.
  static PseudoPairGenerator*& owner(void* state) { return *static_cast<PseudoPairGenerator**>(state); }
  // gsl_rng_alloc calls set before the back pointer is stored, so set must not touch the state.
  static void set(void*, unsigned long) {}  // the object seeds itself
  static unsigned long get(void* state) { return owner(state)->next(); }
  static double getDouble(void* state) { return owner(state)->uniform(); }
};

namespace {

// The range 0 to 0xffffffff tells GSL each word has full 32 bits, as next() returns.
const gsl_rng_type ADAPTER_TYPE = {"pseudo-pair mt19937",
                                   0xffffffffUL,
                                   0,
                                   sizeof(PseudoPairGenerator*),
                                   &PseudoPairGeneratorAccess::set,
                                   &PseudoPairGeneratorAccess::get,
                                   &PseudoPairGeneratorAccess::getDouble};

}  // namespace

PseudoPairGenerator::PseudoPairGenerator(unsigned long seed) : adapter(gsl_rng_alloc(&ADAPTER_TYPE)) {
  if (adapter == nullptr) throw std::bad_alloc();
  // The back pointer must be stored before any GSL draw; the object is neither copied nor moved,
  // so it stays valid.
  PseudoPairGeneratorAccess::owner(adapter->state) = this;
  this->seed(seed);
}

PseudoPairGenerator::~PseudoPairGenerator() { gsl_rng_free(adapter); }

void PseudoPairGenerator::seed(unsigned long seed) {
  // As GSL does: 0 is replaced before the seed is cut to 32 bits.
  state[0] = static_cast<uint32_t>((seed == 0 ? 4357UL : seed) & 0xffffffffUL);
  for (int i = 1; i < STATE_WORDS; ++i)
    state[i] = 1812433253U * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
  // An index at the end makes the first next() call refill().
  index = STATE_WORDS;
}

namespace {

const int SHIFT = 397;

uint32_t twisted(uint32_t upper, uint32_t lower, uint32_t shifted) {
  const uint32_t y = (upper & 0x80000000U) | (lower & 0x7fffffffU);
  // 0 - (y & 1) is all ones when the low bit is set and zero otherwise, so the mask replaces a
  // branch.
  return shifted ^ (y >> 1) ^ ((0U - (y & 1U)) & 0x9908b0dfU);
}

}  // namespace

void PseudoPairGenerator::refill() {
  int i = 0;
  // Three loops split where i + SHIFT and i + 1 wrap round, so no index needs a modulo.
  for (; i < STATE_WORDS - SHIFT; ++i) state[i] = twisted(state[i], state[i + 1], state[i + SHIFT]);
  for (; i < STATE_WORDS - 1; ++i) state[i] = twisted(state[i], state[i + 1], state[i + SHIFT - STATE_WORDS]);
  state[i] = twisted(state[i], state[0], state[SHIFT - 1]);
  index = 0;
}
