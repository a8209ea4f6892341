#ifndef KINORA_PSEUDOPAIRGENERATOR_H
#define KINORA_PSEUDOPAIRGENERATOR_H

#include <cstdint>

#include <gsl/gsl_rng.h>

/**
 * The random stream of a pseudo-pair: the numbers of GSL's mt19937 seeded
 * the same way, with the uniform draws of the simulation's inner loops
 * inlined (a call through GSL's generator costs more than the draw itself)
 * and the refill of its state without branches (a branch on each word's
 * lowest bit is mispredicted half the time).
 * gsl() hands GSL's distributions a generator that draws from the same
 * stream, so the two kinds of draws interleave as with GSL's generator alone.
 * The object cannot be copied or moved: gsl() points back to it.
 */
class PseudoPairGenerator {
public:
  explicit PseudoPairGenerator(unsigned long seed);
  ~PseudoPairGenerator();
  PseudoPairGenerator(const PseudoPairGenerator&) = delete;
  PseudoPairGenerator& operator=(const PseudoPairGenerator&) = delete;

  /** Restarts the stream as gsl_rng_set does (seed 0 stands for 4357; 32 bits are kept). */
  void seed(unsigned long seed);

  /** @return a uniform draw on [0, 1), as gsl_rng_uniform gives it. */
  double uniform() { return static_cast<double>(next()) / 4294967296.0; }

  /** @return the stream's next 32-bit word. */
  uint32_t next() {
    if (index == STATE_WORDS) refill();
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    return y ^ (y >> 18);
  }

  /** @return a GSL generator drawing from this stream. */
  gsl_rng* gsl() const { return adapter; }

private:
  static constexpr int STATE_WORDS = 624;
  void refill();

  uint32_t state[STATE_WORDS];
  int index;
  gsl_rng* adapter;
};

#endif
