#include "KESTO/Random.h"

#include <ctime>

#include "KESTO/GslErrors.h"

namespace GSL {

// Static initialisation order: rng is zero before any dynamic initialiser
// runs; rngType starts as the library default and the initializer below
// switches it to MT19937. A static initialiser of another unit that draws
// before this unit is initialised allocates the generator through
// generator() instead, with the same type and seed.
gsl_rng* Random::rng = nullptr;
const gsl_rng_type* Random::rngType = gsl_rng_default;
Random Random::initializer;

Random::Random() {
  rngType = gsl_rng_mt19937;
  generator();
}

gsl_rng* Random::generator() {
  if (rng == nullptr) {
    KESTO::installGslErrorHandler();
    rngType = gsl_rng_mt19937;
    rng = gsl_rng_alloc(rngType);
  }
  return rng;
}

gsl_rng* Random::getGenerator() { return generator(); }

void Random::seed(unsigned s) { gsl_rng_set(generator(), s); }

void Random::randomize() { seed(static_cast<unsigned>(std::time(nullptr))); }

int Random::randomInt(int a, int b) {
  unsigned long range = static_cast<unsigned long>(static_cast<long>(b) - a + 1);
  return static_cast<int>(a + static_cast<long>(gsl_rng_uniform_int(generator(), range)));
}

unsigned long Random::randomUnsignedLong(unsigned long a, unsigned long b) {
  return a + gsl_rng_uniform_int(generator(), b - a + 1);
}

unsigned Random::randomUnsigned(unsigned a, unsigned b) { return static_cast<unsigned>(randomUnsignedLong(a, b)); }

double Random::randomDouble(double a, double b) {
  double u = gsl_rng_uniform(generator());
  return a + u * (b - a);
}

float Random::randomFloat(float a, float b) {
  double u = gsl_rng_uniform(generator());
  float width = b - a;
  return static_cast<float>(a + u * width);
}

}  // namespace GSL

namespace KESTO {

int RandomNumber(int n) {
  if (n <= 1) return 0;
  return GSL::Random::randomInt(0, n - 1);
}

int RandomNumber(int a, int b) { return a + RandomNumber(b - a + 1); }

float Random0to1() { return static_cast<float>(GSL::Random::randomDouble(0.0, 1.0)); }

float RandomFloat(float x) { return GSL::Random::randomFloat(0, x); }

float RandomFloat(float a, float b) { return GSL::Random::randomFloat(a, b); }

float RandomGaussian(float a, float b, int n) {
  float total = 0;
  for (int i = 0; i < n; ++i) total += RandomFloat(a, b);
  return total / n;
}

void SeedRandomizer(unsigned s) { GSL::Random::seed(s); }

void randomize() { SeedRandomizer(static_cast<unsigned>(std::time(nullptr))); }

unsigned GetRandomSeed() {
  randomize();
  return GSL::Random::randomUnsigned(0, 4294967294u);
}

}  // namespace KESTO
