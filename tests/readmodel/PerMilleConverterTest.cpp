/*
 * Checks PerMilleConverter through its public calls. fromPhred turns three Phred values into
 * likelihoods with likelihoodOfPhred and passes them to toPerMille under a given pseudocount. A
 * parameterized table pins exact per-mille triples. Further tests expect a missing triple when the
 * likelihoods underflow to a zero sum or have no finite sum. The last tests hold likelihoodOfText
 * to what strtod reads, and keep it within the end pointer it is given.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "readmodel/PerMilleConverter.h"

namespace {

// A fresh converter is built on every call, so the pseudocount is the only state one case can set.
Triple fromPhred(float pseudocount, float p0, float p1, float p2) {
  PerMilleConverter converter(pseudocount);
  return converter.toPerMille(PerMilleConverter::likelihoodOfPhred(p0), PerMilleConverter::likelihoodOfPhred(p1),
                              PerMilleConverter::likelihoodOfPhred(p2));
}

// One table row: the pseudocount, the three Phred inputs, and the three integers the triple must
// hold exactly.
struct PhredCase {
  float pseudocount;
  float phred[3];
  float perMille[3];
};

class PhredToPerMille : public ::testing::TestWithParam<PhredCase> {};

TEST_P(PhredToPerMille, GivesTheTriple) {
  const PhredCase& c = GetParam();
  Triple triple = fromPhred(c.pseudocount, c.phred[0], c.phred[1], c.phred[2]);
  // Exact equality is intended: the expected values are whole per-mille counts, not
  // approximations.
  EXPECT_EQ(triple.p[0], c.perMille[0]);
  EXPECT_EQ(triple.p[1], c.perMille[1]);
  EXPECT_EQ(triple.p[2], c.perMille[2]);
}

// Rounding from a fraction of 4/9 on lets a triple sum to 999 or 1001.
INSTANTIATE_TEST_SUITE_P(
    Table, PhredToPerMille,
    ::testing::Values(PhredCase{0.0f, {0, 30, 300}, {999, 1, 0}}, PhredCase{0.01f, {0, 30, 300}, {980, 11, 10}},
                      PhredCase{0.0f, {0, 0, 0}, {333, 333, 333}}, PhredCase{0.0f, {0, 3, 30}, {666, 334, 1}},
                      PhredCase{0.1f, {0, 3, 30}, {589, 334, 77}}, PhredCase{0.0f, {255, 0, 255}, {0, 1000, 0}},
                      PhredCase{-1.0f, {255, 0, 255}, {0, 1000, 0}}));

TEST(PerMilleConverter, LikelihoodsThatUnderflowToAZeroSumGiveAMissingTriple) {
  // Each of 10^-50, 10^-60 and 10^-70 is 0 in single precision; 0/0 must not reach the file.
  EXPECT_TRUE(fromPhred(0.0f, 500, 600, 700).isMissing());
  // Even a nonzero pseudocount must not turn the zero sum into a usable triple.
  EXPECT_TRUE(fromPhred(0.1f, 500, 600, 700).isMissing());
}

TEST(PerMilleConverter, LikelihoodsWithoutAFiniteSumGiveAMissingTriple) {
  float nan = std::nanf("");
  EXPECT_TRUE(fromPhred(0.0f, nan, 0, 0).isMissing());
  EXPECT_TRUE(fromPhred(0.0f, 0, 0, -INFINITY).isMissing());
  // Phred -400 gives a likelihood of 10^40, beyond the float range, so the sum is infinite.
  EXPECT_TRUE(fromPhred(0.0f, 0, -400, 0).isMissing());
}

TEST(PerMilleConverter, PhredTextReadsAsStrtodReadsIt) {
  PerMilleConverter converter(0.0f);
  const char* texts[] = {"0",
                         "3",
                         "30",
                         "030",
                         "255",
                         "459",
                         "460",
                         "461",
                         "999",
                         "2047",
                         "2048",
                         "99999999999",
                         "30.0",
                         "3e1",
                         " 30",
                         "+30",
                         "30x",
                         "-5",
                         "-0",
                         "0.5",
                         "inf",
                         "-inf",
                         "nan",
                         "x",
                         ".",
                         "1e-3",
                         "0x1p4",
                         "12345678901e-10",
                         "000000000000030"};
  // The expected value goes through strtod and then likelihoodOfPhred. Whitespace, signs, hex
  // floats, inf, nan and trailing junk must read the same way: "30x" as 30, "x" and "." as 0.
  for (const char* text : texts) {
    std::string piece(text);
    float expected = PerMilleConverter::likelihoodOfPhred(static_cast<float>(std::strtod(text, nullptr)));
    float actual = converter.likelihoodOfText(piece.data(), piece.data() + piece.size());
    // NaN never compares equal, so a NaN expectation is checked with isnan instead.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << text;
    } else {
      EXPECT_EQ(actual, expected) << text;
    }
  }
}

TEST(PerMilleConverter, PhredTextIsNotReadBeyondItsEnd) {
  PerMilleConverter converter(0.0f);
  // A blank third PL value followed by the next column: strtod on the line would read the 5.
  std::string line = "0,0, \t5";
  // Index 4 is the blank. The one-character range holds no digits, so it must read as Phred 0,
  // giving likelihood 1.0, not the 5 that follows the tab.
  const char* blank = line.data() + 4;
  EXPECT_EQ(converter.likelihoodOfText(blank, blank + 1), 1.0f);
  const char* thirty = line.data();
  // The one-character range "0" must stop before the comma and give likelihood 1.0.
  EXPECT_EQ(converter.likelihoodOfText(thirty, thirty + 1), 1.0f);
}

}  // namespace
