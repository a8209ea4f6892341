/*
 * Tests the shared GSL generator behind GSL::Random and the KESTO random helpers. The generator
 * must start as mt19937 with GSL's default seed, even when it is first used from a static
 * initialiser. Each helper must make exactly the draws of the matching gsl call, and seeding must
 * restart the sequence. GSL errors must arrive as thrown messages rather than aborts. The fixture
 * clones the shared state before each test and replays the expected draws on that mirror, so both
 * the values and the number of draws are checked.
 */
#include <gtest/gtest.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_rng.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "KESTO/Random.h"
#include "KESTO/String.h"

namespace {

// Copy of the shared generator taken by a static initialiser of this unit,
// i.e. before main and possibly before the generator's own unit has been
// initialised: the generator must already be usable then.
gsl_rng* const GENERATOR_AT_START = gsl_rng_clone(GSL::Random::getGenerator());

class SharedGeneratorTest : public ::testing::Test {
protected:
  // A private copy of the shared generator's current state: the draws that
  // the library makes next must equal the draws made here directly.
  void SetUp() override { mirror = gsl_rng_clone(GSL::Random::getGenerator()); }
  void TearDown() override { gsl_rng_free(mirror); }

  // The raw state bytes match only if the shared generator has advanced exactly as far as the
  // mirror.
  bool sharedStateEqualsMirror() const {
    gsl_rng* shared = GSL::Random::getGenerator();
    return std::memcmp(gsl_rng_state(shared), gsl_rng_state(mirror), gsl_rng_size(shared)) == 0;
  }

  gsl_rng* mirror = nullptr;
};

}  // namespace

TEST(SharedGenerator, StartsAsMt19937WithTheDefaultSeed) {
  EXPECT_STREQ(gsl_rng_name(GENERATOR_AT_START), "mt19937");
  // A freshly allocated mt19937 carries GSL's default seed, so 1000 equal draws confirm both the
  // type and the seed.
  gsl_rng* reference = gsl_rng_alloc(gsl_rng_mt19937);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(gsl_rng_get(GENERATOR_AT_START), gsl_rng_get(reference)) << "draw " << k;
  gsl_rng_free(reference);
}

TEST_F(SharedGeneratorTest, RandomNumberOfZeroOrOneDrawsNothing) {
  // Any n of 1 or less returns 0, and the state check afterwards proves that no draw was made.
  EXPECT_EQ(KESTO::RandomNumber(0), 0);
  EXPECT_EQ(KESTO::RandomNumber(1), 0);
  EXPECT_EQ(KESTO::RandomNumber(-5), 0);
  EXPECT_TRUE(sharedStateEqualsMirror());
}

TEST_F(SharedGeneratorTest, RandomNumberIsUniformIntOverTheRange) {
  // Each call must equal one gsl_rng_uniform_int on the mirror, taken in the same order.
  for (int n : {2, 3, 10, 997, 1000000}) {
    int drawn = KESTO::RandomNumber(n);
    EXPECT_EQ(static_cast<unsigned long>(drawn), gsl_rng_uniform_int(mirror, n)) << "n = " << n;
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, n);
  }
  // The range 5 to 8 is inclusive: that is 8 - 5 + 1 = 4 values, offset by 5.
  EXPECT_EQ(KESTO::RandomNumber(5, 8), 5 + static_cast<int>(gsl_rng_uniform_int(mirror, 4)));
}

TEST_F(SharedGeneratorTest, Random0to1NarrowsAUniformDouble) {
  for (int k = 0; k < 100; ++k) {
    float drawn = KESTO::Random0to1();
    EXPECT_EQ(drawn, static_cast<float>(gsl_rng_uniform(mirror)));
  }
}

TEST_F(SharedGeneratorTest, FurtherRangesDrawFromTheSameGenerator) {
  EXPECT_EQ(GSL::Random::randomUnsignedLong(10, 20), 10 + gsl_rng_uniform_int(mirror, 11));
  // 0 to 4294967294 inclusive spans 4294967295 values.
  EXPECT_EQ(GSL::Random::randomUnsigned(0, 4294967294u), gsl_rng_uniform_int(mirror, 4294967295ul));
  EXPECT_EQ(KESTO::RandomFloat(2.0f), static_cast<float>(0 + gsl_rng_uniform(mirror) * 2.0f));
  // Only the bounds of the result are checked. The mirror is then advanced by four uniform draws,
  // so the call must move the generator exactly that far.
  float gaussian = KESTO::RandomGaussian(1.0f, 3.0f, 4);
  EXPECT_GE(gaussian, 1.0f);
  EXPECT_LE(gaussian, 3.0f);
  for (int k = 0; k < 4; ++k) gsl_rng_uniform(mirror);
  EXPECT_TRUE(sharedStateEqualsMirror());
}

TEST(SharedGenerator, SeedingRestartsTheSequence) {
  // The saved state is copied back at the end, so later tests see the sequence undisturbed.
  gsl_rng* saved = gsl_rng_clone(GSL::Random::getGenerator());
  KESTO::SeedRandomizer(42);
  int first = KESTO::RandomNumber(1000000);
  // Seeding through GSL::Random must give the same sequence as KESTO::SeedRandomizer with the same
  // seed.
  GSL::Random::seed(42);
  EXPECT_EQ(KESTO::RandomNumber(1000000), first);
  gsl_rng_memcpy(GSL::Random::getGenerator(), saved);
  gsl_rng_free(saved);
}

TEST(GslErrors, BecomeExceptionsInsteadOfAborting) {
  try {
    // n = 0 is invalid for gsl_rng_uniform_int. The message must name the error and carry a header
    // location.
    gsl_rng_uniform_int(GSL::Random::getGenerator(), 0);
    FAIL() << "no exception";
  } catch (const std::string& message) {
    EXPECT_EQ(message.rfind("GSL error: invalid n", 0), 0u) << message;
    EXPECT_NE(message.find(".h:"), std::string::npos) << message;
  }
}

TEST(GslErrors, UnknownGeneratorTypeInTheEnvironmentThrows) {
  ::setenv("GSL_RNG_TYPE", "no-such-generator", 1);
  std::string message;
  try {
    gsl_rng_env_setup();
  } catch (const KESTO::String& error) {
    message = error;
  }
  ::unsetenv("GSL_RNG_TYPE");
  EXPECT_EQ(message.rfind("GSL error: unknown generator", 0), 0u) << message;
}
