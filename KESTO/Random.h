#ifndef KESTO_RANDOM_H
#define KESTO_RANDOM_H

#include <gsl/gsl_rng.h>

namespace GSL {

/**
 * The process-wide generator: MT19937 with GSL's default seed, allocated
 * before main by the static initializer. GSL_RNG_TYPE and GSL_RNG_SEED have
 * no effect on it, so every run draws the same sequence. The initializer also
 * installs the GSL error handler that turns GSL errors into exceptions.
 */
class Random {
public:
  Random();

  static void seed(unsigned s);
  static void randomize();
  static int randomInt(int a, int b);
  static unsigned long randomUnsignedLong(unsigned long a, unsigned long b);
  static unsigned randomUnsigned(unsigned a, unsigned b);
  static double randomDouble(double a, double b);
  static float randomFloat(float a, float b);
  static gsl_rng* getGenerator();

private:
  /** The shared generator, allocated on first use if a static initialiser of
   *  another unit draws before this unit's initializer has run. */
  static gsl_rng* generator();

  static gsl_rng* rng;
  static const gsl_rng_type* rngType;
  static Random initializer;
};

}  // namespace GSL

namespace KESTO {

/** @return uniform integer in 0..n-1; 0 without a draw when n <= 1. */
int RandomNumber(int n);
/** @return a + RandomNumber(b - a + 1). */
int RandomNumber(int a, int b);
/** @return uniform in [0, 1) narrowed to float (a draw just below 1 rounds to 1). */
float Random0to1();
float RandomFloat(float x);
float RandomFloat(float a, float b);
float RandomGaussian(float a, float b, int n);
void SeedRandomizer(unsigned s);
void randomize();
unsigned GetRandomSeed();

}  // namespace KESTO

#endif
