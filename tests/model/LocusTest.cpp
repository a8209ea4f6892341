/*
 * Tests genotype codes and the three-entry Locus of genotype probabilities. Covered are the copy
 * counts and printed forms of each code, how missing is decided, the single-precision log
 * conversion, choosing or sampling a genotype, and the per-mille text. The genotype drawn on a
 * three-way tie comes from the shared GSL generator, so one test replays that generator through a
 * clone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "KESTO/Random.h"
#include "model/Allele.h"
#include "model/Locus.h"

namespace {

// Sets entries for genotypes 0, 1 and 2 in that order, so a test reads as the three probabilities.
Locus makeLocus(float p0, float p1, float p2) {
  Locus locus;
  locus[HOM_REF] = p0;
  locus[HET] = p1;
  locus[HOM_ALT] = p2;
  return locus;
}

std::string text(const Locus& locus) {
  std::ostringstream out;
  out << locus;
  return out.str();
}

std::string text(Allele a) {
  std::ostringstream out;
  out << a;
  return out.str();
}

}  // namespace

TEST(Allele, CopiesPrintedFormsAndUniformFrequencies) {
  struct Row {
    Allele allele;
    int copies0, copies1;
    float uniformFreq;
    const char* printed;
  };
  // Copies of allele 0 and allele 1 in each genotype, and the genotype frequency when each allele
  // has frequency one half: 0.25, 0.5, 0.25.
  const Row rows[] = {{HOM_REF, 2, 0, 0.25f, "0/0"}, {HET, 1, 1, 0.5f, "0/1"}, {HOM_ALT, 0, 2, 0.25f, "1/1"}};
  for (const Row& row : rows) {
    EXPECT_EQ(num0(row.allele), row.copies0);
    EXPECT_EQ(num1(row.allele), row.copies1);
    EXPECT_EQ(uniform(row.allele), row.uniformFreq);
    EXPECT_EQ(text(row.allele), row.printed);
  }
  EXPECT_EQ(text(MISSING), "missing");
}

TEST(Allele, MissingHasNoCopiesAndNoFrequency) {
  // num0 and num1 print an internal-error line on standard output before throwing, so the output
  // is captured and its prefix checked.
  testing::internal::CaptureStdout();
  EXPECT_THROW(num0(MISSING), const char*);
  EXPECT_THROW(num1(MISSING), const char*);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("INTERNAL ERROR in Allele at line ", 0), 0u) << printed;
  try {
    uniform(MISSING);
    FAIL() << "no exception";
  } catch (const char* message) {
    EXPECT_STREQ(message, "missing allele");
  }
}

// The size is pinned at three floats with no further members, so a locus stays three packed
// entries.
TEST(Locus, StaysThreeFloats) { EXPECT_EQ(sizeof(Locus), 12u); }

TEST(Locus, MissingIsDecidedByEntryZeroOnly) {
  const float inf = std::numeric_limits<float>::infinity();
  // A default locus is missing. The log test further down shows its first entry is NaN.
  EXPECT_TRUE(Locus().isMissing());
  EXPECT_TRUE(makeLocus(inf, 0.5f, 0.5f).isMissing());
  EXPECT_TRUE(makeLocus(std::nanf(""), 0.5f, 0.5f).isMissing());
  // Only the first entry counts: a finite 0.5 there makes the locus present even though the other
  // entries are negative infinity and NaN.
  EXPECT_FALSE(makeLocus(0.5f, -inf, std::nanf("")).isMissing());
}

TEST(Locus, LogifyTurnsAZeroFirstEntryIntoMissing) {
  Locus zeroFirst = makeLocus(0.0f, 0.5f, 0.5f);
  zeroFirst.logify();
  EXPECT_TRUE(zeroFirst.isMissing());

  Locus zeroLast = makeLocus(0.5f, 0.5f, 0.0f);
  // log(0) in the last entry gives negative infinity without making the locus missing.
  zeroLast.logify();
  EXPECT_FALSE(zeroLast.isMissing());
  EXPECT_EQ(zeroLast[HOM_REF], std::log(0.5f));
  EXPECT_EQ(zeroLast[HOM_ALT], -std::numeric_limits<float>::infinity());

  Locus untouched;
  untouched.logify();
  EXPECT_TRUE(untouched.isMissing());
  EXPECT_TRUE(std::isnan(untouched[HOM_REF]));
}

TEST(Locus, LogifyUsesTheSinglePrecisionLogarithm) {
  // For 0.824 the float logarithm and the narrowed double logarithm differ in
  // the last bit. The input is volatile so that the compiler cannot fold the
  // logarithm at build time with a differently rounded result.
  volatile float x = 0.824f;
  Locus locus = makeLocus(x, x, x);
  locus.logify();
  float expected = logf(x);
  EXPECT_NE(expected, static_cast<float>(std::log(static_cast<double>(x))));
  EXPECT_EQ(locus[HOM_REF], expected);
}

TEST(Locus, MostProbableBreaksTwoWayTiesTowardsTheLowerGenotype) {
  struct Case {
    float p0, p1, p2;
    Allele expected;
  };
  const Case cases[] = {
      {0.4f, 0.4f, 0.2f, HOM_REF}, {0.2f, 0.4f, 0.4f, HET}, {0.4f, 0.2f, 0.4f, HOM_REF},
      {0.1f, 0.2f, 0.7f, HOM_ALT}, {0.2f, 0.7f, 0.1f, HET}, {0.7f, 0.1f, 0.2f, HOM_REF},
      {-3.0f, -0.1f, -2.0f, HET},
  };
  for (const Case& c : cases)
    EXPECT_EQ(makeLocus(c.p0, c.p1, c.p2).mostProbable(), c.expected) << c.p0 << "," << c.p1 << "," << c.p2;
  // With no probabilities there is no genotype to choose, and MISSING comes back.
  EXPECT_EQ(Locus().mostProbable(), MISSING);
}

TEST(Locus, MostProbableDrawsOnAThreeWayTie) {
  // The clone starts from the shared generator's current state. Each three-way tie then consumes
  // one gsl_rng_uniform_int draw over 3, which the mirror reproduces step by step as long as
  // nothing else draws in between.
  gsl_rng* mirror = gsl_rng_clone(GSL::Random::getGenerator());
  Locus tie = makeLocus(0.25f, 0.25f, 0.25f);
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(static_cast<unsigned long>(tie.mostProbable()), gsl_rng_uniform_int(mirror, 3));
  gsl_rng_free(mirror);
}

TEST(Locus, SampleFollowsTheProbabilities) {
  Locus certain = makeLocus(0.0f, 0.0f, 1.0f);
  // A zero probability is never drawn: certain always gives HOM_ALT, and noAlt never does.
  Locus noAlt = makeLocus(0.5f, 0.5f, 0.0f);
  for (int k = 0; k < 200; ++k) {
    EXPECT_EQ(certain.sample(), HOM_ALT);
    EXPECT_NE(noAlt.sample(), HOM_ALT);
  }
  EXPECT_EQ(Locus().sample(), MISSING);
}

TEST(Locus, PerMilleTextTruncates) {
  EXPECT_EQ(text(makeLocus(0.9995f, 0.0004f, 0.0001f)), "999,0,0");
  EXPECT_EQ(text(makeLocus(0.25f, 0.5f, 0.25f)), "250,500,250");
  EXPECT_EQ(text(makeLocus(1.0f, 0.0f, 0.0f)), "1000,0,0");
  EXPECT_EQ(text(Locus()), "Z");
}

TEST(Locus, PerMilleTextOfAnUnrepresentableEntryIsDefined) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinite and NaN entries print as the lowest 32-bit int, and the test pins that text.
  EXPECT_EQ(text(makeLocus(0.5f, inf, std::nanf(""))), "500,-2147483648,-2147483648");
}
