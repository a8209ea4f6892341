#include "kinora/relationship/PseudoPairGenerator.h"

#include <new>

/** GSL's view of the stream: its state holds a pointer to the object. */
struct PseudoPairGeneratorAccess {
  static PseudoPairGenerator*& owner(void* state) { return *static_cast<PseudoPairGenerator**>(state); }
  static void set(void*, unsigned long) {}  // the object seeds itself
  static unsigned long get(void* state) { return owner(state)->engine(); }
  static double getDouble(void* state) { return owner(state)->uniform(); }
};

namespace {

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
  PseudoPairGeneratorAccess::owner(adapter->state) = this;
  this->seed(seed);
}

PseudoPairGenerator::~PseudoPairGenerator() { gsl_rng_free(adapter); }

void PseudoPairGenerator::seed(unsigned long seed) {
  // As GSL does: 0 is replaced before the seed is cut to 32 bits.
  engine.seed(static_cast<std::mt19937::result_type>((seed == 0 ? 4357UL : seed) & 0xffffffffUL));
}
